#include "data/engine/Database.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

namespace {

// The first column of the first row of a query on a data folder's database, as text.
QString firstValue(const QString &dataFolder, const QString &sql)
{
    // Qt keeps connections in a registry by name for the whole process, so a fresh name keeps this
    // query from replacing a connection that is already open.
    const QString name = QUuid::createUuid().toString();
    QString value;
    {
        // The inner block ends the lives of the query and the handle before removeDatabase below,
        // which must not run while either still uses the connection. A failed open or an empty
        // result leaves the value empty.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataFolder + Database::FileName);
        if (db.open()) {
            QSqlQuery q(sql, db);
            if (q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

int employeeCount(const QString &dataFolder)
{
    // COUNT(*) gives a row even for an empty table, so empty text means that the query failed.
    // That becomes -1, distinct from a real count of 0.
    const QString n = firstValue(dataFolder, QStringLiteral("SELECT COUNT(*) FROM Employees"));
    return n.isEmpty() ? -1 : n.toInt();
}

// A home folder of its own, and the script run as scripts/run runs it.
struct Home
{
    TestFolder home;
    TestFolder program;
    QString xdgDataHome; // empty: not set

    QString dataRoot() const
    {
        // Both choices must end with a separator, since the callers append "Orvanta/..." directly.
        return xdgDataHome.isEmpty() ? home.path() + QStringLiteral(".local/share/") : xdgDataHome;
    }
    QString defaultFolder() const { return dataRoot() + QStringLiteral("Orvanta/Rostavo/"); }
    QString userIni() const { return dataRoot() + QStringLiteral("Orvanta/Rostavo.Ini"); }
    void writeUserIni(const QByteArray &text) const
    {
        QDir().mkpath(dataRoot() + QStringLiteral("Orvanta"));
        QVERIFY(TestFolder::writeFile(userIni(), text));
    }

    struct Result
    {
        // Stays -1 when the script doesn't finish in time, so a comparison with 0 fails.
        int exitCode = -1;
        QString out;
        QString err;
    };
    Result run() const
    {
        QProcess p;
        // The script inherits the caller's environment except for the two variables that decide
        // where data goes. XDG_DATA_HOME has to be removed when unset here, or a value from the
        // tester's session would lead the script out of the temporary home.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        if (xdgDataHome.isEmpty())
            env.remove(QStringLiteral("XDG_DATA_HOME"));
        else
            env.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral(ROSTAVO_FIRST_RUN_SCRIPT),
                                         QStringLiteral(ROSTAVO_CLI), program.path()});
        Result r;
        if (!p.waitForFinished(60000))
            return r;
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

} // namespace

class TestFirstRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRun_data();
    void firstRun();
    void sameFolderAsTheProgram();
    void secondRunDoesNothing();
    void failureIsReportedAndStartGoesOn();
};

void TestFirstRun::firstRun_data()
{
    QTest::addColumn<QByteArray>("userIni"); // empty: no file; "<default>" stands for the folder
    QTest::addColumn<bool>("xdg");
    // "", "database", "data-beside-program", "server folder" (shared settings naming a server),
    // "file folder" (shared settings naming the folder's own file)
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<bool>("made");

    QTest::newRow("fresh account") << QByteArray() << false << "" << true;
    QTest::newRow("XDG data home") << QByteArray() << true << "" << true;
    QTest::newRow("settings without a data folder")
        << QByteArray("[Defaults]\nShowTips=0\n") << false << "" << true;
    QTest::newRow("empty data folder setting")
        << QByteArray("[Options]\nDataPath=\n") << false << "" << true;
    QTest::newRow("default folder named, without separator")
        << QByteArray("[options]\r\n datapath = \"<default>\"\r\n") << false << "" << true;
    QTest::newRow("DataPath in another section does not count")
        << QByteArray("[Defaults]\nDataPath=/srv/elsewhere/\n") << false << "" << true;
    QTest::newRow("another folder named")
        << QByteArray("\xEF\xBB\xBF[Options]\r\nDataPath=/srv/elsewhere/\r\n") << false << ""
        << false;
    QTest::newRow("database already there") << QByteArray() << false << "database" << false;
    QTest::newRow("Data beside the program")
        << QByteArray() << false << "data-beside-program" << false;
    QTest::newRow("default folder's tables on a server")
        << QByteArray() << false << "server folder" << false;
    QTest::newRow("default folder's settings name its own file")
        << QByteArray() << false << "file folder" << true;
}

void TestFirstRun::firstRun()
{
    QFETCH(QByteArray, userIni);
    QFETCH(bool, xdg);
    QFETCH(QString, prepare);
    QFETCH(bool, made);
    Home h;
    TestFolder xdgFolder;
    if (xdg)
        h.xdgDataHome = xdgFolder.path();
    if (!userIni.isEmpty()) {
        userIni.replace("<default>", h.defaultFolder().chopped(1).toUtf8());
        h.writeUserIni(userIni);
    }
    QByteArray before;
    if (prepare == QLatin1String("database")) {
        // Even an incomplete database is the user's: the program asks about it instead.
        QDir().mkpath(h.defaultFolder());
        QVERIFY(TestFolder::writeFile(h.defaultFolder() + Database::FileName, "not ours"));
    } else if (prepare == QLatin1String("data-beside-program")) {
        h.program.makeDir(QStringLiteral("Data"));
    } else if (prepare == QLatin1String("server folder") ||
               prepare == QLatin1String("file folder")) {
        // A server nobody can reach: nothing may even try it.
        QDir().mkpath(h.defaultFolder());
        QVERIFY(TestFolder::writeFile(
            h.defaultFolder() + QStringLiteral("Rostavo.Ini"),
            prepare == QLatin1String("server folder")
                ? QByteArray("[Database]\r\nengine = PostgreSQL\r\nConnection=host=/nonexistent "
                             "dbname=shop\r\n")
                : QByteArray("[Database]\nEngine=sqlite\n")));
    }
    const QByteArray iniBefore = TestFolder::readFile(h.userIni());

    const Home::Result r = h.run();
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    if (made) {
        QCOMPARE(r.out.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.out.startsWith(QStringLiteral("First start: made the demo café")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(h.defaultFolder()));
        QVERIFY(TDM::DataFilesPresent(h.defaultFolder()));
        QVERIFY(employeeCount(h.defaultFolder()) > 0);
    } else {
        QCOMPARE(r.out, QString());
        if (prepare == QLatin1String("database"))
            QCOMPARE(TestFolder::readFile(h.defaultFolder() + Database::FileName),
                     QByteArray("not ours"));
        else
            QVERIFY(!QFileInfo::exists(h.defaultFolder() + Database::FileName));
    }
    // The settings file is the program's to write, never the script's.
    QCOMPARE(TestFolder::readFile(h.userIni()), iniBefore);
}

void TestFirstRun::sameFolderAsTheProgram()
{
    // The folder the script fills is the one the program opens when nothing says otherwise.
    Home h;
    QCOMPARE(h.run().exitCode, 0);
    ScriptedPrompter prompter;
    // Gets the same program folder and data root as the script did, so both start from the same
    // places when they work out the default.
    TConfig config(&prompter, h.program.path(), h.dataRoot());
    config.Initialize();
    QCOMPARE(config.DataPath, h.defaultFolder());
    QVERIFY(TDM::DataFilesPresent(config.DataPath));
    QVERIFY_PROMPTS(prompter);
    // The week is planned already: the assign command filled the weekly template.
    QVERIFY(firstValue(config.DataPath, QStringLiteral("SELECT COUNT(*) FROM ScheduledEmployees"))
                .toInt() > 20);
    // rostavo-cli hashes the demo's passwords with the program's own limits (64 MiB, two passes),
    // not the minimum that test executables use.
    const QString hash = firstValue(
        config.DataPath,
        QStringLiteral("SELECT Password FROM Employees WHERE EmployeeID = 'MariaLopez'"));
    // Argon2 states memory in KiB: m=65536 is 65536 / 1024 = 64 MiB, and t=2 is the two passes.
    QVERIFY2(hash.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,")), qPrintable(hash));
}

void TestFirstRun::secondRunDoesNothing()
{
    Home h;
    // The first run must have reported something, or an unchanged database after the second would
    // prove nothing.
    QVERIFY(!h.run().out.isEmpty());
    const QByteArray db = TestFolder::readFile(h.defaultFolder() + Database::FileName);
    const Home::Result again = h.run();
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QString());
    // Compares the whole file byte by byte, so even a rewrite with equal rows but other bytes
    // would show.
    QCOMPARE(TestFolder::readFile(h.defaultFolder() + Database::FileName), db);
}

void TestFirstRun::failureIsReportedAndStartGoesOn()
{
    Home h;
    // The place where the data folder would go is taken by a file.
    QDir().mkpath(h.dataRoot() + QStringLiteral("Orvanta"));
    // Without its final separator the folder's path names a plain file, so no directory can be
    // made there. Only the parent is created beforehand.
    QVERIFY(TestFolder::writeFile(h.defaultFolder().chopped(1), "in the way"));
    const Home::Result r = h.run();
    QCOMPARE(r.exitCode, 0); // the program still starts and asks for a folder
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(QStringLiteral("Could not make the demo café")), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
}

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFirstRun)
#include "tst_first_run.moc"
