#include "data/fDM.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/Backup.h"
#include "data/OpenTableSafely.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "settings/Config.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

const QString TDM::ReportsSql = QStringLiteral(
    "SELECT EmployeeID, CAST(StartTime AS DATE) AS Date, "
    "Sum(([EndTime]-[StartTime])/3600000) AS Hours,StartTime,EndTime FROM EmployeeTime GROUP BY "
    "Date, EmployeeID ORDER BY Date,EmployeeID");
const QString TDM::EmployeeListSql =
    QStringLiteral("SELECT EmployeeID, FirstName, LastName FROM Employees");

TDM::TDM(TConfig &config, const Ports &ports, QObject *parent)
    : QObject(parent), tblCategories(DB, QStringLiteral("Categories")),
      tblEmployees(DB, QStringLiteral("Employees")), tblSchedules(DB, QStringLiteral("Schedules")),
      tblUsers(DB, QStringLiteral("Users")), tblShifts(DB, QStringLiteral("Shifts")),
      tblScheduledEmployees(DB, QStringLiteral("ScheduledEmployees")),
      tblExceptions(DB, QStringLiteral("Exceptions")),
      tblEmployeeTime(DB, QStringLiteral("EmployeeTime")),
      tblMessages(DB, QStringLiteral("Messages")),
      tblEmployeesAvailable(DB, QStringLiteral("EmployeesAvailable")), qry1(DB), qry2(DB), qry3(DB),
      qryRefInteg(DB), qryReports(DB), qrySubReport(DB), qEmployeeList(DB), m_config(config),
      m_ports(ports)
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
}

bool TDM::DataFilesPresent() const
{
    return DataFilesPresent(m_config.DataPath);
}

bool TDM::DataFilesPresent(const QString &dataPath)
{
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

bool TDM::DataModuleCreate()
{
    // 1. A data folder with the tables, or the user's refusal.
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
    }

    // 2. Shared settings and the security flag.
    m_config.ReadSharedSettings();
    if (loadSecurity)
        loadSecurity();

    // 3. The database on the data folder.
    DB.disconnect();
    DB.setFolder(m_config.DataPath);
    DB.setTempFolder(m_config.DataPath);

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

void TDM::installHandlers()
{
    for (Table *t : {&tblCategories, &tblEmployees, &tblSchedules, &tblUsers, &tblShifts,
                     &tblScheduledEmployees, &tblExceptions, &tblEmployeeTime, &tblMessages,
                     &tblEmployeesAvailable})
        t->setEditErrorHandler(
            [this](DataSet &ds, const EngineError &e) { return tblCategoriesEditError(ds, e); });
    for (Query *q : {&qry1, &qry2, &qry3, &qryRefInteg, &qryReports, &qrySubReport, &qEmployeeList})
        q->setEditErrorHandler(
            [this](DataSet &ds, const EngineError &e) { return tblCategoriesEditError(ds, e); });

    tblEmployees.setBeforeDeleteHandler([this](DataSet &ds) { tblEmployeesBeforeDelete(ds); });
    tblCategories.setBeforeDeleteHandler([this](DataSet &ds) { tblCategoriesBeforeDelete(ds); });
    tblSchedules.setBeforeDeleteHandler([this](DataSet &ds) { tblSchedulesBeforeDelete(ds); });
    tblShifts.setBeforeDeleteHandler([this](DataSet &ds) { tblShiftsBeforeDelete(ds); });

    auto onField = [](const QString &wanted, std::function<void(DataSet &)> handler) {
        return [wanted, handler](DataSet &ds, const QString &field) {
            if (field.compare(wanted, Qt::CaseInsensitive) == 0)
                handler(ds);
        };
    };
    tblEmployees.setFieldChangedHandler(onField(
        QStringLiteral("EmployeeID"), [this](DataSet &ds) { tblEmployeesEmployeeIDChange(ds); }));
    tblCategories.setFieldChangedHandler(onField(
        QStringLiteral("Category"), [this](DataSet &ds) { tblCategoriesCategoryChange(ds); }));
    tblSchedules.setFieldChangedHandler(onField(
        QStringLiteral("ScheduleID"), [this](DataSet &ds) { tblSchedulesScheduleIDChange(ds); }));
    tblShifts.setFieldChangedHandler(
        onField(QStringLiteral("Shift"), [this](DataSet &ds) { tblShiftsShiftChange(ds); }));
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
    qryRefInteg.close();
    qryRefInteg.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, field));
    qryRefInteg.bindValue(0, newValue);
    qryRefInteg.open();
    const bool taken = qryRefInteg.recordCount() > 0 && qryRefInteg.valueAt(0, 0).toInt() > 0;
    qryRefInteg.close();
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
    // All of a cascade or none: a statement that fails leaves the linked tables as they were.
    std::optional<Transaction> tx;
    if (!DB.inTransaction())
        tx.emplace(DB);
    for (const QString &sql : statements) {
        qryRefInteg.close();
        qryRefInteg.setSql(sql);
        for (int i = 0; i < values.size(); ++i)
            qryRefInteg.bindValue(i, values.at(i));
        qryRefInteg.execute();
    }
    qryRefInteg.close();
    if (tx)
        tx->commit();
}

void TDM::tblEmployeesBeforeDelete(DataSet &ds)
{
    const QVariant id = ds.value(QStringLiteral("EmployeeID"));
    if (!linkedByIndex(tblScheduledEmployees, QStringLiteral("EmployeeID"), id))
        return;
    if (!askCascade(QStringLiteral("Do you wish to delete all records containing this employee "
                                   "in all linked tables as well?")))
        return;
    runStatements({QStringLiteral("DELETE FROM ScheduledEmployees WHERE EmployeeID = ?"),
                   QStringLiteral("DELETE FROM EmployeeTime WHERE EmployeeID = ?"),
                   QStringLiteral("DELETE FROM Exceptions WHERE EmployeeID = ?"),
                   QStringLiteral("DELETE FROM Messages WHERE EmployeeID = ?"),
                   QStringLiteral("DELETE FROM EmployeesAvailable WHERE EmployeeID = ?")},
                  {id});
}

void TDM::tblEmployeesEmployeeIDChange(DataSet &ds)
{
    refuseTakenKey(ds, QStringLiteral("Employees"), QStringLiteral("EmployeeID"),
                   QStringLiteral("There is already an employee with the ID \"%1\". Choose another "
                                  "ID; nothing was changed."));
    const QVariant oldId = ds.oldValue(QStringLiteral("EmployeeID"));
    const QVariant newId = ds.value(QStringLiteral("EmployeeID"));
    if (!linkedByField(tblScheduledEmployees, QStringLiteral("EmployeeID"), oldId))
        return;
    if (!askCascade(QStringLiteral("Do you wish to change this employee in all linked tables as "
                                   "well?")))
        return;
    runStatements(
        {QStringLiteral("UPDATE ScheduledEmployees SET EmployeeID = ? WHERE EmployeeID = ?"),
         QStringLiteral("UPDATE EmployeeTime SET EmployeeID = ? WHERE EmployeeID = ?"),
         QStringLiteral("UPDATE Exceptions SET EmployeeID = ? WHERE EmployeeID = ?")},
        {newId, oldId});
}

void TDM::tblCategoriesBeforeDelete(DataSet &ds)
{
    const QVariant category = ds.value(QStringLiteral("Category"));
    if (!linkedByIndex(tblEmployees, QStringLiteral("Category"), category))
        return;
    if (!askCascade(QStringLiteral("Do you wish to delete all records containing this category "
                                   "in all linked tables as well?")))
        return;
    runStatements({QStringLiteral("DELETE FROM Employees WHERE Category = ?"),
                   QStringLiteral("DELETE FROM Schedules WHERE Category = ?")},
                  {category});
}

void TDM::tblCategoriesCategoryChange(DataSet &ds)
{
    refuseTakenKey(ds, QStringLiteral("Categories"), QStringLiteral("Category"),
                   QStringLiteral("There is already a category named \"%1\". Choose another "
                                  "name; nothing was changed."));
    const QVariant oldValue = ds.oldValue(QStringLiteral("Category"));
    const QVariant newValue = ds.value(QStringLiteral("Category"));
    if (!linkedByField(tblEmployees, QStringLiteral("Category"), oldValue))
        return;
    if (!askCascade(QStringLiteral("Do you wish to change this category in all linked tables as "
                                   "well?")))
        return;
    runStatements({QStringLiteral("UPDATE Employees SET Category = ? WHERE Category = ?"),
                   QStringLiteral("UPDATE Schedules SET Category = ? WHERE Category = ?")},
                  {newValue, oldValue});
}

void TDM::tblSchedulesBeforeDelete(DataSet &ds)
{
    const QVariant id = ds.value(QStringLiteral("ScheduleID"));
    if (!linkedByIndex(tblScheduledEmployees, QStringLiteral("ScheduleID"), id))
        return;
    if (!askCascade(QStringLiteral("Do you wish to delete all records containing this schedule "
                                   "in all linked tables as well?")))
        return;
    runStatements({QStringLiteral("DELETE FROM ScheduledEmployees WHERE ScheduleID = ?"),
                   QStringLiteral("DELETE FROM Exceptions WHERE ScheduleID = ?")},
                  {id});
}

void TDM::tblSchedulesScheduleIDChange(DataSet &ds)
{
    refuseTakenKey(ds, QStringLiteral("Schedules"), QStringLiteral("ScheduleID"),
                   QStringLiteral("There is already a schedule with the number %1. Choose another "
                                  "number; nothing was changed."));
    const QVariant oldValue = ds.oldValue(QStringLiteral("ScheduleID"));
    const QVariant newValue = ds.value(QStringLiteral("ScheduleID"));
    if (!linkedByField(tblScheduledEmployees, QStringLiteral("ScheduleID"), oldValue))
        return;
    if (!askCascade(QStringLiteral("Do you wish to change this schedule in all linked tables as "
                                   "well?")))
        return;
    runStatements(
        {QStringLiteral("UPDATE ScheduledEmployees SET ScheduleID = ? WHERE ScheduleID = ?"),
         QStringLiteral("UPDATE Exceptions SET ScheduleID = ? WHERE ScheduleID = ?")},
        {newValue, oldValue});
}

void TDM::tblShiftsBeforeDelete(DataSet &ds)
{
    const QVariant shift = ds.value(QStringLiteral("Shift"));
    if (!linkedByIndex(tblSchedules, QStringLiteral("Shift"), shift))
        return;
    if (!askCascade(QStringLiteral("Do you wish to delete all records containing this shift in "
                                   "all linked tables as well?")))
        return;
    runStatements({QStringLiteral("DELETE FROM Schedules WHERE Shift = ?")}, {shift});
}

void TDM::tblShiftsShiftChange(DataSet &ds)
{
    refuseTakenKey(ds, QStringLiteral("Shifts"), QStringLiteral("Shift"),
                   QStringLiteral("There is already a shift named \"%1\". Choose another name; "
                                  "nothing was changed."));
    const QVariant oldValue = ds.oldValue(QStringLiteral("Shift"));
    const QVariant newValue = ds.value(QStringLiteral("Shift"));
    if (!linkedByField(tblSchedules, QStringLiteral("Shift"), oldValue))
        return;
    if (!askCascade(QStringLiteral("Do you wish to change this shift in all linked tables as "
                                   "well?")))
        return;
    runStatements({QStringLiteral("UPDATE Schedules SET Shift = ? WHERE Shift = ?")},
                  {newValue, oldValue});
}
