/*
 * Damages, truncates, or re-labels a real database file on disk, then checks what repair, upgrade
 * and optimise leave behind. A typical test fills the tables, disconnects so that the file holds
 * everything, changes the file through raw bytes or a separate raw connection, and opens a table
 * again. An opening that needs repair has to succeed without any message box, while a refused one
 * has to show exactly the scripted text. Results are then read through the engine and, after
 * another disconnect, through the raw connection, so that the engine does not vouch for itself.
 * The tests share only the folder and database members, which are made afresh for each test.
 */
#include "EngineFixture.h"

#include "data/OpenTableSafely.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QtTest>

// Damaged, truncated and older database files, and what OpenTableSafely makes of them.
class TestMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup by name around each test slot, so damage done by one test
    // cannot reach the next.
    void init();
    void cleanup();

    void damagedTablePageIsSalvaged();
    void damagedIndexPageLosesNoRow();
    void inconsistentIndexIsReindexed();
    void truncatedFileIsRepaired();
    void garbageFileIsReplaced();
    void replacedFileHoldsTheCallersTables();
    void repairRefusedWhileAnotherCopyIsConnected();
    void olderFormatIsUpgraded();
    void newerFormatIsRefused();
    void otherErrorsShowABox();
    void optimiseGivesSpaceBack();

private:
    // EmployeeTime with `rows` rows and three categories, written to the file itself.
    void fill(int rows);
    // The pages of a table or index, with their cell counts, as the file holds them.
    QList<QPair<int, int>> leafPages(const QString &name);
    void overwritePage(int page);
    QStringList keptDamagedFiles() const;

    // Owned, as is m_db. The database lives inside this folder, so the folder is made first and
    // deleted last.
    TestFolder *m_folder = nullptr;
    Database *m_db = nullptr;
};

void TestMaintenance::init()
{
    m_folder = new TestFolder;
    Schema::createDatabase(m_folder->path());
    m_db = new Database(m_folder->path());
    // This list is what a replaced file is rebuilt from, so it has to be set before any test
    // triggers a repair.
    m_db->setExpectedTables(Schema::tables());
}

void TestMaintenance::cleanup()
{
    // The database goes first, so that its connection no longer holds the file when the folder is
    // deleted.
    delete m_db;
    m_db = nullptr;
    delete m_folder;
    m_folder = nullptr;
}

void TestMaintenance::fill(int rows)
{
    Table cat(*m_db, QStringLiteral("Categories"));
    cat.open();
    for (const char *c : {"Bar", "Cooks", "Waiters"})
        cat.appendRecord({QString::fromLatin1(c), QStringLiteral("staff"), 7});
    cat.close();
    // One transaction around the loop makes a single commit of all the rows instead of one for
    // each row.
    Transaction tr(*m_db);
    Table t(*m_db, QStringLiteral("EmployeeTime"));
    t.open();
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        // The empty first value leaves the ID to the engine, which numbers the rows from 1, so row
        // i gets ID i + 1. Row 0 runs from 08:00 to 08:30 and row 1 from 09:00 to 09:30. Start and
        // end always differ, which the test with the swapped index column relies on.
        t.appendRecord({{},
                        QStringLiteral("Employee number %1").arg(i % 37),
                        start.addSecs(3600 * i),
                        start.addSecs(3600 * i + 1800)});
    }
    t.close();
    tr.commit();
    m_db->disconnect(); // the last connection writes the log into the file
}

QList<QPair<int, int>> TestMaintenance::leafPages(const QString &name)
{
    RawDb raw(m_db->filePath());
    QList<QPair<int, int>> pages;
    // dbstat is SQLite's table of page statistics. Each row comes back as one string with its
    // columns joined by a bar, so "12|40" becomes the pair (12, 40). Only leaf pages are asked
    // for: in a table they hold the rows, one cell to a row, so the cell count is the number of
    // rows lost with the page.
    for (const QString &row : raw.column(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE "
                                                        "name = ? AND pagetype = 'leaf' ORDER BY "
                                                        "pageno"),
                                         {name})) {
        const QStringList parts = row.split(QLatin1Char('|'));
        pages << qMakePair(parts.at(0).toInt(), parts.value(1).toInt());
    }
    return pages;
}

void TestMaintenance::overwritePage(int page)
{
    QFile f(m_db->filePath());
    QVERIFY(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page 5 starts at byte 4 * 4096 = 16384. The cast comes
    // before the multiplication to keep the offset in 64 bits. A QVERIFY that fails here marks the
    // test as failed but returns only from this helper.
    QVERIFY(f.seek(qint64(page - 1) * 4096));
    f.write(QByteArray(4096, char(0xA5)));
}

QStringList TestMaintenance::keptDamagedFiles() const
{
    // Gives bare file names without the folder; a caller that wants the contents has to add the
    // path.
    return QDir(m_folder->path()).entryList({QStringLiteral("Rostavo.db.damaged-*")}, QDir::Files);
}

void TestMaintenance::damagedTablePageIsSalvaged()
{
    fill(3000);
    const auto pages = leafPages(QStringLiteral("EmployeeTime"));
    QVERIFY(pages.size() > 10);
    // A page from the middle leaves the first and last rows readable, so the last ID must still be
    // 3000 after the repair.
    const auto victim = pages.at(pages.size() / 2);
    overwritePage(victim.first);

    Table t(*m_db, QStringLiteral("EmployeeTime"));
    // Proves that the damage is really met on opening; otherwise the silent success below would
    // show nothing about repair.
    QVERIFY(EngineCode::isDamaged(engineCode([&] { t.open(); })));
    ScriptedPrompter prompter;
    QVERIFY(OpenTableSafely(t, prompter));
    QVERIFY_PROMPTS(prompter);
    QVERIFY(t.isOpen());
    // Every row but those of the damaged page, in the same order and with the same ids.
    QCOMPARE(t.recordCount(), 3000 - victim.second);
    t.last();
    QCOMPARE(t.asInteger(QStringLiteral("ID")), 3000);
    t.appendRecord({{}, QStringLiteral("After repair")});
    // The new ID follows the highest surviving one, so rebuilding the table must not restart the
    // numbering or fill the gap.
    QCOMPARE(t.asInteger(QStringLiteral("ID")), 3001);
    QCOMPARE(keptDamagedFiles().size(), 1);

    Table cat(*m_db, QStringLiteral("Categories"));
    QVERIFY(OpenTableSafely(cat, prompter));
    QCOMPARE(cat.recordCount(), 3);
    QCOMPARE(m_db->tableVersion(QStringLiteral("Employees")), (TableVersion{1, 3}));
    t.close();
    cat.close();
    // Disconnecting first brings the log into the file, which the raw connection then checks as it
    // stands on disk.
    m_db->disconnect();
    RawDb raw(m_db->filePath());
    QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), Database::FileFormat);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

void TestMaintenance::damagedIndexPageLosesNoRow()
{
    fill(3000);
    const auto pages = leafPages(QStringLiteral("EmployeeIDEndTime"));
    QVERIFY(pages.size() > 3);
    overwritePage(pages.at(pages.size() / 2).first);

    Table t(*m_db, QStringLiteral("EmployeeTime"));
    t.setIndexName(QStringLiteral("EmployeeIDEndTime")); // reading in this order meets the damage
    QVERIFY(EngineCode::isDamaged(engineCode([&] { t.open(); })));
    ScriptedPrompter prompter;
    QVERIFY(OpenTableSafely(t, prompter));
    QVERIFY_PROMPTS(prompter);
    QVERIFY(t.isOpen());
    QCOMPARE(t.recordCount(), 3000); // the rows were all readable; the index is built anew
    t.close();
    m_db->disconnect();
    RawDb raw(m_db->filePath());
    QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// Covers the mild case, where every page is readable and only the order of the index entries is
// wrong, so that no new file is needed.
void TestMaintenance::inconsistentIndexIsReindexed()
{
    fill(500);
    {
        // An index whose entries no longer match its definition, pages intact.
        RawDb raw(m_db->filePath());
        // The setting belongs to this one connection, so the update of the schema table has to use
        // the same one. The stored entries stay sorted by end time while the definition now names
        // the start time.
        raw.value(QStringLiteral("PRAGMA writable_schema = ON"));
        raw.value(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '\"EndTime\"', "
                                 "'\"StartTime\"') WHERE name = 'EmployeeIDEndTime'"));
    }
    {
        // A fresh connection parses the altered definition from the file, and the check must fail
        // here for the repair to have anything to mend.
        RawDb raw(m_db->filePath());
        QVERIFY(raw.value(QStringLiteral("PRAGMA integrity_check")).toString() != "ok");
    }
    Table t(*m_db, QStringLiteral("EmployeeTime"));
    t.repair();
    QVERIFY(keptDamagedFiles().isEmpty()); // mended in place
    t.open();
    QCOMPARE(t.recordCount(), 500);
    t.close();
    m_db->disconnect();
    RawDb raw(m_db->filePath());
    QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

void TestMaintenance::truncatedFileIsRepaired()
{
    fill(3000);
    QFile f(m_db->filePath());
    // Keeps the first six tenths, so 1,000,000 bytes become 600,000. The cut need not fall on a
    // page boundary.
    QVERIFY(f.resize(f.size() * 6 / 10));

    Table cat(*m_db, QStringLiteral("Categories"));
    Table t(*m_db, QStringLiteral("EmployeeTime"));
    ScriptedPrompter prompter;
    QVERIFY(OpenTableSafely(t, prompter));
    QVERIFY(OpenTableSafely(cat, prompter));
    QVERIFY_PROMPTS(prompter);
    QVERIFY(t.isOpen() && cat.isOpen());
    // How many rows survive depends on where the cut falls, so only the bounds are checked.
    // Categories was filled before the many rows and lies near the front, which is why all three
    // of its rows are expected.
    QVERIFY(t.recordCount() > 0 && t.recordCount() < 3000);
    QCOMPARE(cat.recordCount(), 3);
    // One file kept aside after two openings shows that the first repaired the whole file and the
    // second found nothing to do.
    QCOMPARE(keptDamagedFiles().size(), 1);
    for (const QString &name : Schema::tableNames())
        QVERIFY2(m_db->tableExists(name), qPrintable(name));
}

void TestMaintenance::garbageFileIsReplaced()
{
    m_db->disconnect();
    QVERIFY(TestFolder::writeFile(m_db->filePath(), QByteArray(20000, 'x')));
    Table t(*m_db, QStringLiteral("Shifts"));
    // These bytes lack the SQLite header, so nothing can be salvaged and the file is rebuilt from
    // the expected tables.
    QCOMPARE(engineCode([&] { t.open(); }), EngineCode::DamagedFile);
    ScriptedPrompter prompter;
    QVERIFY(OpenTableSafely(t, prompter));
    QVERIFY_PROMPTS(prompter);
    QVERIFY(t.isOpen());
    QCOMPARE(t.recordCount(), 0);
    // The ten tables come back empty at their current versions; the old bytes are kept aside.
    QCOMPARE(m_db->tableVersion(QStringLiteral("Shifts")), (TableVersion{1, 3}));
    const QStringList kept = keptDamagedFiles();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(TestFolder::readFile(m_folder->file(kept.first())), QByteArray(20000, 'x'));
}

void TestMaintenance::replacedFileHoldsTheCallersTables()
{
    // The engine knows no table list of its own: what comes back is what its caller expects.
    m_db->disconnect();
    QVERIFY(TestFolder::writeFile(m_db->filePath(), QByteArray(20000, 'x')));
    const TableDef notes{QStringLiteral("Notes"),
                         {FieldDef{QStringLiteral("Line"), FieldType::Text, 40, true, {}}},
                         {IndexDef{QString(), {QStringLiteral("Line")}, true, true}},
                         TableVersion{2, 5},
                         QStringLiteral("Notes")};
    Database db(m_folder->path());
    db.setExpectedTables({notes});
    // The lower-case name is deliberate: the table is found whatever the case, while the rebuilt
    // file keeps the spelling of the definition.
    Table t(db, QStringLiteral("notes"));
    ScriptedPrompter prompter;
    QVERIFY(OpenTableSafely(t, prompter));
    QVERIFY_PROMPTS(prompter);
    QCOMPARE(t.recordCount(), 0);
    QCOMPARE(db.tableNames(), QStringList{QStringLiteral("Notes")});
    QCOMPARE(db.tableVersion(QStringLiteral("Notes")), (TableVersion{2, 5}));
    QVERIFY(db.tableDef(QStringLiteral("Notes")).sameLayout(notes));
}

void TestMaintenance::repairRefusedWhileAnotherCopyIsConnected()
{
    fill(3000);
    overwritePage(leafPages(QStringLiteral("EmployeeTime")).at(5).first);
    // A second Database object in the same process counts as another copy, because it holds its
    // own connection to the file.
    Database other(m_folder->path());
    other.connect();

    Table t(*m_db, QStringLiteral("EmployeeTime"));
    ScriptedPrompter prompter;
    prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                    QStringLiteral("The database file \"") +
                        QDir::toNativeSeparators(m_db->filePath()) +
                        QStringLiteral("\" is damaged. It can be repaired only while no other copy "
                                       "of the program uses this data folder; close the others "
                                       "and try again."));
    // True does not mean that the table is open: it also comes back after an error has been shown.
    // Callers have to ask isOpen.
    QVERIFY(OpenTableSafely(t, prompter));
    QVERIFY_PROMPTS(prompter);
    QVERIFY(!t.isOpen());
    QVERIFY(keptDamagedFiles().isEmpty());

    other.disconnect();
    // The refusal left the file as it was, so the same call repairs it once the other connection
    // is gone.
    QVERIFY(OpenTableSafely(t, prompter));
    QVERIFY(t.isOpen());
}

void TestMaintenance::olderFormatIsUpgraded()
{
    m_db->disconnect();
    {
        RawDb raw(m_db->filePath());
        raw.value(QStringLiteral("DROP TABLE TableVersions"));
        // Makes Shifts the one table that differs from the current layout, so the upgrade has to
        // tell it from the others without any stored versions.
        raw.value(QStringLiteral("ALTER TABLE Shifts DROP COLUMN Color"));
        raw.value(QStringLiteral("PRAGMA user_version = 0"));
    }
    Table cat(*m_db, QStringLiteral("Categories"));
    QCOMPARE(engineCode([&] { cat.open(); }), EngineCode::OlderFormat);
    ScriptedPrompter prompter;
    QVERIFY(OpenTableSafely(cat, prompter));
    QVERIFY_PROMPTS(prompter);
    QVERIFY(cat.isOpen());
    QCOMPARE(m_db->fileFormat(), Database::FileFormat);
    // Tables in the current layout are taken to be current; others start from 1.0.
    QCOMPARE(m_db->tableVersion(QStringLiteral("Categories")), (TableVersion{1, 1}));
    QCOMPARE(m_db->tableVersion(QStringLiteral("Employees")), (TableVersion{1, 3}));
    QCOMPARE(m_db->tableVersion(QStringLiteral("Shifts")), (TableVersion{1, 0}));
    QCOMPARE(m_db->tableDef(QStringLiteral("Exceptions")).description,
             QStringLiteral("Exceptions"));
}

void TestMaintenance::newerFormatIsRefused()
{
    m_db->disconnect();
    {
        RawDb raw(m_db->filePath());
        // The number has to be above the current format, 1, and appears again in the expected
        // message.
        raw.value(QStringLiteral("PRAGMA user_version = 7"));
    }
    Table cat(*m_db, QStringLiteral("Categories"));
    ScriptedPrompter prompter;
    prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                    QStringLiteral("The database file \"") +
                        QDir::toNativeSeparators(m_db->filePath()) +
                        QStringLiteral("\" was written by a newer version of the program (format "
                                       "7); this version reads format 1."));
    QVERIFY(OpenTableSafely(cat, prompter));
    QVERIFY_PROMPTS(prompter);
    QVERIFY(!cat.isOpen());
}

void TestMaintenance::otherErrorsShowABox()
{
    Table missing(*m_db, QStringLiteral("Rotas"));
    ScriptedPrompter prompter;
    // The star at the end stands for the rest of the message, which carries the file path.
    prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                    QStringLiteral("Table \"Rotas\" does not exist in \"*"));
    QVERIFY(OpenTableSafely(missing, prompter));
    QVERIFY(!missing.isOpen());

    Table holder(*m_db, QStringLiteral("Users"));
    holder.openExclusive();
    // The exclusive hold also shuts out a second Table on the same Database, not just other
    // connections.
    Table users(*m_db, QStringLiteral("Users"));
    prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                    QStringLiteral("Table \"Users\" is in exclusive use by another running copy "
                                   "or window."));
    QVERIFY(OpenTableSafely(users, prompter));
    QVERIFY(!users.isOpen());
    holder.close();

    QVERIFY(OpenTableSafely(users, prompter));
    QVERIFY(!OpenTableSafely(users, prompter)); // already open: left alone
    QVERIFY_PROMPTS(prompter);
}

void TestMaintenance::optimiseGivesSpaceBack()
{
    fill(3000);
    Query q(*m_db);
    q.executeScript(QStringLiteral("DELETE FROM EmployeeTime WHERE ID > 100;"));
    Table t(*m_db, QStringLiteral("EmployeeTime"));
    // Deleting rows only marks their pages as free inside the file; the file shrinks when it is
    // rewritten without them.
    t.optimise();
    m_db->disconnect();
    const qint64 size = QFileInfo(m_db->filePath()).size();
    // The limit is 60 pages, or 245,760 bytes: room for 100 rows and the other tables, but far
    // below what 3000 rows take up.
    QVERIFY2(size < 60 * 4096, qPrintable(QString::number(size)));
    t.open();
    QCOMPARE(t.recordCount(), 100);
}

// Runs without a GUI application, which is enough because the scripted prompter stands in for the
// message boxes. The moc include after it is needed because the Q_OBJECT class is declared in a
// source file.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
