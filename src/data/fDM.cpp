#include "data/fDM.h"

#include "common/Clock.h"
#include "common/FolderPaths.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/Backup.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "settings/Config.h"
#include "settings/DatabaseChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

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
    for (const auto &connections : std::as_const(m_ruleConnections)) {
        for (const QMetaObject::Connection &c : connections)
            disconnect(c);
    }
    m_ruleConnections.clear();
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
        // A folder typed as a relative path is stored as the place it names now: the next start may
        // run from another current folder.
        m_config.DataPath = FolderPaths::absoluteFolder(answer.path);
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

    // 2. The database on the data folder.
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

    // 3. Shared settings and the security flag: a folder on a server keeps them there, read once
    // it answered.
    m_config.ReadSharedSettings();
    if (loadSecurity)
        loadSecurity();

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
    const Backup::Result r =
        silent ? safetyBackup(Backup::Kind::BeforeChange)
               : Backup::backupDataFolder(m_config.DataPath, clock().now(), Backup::Kind::User);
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

Backup::Result TDM::safetyBackup(Backup::Kind kind, const QStringList &alsoKept)
{
    const Backup::Result r =
        Backup::backupDataFolder(m_config.DataPath, clock().now(), kind, m_config.KeepSafetyBackups,
                                 m_sparedArchive, alsoKept);
    if (r.ok)
        m_lastBackup = r.archivePath;
    return r;
}

void TDM::noteScheduleRewritten()
{
    ++m_scheduleRewrites;
    Q_EMIT scheduleRewritten();
}

// --- The tables and their rules ---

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

void TDM::installHandlers()
{
    for (Table *t : tables())
        attachRules(*t);
    for (Query *q : {&qryReports, &qrySubReport, &qEmployeeList})
        attachRules(*q);
}
