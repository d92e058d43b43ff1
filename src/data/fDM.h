#pragma once

#include "common/Ports.h"
#include "data/Backup.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

class TConfig;
class Prompter;
class Clock;
class CursorPort;

// The data module: the one owner of the database connection, a table object for every table, the
// report queries and the two background timers. Every other part of the program reaches the data
// through it. It keeps related tables consistent when a key changes or a row is deleted (asking
// first, after a silent backup) and answers edit conflicts with other running copies.
//
// Steps of its opening that belong to other parts of the program (the data-folder prompt, the
// security file, the user log, rotation, the understaffing check, the main
// window's person list and session) are hooks that the program's start-up wires; an unset hook is
// skipped.
class TDM : public QObject
{
    Q_OBJECT

public:
    TDM(TConfig &config, const Ports &ports, QObject *parent = nullptr);
    ~TDM() override;

    struct FolderAnswer
    {
        bool ok = false;
        QString path; // the edit's text, in every case
    };

    // Hooks, in the order DataModuleCreate calls them.
    std::function<FolderAnswer(const QString &path)> askForDataFolder; // step 1
    std::function<void()> closeMainWindow;                             // after a cancelled step 1
    std::function<void()> loadSecurity;      // step 3: ensure and load the security flag
    std::function<void()> upgradeSchema;     // step 4, with the wait cursor showing; runs
                                             // UpgradeDatabase unless replaced
    std::function<void()> logUserStart;      // step 6
    std::function<void()> startRotation;     // step 7: enable the rotation timer (and run it once)
    std::function<void()> checkUnderstaffed; // step 8
    std::function<void()> reloadPersonList;  // step 9
    std::function<void()> startSession;      // step 9
    std::function<void()> logUserEnd;        // on destruction, while connected

    // Opens the data. False when the user refused to give a data folder (the main window has been
    // asked to close) or the database could not be connected (the error was shown).
    bool DataModuleCreate();
    void DataModuleDestroy();

    // The data folder holds the database with the six tables a complete folder needs.
    bool DataFilesPresent() const;
    static bool DataFilesPresent(const QString &dataPath);
    // Points `db` at the tables of the data folder `dataPath`: its own file, or the PostgreSQL
    // server its shared settings name. Raises EngineError when the settings cannot say which.
    static void attachDatabase(Database &db, const QString &dataPath);

    // Writes a backup archive of the data folder. Silent: shows nothing (used before cascades):
    // the program's safety copy "before a change", of which only the newest are kept. Returns
    // whether an archive was written.
    bool BackupData(bool silent);
    // A safety copy of the folder before the program replaces its data (a restore, an upgrade):
    // named for it, kept among the newest safety copies. Shows nothing.
    // `alsoKept`: further files of the folder that the change replaces.
    Backup::Result safetyBackup(Backup::Kind kind, const QStringList &alsoKept = QStringList());
    QString lastBackupPath() const { return m_lastBackup; }
    // While set, the pruning of safety copies leaves this archive alone: the one a restore reads
    // (and may have to read again), however old. Empty: none.
    void setSparedArchive(const QString &archive) { m_sparedArchive = archive; }

    // A write to the schedule (weekly template, exceptions, schedules) that no undo stack
    // records (the assign command, a rotation tick, the Data Manager's edits) reports itself here:
    // edits recorded before it can no longer be taken back safely. The count goes up by one and
    // scheduleRewritten() is emitted; undo stacks drop their older edits.
    void noteScheduleRewritten();
    quint64 scheduleRewrites() const { return m_scheduleRewrites; }

    // Posts a row of one of the tables above together with the rename cascade that a change of
    // its key asked for: the linked rows and the row itself are written in one transaction (the
    // caller's, when one is open), so a post that is refused (changed by someone else, a value
    // the field refuses) leaves the linked rows as they were and the cascade waits for the next
    // post. The question is asked when the key changes; the statements run here. A plain post()
    // runs a waiting cascade right after the row is written and a cancel drops it.
    void postRecord(DataSet &dataSet);
    bool hasPendingCascade(const DataSet &dataSet) const;

    // Gives a data set that posts to one of the tables (a table object, or the editable result of
    // an SQL file) that table's cascades and the edit-error answers, exactly as the table objects
    // have them. Call again after the data set was opened on another statement.
    void attachRules(DataSet &dataSet);

    // The links the cascades keep: a row of `table` whose `field` holds a key of
    // `keyTable`.`keyField`. When the key's row is deleted, the linked rows are deleted too
    // (deleteRows) or their field is cleared; when the key is renamed, they take the new key.
    // Written once, in the table of cascade rules.
    struct Link
    {
        QString keyTable, keyField, table, field;
        bool deleteRows = true;
    };
    static QList<Link> cascadeLinks();

    // A command that changes many rows (Replace All, Delete Selected, Delete All) asks each
    // cascade question once: while a batch lives, the first answer to a question, with its
    // safety backup, stands for every later row of the command.
    class CascadeBatch
    {
    public:
        explicit CascadeBatch(TDM &dm);
        ~CascadeBatch();
        CascadeBatch(const CascadeBatch &) = delete;
        CascadeBatch &operator=(const CascadeBatch &) = delete;
        // Asks now, before the command's transaction starts, whether renaming these keys of
        // `table`.`column` takes their linked rows along (when any has some); the rows' own
        // cascades then take that answer without asking.
        void decideRename(const QString &table, const QString &column, const QVariantList &keys);

    private:
        TDM &m_dm;
    };

    // The tables, in one list, and one of them by name (any letter case; nullptr when none).
    QList<Table *> tables();
    Table *tableNamed(const QString &name);

    TConfig &config() const { return m_config; }
    Prompter &prompter() const { return *m_ports.prompter; }
    Clock &clock() const { return *m_ports.clock; }
    CursorPort *cursor() const { return m_ports.cursor; }
    const Ports &ports() const { return m_ports; }

    Database DB;
    Table tblCategories;
    Table tblEmployees;
    Table tblSchedules;
    Table tblUsers;
    Table tblShifts;
    Table tblScheduledEmployees;
    Table tblExceptions;
    Table tblEmployeeTime;
    Table tblMessages;
    Table tblEmployeesAvailable;
    Query qryReports;
    Query qrySubReport;
    Query qEmployeeList;

    QTimer TimerRotateShifts;
    QTimer TimerCheckForUnderstaffedSchedules;

    static const QString EmployeeListSql;

Q_SIGNALS:
    void scheduleRewritten(); // see noteScheduleRewritten()

private:
    void installHandlers();
    // The edit-error answer shared by every data set.
    DataSet::EditAction tblCategoriesEditError(DataSet &dataSet, const EngineError &error);

    // The cascades (Cascades.cpp): one rule per key, run by one function each for a delete and
    // for a rename (look for linked rows, ask, back up silently, run the statements).
    struct CascadeRule;
    struct Statement
    {
        QString sql;
        QVariantList values;
    };
    static const QList<CascadeRule> &cascadeRules();
    static const CascadeRule *ruleFor(const QString &table);
    void deleteCascade(const CascadeRule &rule, DataSet &ds);
    void renameCascade(const CascadeRule &rule, DataSet &ds);
    bool anyLinked(const CascadeRule &rule, const QVariant &key);
    QList<Statement> deleteStatements(const CascadeRule &rule, const QString &condition,
                                      const QVariantList &values, const QVariant &ownKey);
    QList<Statement> renameStatements(const CascadeRule &rule, const QVariant &oldKey,
                                      const QVariant &newKey);
    bool askCascade(const CascadeRule &rule, bool rename);
    void runStatements(const QList<Statement> &statements);
    void executeStatements(const QList<Statement> &statements);

    // A key renamed onto one that another row holds already: refused (EngineCode::KeyViolation
    // naming the value) before any cascade changes a linked row.
    void refuseTakenKey(DataSet &ds, const CascadeRule &rule, const QString &keyField);

    // Rename cascades wait for the post of their row (postRecord).
    struct PendingCascade
    {
        QList<Statement> statements; // before the row's post: the linked rows
        QList<Statement> afterPost;  // after it: the row's own reference to its key
        QString keyField;
        QVariant oldKey, newKey;
    };
    void rowStateChanged(DataSet &dataSet);
    void rowCurrentChanged(DataSet &dataSet);
    QSet<const DataSet *> m_leftEdit;    // posted or cancelled: the next current row tells which
    const DataSet *m_deferFor = nullptr; // the row whose key change is being handled
    QHash<const DataSet *, PendingCascade> m_pendingCascades;
    QHash<const DataSet *, QList<QMetaObject::Connection>> m_ruleConnections;
    bool m_postingRecord = false;
    // Delete cascades are decided before the delete and run inside its transaction.
    bool m_deferDelete = false;
    QList<Statement> m_pendingDelete;
    // Answers of the running batch, by rule and kind (see CascadeBatch).
    int m_batchDepth = 0;
    QHash<QPair<const CascadeRule *, bool>, bool> m_batchAnswers;

    TConfig &m_config;
    Ports m_ports;
    QString m_lastBackup;
    QString m_sparedArchive;
    bool m_created = false;
    quint64 m_scheduleRewrites = 0;
};
