#include "common/Passwords.h"
#include "data/Backup.h"
#include "support/TestFolders.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// A small database written through a connection that stays open, as a running copy would hold it.
struct LiveDb
{
    // The connection name is fixed, so only one LiveDb can exist at a time.
    QString name = QStringLiteral("live");
    QSqlDatabase db;
    explicit LiveDb(const QString &file)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // In WAL mode a reader is not blocked by an open write transaction, which lets the backup
        // run during one. Committed rows may also still be in the "-wal" file, so the database
        // file alone need not hold them all.
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE T (A INTEGER, B TEXT)")));
        // One transaction around the 500 inserts means one commit instead of 500.
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < 500; ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO T VALUES (%1, 'row %1')").arg(i)));
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
    }
    ~LiveDb()
    {
        db.close();
        // The handle has to be let go before removeDatabase(), which expects no QSqlDatabase to be
        // using the connection any more.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

// An archive or entry that cannot be opened gives empty bytes, the same as an empty entry.
QByteArray unzipEntry(const QString &zipPath, const QString &entry)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

int countRows(const QString &file)
{
    // Stays -1 when the file cannot be opened or has no table T, so failure differs from a count
    // of 0.
    int n = -1;
    {
        // The inner block ends the handle and the query before the connection is removed below.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM T"), db);
            if (q.next())
                n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return n;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void archiveHoldsSnapshotAndSettings();
    void sameSecondDoesNotOverwrite();
    void unwritableFolderReportsError();
    void archiveHoldsTheLogInSwitchAndNoClearPassword();
    void onlyTheNewestSafetyCopiesStay();
};

void TestBackup::archiveHoldsSnapshotAndSettings()
{
    TestFolder dir;
    LiveDb live(dir.file(QStringLiteral("Rostavo.db")));
    QVERIFY(TestFolder::writeFile(dir.file(QStringLiteral("Rostavo.Ini")),
                                  "[Options]\nUseTimeClock=1\n"));
    // An uncommitted write in progress must not reach the snapshot, committed rows must.
    QSqlQuery q(live.db);
    // The transaction stays open across the backup call and is rolled back only afterwards, so the
    // live connection sees 501 rows while the snapshot is taken.
    QVERIFY(q.exec(QStringLiteral("BEGIN")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO T VALUES (999, 'pending')")));

    const QDateTime at(QDate(2024, 5, 6), QTime(14, 3, 9));
    const Backup::Result r = Backup::backupDataFolder(dir.path(), at);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.archivePath, dir.path() + QStringLiteral("Backup/2024-05-06_14-03-09.zip"));
    QVERIFY(q.exec(QStringLiteral("ROLLBACK")));

    QStringList names = Backup::entryNames(r.archivePath);
    // Sorting removes any dependence on the order of entries. Capitals sort before small letters,
    // so "Rostavo.Ini" comes ahead of "Rostavo.db".
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("Rostavo.Ini"), QStringLiteral("Rostavo.db")}));
    QCOMPARE(unzipEntry(r.archivePath, QStringLiteral("Rostavo.Ini")),
             QByteArray("[Options]\nUseTimeClock=1\n"));
    const QString restored = dir.file(QStringLiteral("restored.db"));
    QVERIFY(
        TestFolder::writeFile(restored, unzipEntry(r.archivePath, QStringLiteral("Rostavo.db"))));
    // 500 shows that the pending row stayed out. The archive has no "-wal" entry, so every
    // committed row must be in the database file itself.
    QCOMPARE(countRows(restored), 500);
    // Nothing but archives is left in the backup folder.
    QCOMPARE(QDir(dir.path() + QStringLiteral("Backup"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("2024-05-06_14-03-09.zip")});
}

void TestBackup::sameSecondDoesNotOverwrite()
{
    TestFolder dir;
    LiveDb live(dir.file(QStringLiteral("Rostavo.db")));
    // Both calls get the same time and so the same natural archive name; the second has to pick
    // another and leave the first file in place.
    const QDateTime at(QDate(2024, 5, 6), QTime(14, 3, 9));
    const auto first = Backup::backupDataFolder(dir.path(), at);
    const auto second = Backup::backupDataFolder(dir.path(), at);
    QVERIFY(first.ok && second.ok);
    QVERIFY(first.archivePath != second.archivePath);
    QVERIFY(QFileInfo::exists(first.archivePath));
}

void TestBackup::unwritableFolderReportsError()
{
    // A file where the backup folder should be stands in for a folder nobody may write to (the
    // tests run as root, which writes through permission bits).
    TestFolder dir;
    LiveDb live(dir.file(QStringLiteral("Rostavo.db")));
    QVERIFY(TestFolder::writeFile(dir.file(QStringLiteral("Backup")), "not a folder"));
    const auto r = Backup::backupDataFolder(dir.path(), QDateTime::currentDateTime());
    QVERIFY(!r.ok);
    QCOMPARE(r.error, QStringLiteral("Invalid data path: %1Backup.").arg(dir.path()));
    // The file in the way must survive the failed attempt unchanged.
    QCOMPARE(TestFolder::readFile(dir.file(QStringLiteral("Backup"))), QByteArray("not a folder"));
}

void TestBackup::archiveHoldsTheLogInSwitchAndNoClearPassword()
{
    TestFolder dir;
    {
        LiveDb live(dir.file(QStringLiteral("Rostavo.db")));
        QSqlQuery q(live.db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Employees (EmployeeID TEXT, Password TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Employees VALUES ('Ann', 'secret1'), ('Bob', "
                                      "NULL), ('Cy', '')")));
    }
    const QByteArray flag("\x04"
                          "1.00"
                          "\x01",
                          6);
    QVERIFY(TestFolder::writeFile(dir.file(QStringLiteral("rostavo.sec")), flag));
    const Backup::Result r = Backup::backupDataFolder(dir.path(), QDateTime::currentDateTime());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(unzipEntry(r.archivePath, Backup::SecurityFileName), flag);
    // A password an older version kept in the clear is a hash in the archive (the folder's own
    // file is the upgrade's to change).
    const QString copy = dir.file(QStringLiteral("copy.db"));
    QVERIFY(TestFolder::writeFile(copy, unzipEntry(r.archivePath, QStringLiteral("Rostavo.db"))));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("c"));
        db.setDatabaseName(copy);
        QVERIFY(db.open());
        QSqlQuery q(QStringLiteral("SELECT EmployeeID, Password FROM Employees ORDER BY 1"), db);
        QStringList rows;
        while (q.next()) {
            const QString pw = q.value(1).toString();
            rows << q.value(0).toString() +
                        (isPasswordHash(pw) && passwordMatches(pw, QStringLiteral("secret1"))
                             ? QStringLiteral(":hash")
                             : QStringLiteral(":") + pw);
        }
        QCOMPARE(rows, (QStringList{"Ann:hash", "Bob:", "Cy:"}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("c"));
}

// The program's own copies before changes, restores and upgrades are kept to the newest few; the
// user's archives, and one the user renamed, always stay.
void TestBackup::onlyTheNewestSafetyCopiesStay()
{
    TestFolder dir;
    LiveDb live(dir.file(QStringLiteral("Rostavo.db")));
    const QDateTime start(QDate(2024, 5, 6), QTime(8, 0));
    QVERIFY(Backup::backupDataFolder(dir.path(), start, Backup::Kind::User).ok);
    const Backup::Kind kinds[] = {Backup::Kind::BeforeChange, Backup::Kind::BeforeRestore,
                                  Backup::Kind::BeforeUpgrade};
    for (int i = 0; i < 6; ++i)
        QVERIFY(
            Backup::backupDataFolder(dir.path(), start.addSecs(60 * (i + 1)), kinds[i % 3], 4).ok);
    // Two within one second.
    QVERIFY(
        Backup::backupDataFolder(dir.path(), start.addSecs(600), Backup::Kind::BeforeChange, 4).ok);
    const QString folder = dir.path() + QStringLiteral("Backup/");
    QVERIFY(TestFolder::writeFile(folder + QStringLiteral("2024-01-01_00-00-00 before restore "
                                                          "(keep).zip"),
                                  "mine"));
    QVERIFY(
        Backup::backupDataFolder(dir.path(), start.addSecs(600), Backup::Kind::BeforeChange, 4).ok);
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name),
             (QStringList{"2024-01-01_00-00-00 before restore (keep).zip",
                          "2024-05-06_08-00-00.zip", "2024-05-06_08-05-00 before restore.zip",
                          "2024-05-06_08-06-00 before upgrade.zip",
                          "2024-05-06_08-10-00 before a change.zip",
                          "2024-05-06_08-10-00 before a change_2.zip"}));
    // Below one: every copy stays.
    QVERIFY(
        Backup::backupDataFolder(dir.path(), start.addSecs(900), Backup::Kind::BeforeChange, 0).ok);
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 7);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
