/*
 * Restores backup archives into a data folder and checks what the program asks, returns and leaves
 * on disk. The usual path is to build a fixture, make an archive, change the data, queue the
 * expected prompts, call RestoreData, and then compare the outcome, the table dump and the files.
 * Prompts have to be queued before the call, because RestoreData asks while it runs. File listings
 * are taken with the database disconnected, table dumps go through the engine. The flatNames test
 * skips all this and calls the entry name rule directly.
 */
#include "RestoreFixture.h"

#include "OldLayouts.h"
#include "data/Backup.h"
#include "data/Restore.h"
#include "data/engine/Table.h"

#include <QtTest>

namespace {

// The message without its error number; the test that expects it puts the number in front.
const QString NotAll = QStringLiteral("Not all tables could be restored. Make sure no one else is "
                                      "using the software.");

// Backs up the fixture's folder and returns the archive.
QString backup(RestoreFixture &f)
{
    // A failed backup comes back as an empty path, which the round trip test catches with its
    // exists check.
    if (!f.dm->BackupData(true))
        return QString();
    return f.dm->lastBackupPath();
}

// Changes every table and the settings file after a backup, through the program's connection.
void spoil(RestoreFixture &f)
{
    // Only rows go, the tables stay, so employees() can still open its table afterwards and count
    // 0.
    Query q(f.dm->DB);
    for (const QString &t : Schema::tableNames())
        q.executeScript(QStringLiteral("DELETE FROM %1;").arg(t));
    TestFolder::writeFile(f.data + QStringLiteral("Rostavo.Ini"),
                          "[Options]\nReportsFolder=after\n");
}

// Opens a fresh Table on each call, so the count comes from the file the connection has open now,
// not from rows read before a restore.
int employees(TDM &dm)
{
    Table t(dm.DB, QStringLiteral("Employees"));
    t.open();
    return t.recordCount();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for its namesake,
// which then runs once per row with a new fixture.
class TestRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripBringsBackEveryTableAndTheSettings();
    void restoringTwiceEqualsOnce();
    void declinedChangesNothing();
    void missingArchiveAsksNothing();
    void foldersInsideUnpackFlat();
    void hostileEntriesAreRefused_data();
    void hostileEntriesAreRefused();
    void flatNames_data();
    void flatNames();
    void refusedWhileAnotherConnectionIsOpen();
    void olderArchiveComesUpToDate();
};

void TestRestore::roundTripBringsBackEveryTableAndTheSettings()
{
    RestoreFixture f;
    // Taken before the backup, so it is the state the archive must bring back.
    const QStringList before = f.dump();
    const QString archive = backup(f);
    QVERIFY(QFileInfo::exists(archive));
    spoil(f);
    // A file the archive does not hold stays.
    TestFolder::writeFile(f.data + QStringLiteral("notes.txt"), "keep me");
    // Shows that the spoiling worked; without it the later count above 0 could pass even if the
    // restore did nothing.
    QCOMPARE(employees(*f.dm), 0);

    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), QStringLiteral("Data restored."));
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(r.ok());
    // The order counts here: the database comes first, then the settings file. notes.txt is not
    // listed because it was written after the backup.
    QCOMPARE(r.files, (QStringList{Database::FileName, QStringLiteral("Rostavo.Ini")}));
    QCOMPARE(f.cursor.depth, 0);
    // Edits recorded before cannot be taken back over the restored data.
    QCOMPARE(f.dm->scheduleRewrites(), quint64(1));

    // The program's own connection reads the restored file, not what it had before.
    QVERIFY(f.dm->DB.isConnected());
    QVERIFY(employees(*f.dm) > 0);
    QCOMPARE(f.dump(), before);
    QCOMPARE(TestFolder::readFile(f.data + QStringLiteral("Rostavo.Ini")),
             QByteArray("[Options]\nReportsFolder=before\n"));
    QCOMPARE(TestFolder::readFile(f.data + QStringLiteral("notes.txt")), QByteArray("keep me"));
    // No scratch folder is left behind.
    QCOMPARE(
        QDir(f.data).entryList({QStringLiteral(".restore-*")}, QDir::AllEntries | QDir::Hidden),
        QStringList());
}

void TestRestore::restoringTwiceEqualsOnce()
{
    RestoreFixture f;
    const QString archive = backup(f);
    // The first restore has to replace changed data, while the second one runs over data that is
    // already restored and must leave the same result.
    spoil(f);
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), QStringLiteral("Data restored."));
    QVERIFY(RestoreData(*f.dm, archive).ok());
    const QStringList once = f.dump();
    // An open connection may keep side files such as the -wal log beside the database. Closing it
    // first makes the two file listings comparable, and the second restore then starts from a
    // closed connection.
    f.dm->DB.disconnect();
    const auto filesOnce = f.files(true);

    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), QStringLiteral("Data restored."));
    QVERIFY(RestoreData(*f.dm, archive).ok());
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.dump(), once);
    f.dm->DB.disconnect();
    QCOMPARE(f.files(true), filesOnce);
}

void TestRestore::declinedChangesNothing()
{
    RestoreFixture f;
    const QString archive = backup(f);
    spoil(f);
    // The reference is the spoiled state, not the backed up one: after No, the emptied tables must
    // still be empty.
    const QStringList spoiled = f.dump();
    // Only the question is queued, since no message is expected to follow a No.
    f.expectConfirm(Prompter::No);
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(r.outcome, RestoreResult::Outcome::Declined);
    QVERIFY(f.dm->DB.isConnected());
    QCOMPARE(f.dump(), spoiled);
}

void TestRestore::missingArchiveAsksNothing()
{
    RestoreFixture f;
    // gone.zip is never created, so the restore must stop with NoArchive and leave the connection
    // open.
    const RestoreResult r = RestoreData(*f.dm, f.folder.file(QStringLiteral("gone.zip")));
    QCOMPARE(r.outcome, RestoreResult::Outcome::NoArchive);
    QVERIFY(f.dm->DB.isConnected());
}

void TestRestore::foldersInsideUnpackFlat()
{
    RestoreFixture source;
    const QString archive = backup(source);
    // Takes the database bytes out of a real backup, so that the hand-made archive below holds a
    // database that opens. If a step fails the result is an empty array, which the next check
    // catches.
    const QByteArray db = [&]() {
        QuaZip zip(archive);
        zip.open(QuaZip::mdUnzip);
        zip.setCurrentFile(Database::FileName);
        QuaZipFile in(&zip);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }();
    QVERIFY(!db.isEmpty());

    RestoreFixture f(false);
    const QString nested = f.folder.file(QStringLiteral("nested.zip"));
    // Three kinds of entry: a bare folder that yields no file, a file below a folder with a
    // forward slash, and one below two folders with backslashes. They must arrive as Rostavo.db
    // and Rostavo.Ini directly in the data folder.
    QVERIFY(writeZip(nested, {{QStringLiteral("Data/"), QByteArray()},
                              {QStringLiteral("Data/Rostavo.db"), db},
                              {QStringLiteral("a\\b\\Rostavo.Ini"), "[Options]\nX=1\n"}}));
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), QStringLiteral("Data restored."));
    const RestoreResult r = RestoreData(*f.dm, nested);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(r.ok());
    QCOMPARE(TestFolder::readFile(f.data + QStringLiteral("Rostavo.Ini")),
             QByteArray("[Options]\nX=1\n"));
    QVERIFY(!QFileInfo::exists(f.data + QStringLiteral("Data")));
    QVERIFY(!QFileInfo::exists(f.data + QStringLiteral("a")));
    QVERIFY(TDM::DataFilesPresent(f.data));
    QCOMPARE(f.dump(), source.dump());
}

void TestRestore::hostileEntriesAreRefused_data()
{
    QTest::addColumn<QString>("entry");
    // When true, the entry is written as a link and its content is the path it points to.
    QTest::addColumn<bool>("link");
    QTest::newRow("climbs out") << QStringLiteral("../evil.txt") << false;
    // The first .. only cancels sub, the second one leaves the data folder, so looking at the
    // start of the name is not enough.
    QTest::newRow("climbs out from a folder") << QStringLiteral("sub/../../evil.txt") << false;
    QTest::newRow("climbs out with backslashes") << QStringLiteral("..\\evil.txt") << false;
    QTest::newRow("absolute") << QStringLiteral("/tmp/evil.txt") << false;
    QTest::newRow("drive") << QStringLiteral("C:/evil.txt") << false;
    QTest::newRow("control character") << QStringLiteral("ev\nil.txt") << false;
    // SQLite reads a -wal file beside a database as part of it, so an unpacked one could change
    // what the restored tables hold.
    QTest::newRow("database log") << QStringLiteral("Rostavo.db-wal") << false;
    QTest::newRow("link") << QStringLiteral("evil.txt") << true;
    // Flattens to Rostavo.Ini, the name the test's first entry already uses, so one file would
    // overwrite the other.
    QTest::newRow("two files, one name") << QStringLiteral("x/Rostavo.Ini") << false;
}

void TestRestore::hostileEntriesAreRefused()
{
    QFETCH(QString, entry);
    QFETCH(bool, link);
    RestoreFixture f;
    const QStringList before = f.dump();
    // The files are listed with the connection closed and it is opened again afterwards, so that
    // the restore starts from the normal connected state.
    f.dm->DB.disconnect();
    const auto filesBefore = f.files(true);
    f.dm->DB.connect();
    const QString archive = f.folder.file(QStringLiteral("hostile.zip"));
    // A harmless entry first: nothing at all may be written when a later one is refused.
    QVERIFY(writeZip(archive,
                     {{QStringLiteral("Rostavo.Ini"), "[Options]\nReportsFolder=hostile\n"},
                      {entry, link ? QByteArray("/etc/passwd") : QByteArray("evil")}},
                     link ? QStringList{entry} : QStringList()));
    f.expectConfirm(Prompter::Yes);
    // The user has already said Yes when the entry is refused, so an error message follows the
    // question. The text ends in a pattern, as the rest depends on the entry.
    f.prompter.expect(Prompter::Icon::Error, QString(), QStringLiteral("Error in Extract.*"));
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(r.outcome, RestoreResult::Outcome::ExtractFailed);
    QVERIFY(f.dm->DB.isConnected());
    QCOMPARE(f.dump(), before);
    f.dm->DB.disconnect();
    QCOMPARE(f.files(true), filesBefore);
    QVERIFY(!QFileInfo::exists(f.folder.file(QStringLiteral("evil.txt"))));
    // A file of that name left by something else is tolerated; the check fails only if it holds
    // the bytes this test puts in its archive.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil.txt")) ||
            TestFolder::readFile(QStringLiteral("/tmp/evil.txt")) != "evil");
}

void TestRestore::flatNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("flat"); // "!" for refused
    QTest::newRow("plain") << QStringLiteral("Rostavo.db") << QStringLiteral("Rostavo.db");
    QTest::newRow("in a folder") << QStringLiteral("x/y/Rostavo.Ini")
                                 << QStringLiteral("Rostavo.Ini");
    QTest::newRow("windows folder")
        << QStringLiteral("x\\Shifts.DAT") << QStringLiteral("Shifts.DAT");
    // Accepted with an empty flat name, which means there is nothing to write. This differs from
    // the empty entry below, which is refused.
    QTest::newRow("folder entry") << QStringLiteral("Data/") << QString();
    QTest::newRow("dot folder") << QStringLiteral("./Rostavo.db") << QStringLiteral("Rostavo.db");
    // Here the dot is the last part and would become the file name. In ./Rostavo.db above it is
    // only a folder and drops away.
    QTest::newRow("dot") << QStringLiteral("x/.") << QStringLiteral("!");
    QTest::newRow("parent") << QStringLiteral("..") << QStringLiteral("!");
    QTest::newRow("empty") << QString() << QStringLiteral("!");
    // On NTFS a colon in a file name addresses a separate stream of the file before it.
    QTest::newRow("stream name") << QStringLiteral("Rostavo.db:evil") << QStringLiteral("!");
    QTest::newRow("lock folder") << QStringLiteral("Rostavo.db-locks") << QStringLiteral("!");
}

void TestRestore::flatNames()
{
    QFETCH(QString, entry);
    QFETCH(QString, flat);
    QString got, why;
    const bool ok = Restore::flatName(entry, &got, &why);
    if (flat == QLatin1String("!")) {
        QVERIFY(!ok);
        // The reason must quote the entry, so that the user can tell which one was refused. For
        // the empty entry this holds trivially.
        QVERIFY(why.contains(entry));
    } else {
        QVERIFY2(ok, qPrintable(why));
        QCOMPARE(got, flat);
    }
}

void TestRestore::refusedWhileAnotherConnectionIsOpen()
{
    // Another connection to the folder (here in this process; tst_upgrade_processes does it from
    // a second running copy) keeps the restore out, and nothing is touched.
    RestoreFixture f;
    const QString archive = backup(f);
    spoil(f);
    const QStringList spoiled = f.dump();
    Database other(f.data);
    other.connect();
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Error, QString(), QStringLiteral("Error:11013 ") + NotAll);
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(r.outcome, RestoreResult::Outcome::InUse);
    QVERIFY(f.dm->DB.isConnected());
    // Equal to the spoiled dump, so not even part of the archive was restored.
    QCOMPARE(f.dump(), spoiled);

    // Closing the other connection is all it takes: the same archive then restores, so the refused
    // attempt left nothing behind that blocks the next one.
    other.disconnect();
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), QStringLiteral("Data restored."));
    QVERIFY(RestoreData(*f.dm, archive).ok());
}

void TestRestore::olderArchiveComesUpToDate()
{
    // An archive from a folder at older layouts is brought up to date right after the restore.
    RestoreFixture old(false);
    OldLayouts::createFolder(old.data, OldLayouts::allOldest());
    // Written with plain SQL after the old tables exist and before the backup. The temporary RawDb
    // is gone at the end of this statement, before BackupData runs.
    RawDb(old.data + Database::FileName)
        .value(QStringLiteral("INSERT INTO Shifts (Shift) VALUES ('Day')"));
    QVERIFY(old.dm->BackupData(true));

    RestoreFixture f;
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), QStringLiteral("Data restored."));
    QVERIFY(RestoreData(*f.dm, old.dm->lastBackupPath()).ok());
    QVERIFY_PROMPTS(f.prompter);
    // The same version that tst_schema.cpp lists as current for Shifts.
    QCOMPARE(f.dm->DB.tableVersion(QStringLiteral("Shifts")), (TableVersion{1, 3}));
    Table shifts(f.dm->DB, QStringLiteral("Shifts"));
    shifts.open();
    // Exactly the one row inserted above, so shifts the target folder had before are gone. That
    // insert gave no Color, yet the field must now exist and read 0.
    QCOMPARE(shifts.recordCount(), 1);
    QCOMPARE(shifts.asInteger(QStringLiteral("Color")), 0);
}

// Runs without a GUI application, so no display is needed. The moc include is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
