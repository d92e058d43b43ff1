// The schema upgrade and the restore beside other running copies: a second process holding
// tables or the folder (engine_peer), and rostavo-cli run as its own process.

#include "OldLayouts.h"
#include "RestoreFixture.h"

#include "data/Restore.h"
#include "data/Upgrade.h"

#include <QProcess>
#include <QtTest>

namespace {

// Runs engine_peer as a child process that keeps its connection and its open tables until it is
// told to quit. A request is one line with its fields separated by tabs, and the reply is one
// line. The destructor ends the process, so a test that stops early does not leave the folder
// held.
class Peer
{
public:
    Peer()
    {
        m_process.setProgram(QStringLiteral(ROSTAVO_ENGINE_PEER));
        // Errors of the child go straight to the output of the test, so what is read from the
        // process holds nothing but replies.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Peer() { quit(); }
    // The constructor does not wait for the process, so this has to be checked before the first
    // send().
    bool started() { return m_process.waitForStarted(10000); }
    QString send(const QStringList &fields)
    {
        m_process.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        // A reply may arrive in pieces, so reading waits for a whole line. After 20 seconds
        // without data the text returned matches no expected reply, and the comparison fails
        // instead of hanging.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return QStringLiteral("NO REPLY");
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // May be called twice, once by the test and again by the destructor; the second call finds the
    // process gone and returns.
    void quit()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        // After a kill the process still needs a moment to end. Waiting for it matters because the
        // next step of a test relies on the tables being free.
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

struct Cli
{
    // Stays -1 when the program did not finish in time or crashed, which cannot be confused with
    // the codes 0, 1 and 2 that the tests expect.
    int rc = -1;
    QString out, err;
};

Cli cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ROSTAVO_CLI), args);
    Cli r;
    // After two minutes the program is stopped, and the result goes back with its initial values
    // and no output.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode() has a meaning only after a normal exit, so a crash is turned into -1.
    r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A fixture whose folder is at the oldest layouts (no rows but one shift).
struct OldFolder : RestoreFixture
{
    explicit OldFolder(const QMap<QString, TableVersion> &versions = OldLayouts::allOldest())
        : RestoreFixture(false)
    {
        OldLayouts::createFolder(data, versions);
        // The RawDb is a temporary and is gone at the end of the statement, so the fixture itself
        // leaves no connection of this kind that could stand in the way of the upgrade.
        RawDb(data + Database::FileName)
            .value(QStringLiteral("INSERT INTO Shifts (Shift) VALUES ('Day')"));
    }
    TableVersion version(const QString &table)
    {
        Database db(data);
        return db.tableVersion(table);
    }
};

const TableUpgrade *find(const UpgradeReport &r, const QString &table)
{
    for (const TableUpgrade &t : r.tables) {
        if (t.table == table)
            return &t;
    }
    return nullptr;
}

} // namespace

class TestUpgradeProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockedTablesGiveOneMessage();
    void blockedAvailabilityMoveKeepsNothing();
    void restoreRefusedWhileAnotherCopyHoldsTheFolder();
    void cliUpgradeReportsEveryTable();
    void cliCommandsUpgradeFirst();
    void cliBackupTakesTheFolderAsItIs();
    void cliBackupAndRestoreOnAFreshFolder();
    void cliRestoreRefusals();
};

void TestUpgradeProcesses::blockedTablesGiveOneMessage()
{
    OldFolder f;
    Peer peer;
    QVERIFY(peer.started());
    QCOMPARE(peer.send({QStringLiteral("connect"), f.data}), QStringLiteral("OK"));
    QCOMPARE(peer.send({QStringLiteral("open"), QStringLiteral("Shifts")}), QStringLiteral("OK"));
    QCOMPARE(peer.send({QStringLiteral("open"), QStringLiteral("Schedules")}),
             QStringLiteral("OK"));

    // One message is expected although two tables are held, since the upgrade collects the blocked
    // tables and speaks once.
    f.prompter.expect(Prompter::Icon::Warning, QString(), UpgradeBlockedText());
    const UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(report.blocked);
    QVERIFY(!report.ok());
    for (const QString &t : {QStringLiteral("Shifts"), QStringLiteral("Schedules")}) {
        QCOMPARE(find(report, t)->status, TableUpgrade::Status::Blocked);
        // A blocked table keeps its old version in the report, and the reason has to say something
        // about why.
        QCOMPARE(find(report, t)->after, (TableVersion{1, 0}));
        QVERIFY(!find(report, t)->reason.isEmpty());
    }
    for (const QString &t : {QStringLiteral("Categories"), QStringLiteral("Employees"),
                             QStringLiteral("Exceptions"), QStringLiteral("ScheduledEmployees")})
        QCOMPARE(find(report, t)->after, Schema::table(t)->version);
    f.dm->DB.disconnect();
    QCOMPARE(f.version(QStringLiteral("Shifts")), (TableVersion{1, 0}));
    QCOMPARE(f.version(QStringLiteral("Categories")), (TableVersion{1, 1}));

    // Once the other copy has gone, the next start finishes the job.
    peer.quit();
    const UpgradeReport again = UpgradeDatabase(*f.dm);
    QVERIFY(again.ok());
    QCOMPARE(find(again, QStringLiteral("Shifts"))->after, (TableVersion{1, 3}));
    // Categories was finished in the first run, so this time there is nothing to do for it.
    QCOMPARE(find(again, QStringLiteral("Categories"))->status, TableUpgrade::Status::Current);
}

void TestUpgradeProcesses::blockedAvailabilityMoveKeepsNothing()
{
    OldFolder f({{QStringLiteral("Employees"), TableVersion{1, 2}}});
    // The times are in the old fields of Employees 1.2, so this upgrade has rows to move as well
    // as a layout to change.
    RawDb(f.data + Database::FileName)
        .value(QStringLiteral("INSERT INTO Employees (EmployeeID, AvailableFrom, AvailableTo) "
                              "VALUES ('Ann', '08:00:00', '17:00:00')"));
    Peer peer;
    QVERIFY(peer.started());
    QCOMPARE(peer.send({QStringLiteral("connect"), f.data}), QStringLiteral("OK"));
    QCOMPARE(peer.send({QStringLiteral("open"), QStringLiteral("Employees")}),
             QStringLiteral("OK"));
    f.prompter.expect(Prompter::Icon::Warning, QString(), UpgradeBlockedText());
    UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(find(report, QStringLiteral("Employees"))->status, TableUpgrade::Status::Blocked);
    // The rows were not moved either, so the next start does not move them twice.
    QCOMPARE(RawDb(f.data + Database::FileName)
                 .value(QStringLiteral("SELECT count(*) FROM EmployeesAvailable"))
                 .toInt(),
             0);
    peer.quit();
    report = UpgradeDatabase(*f.dm);
    QVERIFY(report.ok());
    // No unavailable days were given, so the move makes a single row with a null day, and exactly
    // one in spite of the two runs.
    QCOMPARE(
        RawDb(f.data + Database::FileName)
            .column(QStringLiteral("SELECT EmployeeID, Day, TimeFrom FROM EmployeesAvailable")),
        QStringList{QStringLiteral("Ann|NULL|08:00:00")});
}

void TestUpgradeProcesses::restoreRefusedWhileAnotherCopyHoldsTheFolder()
{
    RestoreFixture f;
    QVERIFY(f.dm->BackupData(true));
    const QString archive = f.dm->lastBackupPath();
    Query(f.dm->DB).executeScript(QStringLiteral("DELETE FROM Shifts;"));
    const QStringList changed = f.dump();

    Peer peer;
    QVERIFY(peer.started());
    QCOMPARE(peer.send({QStringLiteral("connect"), f.data}), QStringLiteral("OK"));
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Error, QString(),
                      QStringLiteral("Error:11013 Not all tables could be restored. Make sure no "
                                     "one else is using the software.*"));
    QCOMPARE(RestoreData(*f.dm, archive).outcome, RestoreResult::Outcome::InUse);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.dump(), changed);
    // The other copy still works on the folder as it was.
    QCOMPARE(peer.send({QStringLiteral("sql"), QStringLiteral("DELETE FROM Shifts")}),
             QStringLiteral("OK 0"));

    const Cli r = cli({QStringLiteral("restore"), f.data, archive});
    QCOMPARE(r.rc, 1);
    QVERIFY2(r.err.contains(QLatin1String("Error:11013")), qPrintable(r.err));

    peer.quit();
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    QVERIFY(RestoreData(*f.dm, archive).ok());
    QVERIFY(f.dump() != changed);
}

void TestUpgradeProcesses::cliUpgradeReportsEveryTable()
{
    OldFolder f;
    f.dm.reset();
    Peer peer;
    QVERIFY(peer.started());
    QCOMPARE(peer.send({QStringLiteral("connect"), f.data}), QStringLiteral("OK"));
    QCOMPARE(peer.send({QStringLiteral("open"), QStringLiteral("Shifts")}), QStringLiteral("OK"));
    Cli r = cli({QStringLiteral("upgrade"), f.data});
    QCOMPARE(r.rc, 1);
    QVERIFY2(
        r.out.contains(QRegularExpression(QStringLiteral("Categories +1.0 -> 1.1 \\(upgraded\\)"))),
        qPrintable(r.out));
    QVERIFY2(
        r.out.contains(QRegularExpression(QStringLiteral("Shifts +1.0 -> 1.0 \\(blocked: .+\\)"))),
        qPrintable(r.out));
    QVERIFY(r.err.contains(UpgradeBlockedText()));
    // One line per table, and where the folder as it was is saved.
    QCOMPARE(r.out.count(QLatin1Char('\n')), 7);
    const QRegularExpressionMatch saved =
        QRegularExpression(
            QStringLiteral("The folder as it was is saved in (.+ before upgrade\\.zip)\\."))
            .match(r.out);
    QVERIFY2(saved.hasMatch(), qPrintable(r.out));
    QVERIFY(QFileInfo::exists(saved.captured(1)));

    peer.quit();
    r = cli({QStringLiteral("upgrade"), f.data});
    QCOMPARE(r.rc, 0);
    QVERIFY2(
        r.out.contains(QRegularExpression(QStringLiteral("Shifts +1.0 -> 1.3 \\(upgraded\\)"))),
        qPrintable(r.out));
    QVERIFY(
        r.out.contains(QRegularExpression(QStringLiteral("Categories +1.1 -> 1.1 \\(current\\)"))));
    QVERIFY(r.err.isEmpty());
}

void TestUpgradeProcesses::cliCommandsUpgradeFirst()
{
    // Every command that opens a data folder brings it up to date before its own work.
    OldFolder f;
    f.dm.reset();
    // This command has nothing to do with layouts itself, so the new versions below can only come
    // from the upgrade done at opening.
    const Cli r = cli({QStringLiteral("understaffed"), f.data});
    QCOMPARE(r.rc, 0);
    QCOMPARE(f.version(QStringLiteral("Shifts")), (TableVersion{1, 3}));
    QCOMPARE(f.version(QStringLiteral("Employees")), (TableVersion{1, 3}));
}

// A backup takes the folder as it is: an older one is not upgraded first (the backup is what
// makes an upgrade safe), and its archive restores the older layout, which is upgraded then.
void TestUpgradeProcesses::cliBackupTakesTheFolderAsItIs()
{
    OldFolder f;
    f.dm.reset();
    Cli r = cli({QStringLiteral("backup"), f.data});
    QCOMPARE(r.rc, 0);
    QCOMPARE(f.version(QStringLiteral("Shifts")), (TableVersion{1, 0}));
    QCOMPARE(f.version(QStringLiteral("Employees")), (TableVersion{1, 0}));
    const QString archive = r.out.trimmed();
    QVERIFY2(!archive.contains(QLatin1String("before")), qPrintable(archive));
    QCOMPARE(QDir(f.data + QStringLiteral("Backup")).entryList(QDir::Files).size(), 1);

    const QString fresh = f.folder.makeDir(QStringLiteral("fresh"));
    r = cli({QStringLiteral("restore"), fresh, archive});
    QCOMPARE(r.rc, 0);
    Database restored(fresh);
    QCOMPARE(restored.tableVersion(QStringLiteral("Shifts")), (TableVersion{1, 3}));
}

void TestUpgradeProcesses::cliBackupAndRestoreOnAFreshFolder()
{
    RestoreFixture f;
    QVERIFY(TestFolder::writeFile(f.data + QStringLiteral("rostavo.sec"), QByteArray("\x04"
                                                                                     "1.00"
                                                                                     "\x01",
                                                                                     6)));
    const QStringList before = f.dump();
    f.dm->DB.disconnect();
    Cli r = cli({QStringLiteral("backup"), f.data});
    QCOMPARE(r.rc, 0);
    const QString archive = r.out.trimmed();
    QVERIFY2(QFileInfo(archive).isFile(), qPrintable(r.out + r.err));
    QVERIFY(archive.startsWith(QDir::toNativeSeparators(f.data + QStringLiteral("Backup"))));

    const QString fresh = f.folder.makeDir(QStringLiteral("fresh"));
    r = cli({QStringLiteral("restore"), fresh, archive});
    QCOMPARE(r.rc, 0);
    QVERIFY2(r.out.contains(QLatin1String("Restored Rostavo.db, Rostavo.Ini, rostavo.sec")),
             qPrintable(r.out));
    QVERIFY(TDM::DataFilesPresent(fresh));
    // A folder that asked for log-in asks for it after the restore into an empty one.
    QCOMPARE(TestFolder::readFile(fresh + QStringLiteral("rostavo.sec")),
             TestFolder::readFile(f.data + QStringLiteral("rostavo.sec")));
    RestoreFixture copy(false);
    copy.data = fresh;
    QCOMPARE(copy.dump(), before);
    QCOMPARE(TestFolder::readFile(fresh + QStringLiteral("Rostavo.Ini")),
             TestFolder::readFile(f.data + QStringLiteral("Rostavo.Ini")));
}

void TestUpgradeProcesses::cliRestoreRefusals()
{
    RestoreFixture f(false);
    const QString evil = f.folder.file(QStringLiteral("evil.zip"));
    // Unpacked as named, this entry would land one level above the data folder, which is where the
    // check below looks for it.
    QVERIFY(writeZip(evil, {{QStringLiteral("../escaped.txt"), "x"}}));
    Cli r = cli({QStringLiteral("restore"), f.data, evil});
    QCOMPARE(r.rc, 1);
    QVERIFY2(r.err.contains(QLatin1String("Error in Extract.")), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(f.folder.file(QStringLiteral("escaped.txt"))));

    // A missing archive is a failure of the work and gives 1, while the missing argument in the
    // next call is a usage error and gives 2.
    r = cli({QStringLiteral("restore"), f.data, f.folder.file(QStringLiteral("none.zip"))});
    QCOMPARE(r.rc, 1);
    r = cli({QStringLiteral("restore"), f.data});
    QCOMPARE(r.rc, 2);
}

QTEST_GUILESS_MAIN(TestUpgradeProcesses)
#include "tst_upgrade_processes.moc"
