#pragma once

#include "common/Ports.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"

#include <QHash>
#include <QObject>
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
    std::function<void()> loadSecurity;      // step 2: ensure and load the security flag file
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

    // Writes a backup archive of the data folder. Silent: shows nothing (used before cascades).
    // Returns whether an archive was written.
    bool BackupData(bool silent);
    QString lastBackupPath() const { return m_lastBackup; }

    // A write to the schedule (weekly template, exceptions, schedules) that no undo stack
    // records (the assign command, a rotation tick, the Data Manager's edits) reports itself here:
    // edits recorded before it can no longer be taken back safely. The count goes up by one and
    // scheduleRewritten() is emitted; undo stacks drop their older edits.
    void noteScheduleRewritten();
    quint64 scheduleRewrites() const { return m_scheduleRewrites; }

    // Posts a row of one of the tables above together with the rename cascade that a change of
    // its key asked for: the linked rows and the row itself are written in one transaction, so a
    // post that is refused (changed by someone else, a value the field refuses) leaves the linked
    // rows as they were and the cascade waits for the next post. The question is asked when the
    // key changes; the statements run here. A plain post() runs a waiting cascade right after
    // the row is written (the order of earlier versions) and a cancel drops it.
    void postRecord(DataSet &dataSet);
    bool hasPendingCascade(const DataSet &dataSet) const;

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
    // The edit-error answer shared by every table.
    DataSet::EditAction tblCategoriesEditError(DataSet &dataSet, const EngineError &error);

    // The cascades: one rule per deleted row or changed key of a table, run by one function
    // (look for a linked row, ask, back up silently, run the statements in one transaction).
    struct CascadeRule;
    static const QList<CascadeRule> &cascadeRules();
    QList<Table *> tables();
    Table *tableNamed(const QString &name);
    void runCascade(const CascadeRule &rule, DataSet &ds);
    bool askCascade(const QString &question);
    void runStatements(const QStringList &statements, const QVariantList &values);

    // A key renamed onto one that another row holds already: refused (EngineCode::KeyViolation
    // with `message`, which names the value as %1) before any cascade changes a linked row.
    void refuseTakenKey(DataSet &ds, const QString &table, const QString &field,
                        const QString &message);
    bool linkedByIndex(Table &table, const QString &index, const QVariant &key);

    // Rename cascades wait for the post of their row (postRecord).
    struct PendingCascade
    {
        QStringList statements;
        QVariantList values;
        QString keyField;
        QVariant newKey;
    };
    void runPendingCascade(const DataSet &dataSet);
    void rowStateChanged(DataSet &dataSet);
    void rowCurrentChanged(DataSet &dataSet);
    QSet<const DataSet *> m_leftEdit;    // posted or cancelled: the next current row tells which
    const DataSet *m_deferFor = nullptr; // the row whose key change is being handled
    QString m_deferField;
    QHash<const DataSet *, PendingCascade> m_pendingCascades;
    bool m_postingRecord = false;
    // Delete cascades are decided before the delete and run inside its transaction.
    bool m_deferDelete = false;
    PendingCascade m_pendingDelete;
    bool linkedByField(Table &table, const QString &field, const QVariant &value);

    TConfig &m_config;
    Ports m_ports;
    QString m_lastBackup;
    bool m_created = false;
    quint64 m_scheduleRewrites = 0;
};
