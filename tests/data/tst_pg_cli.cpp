#include "OldLayouts.h"
#include "app/tools/CliCommands.h"
#include "data/Backup.h"
#include "data/Restore.h"
#include "data/Schema.h"
#include "data/ServerArchive.h"
#include "data/engine/Database.h"
#include "data/engine/ServerCatalog.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerValues.h"
#include "data/engine/SqlText.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "settings/DatabaseChoice.h"
#include "support/PgServer.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include "common/Clock.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

// The server commands of rostavo-cli on a real private server: init --server, copy-to-server
// with every row compared, their refusals (which change nothing), and the other commands
// refusing a folder whose tables moved.
namespace {

// Calls runCli() directly, so a test gets the exit code without starting a process. The texts
// replace what the caller's strings held before; a null pointer means that output is not wanted.
int cli(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
{
    QString o, e;
    QTextStream os(&o), es(&e);
    const int rc = runCli(args, os, es);
    // QTextStream buffers what it writes: without the flush, the strings copied below could still
    // lack the end of the output.
    os.flush();
    es.flush();
    if (out)
        *out = o;
    if (err)
        *err = e;
    return rc;
}

// One value in a form both engines agree on, by the field's type.
QString canonical(const FieldDef &f, const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    switch (f.type) {
    case FieldType::Boolean:
        return v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1")
                   ? QStringLiteral("T")
                   : QStringLiteral("F");
    case FieldType::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return ServerValues::dateTimeText(v.toString());
    default:
        return v.toString();
    }
}

// Every row of every table, ordered by the primary key, in the canonical form.
QStringList rows(QSqlDatabase db, bool server)
{
    QStringList all;
    for (const TableDef &def : Schema::tables()) {
        QStringList cols, order;
        // Date-times as the text the server holds: no time zone of this process has a say.
        for (const FieldDef &f : def.fields)
            cols << SqlText::quoteName(f.name) + (server && f.type == FieldType::DateTime
                                                      ? QStringLiteral("::text")
                                                      : QString());
        for (const QString &k : def.primaryIndex()->fields)
            order << SqlText::quoteName(k);
        QSqlQuery q(db);
        // NULL keys first on both engines.
        QString orderBy;
        for (const QString &k : order)
            orderBy += (orderBy.isEmpty() ? QString() : QStringLiteral(", ")) + k +
                       (server ? QStringLiteral(" NULLS FIRST") : QString());
        if (!q.exec(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                    .arg(cols.join(QStringLiteral(", ")), SqlText::quoteName(def.name), orderBy))) {
            all << QStringLiteral("error: ") + q.lastError().text();
            continue;
        }
        while (q.next()) {
            QStringList vals;
            for (int i = 0; i < def.fields.size(); ++i)
                vals << canonical(def.fields.at(i), q.value(i));
            all << def.name + QLatin1Char('|') + vals.join(QLatin1Char('|'));
        }
    }
    return all;
}

// The server dump of a backup archive, written out to `file`.
bool extractDump(const QString &archive, const QString &file)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(Backup::ServerDumpName))
        return false;
    QuaZipFile entry(&zip);
    return entry.open(QIODevice::ReadOnly) && TestFolder::writeFile(file, entry.readAll());
}

// Another application's tables in the same database: one in the program's schema with a grant,
// one in a schema of its own, and its grant on one of the program's tables. Their rows and
// grants, as text.
void makeOtherApplication(QSqlDatabase db)
{
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"Ledger\" (\"Entry\" integer PRIMARY KEY, "
                                  "\"Amount\" integer)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"Ledger\" VALUES (1, 100), (2, 200)")));
    QVERIFY(q.exec(QStringLiteral("GRANT SELECT ON \"Ledger\" TO PUBLIC")));
    // A reporting tool of that application reads the program's staff list.
    QVERIFY(q.exec(QStringLiteral("GRANT SELECT ON \"Employees\" TO PUBLIC")));
    QVERIFY(q.exec(QStringLiteral("GRANT UPDATE (\"Notes\") ON \"Employees\" TO PUBLIC")));
    QVERIFY(q.exec(QStringLiteral("CREATE SCHEMA books")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE books.\"Employees\" (\"Name\" text)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO books.\"Employees\" VALUES ('not ours')")));
}

QString otherApplication(QSqlDatabase db)
{
    QSqlQuery q(db);
    QStringList all;
    if (!q.exec(QStringLiteral("SELECT (SELECT string_agg(\"Entry\" || '=' || \"Amount\", ',' "
                               "ORDER BY \"Entry\") FROM \"Ledger\"), (SELECT relacl::text FROM "
                               "pg_class WHERE relname = 'Ledger'), (SELECT string_agg(\"Name\", "
                               "',') FROM books.\"Employees\"), (SELECT relacl::text FROM "
                               "pg_class WHERE oid = 'public.\"Employees\"'::regclass), (SELECT "
                               "attacl::text FROM pg_attribute WHERE attrelid = "
                               "'public.\"Employees\"'::regclass AND attname = 'Notes')")) ||
        !q.next())
        return QStringLiteral("error: ") + q.lastError().text();
    return QStringLiteral("%1 | %2 | %3 | %4 | %5")
        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
             q.value(3).toString(), q.value(4).toString());
}

// Reads the settings file as plain text, independent of the program's own settings code. A file
// that can't be opened and a file without an engine entry give two different markers, neither of
// which equals an engine name.
QString engineOf(const QString &dir)
{
    QFile f(QDir(dir).filePath(QStringLiteral("Rostavo.Ini")));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no settings>");
    const QString text = QString::fromUtf8(f.readAll());
    const int at = text.indexOf(QLatin1String("Engine="));
    // 7 is the length of "Engine=". From "Engine=postgresql" the rest of that line is kept, and
    // trimmed() drops a carriage return left by a Windows line end.
    return at < 0 ? QStringLiteral("<none>")
                  : text.mid(at + 7).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

class TestPgCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these two around each test function and around each data row of it, so every
    // row of a data-driven test goes through them as well.
    void init();
    void cleanup();

    void copyToServerKeepsEveryRow();
    void copyRefusedWhileTheFolderIsOpen();
    void copyOfAnOldFolderIsUpgradedFirst();
    void copyRefusalsChangeNothing_data();
    void copyRefusalsChangeNothing();
    void initOnServer();
    void seedCommandsRefuseAServerFolder_data();
    void seedCommandsRefuseAServerFolder();
    void backupOfServerFolderIsTheServersDump();
    void serverRestoreSavesFirstRefusesAndPutsBack();
    void serverArchiveHoldsTheProgramsTablesOnly();
    void foreignServerDumpIsRefused_data();
    void foreignServerDumpIsRefused();
    void restoreOntoAnEmptyDatabase();
    void restoreQuestionNamesServerAndDatabase();
    void commandsAgreeOnBothEngines_data();
    void commandsAgreeOnBothEngines();
    void commandsAgreeInEveryTimeZone_data();
    void commandsAgreeInEveryTimeZone();
    void killedAssignLeavesTemplateAndNoLock();

private:
    QSqlDatabase server();

    // Connection text of the database made for the current test. Tests pass it to the commands as
    // an argument, and server() opens the same database with it.
    QString m_conn;
    // Whether the "check" connection is open. server() sets it and cleanup() clears it.
    bool m_open = false;
};

void TestPgCli::init()
{
    // The name comes from the test function, not from the data row, so the rows of one test ask
    // for the same name in turn. PostgreSQL folds unquoted names to lower case; a name in lower
    // case means the same database quoted or not.
    const QString name =
        QStringLiteral("tst_pg_cli_") + QString::fromLatin1(QTest::currentTestFunction()).toLower();
    QString why;
    m_conn = PgServer::freshDatabase(name, &why);
    // A machine without a server skips the tests instead of failing them, and the reason is
    // printed.
    if (m_conn.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + why));
}

void TestPgCli::cleanup()
{
    if (m_open)
        ServerConnection::close(QStringLiteral("check"));
    m_open = false;
}

QSqlDatabase TestPgCli::server()
{
    if (!m_open)
        ServerConnection::open(m_conn, QStringLiteral("check"));
    m_open = true;
    return QSqlDatabase::database(QStringLiteral("check"));
}

void TestPgCli::copyToServerKeepsEveryRow()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--demo")}), 0);

    QStringList before;
    {
        QSqlDatabase raw =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(dir + QStringLiteral("/") + Database::FileName);
        QVERIFY(raw.open());
        before = rows(raw, false);
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    QVERIFY(before.size() > 50);
    // The folder's shared settings go with its rows.
    const QString ini = dir + QStringLiteral("/Rostavo.Ini");
    QVERIFY(TestFolder::writeFile(ini, TestFolder::readFile(ini) +
                                           "\n[Options]\nRotateShifts=1\nRotationPeriod=14\n"));

    QString out, err;
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, m_conn}, &out, &err), 0);
    // The folder keeps only where its tables are; the server holds the rest.
    const QByteArray settings = TestFolder::readFile(ini);
    QVERIFY2(!settings.contains("[Options]") && !settings.contains("RotationPeriod"),
             settings.constData());
    {
        ScriptedPrompter prompter;
        TestFolder program, user;
        TConfig cfg(&prompter, program.path(), user.path());
        cfg.DataPath = dir + QStringLiteral("/");
        cfg.ReadSharedSettings();
        QVERIFY(cfg.RotateShifts);
        QCOMPARE(cfg.RotationPeriod, quint16(14));
        QVERIFY_PROMPTS(prompter);
    }
    QVERIFY2(out.contains(QStringLiteral("Copied %1 rows in 10 tables").arg(before.size())),
             qPrintable(out));
    QCOMPARE(engineOf(dir), QStringLiteral("postgresql"));
    QCOMPARE(rows(server(), true), before);
    // The old file is kept under a name that says where its rows went, so nothing reopens it.
    const QString kept = QStringLiteral("Rostavo-copied-to-server-%1.db")
                             .arg(QDate::currentDate().toString(Qt::ISODate));
    QVERIFY2(out.contains(kept), qPrintable(out));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/") + Database::FileName));
    {
        QSqlDatabase raw =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept"));
        raw.setDatabaseName(dir + QStringLiteral("/") + kept);
        QVERIFY(raw.open());
        QCOMPARE(rows(raw, false), before);
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kept"));

    // Auto-numbered IDs go on after the copied ones.
    QSqlQuery q(server());
    QVERIFY(q.exec(QStringLiteral("SELECT MAX(\"ID\") FROM \"ScheduledEmployees\"")) && q.next());
    const int top = q.value(0).toInt();
    QVERIFY(q.exec(QStringLiteral("INSERT INTO \"ScheduledEmployees\" (\"ScheduleID\", "
                                  "\"EmployeeID\", \"Day\") VALUES (1, 'x', 1) RETURNING \"ID\"")));
    QVERIFY2(q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toInt(), top + 1);

    // A second copy to a server is refused; so is a restore into the folder.
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, m_conn}, nullptr, &err), 1);
    QVERIFY2(err.contains(QLatin1String("uses a server already")), qPrintable(err));
}

void TestPgCli::copyRefusedWhileTheFolderIsOpen()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--demo")}), 0);
    const QString file = dir + QStringLiteral("/") + Database::FileName;
    const QString settings = dir + QStringLiteral("/Rostavo.Ini");
    const QByteArray settingsBefore = TestFolder::readFile(settings);
    QString out, err;
    {
        // Another running copy has the folder open (and could go on writing to the file).
        Database other(dir + QStringLiteral("/"));
        other.connect();
        const QByteArray fileBefore = TestFolder::readFile(file);
        QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, m_conn}, &out, &err), 1);
        QVERIFY2(err.contains(QLatin1String("Another running copy")), qPrintable(err));
        QCOMPARE(TestFolder::readFile(file), fileBefore);
    }
    QSqlDatabase db = server();
    QCOMPARE(ServerCatalog::tableNames(db), QStringList());
    QVERIFY(!ServerCatalog::tableExists(db, Database::VersionTable));
    QCOMPARE(TestFolder::readFile(settings), settingsBefore);
    QCOMPARE(QDir(dir).entryList({QStringLiteral("*.db")}), QStringList{Database::FileName});

    // Once the other copy is gone, the copy goes ahead.
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, m_conn}, &out, &err), 0);
    QCOMPARE(engineOf(dir), QStringLiteral("postgresql"));
    QVERIFY(!QFileInfo::exists(file));
}

void TestPgCli::copyOfAnOldFolderIsUpgradedFirst()
{
    // A folder of an early version: the oldest layouts, a password as typed.
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("old");
    QMap<QString, TableVersion> versions = OldLayouts::allOldest();
    versions.insert(QStringLiteral("Employees"), TableVersion{1, 1});
    OldLayouts::createFolder(dir, versions);
    {
        QSqlDatabase raw =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        raw.setDatabaseName(dir + QStringLiteral("/") + Database::FileName);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO Employees (EmployeeID, FirstName, Password) "
                                       "VALUES ('Ada', 'Ada', 'plain-pw')")),
                 qPrintable(q.lastError().text()));
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    QString out, err;
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, m_conn}, &out, &err), 0);
    // Today's layouts on the server, the row there, its password hashed.
    QSqlQuery q(server());
    QVERIFY(q.exec(QStringLiteral("SELECT \"FirstName\", \"Password\" FROM \"Employees\"")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Ada"));
    QVERIFY2(q.value(1).toString().startsWith(QLatin1String("$argon2id$")),
             qPrintable(q.value(1).toString()));
    QVERIFY(!q.next());
    for (const TableDef &def : Schema::tables()) {
        QVERIFY(q.exec(QStringLiteral("SELECT \"Major\", \"Minor\" FROM \"TableVersions\" "
                                      "WHERE \"TableName\" = '%1'")
                           .arg(def.name)));
        QVERIFY2(q.next(), qPrintable(def.name));
        QCOMPARE(q.value(0).toInt(), def.version.major);
        QCOMPARE(q.value(1).toInt(), def.version.minor);
    }
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/") + Database::FileName));
}

void TestPgCli::copyRefusalsChangeNothing_data()
{
    // "kind" picks the preparation in the test, "message" is a piece of text the error output has
    // to contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("password in the connection") << "password"
                                                << "password";
    QTest::newRow("server tables not empty") << "full"
                                             << "not empty";
    QTest::newRow("a value the server rejects") << "bad value"
                                                << "Employees";
    QTest::newRow("not a data folder") << "no folder"
                                       << "not a data folder";
}

void TestPgCli::copyRefusalsChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QString conn = m_conn;
    if (kind == QLatin1String("no folder")) {
        QVERIFY(QDir().mkpath(dir));
    } else {
        QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--demo")}), 0);
    }
    if (kind == QLatin1String("password"))
        conn += QStringLiteral(" password=secret");
    if (kind == QLatin1String("full")) {
        TestFolder other;
        const QString second = other.path() + QStringLiteral("other");
        QCOMPARE(cli({QStringLiteral("init"), second, QStringLiteral("--demo")}), 0);
        QCOMPARE(cli({QStringLiteral("copy-to-server"), second, m_conn}), 0);
    }
    if (kind == QLatin1String("bad value")) {
        // Employees comes second in the copy: the tables made and rows copied before it must go.
        QSqlDatabase raw =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(dir + QStringLiteral("/") + Database::FileName);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(QStringLiteral("UPDATE Employees SET EmployeeID = '%1' WHERE rowid = "
                                      "(SELECT MAX(rowid) FROM Employees)")
                           .arg(QString(200, QLatin1Char('x')))));
        q.finish();
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    QSqlDatabase check = server();
    const QStringList tablesBefore = ServerCatalog::tableNames(check);
    const QString settingsBefore =
        QString::fromUtf8(TestFolder::readFile(QDir(dir).filePath(QStringLiteral("Rostavo.Ini"))));

    QString err;
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, conn}, nullptr, &err), 1);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(!err.contains(QLatin1String("secret")), qPrintable(err));
    QSqlDatabase db = server();
    QCOMPARE(ServerCatalog::tableNames(db), tablesBefore);
    if (kind == QLatin1String("bad value"))
        QVERIFY(!ServerCatalog::tableExists(db, QStringLiteral("TableVersions")));
    QCOMPARE(
        QString::fromUtf8(TestFolder::readFile(QDir(dir).filePath(QStringLiteral("Rostavo.Ini")))),
        settingsBefore);
    QVERIFY(engineOf(dir) != QLatin1String("postgresql"));
    if (kind != QLatin1String("no folder"))
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/") + Database::FileName));
}

void TestPgCli::initOnServer()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("shop");
    QString out, err;
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--server"), m_conn}, &out, &err), 0);
    QVERIFY2(out.contains(QLatin1String("Created the empty tables")), qPrintable(out));
    QCOMPARE(engineOf(dir), QStringLiteral("postgresql"));
    QVERIFY(!QFileInfo::exists(QDir(dir).filePath(Database::FileName)));
    QSqlDatabase db = server();
    // The program's tables and its shared settings.
    QStringList expected = Schema::tableNames() << Database::SharedSettingsTable;
    expected.sort();
    QCOMPARE(ServerCatalog::tableNames(db), expected);

    // The tables exist now: a second folder on the same server is refused and not even made.
    const QString second = folder.path() + QStringLiteral("second");
    QCOMPARE(cli({QStringLiteral("init"), second, QStringLiteral("--server"), m_conn,
                  QStringLiteral("--demo")},
                 nullptr, &err),
             1);
    QVERIFY2(err.contains(QLatin1String("not empty")) || err.contains(QLatin1String("already")),
             qPrintable(err));
    QVERIFY(!QFileInfo::exists(second));
    QCOMPARE(ServerCatalog::rowCount(db, QStringLiteral("Employees")), 0);

    // Usage errors.
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--server")}, nullptr, &err), 2);
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir}, nullptr, &err), 2);
}

void TestPgCli::seedCommandsRefuseAServerFolder_data()
{
    QTest::addColumn<QStringList>("command"); // "DIR" stands for the server folder
    QTest::newRow("init --demo") << QStringList{"init", "DIR", "--demo"};
    QTest::newRow("init") << QStringList{"init", "DIR"};
    QTest::newRow("generate") << QStringList{"generate", "DIR",         "--employees",
                                             "20",       "--schedules", "4"};
}

void TestPgCli::seedCommandsRefuseAServerFolder()
{
    QFETCH(QStringList, command);
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("shop");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--server"), m_conn,
                  QStringLiteral("--demo")}),
             0);
    const QStringList before = rows(server(), true);
    const QByteArray settings = TestFolder::readFile(dir + QStringLiteral("/Rostavo.Ini"));
    command.replaceInStrings(QStringLiteral("DIR"), dir);

    QString out, err;
    QCOMPARE(cli(command, &out, &err), 1);
    QVERIFY2(err.contains(QLatin1String("PostgreSQL server")), qPrintable(err));
    QCOMPARE(out, QString());
    // The live business on the server is as it was, and the folder got no file of its own.
    QCOMPARE(rows(server(), true), before);
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/") + Database::FileName));
    QCOMPARE(TestFolder::readFile(dir + QStringLiteral("/Rostavo.Ini")), settings);
}

void TestPgCli::backupOfServerFolderIsTheServersDump()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--demo")}), 0);
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, m_conn}), 0);
    const QStringList before = rows(server(), true);

    QString out, err;
    QCOMPARE(cli({QStringLiteral("backup"), dir}, &out, &err), 0);
    const QString archive = out.trimmed();
    QStringList entries = Backup::entryNames(archive);
    entries.sort();
    QCOMPARE(entries, (QStringList{QStringLiteral("Rostavo.Ini"), Backup::ServerDumpName}));

    // The dump brings back every row on another database.
    const QString dumpFile = folder.file(QStringLiteral("dump"));
    {
        QuaZip zip(archive);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QVERIFY(zip.setCurrentFile(Backup::ServerDumpName));
        QuaZipFile entry(&zip);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(TestFolder::writeFile(dumpFile, entry.readAll()));
    }
    QString why;
    const QString other = PgServer::freshDatabase(QStringLiteral("tst_pg_cli_restored"), &why);
    QVERIFY2(!other.isEmpty(), qPrintable(why));
    QString pgRestore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (pgRestore.isEmpty()) {
        const QStringList found = QDir(QStringLiteral("/usr/lib/postgresql"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(!found.isEmpty());
        pgRestore = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_restore").arg(found.last());
    }
    QProcess restore;
    restore.setProcessChannelMode(QProcess::MergedChannels);
    restore.start(pgRestore,
                  {QStringLiteral("--no-owner"), QStringLiteral("--dbname"), other, dumpFile});
    QVERIFY(restore.waitForFinished(60000));
    QVERIFY2(restore.exitCode() == 0, restore.readAll().constData());
    {
        QSqlDatabase db = ServerConnection::open(other, QStringLiteral("restored"));
        QCOMPARE(rows(db, true), before);
    }
    ServerConnection::close(QStringLiteral("restored"));

    // Back on the folder's own server, over changed rows: every row as it was in the archive.
    {
        QSqlQuery q(server());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM \"ScheduledEmployees\"")));
        QVERIFY(q.exec(QStringLiteral("UPDATE \"Employees\" SET \"FirstName\" = 'Changed'")));
    }
    QVERIFY(rows(server(), true) != before);
    // Refused, changing nothing, while another copy has the folder open ...
    const QStringList changed = rows(server(), true);
    {
        Database other;
        TDM::attachDatabase(other, dir + QStringLiteral("/"));
        other.connect();
        QCOMPARE(cli({QStringLiteral("restore"), dir, archive}, nullptr, &err), 1);
        QVERIFY2(err.contains(QLatin1String("Another running copy")), qPrintable(err));
    }
    QCOMPARE(rows(server(), true), changed);
    // ... and for an archive of a folder's own file, which would restore nothing on the server.
    const QString fileFolder = folder.path() + QStringLiteral("file");
    QCOMPARE(cli({QStringLiteral("init"), fileFolder, QStringLiteral("--demo")}), 0);
    QString fileArchive;
    QCOMPARE(cli({QStringLiteral("backup"), fileFolder}, &fileArchive), 0);
    QCOMPARE(cli({QStringLiteral("restore"), dir, fileArchive.trimmed()}, nullptr, &err), 1);
    QVERIFY2(err.contains(QLatin1String("a folder's own database file")), qPrintable(err));
    QCOMPARE(rows(server(), true), changed);
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/") + Database::FileName));

    QCOMPARE(cli({QStringLiteral("restore"), dir, archive}, &out, &err), 0);
    QVERIFY2(out.contains(Backup::ServerDumpName), qPrintable(out + err));
    QCOMPARE(rows(server(), true), before);
    QCOMPARE(engineOf(dir), QStringLiteral("postgresql"));
    // The restored tables go on as before: a new placement gets the next number.
    QCOMPARE(cli({QStringLiteral("autoschedule"), dir, QStringLiteral("--delete")}, &out, &err), 0);

    // Unpacked into a folder, such an archive would switch it to the server and restore nothing.
    const QString empty = folder.makeDir(QStringLiteral("empty"));
    QCOMPARE(cli({QStringLiteral("restore"), empty, archive}, nullptr, &err), 1);
    QVERIFY2(err.contains(QLatin1String("PostgreSQL server")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(empty + QStringLiteral("Rostavo.Ini")));
    QVERIFY(!QFileInfo::exists(empty + Backup::ServerDumpName));
}

// On a server folder a restore saves the server's tables first (that copy restores them back),
// refuses a dump it cannot use (unreadable, not the program's, of a newer program) touching
// nothing, and when the server's tables cannot be restored, puts the settings files back too.
void TestPgCli::serverRestoreSavesFirstRefusesAndPutsBack()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--demo")}), 0);
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, m_conn}), 0);
    const QStringList before = rows(server(), true);
    QString out, err;
    QCOMPARE(cli({QStringLiteral("backup"), dir}, &out, &err), 0);
    const QString archive = out.trimmed();
    const QString backups = dir + QStringLiteral("/Backup");
    const QString ini = dir + QStringLiteral("/Rostavo.Ini");

    {
        QSqlQuery q(server());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM \"ScheduledEmployees\"")));
    }
    QVERIFY(TestFolder::writeFile(ini, TestFolder::readFile(ini) + "\n[Custom]\nMark=after\n"));
    const QStringList changed = rows(server(), true);
    const QByteArray changedIni = TestFolder::readFile(ini);
    const auto unchanged = [&]() {
        QCOMPARE(rows(server(), true), changed);
        QCOMPARE(TestFolder::readFile(ini), changedIni);
    };
    const auto zipOf = [&](const QString &name, const QByteArray &dump) {
        const QString path = folder.file(name);
        QuaZip zip(path);
        zip.open(QuaZip::mdCreate);
        QuaZipFile f(&zip);
        f.open(QIODevice::WriteOnly, QuaZipNewInfo(Backup::ServerDumpName));
        f.write(dump);
        f.close();
        zip.close();
        return path;
    };
    const auto dumpOf = [&](const QString &connection) {
        const QString file = folder.file(QStringLiteral("made.dump"));
        QProcess p;
        p.start(Backup::serverProgram(QStringLiteral("pg_dump")),
                {QStringLiteral("--format=custom"), QStringLiteral("--file"), file,
                 QStringLiteral("--dbname"), connection});
        p.waitForFinished(60000);
        return TestFolder::readFile(file);
    };

    // Refused, changing nothing and saving nothing: a dump that is none ...
    QCOMPARE(cli({QStringLiteral("restore"), dir, zipOf(QStringLiteral("junk.zip"), "junk")},
                 nullptr, &err),
             1);
    QVERIFY2(err.contains(QLatin1String("cannot be read as a server's dump")), qPrintable(err));
    unchanged();
    // ... the dump of another program's database ...
    QString why;
    const QString foreign = PgServer::freshDatabase(QStringLiteral("tst_pg_cli_foreign"), &why);
    QVERIFY2(!foreign.isEmpty(), qPrintable(why));
    {
        QSqlDatabase db = ServerConnection::open(foreign, QStringLiteral("foreign"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"Invoices\" (\"No\" INTEGER)")));
    }
    ServerConnection::close(QStringLiteral("foreign"));
    QCOMPARE(
        cli({QStringLiteral("restore"), dir, zipOf(QStringLiteral("foreign.zip"), dumpOf(foreign))},
            nullptr, &err),
        1);
    QVERIFY2(err.contains(QLatin1String("does not hold the program's tables")), qPrintable(err));
    unchanged();
    // ... and one of a newer program.
    const QString newer = PgServer::freshDatabase(QStringLiteral("tst_pg_cli_newer"), &why);
    QVERIFY2(!newer.isEmpty(), qPrintable(why));
    QCOMPARE(cli({QStringLiteral("init"), folder.path() + QStringLiteral("newer"),
                  QStringLiteral("--server"), newer}),
             0);
    {
        QSqlDatabase db = ServerConnection::open(newer, QStringLiteral("newer"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE \"TableVersions\" SET \"Minor\" = 9 WHERE "
                                      "\"TableName\" = 'Shifts'")));
    }
    ServerConnection::close(QStringLiteral("newer"));
    QCOMPARE(
        cli({QStringLiteral("restore"), dir, zipOf(QStringLiteral("newer.zip"), dumpOf(newer))},
            nullptr, &err),
        1);
    QVERIFY2(err.contains(QLatin1String("Shifts has version 1.9")), qPrintable(err));
    unchanged();
    QCOMPARE(QDir(backups).entryList({QStringLiteral("* before restore*")}), QStringList());

    // The server's tables cannot be restored (a view of another's stands on one of them, which
    // the dump does not drop): the settings file put in place goes out again.
    {
        QSqlQuery q(server());
        QVERIFY(q.exec(QStringLiteral("CREATE VIEW \"Onlookers\" AS SELECT * FROM \"Shifts\"")));
    }
    QCOMPARE(cli({QStringLiteral("restore"), dir, archive}, nullptr, &err), 1);
    {
        QSqlQuery q(server());
        QVERIFY(q.exec(QStringLiteral("DROP VIEW \"Onlookers\"")));
    }
    QVERIFY2(err.contains(QLatin1String("Nothing was restored: the folder is as it was.")),
             qPrintable(err));
    unchanged();

    // Restored at last, the data it replaced saved first; that copy brings it back.
    QCOMPARE(cli({QStringLiteral("restore"), dir, archive}, &out, &err), 0);
    QCOMPARE(rows(server(), true), before);
    QVERIFY(!TestFolder::readFile(ini).contains("Mark=after"));
    QCOMPARE(engineOf(dir), QStringLiteral("postgresql"));
    const QRegularExpressionMatch saved =
        QRegularExpression(QStringLiteral("The data it replaced is saved in (.+ before "
                                          "restore(_\\d+)?\\.zip)\\."))
            .match(out);
    QVERIFY2(saved.hasMatch(), qPrintable(out));
    QCOMPARE(cli({QStringLiteral("restore"), dir, saved.captured(1)}, &out, &err), 0);
    QCOMPARE(rows(server(), true), changed);
    QVERIFY(TestFolder::readFile(ini).contains("Mark=after"));
}

void TestPgCli::serverArchiveHoldsTheProgramsTablesOnly()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--server"), m_conn,
                  QStringLiteral("--demo")}),
             0);
    makeOtherApplication(server());
    const QStringList before = rows(server(), true);
    QString out, err;
    QCOMPARE(cli({QStringLiteral("backup"), dir}, &out, &err), 0);
    const QString archive = out.trimmed();
    const QString dump = folder.file(QStringLiteral("dump"));
    QVERIFY(extractDump(archive, dump));
    QCOMPARE(ServerArchive::checkDump(m_conn, dump), QString());

    // The other application goes on meanwhile; the program's rows change too.
    {
        QSqlQuery q(server());
        QVERIFY(q.exec(QStringLiteral("UPDATE \"Ledger\" SET \"Amount\" = 999")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO books.\"Employees\" VALUES ('later')")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM \"ScheduledEmployees\"")));
    }
    const QString others = otherApplication(server());
    QVERIFY2(others.contains(QLatin1String("1=999,2=999")) && others.contains(QLatin1String("=r/")),
             qPrintable(others));
    QVERIFY2(others.endsWith(QLatin1String("=r/rostavo} | {=w/rostavo}")), qPrintable(others));

    QCOMPARE(cli({QStringLiteral("restore"), dir, archive}, &out, &err), 0);
    QCOMPARE(rows(server(), true), before);
    // Nothing of the other application was dumped, dropped, made again or lost its grant.
    QCOMPARE(otherApplication(server()), others);
}

void TestPgCli::foreignServerDumpIsRefused_data()
{
    // What pg_dump dumps besides everything (an empty list: the whole database), and a name of
    // the other application's that the refusal names.
    QTest::addColumn<QStringList>("only");
    QTest::addColumn<QString>("named");
    QTest::newRow("the whole database") << QStringList() << "Ledger";
    QStringList ours;
    for (const QString &t : ServerArchive::programTables())
        ours << QStringLiteral("--table=public.\"%1\"").arg(t);
    // A sequence of the other application's whose name looks like one of the program's own.
    QTest::newRow("a sequence named like ours")
        << (ours << QStringLiteral("--table=public.\"Employees_Invoice_seq\""))
        << "Employees_Invoice_seq";
}

void TestPgCli::foreignServerDumpIsRefused()
{
    QFETCH(QStringList, only);
    QFETCH(QString, named);
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--server"), m_conn,
                  QStringLiteral("--demo")}),
             0);
    makeOtherApplication(server());
    {
        QSqlQuery q(server());
        QVERIFY(q.exec(QStringLiteral("CREATE SEQUENCE \"Employees_Invoice_seq\"")));
        QVERIFY(q.exec(QStringLiteral("SELECT nextval('\"Employees_Invoice_seq\"')")));
    }
    // That dump, packed as a backup of the folder.
    const QString dump = folder.file(QStringLiteral("Rostavo.pgdump"));
    QProcess pgDump;
    pgDump.setProcessChannelMode(QProcess::MergedChannels);
    pgDump.start(Backup::serverProgram(QStringLiteral("pg_dump")),
                 QStringList{QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                             QStringLiteral("--no-privileges"), QStringLiteral("--file"), dump} +
                     only + QStringList{QStringLiteral("--dbname"), m_conn});
    QVERIFY(pgDump.waitForFinished(60000));
    QVERIFY2(pgDump.exitCode() == 0, pgDump.readAll().constData());
    const QString archive = folder.file(QStringLiteral("foreign.zip"));
    QString why;
    QVERIFY2(Backup::writeFlatZip(
                 archive,
                 {{Backup::ServerDumpName, dump},
                  {QStringLiteral("Rostavo.Ini"), dir + QStringLiteral("/Rostavo.Ini")}},
                 &why),
             qPrintable(why));

    {
        QSqlQuery q(server());
        QVERIFY(q.exec(QStringLiteral("UPDATE \"Ledger\" SET \"Amount\" = 5")));
        QVERIFY(q.exec(QStringLiteral("UPDATE \"Employees\" SET \"FirstName\" = 'Changed'")));
        QVERIFY(q.exec(QStringLiteral("SELECT nextval('\"Employees_Invoice_seq\"')")));
    }
    const auto invoiceNumber = [this] {
        QSqlQuery q(server());
        return q.exec(QStringLiteral("SELECT last_value FROM \"Employees_Invoice_seq\"")) &&
                       q.next()
                   ? q.value(0).toLongLong()
                   : -1;
    };
    QCOMPARE(invoiceNumber(), 2);
    const QStringList ours = rows(server(), true);
    const QString others = otherApplication(server());
    QString err;
    QCOMPARE(cli({QStringLiteral("restore"), dir, archive}, nullptr, &err), 1);
    QVERIFY2(err.contains(QLatin1String("holds more than the program's tables")), qPrintable(err));
    QVERIFY2(err.contains(named), qPrintable(err));
    QCOMPARE(rows(server(), true), ours);
    QCOMPARE(otherApplication(server()), others);
    QCOMPARE(invoiceNumber(), 2);
}

void TestPgCli::restoreOntoAnEmptyDatabase()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--server"), m_conn,
                  QStringLiteral("--demo")}),
             0);
    const QStringList before = rows(server(), true);
    QString out, err;
    QCOMPARE(cli({QStringLiteral("backup"), dir}, &out, &err), 0);
    const QString archive = out.trimmed();

    // The server is lost; a new, empty database takes its place.
    QString why;
    const QString fresh = PgServer::freshDatabase(QStringLiteral("tst_pg_cli_recovered"), &why);
    QVERIFY2(!fresh.isEmpty(), qPrintable(why));
    DatabaseChoice choice;
    choice.engine = DatabaseEngine::PostgreSQL;
    choice.connection = fresh;
    QVERIFY(writeDatabaseChoice(dir + QStringLiteral("/"), choice, &why));

    QCOMPARE(cli({QStringLiteral("restore"), dir, archive}, &out, &err), 0);
    {
        QSqlDatabase db = ServerConnection::open(fresh, QStringLiteral("recovered"));
        QCOMPARE(rows(db, true), before);
    }
    ServerConnection::close(QStringLiteral("recovered"));
    // And the folder works on it as before.
    QCOMPARE(cli({QStringLiteral("autoschedule"), dir, QStringLiteral("--delete")}, &out, &err), 0);
}

void TestPgCli::restoreQuestionNamesServerAndDatabase()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("cafe/");
    QCOMPARE(cli({QStringLiteral("init"), dir, QStringLiteral("--server"), m_conn,
                  QStringLiteral("--demo")}),
             0);
    QString out;
    QCOMPARE(cli({QStringLiteral("backup"), dir}, &out), 0);
    const QString host =
        QRegularExpression(QStringLiteral("host=(\\S+)")).match(m_conn).captured(1);
    const QString database =
        QRegularExpression(QStringLiteral("dbname=(\\S+)")).match(m_conn).captured(1);

    ScriptedPrompter prompter;
    SystemClock clock;
    TConfig config(&prompter);
    config.DataPath = dir;
    TDM dm(config, Ports{&prompter, &clock, nullptr});
    TDM::attachDatabase(dm.DB, dir);
    dm.DB.connect();
    prompter.expectTask(Prompter::Icon::Question, QStringLiteral("Confirm Overwrite"),
                        QStringLiteral("Overwrite data"),
                        QStringLiteral("Are you sure you want to overwrite the program's tables in "
                                       "database \"%1\" on the local server (socket folder %2) "
                                       "(data folder %3) with this archived data?")
                            .arg(database, host, dir),
                        Prompter::No);
    const QStringList before = rows(server(), true);
    QCOMPARE(int(RestoreData(dm, out.trimmed()).outcome), int(RestoreResult::Outcome::Declined));
    QVERIFY_PROMPTS(prompter);
    QCOMPARE(rows(server(), true), before);
}

void TestPgCli::commandsAgreeOnBothEngines_data()
{
    // Each row: commands run in turn on the same business in a folder of its own and in a folder
    // on the server, each with the exit code it must give ("DIR" stands for the folder, "OUT" for
    // a file the command writes, "PREV" for the one the step before wrote).
    QTest::addColumn<QList<QStringList>>("commands");
    // The dates are counted from today rather than fixed. From 7 days back to 13 days ahead makes
    // 21 days with both ends: on 15 May, the range runs from 8 May to 28 May.
    const QDate today = QDate::currentDate();
    const QString from = today.addDays(-7).toString(Qt::ISODate);
    const QString to = today.addDays(13).toString(Qt::ISODate);
    QTest::newRow("assign again and check")
        << QList<QStringList>{{"0", "understaffed", "DIR"},
                              {"0", "autoschedule", "DIR", "--delete"},
                              {"0", "understaffed", "DIR"},
                              {"0", "autoschedule", "DIR"},
                              {"0", "export", "DIR", "ScheduledEmployees", "OUT"}};
    QTest::newRow("rotate, explain, punch refused") << QList<QStringList>{
        {"0", "rotate", "DIR"},
        {"0", "explain", "DIR", "AnnaKowalski", today.addDays(3).toString(Qt::ISODate)},
        {"0", "explain", "DIR", "GraceKim", today.addDays(1).toString(Qt::ISODate)},
        {"1", "punch", "DIR", "nobody", "in"},
        {"0", "export", "DIR", "Schedules", "OUT"}};
    QTest::newRow("export and import")
        << QList<QStringList>{{"0", "export", "DIR", "Employees", "OUT"},
                              {"0", "export", "DIR", "Exceptions", "OUT"},
                              {"0", "export", "DIR", "EmployeeTime", "OUT"},
                              // Every key is taken already: nothing is added.
                              {"1", "import", "DIR", "EmployeeTime", "PREV"},
                              {"0", "export", "DIR", "EmployeesAvailable", "OUT"}};
    QTest::newRow("calendar") << QList<QStringList>{
        {"0", "ics", "DIR", "AnnaKowalski", from, to, "OUT"}};
    // Each report runs twice, for all employees and for one, which makes ten steps. The ending
    // after OUT is kept, so the command gets a file name that ends in .csv.
    QList<QStringList> reports;
    for (const char *name :
         {"Exceptions", "Hours Worked", "Staff Phone List", "Weekly Roster", "Weekly Timesheet"}) {
        reports << QStringList{"0", "report", "DIR", name, "--from", from, "--to", to, "OUT.csv"};
        reports << QStringList{"0",    "report", "DIR",        name,           "--from", from,
                               "--to", to,       "--employee", "AnnaKowalski", "OUT.csv"};
    }
    QTest::newRow("reports") << reports;
    QTest::newRow("upgrade") << QList<QStringList>{{"0", "upgrade", "DIR"}};
}

void TestPgCli::commandsAgreeOnBothEngines()
{
    QFETCH(QList<QStringList>, commands);
    TestFolder folder;
    const QString file = folder.path() + QStringLiteral("file");
    const QString onServer = folder.path() + QStringLiteral("server");
    QCOMPARE(cli({QStringLiteral("init"), file, QStringLiteral("--demo")}), 0);
    QCOMPARE(cli({QStringLiteral("init"), onServer, QStringLiteral("--demo")}), 0);
    QCOMPARE(cli({QStringLiteral("copy-to-server"), onServer, m_conn}), 0);

    int step = 0;
    for (const QStringList &row : commands) {
        ++step;
        const QStringList command = row.mid(1);
        QStringList results;
        for (const QString &dir : {file, onServer}) {
            const QString out = folder.file(QStringLiteral("out-%1-%2").arg(step).arg(dir == file));
            QStringList args;
            for (QString a : command) {
                if (a == QLatin1String("DIR"))
                    a = dir;
                else if (a.startsWith(QLatin1String("OUT")))
                    a = out + a.mid(3);
                else if (a == QLatin1String("PREV"))
                    a = folder.file(QStringLiteral("out-%1-%2").arg(step - 1).arg(dir == file));
                args << a;
            }
            QString o, e;
            const int rc = cli(args, &o, &e);
            const bool writes = command.last().startsWith(QLatin1String("OUT"));
            const QString written =
                writes ? QString::fromUtf8(TestFolder::readFile(args.last())) : QString();
            // The folder's name and the moment of writing are the only differences allowed.
            QString all =
                QStringLiteral("rc %1\nout %2\nerr %3\nfile %4").arg(rc).arg(o, e, written);
            all.replace(QDir::toNativeSeparators(dir), QStringLiteral("DIR"));
            all.replace(dir, QStringLiteral("DIR"));
            all.replace(QRegularExpression(QStringLiteral("out-\\d+-[01]")), QStringLiteral("out"));
            all.remove(QRegularExpression(QStringLiteral("DTSTAMP:\\S+")));
            // The engines word the detail of a key violation each in its own way.
            all.replace(QRegularExpression(QStringLiteral("already exists \\(.*\\)\\.")),
                        QStringLiteral("already exists (...)."));
            results << all;
        }
        QVERIFY2(results.first() == results.last(),
                 qPrintable(command.join(QLatin1Char(' ')) + QStringLiteral("\n--- file:\n") +
                            results.first() + QStringLiteral("\n--- server:\n") + results.last()));
        QVERIFY2(results.first().startsWith(QStringLiteral("rc ") + row.first()),
                 qPrintable(command.join(QLatin1Char(' ')) + QLatin1Char('\n') + results.first()));
    }

    // And the tables hold the same rows afterwards.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    raw.setDatabaseName(file + QStringLiteral("/") + Database::FileName);
    QVERIFY(raw.open());
    const QStringList inFile = rows(raw, false);
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    // The understaffing messages carry the moment they were posted, password hashes a salt of
    // their own.
    const auto timeless = [](QStringList all) {
        static const QRegularExpression stamp(QStringLiteral("\\d{4}-\\d\\d-\\d\\d[T ][\\d:.]+"));
        static const QRegularExpression hash(QStringLiteral("\\$argon2id\\$[^|]*"));
        for (QString &r : all) {
            if (r.startsWith(QLatin1String("Messages|")))
                r.replace(stamp, QStringLiteral("<time>"));
            r.replace(hash, QStringLiteral("<hash>"));
        }
        return all;
    };
    QCOMPARE(timeless(rows(server(), true)), timeless(inFile));
}

void TestPgCli::commandsAgreeInEveryTimeZone_data()
{
    // The server runs twelve hours behind UTC (scripts/pg-server): never the zone of these.
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("New York, a punch in the spring-forward gap") << QByteArray("America/New_York");
    QTest::newRow("Kiritimati, a day ahead of the server") << QByteArray("Pacific/Kiritimati");
}

void TestPgCli::commandsAgreeInEveryTimeZone()
{
    QFETCH(QByteArray, zone);
    {
        QSqlQuery q(server());
        QVERIFY(q.exec(QStringLiteral("SELECT current_setting('TimeZone')")) && q.next());
        QVERIFY2(q.value(0).toString() != QString::fromLatin1(zone), "the server runs in it");
    }
    // Every command runs as its own process in that zone.
    const auto run = [&](const QStringList &args, QString *out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ROSTAVO_CLI), args);
        if (!p.waitForFinished(120000))
            return -1;
        *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    TestFolder folder;
    const QString file = folder.path() + QStringLiteral("file");
    const QString onServer = folder.path() + QStringLiteral("server");
    QString out;
    for (const QString &dir : {file, onServer}) {
        QCOMPARE(run({QStringLiteral("init"), dir, QStringLiteral("--demo")}, &out), 0);
        // A punch at 02:30 on the night New York's clocks skip from 02:00 to 03:00.
        QSqlDatabase raw =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(dir + QStringLiteral("/") + Database::FileName);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO EmployeeTime (EmployeeID, StartTime, EndTime) "
                                      "VALUES ('TomBaker', '2024-03-10 02:30:00.250', "
                                      "'2024-03-10 09:15:00.000')")));
        q.finish();
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    QCOMPARE(run({QStringLiteral("copy-to-server"), onServer, m_conn}, &out), 0);
    // A new hire whose password date is the table's default: the current date.
    const QString hire = folder.file(QStringLiteral("hire.csv"));
    QVERIFY(TestFolder::writeFile(hire, "EmployeeID,FirstName\r\nSamNew,Sam\r\n"));

    const QList<QStringList> steps = {
        {"import", "DIR", "Employees", hire, "--headers"},
        {"export", "DIR", "Employees", "OUT"},
        {"export", "DIR", "EmployeeTime", "OUT"},
        {"report", "DIR", "Weekly Timesheet", "--from", "2024-03-04", "--to", "2024-03-17",
         "OUT.csv"},
        {"explain", "DIR", "TomBaker", "2024-03-10"},
    };
    int step = 0;
    for (const QStringList &command : steps) {
        ++step;
        QStringList results;
        for (const QString &dir : {file, onServer}) {
            const QString target =
                folder.file(QStringLiteral("out-%1-%2").arg(step).arg(dir == file));
            QStringList args;
            for (QString a : command) {
                if (a == QLatin1String("DIR"))
                    a = dir;
                else if (a.startsWith(QLatin1String("OUT")))
                    a = target + a.mid(3);
                args << a;
            }
            const int rc = run(args, &out);
            const QString written = command.last().startsWith(QLatin1String("OUT"))
                                        ? QString::fromUtf8(TestFolder::readFile(args.last()))
                                        : QString();
            QString all = QStringLiteral("rc %1\n%2\n%3").arg(rc).arg(out, written);
            all.replace(dir, QStringLiteral("DIR"));
            all.replace(QRegularExpression(QStringLiteral("out-\\d+-[01]")), QStringLiteral("out"));
            results << all;
        }
        QVERIFY2(results.first() == results.last(),
                 qPrintable(command.join(QLatin1Char(' ')) + QStringLiteral("\n--- file:\n") +
                            results.first() + QStringLiteral("\n--- server:\n") + results.last()));
        QVERIFY2(results.first().startsWith(QLatin1String("rc 0")), qPrintable(results.first()));
    }
    // The punch in the gap is on the server as it was written.
    QSqlQuery q(server());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"EmployeeTime\" WHERE \"StartTime\" = "
                                  "TIMESTAMP '2024-03-10 02:30:00.250'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestPgCli::killedAssignLeavesTemplateAndNoLock()
{
    TestFolder folder;
    const QString dir = folder.path() + QStringLiteral("big");
    // The data is made large so that the assignment runs long enough to be caught in the middle.
    QCOMPARE(cli({QStringLiteral("generate"), dir, QStringLiteral("--employees"),
                  QStringLiteral("1000"), QStringLiteral("--schedules"), QStringLiteral("200")}),
             0);
    QCOMPARE(cli({QStringLiteral("copy-to-server"), dir, m_conn}), 0);
    // The ID is part of each line, so a template deleted and built again with the same placements
    // would still differ from the one before.
    const auto weekly = [this]() {
        QStringList all;
        QSqlQuery q(server());
        q.exec(QStringLiteral("SELECT \"ID\", \"ScheduleID\", \"EmployeeID\", \"Day\" FROM "
                              "\"ScheduledEmployees\" ORDER BY \"ID\""));
        while (q.next())
            all << QStringLiteral("%1|%2|%3|%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString());
        return all;
    };
    // Counts the other connections to this database that meet an SQL condition, leaving out the
    // one that asks. A failed query gives -1, which passes neither for "someone is writing" nor
    // for "nobody is left".
    const auto others = [this](const QString &condition) {
        QSqlQuery q(server());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                              "current_database() AND pid <> pg_backend_pid() AND ") +
               condition);
        return q.next() ? q.value(0).toInt() : -1;
    };
    QCOMPARE(cli({QStringLiteral("autoschedule"), dir}), 0);
    const QStringList before = weekly();
    QVERIFY(!before.isEmpty());

    // Killed once its transaction has written (the old template deleted, new rows going in).
    QProcess assign;
    // Has to be a process of its own: a command run through cli() lives in the test itself and
    // could not be killed alone.
    assign.start(QStringLiteral(ROSTAVO_CLI),
                 {QStringLiteral("autoschedule"), dir, QStringLiteral("--delete")});
    QVERIFY(assign.waitForStarted(10000));
    bool caught = false;
    QElapsedTimer waited;
    waited.start();
    // PostgreSQL gives a transaction its ID at its first write, so a set backend_xid shows that
    // the command has begun to change rows. The loop asks again without a pause to hit that short
    // moment, and the time limit ends it if the moment does not come.
    while (!caught && assign.state() == QProcess::Running && waited.elapsed() < 60000)
        caught = others(QStringLiteral("backend_xid IS NOT NULL")) > 0;
    assign.kill();
    assign.waitForFinished(10000);
    // Checked after the kill, because a failed check leaves the function at once and the process
    // would otherwise run on.
    QVERIFY2(caught, "the assign command ended before it could be killed half-way");

    // The server drops the dead copy's connection, its transaction and its locks.
    QTRY_COMPARE_WITH_TIMEOUT(others(QStringLiteral("TRUE")), 0, 20000);
    QCOMPARE(weekly(), before);
    QSqlQuery locks(server());
    // (Tests running beside this one hold locks in databases of their own.)
    QVERIFY(locks.exec(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' "
                                      "AND database = (SELECT oid FROM pg_database WHERE datname "
                                      "= current_database())")));
    QVERIFY(locks.next());
    // The count includes the test's own session, so that one must hold no advisory lock either.
    QCOMPARE(locks.value(0).toInt(), 0);

    // And the next copy assigns as if nothing had happened.
    QString out, err;
    QCOMPARE(cli({QStringLiteral("autoschedule"), dir, QStringLiteral("--delete")}, &out, &err), 0);
    // Asks just for some rows, not for the old ones: this run deletes the template and makes a new
    // one, whose IDs may differ.
    QVERIFY2(weekly().size() > 0, qPrintable(out + err));
}

// Starts without a graphical interface, so the tests also run on a machine without a display.
QTEST_GUILESS_MAIN(TestPgCli)
#include "tst_pg_cli.moc"
