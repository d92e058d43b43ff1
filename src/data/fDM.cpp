#include "data/fDM.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/Backup.h"
#include "data/OpenTableSafely.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "data/engine/SqlText.h"
#include "settings/Config.h"
#include "settings/DatabaseChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <optional>
#include <utility>

const QString TDM::EmployeeListSql =
    QStringLiteral("SELECT \"EmployeeID\", \"FirstName\", \"LastName\" FROM \"Employees\"");

TDM::TDM(TConfig &config, const Ports &ports, QObject *parent)
    : QObject(parent), tblCategories(DB, QStringLiteral("Categories")),
      tblEmployees(DB, QStringLiteral("Employees")), tblSchedules(DB, QStringLiteral("Schedules")),
      tblUsers(DB, QStringLiteral("Users")), tblShifts(DB, QStringLiteral("Shifts")),
      tblScheduledEmployees(DB, QStringLiteral("ScheduledEmployees")),
      tblExceptions(DB, QStringLiteral("Exceptions")),
      tblEmployeeTime(DB, QStringLiteral("EmployeeTime")),
      tblMessages(DB, QStringLiteral("Messages")),
      tblEmployeesAvailable(DB, QStringLiteral("EmployeesAvailable")), qryReports(DB),
      qrySubReport(DB), qEmployeeList(DB), m_config(config), m_ports(ports)
{
    Q_ASSERT(m_ports.prompter && m_ports.clock);
    DB.setExpectedTables(Schema::tables());
    // The report query's text is written in the report engine's dialect; it is only run by the
    // reports window, which translates it.
    qEmployeeList.setSql(EmployeeListSql);

    TimerRotateShifts.setInterval(3500000);
    TimerCheckForUnderstaffedSchedules.setInterval(3600000);
    connect(&TimerCheckForUnderstaffedSchedules, &QTimer::timeout, this, [this]() {
        if (checkUnderstaffed && DB.isConnected())
            checkUnderstaffed();
    });
    TimerCheckForUnderstaffedSchedules.start();

    // Step 4 of the opening; tests may put their own in its place.
    upgradeSchema = [this]() { UpgradeDatabase(*this); };

    installHandlers();
}

TDM::~TDM()
{
    DataModuleDestroy();
    // The tables close after the module's own members are gone: they must not call back.
    for (Table *t : {&tblEmployees, &tblCategories, &tblSchedules, &tblShifts})
        disconnect(t, nullptr, this, nullptr);
}

bool TDM::DataFilesPresent() const
{
    return DataFilesPresent(m_config.DataPath);
}

bool TDM::DataFilesPresent(const QString &dataPath)
{
    // A folder whose settings name a server has its tables there; reaching them is the
    // connection's business, which says what went wrong.
    DatabaseChoice choice;
    QString why;
    if (readDatabaseChoice(dataPath, &choice, &why) && choice.onServer())
        return true;
    const QString file = QDir(dataPath).filePath(Database::FileName);
    if (!QFileInfo(file).isFile())
        return false;
    const QString name = QStringLiteral("rostavo-check-") + QUuid::createUuid().toString();
    bool present = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                QStringList names;
                while (q.next())
                    names << q.value(0).toString();
                present = true;
                for (const QString &t : Schema::requiredTables())
                    present = present && names.contains(t);
            } else {
                // The file is there but cannot be listed (damaged): the tables count as present
                // so that opening them takes the repair road instead of asking for a folder.
                present = true;
            }
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return present;
}

static QString withSeparator(QString path)
{
    path = path.trimmed();
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

// Why the folder's tables cannot be found from its settings (an unknown engine, a server
// connection that is missing or holds a password); empty when they can.
static QString choiceProblem(const QString &dataPath)
{
    DatabaseChoice choice;
    QString why;
    return readDatabaseChoice(dataPath, &choice, &why) ? QString() : why;
}

void TDM::attachDatabase(Database &db, const QString &dataPath)
{
    DatabaseChoice choice;
    QString why;
    if (!readDatabaseChoice(dataPath, &choice, &why))
        throw EngineError(EngineCode::General, why);
    db.setFolder(dataPath);
    db.setServer(choice.onServer() ? choice.connection : QString());
}

bool TDM::DataModuleCreate()
{
    // 1. A data folder with the tables, or the user's refusal. Settings that do not say where
    // the tables are stop here: guessing could change a stale copy of them.
    const QString refusal = choiceProblem(m_config.DataPath);
    if (!refusal.isEmpty()) {
        prompter().error(refusal, TranslateText(QStringLiteral("Error")));
        if (closeMainWindow)
            closeMainWindow();
        return false;
    }
    while (!DataFilesPresent()) {
        if (!askForDataFolder) {
            prompter().error(QStringLiteral("At least some data files are missing from %1.")
                                 .arg(m_config.DataPath),
                             TranslateText(QStringLiteral("Error")));
            if (closeMainWindow)
                closeMainWindow();
            return false;
        }
        const FolderAnswer answer = askForDataFolder(m_config.DataPath);
        m_config.DataPath = withSeparator(answer.path);
        m_config.WriteLocalSettings();
        if (!answer.ok) {
            if (closeMainWindow)
                closeMainWindow();
            return false;
        }
        const QString chosenRefusal = choiceProblem(m_config.DataPath);
        if (!chosenRefusal.isEmpty()) {
            prompter().error(chosenRefusal, TranslateText(QStringLiteral("Error")));
            if (closeMainWindow)
                closeMainWindow();
            return false;
        }
    }

    // 2. Shared settings and the security flag.
    m_config.ReadSharedSettings();
    if (loadSecurity)
        loadSecurity();

    // 3. The database on the data folder.
    DB.disconnect();
    try {
        attachDatabase(DB, m_config.DataPath);
    } catch (const EngineError &e) {
        prompter().error(e.message(), TranslateText(QStringLiteral("Error")));
        if (closeMainWindow)
            closeMainWindow();
        return false;
    }
    DB.setTempFolder(m_config.DataPath);
    // A server that cannot be reached is said once, before the upgrade would meet it per table.
    if (!DB.server().isEmpty()) {
        try {
            DB.connect();
        } catch (const EngineError &e) {
            prompter().error(e.message(), TranslateText(QStringLiteral("Error")));
            if (closeMainWindow)
                closeMainWindow();
            return false;
        }
    }

    // 4. Bring older tables up to date.
    if (upgradeSchema) {
        WaitCursorGuard wait(cursor());
        upgradeSchema();
    }

    // 5. Temporary files go to the system's folder from here on.
    DB.setTempFolder(QDir::tempPath());
    try {
        DB.connect();
    } catch (const EngineError &e) {
        prompter().error(e.message(), TranslateText(QStringLiteral("Error")));
        if (closeMainWindow)
            closeMainWindow();
        return false;
    }
    m_created = true;

    // 6-9.
    if (logUserStart)
        logUserStart();
    if (startRotation)
        startRotation();
    if (checkUnderstaffed)
        checkUnderstaffed();
    if (reloadPersonList)
        reloadPersonList();
    if (startSession)
        startSession();
    return true;
}

void TDM::DataModuleDestroy()
{
    TimerRotateShifts.stop();
    TimerCheckForUnderstaffedSchedules.stop();
    if (m_created && DB.isConnected() && logUserEnd) {
        try {
            logUserEnd();
        } catch (const std::exception &) {
            // The program is ending; a failed log entry must not stop it.
        }
    }
    m_created = false;
}

bool TDM::BackupData(bool silent)
{
    // The archive library is linked in, so there is no separate library file to look for.
    const QString backupDir = m_config.DataPath + QStringLiteral("Backup");
    QDir().mkpath(backupDir);
    if (!QFileInfo(backupDir).isDir()) {
        if (!silent)
            prompter().information(TranslateText(QStringLiteral("Invalid data path:")) +
                                   QLatin1Char(' ') + m_config.DataPath +
                                   QStringLiteral("Backup."));
        return false;
    }

    WaitCursorGuard wait(cursor());
    // Make what this copy has written part of the main file before it is copied.
    const Backup::Result r = Backup::backupDataFolder(m_config.DataPath, clock().now());
    if (r.ok)
        m_lastBackup = r.archivePath;
    if (!silent) {
        if (!r.ok)
            prompter().error(QStringLiteral("Error: ") + QString::number(r.errorCode) +
                             QLatin1Char(' ') + r.error);
        else
            prompter().information(TranslateText(QStringLiteral("Data backed up to ") +
                                                 r.archivePath + QStringLiteral(".")));
    }
    return r.ok;
}

void TDM::noteScheduleRewritten()
{
    ++m_scheduleRewrites;
    Q_EMIT scheduleRewritten();
}

// --- Edit conflicts ---

DataSet::EditAction TDM::tblCategoriesEditError(DataSet &dataSet, const EngineError &error)
{
    switch (error.code()) {
    case EngineCode::RowChanged:
        prompter().information(
            TranslateText(QStringLiteral("The record you are trying to edit has been modified "
                                         "sinceit was last retrieved, the record will now be "
                                         "refreshed.")),
            TranslateText(QStringLiteral("Information")));
        dataSet.refresh();
        return DataSet::EditAction::Retry;
    case EngineCode::RowLocked:
    case EngineCode::RowUnlockFailed:
        return prompter().askYesNo(
                   TranslateText(QStringLiteral("The record you are trying to edit is currently "
                                                "locked,do you want to try to edit this record "
                                                "again?")),
                   TranslateText(QStringLiteral("Confirmation"))) == Prompter::Yes
                   ? DataSet::EditAction::Retry
                   : DataSet::EditAction::Abort;
    default:
        prompter().error(error.message(), TranslateText(QStringLiteral("Error")));
        return DataSet::EditAction::Abort;
    }
}

// --- Cascades ---

// What a deleted row or a changed key does to the tables linked to it: the rows of `dependents`
// (in this order) that hold the key are deleted or take the new key, after the user agreed to
// `question`. Whether to ask at all is decided by the first dependent table.
struct TDM::CascadeRule
{
    enum Kind { Delete, Rename } kind;
    const char *table;
    const char *key; // the key field, named alike in every dependent table
    QStringList dependents;
    const char *question;
    const char *taken; // Rename: the refusal when another row holds the new key (%1)
};

const QList<TDM::CascadeRule> &TDM::cascadeRules()
{
    static const QList<CascadeRule> rules{
        {CascadeRule::Delete,
         "Employees",
         "EmployeeID",
         {QStringLiteral("ScheduledEmployees"), QStringLiteral("EmployeeTime"),
          QStringLiteral("Exceptions"), QStringLiteral("Messages"),
          QStringLiteral("EmployeesAvailable")},
         "Do you wish to delete all records containing this employee in all linked tables as "
         "well?",
         nullptr},
        {CascadeRule::Rename,
         "Employees",
         "EmployeeID",
         {QStringLiteral("ScheduledEmployees"), QStringLiteral("EmployeeTime"),
          QStringLiteral("Exceptions")},
         "Do you wish to change this employee in all linked tables as well?",
         "There is already an employee with the ID \"%1\". Choose another ID; nothing was "
         "changed."},
        {CascadeRule::Delete,
         "Categories",
         "Category",
         {QStringLiteral("Employees"), QStringLiteral("Schedules")},
         "Do you wish to delete all records containing this category in all linked tables as "
         "well?",
         nullptr},
        {CascadeRule::Rename,
         "Categories",
         "Category",
         {QStringLiteral("Employees"), QStringLiteral("Schedules")},
         "Do you wish to change this category in all linked tables as well?",
         "There is already a category named \"%1\". Choose another name; nothing was changed."},
        {CascadeRule::Delete,
         "Schedules",
         "ScheduleID",
         {QStringLiteral("ScheduledEmployees"), QStringLiteral("Exceptions")},
         "Do you wish to delete all records containing this schedule in all linked tables as "
         "well?",
         nullptr},
        {CascadeRule::Rename,
         "Schedules",
         "ScheduleID",
         {QStringLiteral("ScheduledEmployees"), QStringLiteral("Exceptions")},
         "Do you wish to change this schedule in all linked tables as well?",
         "There is already a schedule with the number %1. Choose another number; nothing was "
         "changed."},
        {CascadeRule::Delete,
         "Shifts",
         "Shift",
         {QStringLiteral("Schedules")},
         "Do you wish to delete all records containing this shift in all linked tables as well?",
         nullptr},
        {CascadeRule::Rename,
         "Shifts",
         "Shift",
         {QStringLiteral("Schedules")},
         "Do you wish to change this shift in all linked tables as well?",
         "There is already a shift named \"%1\". Choose another name; nothing was changed."},
    };
    return rules;
}

void TDM::installHandlers()
{
    for (Table *t : tables())
        t->setEditErrorHandler(
            [this](DataSet &ds, const EngineError &e) { return tblCategoriesEditError(ds, e); });
    for (Query *q : {&qryReports, &qrySubReport, &qEmployeeList})
        q->setEditErrorHandler(
            [this](DataSet &ds, const EngineError &e) { return tblCategoriesEditError(ds, e); });

    for (const CascadeRule &rule : cascadeRules()) {
        Table *table = tableNamed(QLatin1String(rule.table));
        Q_ASSERT(table);
        if (rule.kind == CascadeRule::Delete) {
            table->setBeforeDeleteHandler([this, &rule](DataSet &ds) {
                m_pendingDelete = PendingCascade();
                const QScopedValueRollback<bool> defer(m_deferDelete, true);
                runCascade(rule, ds);
            });
            table->setDeleteLinkedHandler([this](DataSet &) {
                const PendingCascade pending = std::exchange(m_pendingDelete, PendingCascade());
                runStatements(pending.statements, pending.values);
            });
        } else {
            const QString key = QLatin1String(rule.key);
            table->setFieldChangedHandler([this, &rule, key](DataSet &ds, const QString &field) {
                if (field.compare(key, Qt::CaseInsensitive) != 0)
                    return;
                // Each change of the key decides afresh; its statements wait for the row's post.
                m_pendingCascades.remove(&ds);
                const QScopedValueRollback<const DataSet *> defer(m_deferFor, &ds);
                m_deferField = key;
                runCascade(rule, ds);
            });
            connect(table, &DataSet::stateChanged, this,
                    [this, table]() { rowStateChanged(*table); });
            connect(table, &DataSet::currentChanged, this,
                    [this, table]() { rowCurrentChanged(*table); });
        }
    }
}

QList<Table *> TDM::tables()
{
    return {&tblCategories, &tblEmployees,          &tblSchedules,  &tblUsers,
            &tblShifts,     &tblScheduledEmployees, &tblExceptions, &tblEmployeeTime,
            &tblMessages,   &tblEmployeesAvailable};
}

Table *TDM::tableNamed(const QString &name)
{
    for (Table *t : tables()) {
        if (t->tableName().compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

void TDM::runCascade(const CascadeRule &rule, DataSet &ds)
{
    const QString key = QLatin1String(rule.key);
    Table *linked = tableNamed(rule.dependents.first());
    Q_ASSERT(linked);
    QStringList statements;
    QVariantList values;
    if (rule.kind == CascadeRule::Delete) {
        const QVariant value = ds.value(key);
        if (!linkedByIndex(*linked, key, value))
            return;
        for (const QString &table : rule.dependents)
            statements << QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                              .arg(SqlText::quoteName(table), SqlText::quoteName(key));
        values = {value};
    } else {
        refuseTakenKey(ds, QLatin1String(rule.table), key, QLatin1String(rule.taken));
        const QVariant oldValue = ds.oldValue(key);
        const QVariant newValue = ds.value(key);
        if (!linkedByField(*linked, key, oldValue))
            return;
        for (const QString &table : rule.dependents)
            statements << QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                              .arg(SqlText::quoteName(table), SqlText::quoteName(key));
        values = {newValue, oldValue};
    }
    if (!askCascade(QLatin1String(rule.question)))
        return;
    runStatements(statements, values);
}

bool TDM::linkedByIndex(Table &table, const QString &index, const QVariant &key)
{
    OpenTableSafely(table, prompter());
    if (!table.isOpen())
        return false;
    table.setIndexName(index);
    const bool found = table.findKey({key});
    table.setIndexName(QString());
    return found;
}

bool TDM::linkedByField(Table &table, const QString &field, const QVariant &value)
{
    OpenTableSafely(table, prompter());
    if (!table.isOpen())
        return false;
    return table.locate(field, value);
}

void TDM::refuseTakenKey(DataSet &ds, const QString &table, const QString &field,
                         const QString &message)
{
    // The post would fail on the key only after the cascade had handed the renamed row's linked
    // rows to the row that holds the key already.
    const QVariant newValue = ds.value(field);
    if (newValue.isNull() || newValue == ds.oldValue(field))
        return; // back to the row's own key
    const bool taken = Query(DB,
                             QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                 .arg(SqlText::quoteName(table), SqlText::quoteName(field)),
                             {newValue})
                           .firstValue()
                           .toInt() > 0;
    if (taken)
        throw EngineError(EngineCode::KeyViolation,
                          TranslateText(message).arg(newValue.toString()));
}

bool TDM::askCascade(const QString &question)
{
    if (prompter().askYesNo(TranslateText(question), TranslateText(QStringLiteral("Confirmation")),
                            Prompter::Icon::Question, true) != Prompter::Yes)
        return false;
    // A failed safety backup is not reported and does not stop the cascade.
    BackupData(true);
    return true;
}

void TDM::runStatements(const QStringList &statements, const QVariantList &values)
{
    if (m_deferDelete) {
        m_pendingDelete = PendingCascade{statements, values, QString(), QVariant()};
        return;
    }
    if (m_deferFor) {
        m_pendingCascades.insert(m_deferFor, PendingCascade{statements, values, m_deferField,
                                                            m_deferFor->value(m_deferField)});
        return;
    }
    // All of a cascade or none: a statement that fails leaves the linked tables as they were.
    std::optional<Transaction> tx;
    if (!DB.inTransaction())
        tx.emplace(DB);
    for (const QString &sql : statements)
        Query(DB, sql, values).execute();
    if (tx)
        tx->commit();
}

// --- A rename cascade and the post of its row, together ---

bool TDM::hasPendingCascade(const DataSet &dataSet) const
{
    return m_pendingCascades.contains(&dataSet);
}

void TDM::postRecord(DataSet &dataSet)
{
    if (!m_pendingCascades.contains(&dataSet) || DB.inTransaction()) {
        dataSet.post();
        return;
    }
    const PendingCascade cascade = m_pendingCascades.value(&dataSet);
    m_postingRecord = true;
    try {
        Transaction tx(DB);
        runStatements(cascade.statements, cascade.values);
        dataSet.post();
        tx.commit();
    } catch (...) {
        m_postingRecord = false;
        // Still editing: the next post tries the cascade again.
        if (dataSet.state() == DataSet::State::Edit)
            m_pendingCascades.insert(&dataSet, cascade);
        throw;
    }
    m_postingRecord = false;
    m_pendingCascades.remove(&dataSet);
}

void TDM::rowStateChanged(DataSet &dataSet)
{
    if (m_postingRecord || dataSet.state() == DataSet::State::Edit ||
        !m_pendingCascades.contains(&dataSet))
        return;
    if (!dataSet.isOpen()) {
        m_pendingCascades.remove(&dataSet);
        return;
    }
    m_leftEdit.insert(&dataSet);
}

void TDM::rowCurrentChanged(DataSet &dataSet)
{
    if (!m_leftEdit.remove(&dataSet) || !m_pendingCascades.contains(&dataSet))
        return;
    const PendingCascade cascade = m_pendingCascades.take(&dataSet);
    // Posted without postRecord (the row now carries the new key): the linked rows follow it at
    // once rather than being left behind. Cancelled: nothing was changed, nothing follows.
    if (dataSet.isOpen() && dataSet.value(cascade.keyField) == cascade.newKey)
        runStatements(cascade.statements, cascade.values);
}
