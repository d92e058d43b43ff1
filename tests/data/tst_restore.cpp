#include "RestoreFixture.h"

#include "OldLayouts.h"
#include "data/Backup.h"
#include "data/Restore.h"
#include "data/engine/Table.h"
#include "settings/DatabaseChoice.h"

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

// The archive's database file, for archives made from it by hand.
QByteArray databaseOf(const QString &archive)
{
    QuaZip zip(archive);
    zip.open(QuaZip::mdUnzip);
    zip.setCurrentFile(Database::FileName);
    QuaZipFile in(&zip);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

// The program's safety copies in the fixture's Backup folder.
QStringList safetyCopies(RestoreFixture &f, const QString &kind)
{
    return QDir(f.data + QStringLiteral("Backup"))
        .entryList({QStringLiteral("* ") + kind + QStringLiteral("*.zip")}, QDir::Files);
}

const QByteArray LogInOn("\x04"
                         "1.00"
                         "\x01",
                         6);
const QByteArray LogInOff("\x04"
                          "1.00"
                          "\x00",
                          6);

// Opens a fresh Table on each call, so the count comes from the file the connection has open now,
// not from rows read before a restore.
int employees(TDM &dm)
{
    Table t(dm.DB, QStringLiteral("Employees"));
    t.open();
    return t.recordCount();
}

} // namespace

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
    void entryNamingAFolderOfTheFolderIsRefused_data();
    void entryNamingAFolderOfTheFolderIsRefused();
    void restoredSettingsKeepTheFolderOnItsOwnFile();
    void flatNames_data();
    void flatNames();
    void refusedWhileAnotherConnectionIsOpen();
    void olderArchiveComesUpToDate();
    void unusableArchivesAreRefused_data();
    void unusableArchivesAreRefused();
    void safetyCopyBringsBackWhatARestoreReplaced();
    void folderWhoseDatabaseIsDestroyedIsRestored();
    void restoredSafetyCopyIsNotPrunedByTheRestore();
    void logInSwitchComesBackAndStaysOn_data();
    void logInSwitchComesBackAndStaysOn();
    void failureHalfwayPutsTheFolderBack();
    void namesAsTheFolderComparesThem();
};

void TestRestore::roundTripBringsBackEveryTableAndTheSettings()
{
    RestoreFixture f;
    const QStringList before = f.dump();
    const QString archive = backup(f);
    QVERIFY(QFileInfo::exists(archive));
    spoil(f);
    // A file the archive does not hold stays.
    TestFolder::writeFile(f.data + QStringLiteral("notes.txt"), "keep me");
    QCOMPARE(employees(*f.dm), 0);

    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(r.ok());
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
    spoil(f);
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    QVERIFY(RestoreData(*f.dm, archive).ok());
    const QStringList once = f.dump();
    f.dm->DB.disconnect();
    const auto filesOnce = f.files(true);

    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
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
    // An empty folder had nothing to save.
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

// An entry named like a folder of the data folder (its Backup folder, say) would set that folder
// aside and delete it with the scratch folder: every backup, the safety copy just taken included.
// Such an archive is refused before anything changes.
void TestRestore::entryNamingAFolderOfTheFolderIsRefused_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("the Backup folder") << QStringLiteral("Backup");
    QTest::newRow("a folder of the user's") << QStringLiteral("Letters");
}

void TestRestore::entryNamingAFolderOfTheFolderIsRefused()
{
    QFETCH(QString, entry);
    RestoreFixture f;
    const QString good = backup(f);
    const QString kept = f.data + QStringLiteral("Backup/mine.zip");
    QVERIFY(QFile::rename(good, kept));
    QVERIFY(QDir().mkpath(f.data + QStringLiteral("Letters")));
    QVERIFY(TestFolder::writeFile(f.data + QStringLiteral("Letters/note.txt"), "keep me"));
    const QString archive = f.folder.file(QStringLiteral("folder-entry.zip"));
    QVERIFY(writeZip(archive, {{Database::FileName, databaseOf(kept)},
                               {QStringLiteral("Rostavo.Ini"), "[Options]\nX=1\n"},
                               {QStringLiteral("sub/") + entry, "not a folder"}}));
    spoil(f);
    const QStringList before = f.dump();
    f.dm->DB.disconnect();
    const auto filesBefore = f.files(true);
    f.dm->DB.connect();

    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Error, QString(),
                      QStringLiteral("Error in Extract.\n\nThe archive holds a file \"") + entry +
                          QStringLiteral("\" where the data folder holds a folder of that "
                                         "name*"));
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(r.outcome, RestoreResult::Outcome::ExtractFailed);
    QVERIFY(f.dm->DB.isConnected());
    QCOMPARE(f.dump(), before);
    f.dm->DB.disconnect();
    QCOMPARE(f.files(true), filesBefore);
    QVERIFY(QFileInfo(f.data + QStringLiteral("Backup")).isDir());
    QCOMPARE(QDir(f.data + QStringLiteral("Backup")).entryList(QDir::Files),
             QStringList{QStringLiteral("mine.zip")});
    QCOMPARE(TestFolder::readFile(f.data + QStringLiteral("Letters/note.txt")),
             QByteArray("keep me"));
}

// The archive's database goes into the folder's own file, so the restored settings keep naming
// that file: settings that name a server (a folder copied to one and zipped by hand) would leave
// the restored database unread and the folder on a server nobody chose for it.
void TestRestore::restoredSettingsKeepTheFolderOnItsOwnFile()
{
    RestoreFixture f;
    const QString archive = f.folder.file(QStringLiteral("server-settings.zip"));
    QVERIFY(writeZip(archive, {{Database::FileName, databaseOf(backup(f))},
                               {QStringLiteral("Rostavo.Ini"),
                                "[Options]\nReportsFolder=archived\n[Database]\nEngine=postgresql\n"
                                "Connection=host=127.0.0.1 port=1 dbname=elsewhere\n"}}));
    spoil(f);
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    QVERIFY(RestoreData(*f.dm, archive).ok());
    QVERIFY_PROMPTS(f.prompter);
    DatabaseChoice choice;
    QString why;
    QVERIFY2(readDatabaseChoice(f.data, &choice, &why), qPrintable(why));
    QVERIFY(!choice.onServer());
    QVERIFY(employees(*f.dm) > 0);
    QVERIFY(TestFolder::readFile(f.data + QStringLiteral("Rostavo.Ini"))
                .contains("ReportsFolder=archived"));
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
    f.prompter.expect(Prompter::Icon::Error, QString(),
                      QStringLiteral("Error:11013 ") + NotAll + QLatin1Char('*'));
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(r.outcome, RestoreResult::Outcome::InUse);
    QVERIFY(f.dm->DB.isConnected());
    QCOMPARE(f.dump(), spoiled);

    other.disconnect();
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    QVERIFY(RestoreData(*f.dm, archive).ok());
}

void TestRestore::olderArchiveComesUpToDate()
{
    // An archive from a folder at older layouts is brought up to date right after the restore.
    RestoreFixture old(false);
    OldLayouts::createFolder(old.data, OldLayouts::allOldest());
    RawDb(old.data + Database::FileName)
        .value(QStringLiteral("INSERT INTO Shifts (Shift) VALUES ('Day')"));
    QVERIFY(old.dm->BackupData(true));

    RestoreFixture f;
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    QVERIFY(RestoreData(*f.dm, old.dm->lastBackupPath()).ok());
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.dm->DB.tableVersion(QStringLiteral("Shifts")), (TableVersion{1, 3}));
    Table shifts(f.dm->DB, QStringLiteral("Shifts"));
    shifts.open();
    QCOMPARE(shifts.recordCount(), 1);
    QCOMPARE(shifts.asInteger(QStringLiteral("Color")), 0);
}

// An archive the restore cannot use is refused before anything changes: no safety copy, no file
// replaced, the database connected as before.
void TestRestore::unusableArchivesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no database") << "none"
                                 << "The archive holds no database*";
    QTest::newRow("not a database") << "text"
                                    << "\"Rostavo.db\" in the archive is not a database*";
    QTest::newRow("foreign") << "foreign"
                             << "The archive's database does not hold the program's tables*";
    QTest::newRow("newer file format") << "format"
                                       << "The archive's database was written by a newer version*";
    QTest::newRow("newer table") << "table"
                                 << "The archive's table Shifts has version 1.9*";
    QTest::newRow("damaged") << "damaged"
                             << "The archive's database is damaged*";
}

void TestRestore::unusableArchivesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    RestoreFixture f;
    // A database like the folder's, then changed as the row says.
    const QString good = backup(f);
    const QString db = f.folder.file(QStringLiteral("made.db"));
    QVERIFY(TestFolder::writeFile(db, databaseOf(good)));
    QVERIFY(QFile::remove(good)); // the folder's Backup folder starts empty
    {
        RawDb raw(db);
        if (kind == QLatin1String("foreign")) {
            for (const QString &t : Schema::tableNames())
                raw.value(QStringLiteral("DROP TABLE %1").arg(t));
            raw.value(QStringLiteral("CREATE TABLE Invoices (No INTEGER)"));
        } else if (kind == QLatin1String("format")) {
            raw.value(QStringLiteral("PRAGMA user_version = %1").arg(Database::FileFormat + 1));
        } else if (kind == QLatin1String("table")) {
            raw.value(QStringLiteral("UPDATE TableVersions SET Minor = 9 WHERE TableName = "
                                     "'Shifts'"));
        }
    }
    if (kind == QLatin1String("damaged")) {
        // A page in the middle of the file overwritten: the file opens, its check fails.
        QFile file(db);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 4 * 4096);
        file.seek(2 * 4096 + 8);
        file.write(QByteArray(3000, '\x7f'));
        file.close();
    }
    QList<QPair<QString, QByteArray>> entries{{QStringLiteral("Rostavo.Ini"), "[Options]\nX=1\n"}};
    if (kind == QLatin1String("text"))
        entries << qMakePair(QStringLiteral("Rostavo.db"), QByteArray("just text"));
    else if (kind != QLatin1String("none"))
        entries << qMakePair(QStringLiteral("Rostavo.db"), TestFolder::readFile(db));
    const QString archive = f.folder.file(QStringLiteral("unusable.zip"));
    QVERIFY(writeZip(archive, entries));

    const QStringList before = f.dump();
    f.dm->DB.disconnect();
    const auto filesBefore = f.files(true);
    f.dm->DB.connect();
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Error, QString(),
                      QStringLiteral("Error in Extract.\n\n") + message);
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(r.outcome, RestoreResult::Outcome::ExtractFailed);
    QVERIFY(f.dm->DB.isConnected());
    QCOMPARE(f.dump(), before);
    f.dm->DB.disconnect();
    QCOMPARE(f.files(true), filesBefore);
    QCOMPARE(QDir(f.data + QStringLiteral("Backup")).entryList(QDir::Files), QStringList());
}

// What a restore replaces is saved first, under a name that says so, and that copy restores like
// any archive: back to the data as it was before the restore.
void TestRestore::safetyCopyBringsBackWhatARestoreReplaced()
{
    RestoreFixture f;
    // An archive made by hand may carry a file of another name too: the folder's own file of
    // that name is among what the restore replaces, so the safety copy keeps it.
    const QString archive = f.folder.file(QStringLiteral("with notes.zip"));
    QVERIFY(writeZip(archive, {{Database::FileName, databaseOf(backup(f))},
                               {QStringLiteral("Rostavo.Ini"), "[Options]\nReportsFolder=r\n"},
                               {QStringLiteral("notes.txt"), "from the archive"}}));
    QVERIFY(TestFolder::writeFile(f.data + QStringLiteral("notes.txt"), "the folder's own"));
    spoil(f);
    Query(f.dm->DB).executeScript(
        QStringLiteral("INSERT INTO Categories (Category, Color) VALUES ('Only after', 1);"));
    const QStringList spoiled = f.dump();
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(r.ok());
    QCOMPARE(safetyCopies(f, QStringLiteral("before restore")),
             QStringList{QStringLiteral("2024-05-06_10-11-12 before restore.zip")});
    QCOMPARE(r.safetyCopy,
             f.data + QStringLiteral("Backup/2024-05-06_10-11-12 before restore.zip"));
    QVERIFY(f.dump() != spoiled);

    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    r = RestoreData(*f.dm,
                    f.data + QStringLiteral("Backup/2024-05-06_10-11-12 before restore.zip"));
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(r.ok());
    QCOMPARE(f.dump(), spoiled);
    QCOMPARE(TestFolder::readFile(f.data + QStringLiteral("Rostavo.Ini")),
             QByteArray("[Options]\nReportsFolder=after\n"));
    QCOMPARE(TestFolder::readFile(f.data + QStringLiteral("notes.txt")),
             QByteArray("the folder's own"));
}

// A restore is how a folder whose database was destroyed comes back: its file, which no snapshot
// can read, is kept as it lies in the safety copy instead of stopping the restore.
void TestRestore::folderWhoseDatabaseIsDestroyedIsRestored()
{
    RestoreFixture f;
    const QStringList before = f.dump();
    const QString archive = backup(f);
    f.dm->DB.disconnect();
    const QByteArray destroyed = QByteArray("not a database any more ").repeated(200);
    QVERIFY(TestFolder::writeFile(f.data + Database::FileName, destroyed));
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    const RestoreResult r = RestoreData(*f.dm, archive);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(r.ok());
    QCOMPARE(f.dump(), before);
    QCOMPARE(databaseOf(r.safetyCopy), destroyed);
}

// The safety copy a restore takes prunes the oldest ones, but never the archive being restored:
// restoring the oldest copy left it deleted, so a restore that failed could not be tried again.
void TestRestore::restoredSafetyCopyIsNotPrunedByTheRestore()
{
    RestoreFixture f;
    f.config->KeepSafetyBackups = 2;
    const QString made = backup(f);
    const QString folder = f.data + QStringLiteral("Backup/");
    const QString oldest = folder + QStringLiteral("2020-01-01_10-00-00 before a change.zip");
    QVERIFY(QFile::rename(made, oldest));
    QVERIFY(
        QFile::copy(oldest, folder + QStringLiteral("2020-01-02_10-00-00 before a change.zip")));
    spoil(f);
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    QVERIFY(RestoreData(*f.dm, oldest).ok());
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(QFileInfo::exists(oldest));
    // The next safety copy prunes as ever (the restored settings said nothing of the number).
    f.config->KeepSafetyBackups = 2;
    QVERIFY(f.dm->BackupData(true));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 2);
}

// The log-in switch goes with the archive: a new or empty folder gets it, a folder that does not
// ask for log-in gets it when the archive does, and no archive turns log-in off.
void TestRestore::logInSwitchComesBackAndStaysOn_data()
{
    QTest::addColumn<QByteArray>("archived");
    QTest::addColumn<QByteArray>("folder"); // empty: the folder has none
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("into an empty folder") << LogInOn << QByteArray() << LogInOn;
    QTest::newRow("over a folder without log-in") << LogInOn << LogInOff << LogInOn;
    QTest::newRow("never turned off") << LogInOff << LogInOn << LogInOn;
    QTest::newRow("off stays off") << LogInOff << LogInOff << LogInOff;
}

void TestRestore::logInSwitchComesBackAndStaysOn()
{
    QFETCH(QByteArray, archived);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, after);
    RestoreFixture source;
    QVERIFY(TestFolder::writeFile(source.data + Backup::SecurityFileName, archived));
    const QString archive = backup(source);
    QVERIFY(Backup::entryNames(archive).contains(Backup::SecurityFileName));

    RestoreFixture f(folder.isEmpty() ? false : true);
    if (!folder.isEmpty())
        QVERIFY(TestFolder::writeFile(f.data + Backup::SecurityFileName, folder));
    f.config->Secure.Enabled = folder == LogInOn;
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), QStringLiteral("Data restored.*"));
    QVERIFY(RestoreData(*f.dm, archive).ok());
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(TestFolder::readFile(f.data + Backup::SecurityFileName), after);
    // The running program goes by it too.
    QCOMPARE(f.config->Secure.Enabled, after == LogInOn);
}

// A file that cannot be put in place halfway: what moved in goes out again and the folder's own
// files come back; when even that fails, the result says which are where.
void TestRestore::failureHalfwayPutsTheFolderBack()
{
    TestFolder t;
    const QString folder = t.makeDir(QStringLiteral("folder"));
    const QString from = t.makeDir(QStringLiteral("from"));
    const QString aside = t.makeDir(QStringLiteral("aside"));
    for (const QString &name : {QStringLiteral("Rostavo.db"), QStringLiteral("Rostavo.db-wal"),
                                QStringLiteral("Rostavo.Ini"), QStringLiteral("keep.txt")})
        QVERIFY(TestFolder::writeFile(folder + name, "old " + name.toUtf8()));
    const QStringList files{QStringLiteral("Rostavo.db"), QStringLiteral("Rostavo.Ini"),
                            QStringLiteral("rostavo.sec")};
    const auto fill = [&]() {
        for (const QString &name : files)
            QVERIFY(TestFolder::writeFile(from + name, "new " + name.toUtf8()));
    };
    const auto folderFiles = [&]() {
        QStringList out;
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
            out << name + QLatin1Char('=') + QString::fromUtf8(TestFolder::readFile(folder + name));
        return out;
    };
    fill();
    const QStringList before = folderFiles();
    // The third file cannot be put in place.
    const Restore::Mover failOnSec = [](const QString &a, const QString &b, int *code,
                                        QString *why) {
        if (b.endsWith(QLatin1String("rostavo.sec"))) {
            *code = 28;
            *why = QStringLiteral("No space left.");
            return false;
        }
        return Restore::moveFile(a, b, code, why);
    };
    Restore::Placement p = Restore::placeFiles(folder, from, files, aside, failOnSec);
    QVERIFY(!p.ok);
    QCOMPARE(p.failed, QStringLiteral("rostavo.sec"));
    QCOMPARE(p.code, 28);
    QCOMPARE(p.placed, QStringList());
    QCOMPARE(p.keptAside, QStringList());
    QCOMPARE(folderFiles(), before);
    QCOMPARE(QDir(from).entryList(QDir::Files).size(), 3); // ready for another try
    // A last step that fails takes everything back as well.
    p = Restore::placeFiles(folder, from, files, aside, {}, [](int *code, QString *why) {
        *code = 1;
        *why = QStringLiteral("pg_restore failed.");
        return false;
    });
    QVERIFY(!p.ok);
    QCOMPARE(p.failed, QString());
    QCOMPARE(folderFiles(), before);
    // When the way back is blocked too, the result says what stayed where.
    const Restore::Mover noWayBack = [&](const QString &a, const QString &b, int *code,
                                         QString *why) {
        if (a.startsWith(aside) || b.endsWith(QLatin1String("rostavo.sec"))) {
            *code = 5;
            *why = QStringLiteral("I/O error.");
            return false;
        }
        return Restore::moveFile(a, b, code, why);
    };
    p = Restore::placeFiles(folder, from, files, aside, noWayBack);
    QVERIFY(!p.ok);
    QCOMPARE(p.keptAside, (QStringList{"Rostavo.db", "Rostavo.db-wal", "Rostavo.Ini"}));
    QCOMPARE(TestFolder::readFile(aside + QStringLiteral("Rostavo.db")),
             QByteArray("old Rostavo.db"));
    // And all goes in when nothing fails, the database's old log going with the old database.
    fill();
    QVERIFY(TestFolder::writeFile(folder + QStringLiteral("Rostavo.db-wal"), "old log"));
    p = Restore::placeFiles(folder, from, files, aside);
    QVERIFY(p.ok);
    QCOMPARE(p.placed, files);
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("Rostavo.db-wal")));
    QCOMPARE(TestFolder::readFile(folder + QStringLiteral("keep.txt")), QByteArray("old keep.txt"));
    // A folder is never set aside in place of a file: it would go with the scratch folder.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("Backup")));
    QVERIFY(TestFolder::writeFile(from + QStringLiteral("Backup"), "a file"));
    p = Restore::placeFiles(folder, from, {QStringLiteral("Backup")}, aside);
    QVERIFY(!p.ok);
    QCOMPARE(p.failed, QStringLiteral("Backup"));
    QVERIFY(QFileInfo(folder + QStringLiteral("Backup")).isDir());
}

// Entry names are compared as the folder's file system compares them: where it ignores letter
// case, "ROSTAVO.DB" is the database (and checked as one) and two names differing in case are
// one file.
void TestRestore::namesAsTheFolderComparesThem()
{
    QString flat, why;
    QVERIFY(Restore::flatName(QStringLiteral("ROSTAVO.DB"), &flat, &why, Restore::Target::Folder,
                              Qt::CaseInsensitive));
    QCOMPARE(flat, Database::FileName);
    QVERIFY(Restore::flatName(QStringLiteral("x/rostavo.ini"), &flat, &why, Restore::Target::Folder,
                              Qt::CaseInsensitive));
    QCOMPARE(flat, QStringLiteral("Rostavo.Ini"));
    QVERIFY(Restore::flatName(QStringLiteral("ROSTAVO.DB"), &flat, &why));
    QCOMPARE(flat, QStringLiteral("ROSTAVO.DB"));
    QVERIFY(!Restore::flatName(QStringLiteral("ROSTAVO.DB-WAL"), &flat, &why));
    QVERIFY(!Restore::flatName(QStringLiteral("rostavo.PGDUMP"), &flat, &why));

    TestFolder t;
    const QString archive = t.file(QStringLiteral("cases.zip"));
    QVERIFY(writeZip(archive,
                     {{QStringLiteral("notes.txt"), "a"}, {QStringLiteral("NOTES.TXT"), "b"}}));
    QStringList written;
    QVERIFY(!Restore::extractFlat(archive, t.makeDir(QStringLiteral("i")), &written, &why,
                                  Restore::Target::Folder, Qt::CaseInsensitive));
    QVERIFY2(why.contains(QStringLiteral("more than one file")), qPrintable(why));
    QVERIFY(Restore::extractFlat(archive, t.makeDir(QStringLiteral("s")), &written, &why,
                                 Restore::Target::Folder, Qt::CaseSensitive));
    QCOMPARE(written.size(), 2);
    // The folders here compare letter case.
    QCOMPARE(Restore::folderNameCase(t.path()), Qt::CaseSensitive);
}

// Runs without a GUI application, so no display is needed. The moc include is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
