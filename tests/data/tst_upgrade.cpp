#include "EngineFixture.h"
#include "OldLayouts.h"

#include "common/Clock.h"
#include "common/Passwords.h"
#include "common/WaitCursor.h"
#include "data/Backup.h"
#include "data/Upgrade.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <memory>

namespace {

// A data folder at older layouts and a data module on it, not yet connected (as at start-up).
struct Fixture
{
    // Members are destroyed in reverse order, so dm goes first, while the config, cursor, clock
    // and prompter handed to it still exist, and the folder goes last. Keep that order when adding
    // members.
    TestFolder folder;
    QString data;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    CountingCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;

    // The map names only the tables that are to differ; a table not in it is created at its
    // current version, so an empty map gives a folder that is up to date.
    explicit Fixture(const QMap<QString, TableVersion> &versions)
    {
        data = folder.makeDir(QStringLiteral("data"));
        config = std::make_unique<TConfig>(&prompter, folder.makeDir(QStringLiteral("program")),
                                           folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        // Set after Initialize, so that nothing done there can replace the folder of the test.
        config->DataPath = data;
        OldLayouts::createFolder(data, versions);
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        dm->DB.setFolder(data);
    }
    // Opens a connection for this one call. It serves for INSERT and UPDATE as well, where there
    // is no value to return. The data path ends with a slash, so the file name is simply appended.
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        RawDb raw(data + Database::FileName);
        return raw.value(sql, values);
    }
    // Gives one string for each row, with the columns joined by a bar and a missing value written
    // as NULL, for example NULL|08:00:00|17:00:00.
    QStringList rows(const QString &sql, const QVariantList &values = {})
    {
        RawDb raw(data + Database::FileName);
        return raw.column(sql, values);
    }
    // Uses a new Database object, so the answer comes from the file and not from anything f.dm
    // remembers of it.
    TableVersion version(const QString &table)
    {
        Database db(data);
        return db.tableVersion(table);
    }
    TableDef layout(const QString &table)
    {
        Database db(data);
        return db.tableDef(table);
    }
};

// The pointer leads into r.tables, so it is good only while the report lives and is not assigned
// again. It is null when the table is not in the report.
const TableUpgrade *find(const UpgradeReport &r, const QString &table)
{
    for (const TableUpgrade &t : r.tables) {
        if (t.table == table)
            return &t;
    }
    return nullptr;
}

// One row in the fields every version of the table has, and the key it is found by.
QPair<QString, QString> sampleRow(const QString &table)
{
    // The insert and the select use only fields found in every version, so the same pair works
    // before and after the upgrade. Most selects join the fields into one text, such as
    // Anna/12/255; joining with NULL gives NULL in SQL, so a single lost field empties the whole
    // text and shows up in the comparison.
    if (table == QLatin1String("Categories"))
        return {QStringLiteral("INSERT INTO Categories (Category, Description) VALUES ('Bar', "
                               "'Drinks')"),
                QStringLiteral("SELECT Description FROM Categories WHERE Category = 'Bar'")};
    if (table == QLatin1String("Employees"))
        return {QStringLiteral("INSERT INTO Employees (EmployeeID, FirstName, MinimumHours, "
                               "Color) VALUES ('Ann', 'Anna', 12, 255)"),
                QStringLiteral("SELECT FirstName || '/' || MinimumHours || '/' || Color FROM "
                               "Employees WHERE EmployeeID = 'Ann'")};
    // The ID is given here as 7, and the test of new keys counts on 8 being the next one.
    if (table == QLatin1String("Exceptions"))
        return {QStringLiteral("INSERT INTO Exceptions (ID, EmployeeID, ScheduleID, DateFrom, "
                               "DateTo, Working) VALUES (7, 'Ann', 3, '2024-05-06', '2024-05-07', "
                               "1)"),
                QStringLiteral("SELECT EmployeeID || '/' || ScheduleID || '/' || DateTo || '/' "
                               "|| Working FROM Exceptions WHERE ID = 7")};
    if (table == QLatin1String("ScheduledEmployees"))
        return {QStringLiteral("INSERT INTO ScheduledEmployees (ID, ScheduleID, EmployeeID, Day) "
                               "VALUES (9, 3, 'Ann', 2)"),
                QStringLiteral("SELECT ScheduleID || '/' || EmployeeID || '/' || Day FROM "
                               "ScheduledEmployees WHERE ID = 9")};
    if (table == QLatin1String("Schedules"))
        return {QStringLiteral("INSERT INTO Schedules (ScheduleID, Description, Shift, Days) "
                               "VALUES (3, 'Prep', 'Day', 'MoTu')"),
                QStringLiteral("SELECT Description || '/' || Shift || '/' || Days FROM Schedules "
                               "WHERE ScheduleID = 3")};
    // Reached for every name not handled above, so a table added to the schema needs a branch of
    // its own before this line.
    return {QStringLiteral("INSERT INTO Shifts (Shift, StartTime, EndTime) VALUES ('Day', "
                           "'08:00:00', '16:00:00')"),
            QStringLiteral("SELECT StartTime || '/' || EndTime FROM Shifts WHERE Shift = 'Day'")};
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyOlderLayoutReachesTheCurrentOne_data();
    void everyOlderLayoutReachesTheCurrentOne();
    void allOldestTablesInOneStart();
    void currentFolderIsLeftAlone();
    void unknownVersionsAreLeftAlone_data();
    void unknownVersionsAreLeftAlone();
    void availabilityMoves_data();
    void availabilityMoves();
    void failedMoveRollsBackAndIsRetried();
    void upgradeSavesTheFolderFirstAndHashesPasswords();
    void clearPasswordIsHashedAtTheNextOpening();
    void noSafetyCopyNoUpgrade();
};

void TestUpgrade::everyOlderLayoutReachesTheCurrentOne_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("minor");
    // Makes one row for each older version, named like Shifts 1.2. The major version is always 1.
    for (const auto &v : OldLayouts::olderVersions())
        QTest::addRow("%s 1.%d", qPrintable(v.first), v.second) << v.first << v.second;
}

void TestUpgrade::everyOlderLayoutReachesTheCurrentOne()
{
    QFETCH(QString, table);
    QFETCH(int, minor);
    // Only the table under test is old, which is why all the others must be reported as Current
    // further down.
    Fixture f({{table, TableVersion{1, minor}}});
    const auto sample = sampleRow(table);
    // An insert yields no value, so any text that comes back is treated as a problem and shown.
    const QString before = f.value(sample.first).toString();
    QVERIFY2(before.isEmpty(), qPrintable(before));
    // Read with the same query before and after the upgrade. The check for an empty text makes
    // sure that there is a row to lose; two empty results would compare equal.
    const QString kept = f.value(sample.second).toString();
    QVERIFY(!kept.isEmpty());

    const UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY(report.ok());
    QVERIFY(!report.blocked);
    const TableUpgrade *t = find(report, table);
    QVERIFY(t);
    QCOMPARE(t->status, TableUpgrade::Status::Upgraded);
    QCOMPARE(t->before, (TableVersion{1, minor}));
    QCOMPARE(t->after, Schema::table(table)->version);
    // The others were current already.
    for (const TableUpgrade &other : report.tables) {
        if (other.table != table)
            QCOMPARE(other.status, TableUpgrade::Status::Current);
    }

    // The module lets go of the file before it is read again below through separate connections.
    f.dm->DB.disconnect();
    const TableDef now = f.layout(table);
    QCOMPARE(now.version, Schema::table(table)->version);
    QCOMPARE(now.description, Schema::table(table)->description);
    // The version is only a number stored with the table, so the fields themselves are compared as
    // well.
    QVERIFY2(now.sameLayout(*Schema::table(table)), qPrintable(table));
    QCOMPARE(f.value(sample.second).toString(), kept);

    // Fields added as required get their defaults on the rows there were.
    if (table == QLatin1String("Categories"))
        QCOMPARE(f.value(QStringLiteral("SELECT Color FROM Categories")).toInt(), 0);
    // Shifts got Sequence with 1.2 and Color with 1.3. A table from 1.0 or 1.1 is therefore
    // checked for both, and one from 1.2 for Color alone.
    if (table == QLatin1String("Shifts") && minor < 3)
        QCOMPARE(f.value(QStringLiteral("SELECT Color FROM Shifts")).toInt(), 0);
    if (table == QLatin1String("Shifts") && minor < 2)
        QCOMPARE(f.value(QStringLiteral("SELECT Sequence FROM Shifts")).toInt(), 0);
    // New rows still get their keys and defaults.
    if (table == QLatin1String("Exceptions")) {
        // Goes through Table rather than raw SQL, since this is the way the program itself adds
        // rows.
        Table ex(f.dm->DB, QStringLiteral("Exceptions"));
        ex.open();
        ex.append();
        ex.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Bob"));
        ex.post();
        // The sample row has ID 7, so the key counter must have survived the upgrade to give 8.
        // Approved was not set and must come from the default.
        QCOMPARE(ex.value(QStringLiteral("ID")).toInt(), 8);
        QCOMPARE(ex.value(QStringLiteral("Approved")).toBool(), true);
    }
}

void TestUpgrade::allOldestTablesInOneStart()
{
    // The program's own start: a 1.0 Shifts table reaches 1.3 passing 1.1 and 1.2, the other
    // tables alike, with the wait cursor shown and restored.
    Fixture f(OldLayouts::allOldest());
    f.value(sampleRow(QStringLiteral("Shifts")).first);
    QVERIFY(f.dm->DataModuleCreate());
    QVERIFY(f.dm->DB.isConnected());
    // A depth of 0 would also hold if the wait cursor had never been shown, so the number of waits
    // is checked too.
    QCOMPARE(f.cursor.depth, 0);
    QVERIFY(f.cursor.waits >= 1);
    f.dm->DB.disconnect();
    for (const TableDef &t : Schema::tables()) {
        QCOMPARE(f.version(t.name), t.version);
        QVERIFY2(f.layout(t.name).sameLayout(t), qPrintable(t.name));
    }
    // The three fields are joined without a separator: 08:00:00, then 0 for Sequence and 0 for
    // Color, which gives 08:00:0000.
    QCOMPARE(
        f.value(QStringLiteral("SELECT StartTime || Sequence || Color FROM Shifts")).toString(),
        QStringLiteral("08:00:0000"));
}

void TestUpgrade::currentFolderIsLeftAlone()
{
    Fixture f({});
    const QStringList before = f.rows(QStringLiteral("SELECT name, sql FROM sqlite_master"));
    const UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY(report.ok());
    // Nothing to change, nothing to save.
    QCOMPARE(report.safetyCopy, QString());
    QVERIFY(!QFileInfo::exists(f.data + QStringLiteral("Backup")));
    QCOMPARE(report.tables.size(), 6);
    for (const TableUpgrade &t : report.tables) {
        QCOMPARE(t.status, TableUpgrade::Status::Current);
        QCOMPARE(t.before, t.after);
    }
    f.dm->DB.disconnect();
    QCOMPARE(f.rows(QStringLiteral("SELECT name, sql FROM sqlite_master")), before);
}

void TestUpgrade::unknownVersionsAreLeftAlone_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    // The cases are a newer major version, a minor version beyond the current 1.3, a version
    // before 1.0, and one step beyond the current 1.1 of Categories.
    QTest::newRow("Shifts 2.0") << QStringLiteral("Shifts") << 2 << 0;
    QTest::newRow("Shifts 1.7") << QStringLiteral("Shifts") << 1 << 7;
    QTest::newRow("Employees 0.2") << QStringLiteral("Employees") << 0 << 2;
    QTest::newRow("Categories 1.2") << QStringLiteral("Categories") << 1 << 2;
}

void TestUpgrade::unknownVersionsAreLeftAlone()
{
    QFETCH(QString, table);
    QFETCH(int, major);
    QFETCH(int, minor);
    QMap<QString, TableVersion> versions{{table, TableVersion{major, minor}}};
    // Another table at an old layout is still upgraded beside it.
    const QString other = table == QLatin1String("Schedules") ? QStringLiteral("Shifts")
                                                              : QStringLiteral("Schedules");
    // The neighbour is Schedules, or Shifts if Schedules is itself the table under test, so the
    // two entries never share a key.
    versions.insert(other, TableVersion{1, 0});
    Fixture f(versions);
    const QString layoutBefore =
        f.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table}).toString();

    const UpgradeReport report = UpgradeDatabase(*f.dm); // no prompt expected
    // An unknown version does not count as a failure: the report is still ok.
    QVERIFY(report.ok());
    QCOMPARE(find(report, table)->status, TableUpgrade::Status::Unknown);
    QCOMPARE(find(report, other)->status, TableUpgrade::Status::Upgraded);
    f.dm->DB.disconnect();
    // Both the version and the stored definition must be the old ones, so neither a new version
    // number on old fields nor the reverse would pass.
    QCOMPARE(f.version(table), (TableVersion{major, minor}));
    QCOMPARE(
        f.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table}).toString(),
        layoutBefore);
}

void TestUpgrade::availabilityMoves_data()
{
    QTest::addColumn<QVariant>("days");
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QStringList>("existing"); // EmployeesAvailable rows before
    QTest::addColumn<QStringList>("expected"); // Day|TimeFrom|TimeTo after, in key order

    // A QVariant without a value is bound as NULL, which differs from the empty text in the second
    // row.
    const QVariant none;
    QTest::newRow("no days, from 08:00: one row for every day")
        << none << QVariant(QStringLiteral("08:00:00")) << QStringList()
        << QStringList{QStringLiteral("NULL|08:00:00|17:00:00")};
    QTest::newRow("empty days text counts as none")
        << QVariant(QString()) << QVariant(QStringLiteral("08:00:00")) << QStringList()
        << QStringList{QStringLiteral("NULL|08:00:00|17:00:00")};
    // The old field lists the days on which the employee cannot work, so the new rows are for the
    // days not in it. Days count from Sunday as 1 to Saturday as 7; without Saturday and Sunday
    // that leaves 2 to 6.
    QTest::newRow("Saturday and Sunday unavailable: Monday to Friday")
        << QVariant(QStringLiteral("SaSu")) << QVariant(QStringLiteral("08:00:00")) << QStringList()
        << QStringList{QStringLiteral("2|08:00:00|17:00:00"), QStringLiteral("3|08:00:00|17:00:00"),
                       QStringLiteral("4|08:00:00|17:00:00"), QStringLiteral("5|08:00:00|17:00:00"),
                       QStringLiteral("6|08:00:00|17:00:00")};
    QTest::newRow("no days and no start: nothing")
        << none << none << QStringList() << QStringList();
    // A start at midnight is treated like no start at all.
    QTest::newRow("no days and midnight: nothing")
        << none << QVariant(QStringLiteral("00:00:00")) << QStringList() << QStringList();
    QTest::newRow("every day unavailable: nothing")
        << QVariant(QStringLiteral("SuMoTuWeThFrSa")) << QVariant(QStringLiteral("08:00:00"))
        << QStringList() << QStringList();
    // The row already there ends at 12:00 and the old fields say 17:00. The existing one wins and
    // is not changed.
    QTest::newRow("an all-week row already there is not doubled")
        << none << QVariant(QStringLiteral("08:00:00"))
        << QStringList{QStringLiteral("NULL|08:00:00|12:00:00")}
        << QStringList{QStringLiteral("NULL|08:00:00|12:00:00")};
    // Monday to Friday are unavailable, which leaves 1 and 7. Day 1 has a row and keeps its end at
    // 12:00; only day 7 is added, ending at 17:00.
    QTest::newRow("a day row already there is kept, the other days added")
        << QVariant(QStringLiteral("MoTuWeThFr")) << QVariant(QStringLiteral("08:00:00"))
        << QStringList{QStringLiteral("1|08:00:00|12:00:00")}
        << QStringList{QStringLiteral("1|08:00:00|12:00:00"),
                       QStringLiteral("7|08:00:00|17:00:00")};
}

void TestUpgrade::availabilityMoves()
{
    QFETCH(QVariant, days);
    QFETCH(QVariant, from);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, expected);
    Fixture f({{QStringLiteral("Employees"), TableVersion{1, 2}}});
    f.value(QStringLiteral("INSERT INTO Employees (EmployeeID, DaysUnAvailable, AvailableFrom, "
                           "AvailableTo, Manager, Level) VALUES ('Ann', ?, ?, '17:00:00', 'Bob', "
                           "'M')"),
            {days, from});
    // A second employee keeps her own rows apart.
    f.value(QStringLiteral("INSERT INTO Employees (EmployeeID, DaysUnAvailable, AvailableFrom, "
                           "AvailableTo) VALUES ('Zoe', 'MoTuWeThFrSa', '10:00:00', "
                           "'14:00:00')"));
    for (const QString &row : existing) {
        // A text such as 1|08:00:00|12:00:00 is split into day, start and end. The word NULL must
        // become a real null, because as text it would not mean every day.
        const QStringList v = row.split(QLatin1Char('|'));
        f.value(QStringLiteral("INSERT INTO EmployeesAvailable (EmployeeID, Day, TimeFrom, TimeTo) "
                               "VALUES ('Ann', ?, ?, ?)"),
                {v[0] == QLatin1String("NULL") ? QVariant() : QVariant(v[0].toInt()), v[1], v[2]});
    }

    const UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY(report.ok());
    QCOMPARE(find(report, QStringLiteral("Employees"))->after, (TableVersion{1, 3}));
    f.dm->DB.disconnect();

    // False sorts before true, so a row for every day comes first and the single days follow in
    // order.
    QCOMPARE(f.rows(QStringLiteral("SELECT Day, TimeFrom, TimeTo FROM EmployeesAvailable WHERE "
                                   "EmployeeID = 'Ann' ORDER BY Day IS NOT NULL, Day")),
             expected);
    // Six unavailable days leave only Sunday, day 1. Rows that exist for the first employee must
    // not keep this one from being added.
    QCOMPARE(f.rows(QStringLiteral("SELECT Day, TimeFrom, TimeTo FROM EmployeesAvailable WHERE "
                                   "EmployeeID = 'Zoe'")),
             QStringList{QStringLiteral("1|10:00:00|14:00:00")});
    QVERIFY(f.layout(QStringLiteral("Employees"))
                .sameLayout(*Schema::table(QStringLiteral("Employees"))));
    // The step that takes the availability fields out of Employees has to carry the remaining
    // fields over.
    QCOMPARE(
        f.rows(QStringLiteral("SELECT Manager, Level FROM Employees WHERE EmployeeID = 'Ann'")),
        QStringList{QStringLiteral("Bob|M")});
}

void TestUpgrade::failedMoveRollsBackAndIsRetried()
{
    Fixture f({{QStringLiteral("Employees"), TableVersion{1, 2}}});
    f.value(QStringLiteral("INSERT INTO Employees (EmployeeID, AvailableFrom, AvailableTo) VALUES "
                           "('Ann', '08:00:00', '17:00:00')"));
    // An ID too long for EmployeesAvailable (written by a tool that did not check it) stops the
    // move after Ann's row was added.
    const QString longId(30, QLatin1Char('x'));
    f.value(QStringLiteral("INSERT INTO Employees (EmployeeID, AvailableFrom, AvailableTo) VALUES "
                           "(?, '09:00:00', '17:00:00')"),
            {longId});
    // Has to be announced before the upgrade runs, as the message is shown during the call.
    f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"), QStringLiteral("*"));
    UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!report.ok());
    // Failed and blocked are different results: blocked is kept for tables held by another user,
    // so it stays false here.
    QVERIFY(!report.blocked);
    QCOMPARE(find(report, QStringLiteral("Employees"))->status, TableUpgrade::Status::Failed);
    QCOMPARE(find(report, QStringLiteral("Employees"))->after, (TableVersion{1, 2}));
    f.dm->DB.disconnect();
    QCOMPARE(f.version(QStringLiteral("Employees")), (TableVersion{1, 2}));
    // The row added before the error must be gone again, so the move is undone as a whole.
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM EmployeesAvailable")).toInt(), 0);
    // The old field is still there, and with it the times, so nothing is lost and the move can be
    // tried again.
    QVERIFY(f.layout(QStringLiteral("Employees")).field(QStringLiteral("AvailableFrom")));

    // Mended, the next start moves both.
    f.value(QStringLiteral("UPDATE Employees SET EmployeeID = 'Bob' WHERE EmployeeID = ?"),
            {longId});
    // Runs on the same data module after a disconnect, which stands for a new start of the
    // program.
    report = UpgradeDatabase(*f.dm);
    QVERIFY(report.ok());
    f.dm->DB.disconnect();
    QCOMPARE(f.version(QStringLiteral("Employees")), (TableVersion{1, 3}));
    // Exactly one row for each employee: the first was already added once in the failed run and
    // would appear twice if that had stayed.
    QCOMPARE(f.rows(QStringLiteral("SELECT EmployeeID, TimeFrom FROM EmployeesAvailable ORDER BY "
                                   "EmployeeID")),
             (QStringList{QStringLiteral("Ann|08:00:00"), QStringLiteral("Bob|09:00:00")}));
}

namespace {

QByteArray unzipped(const QString &archive, const QString &entry)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    QuaZipFile in(&zip);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace

// An older folder is archived whole before the first step changes it, and comes out of the
// upgrade with every password an older version kept in the clear hashed (the same typed password
// lets the user in); its archive holds the older layout, and no clear password either.
void TestUpgrade::upgradeSavesTheFolderFirstAndHashesPasswords()
{
    Fixture f({{QStringLiteral("Employees"), TableVersion{1, 1}}});
    f.value(QStringLiteral("INSERT INTO Employees (EmployeeID, FirstName, Password) VALUES "
                           "('Ann', 'Anna', 'pw1'), ('Bob', 'Bo', NULL), ('Cy', 'C', '')"));
    TestFolder::writeFile(f.data + QStringLiteral("Rostavo.Ini"), "[Options]\nX=1\n");
    const UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY(report.ok());
    QCOMPARE(report.passwordsHashed, 1);
    QCOMPARE(report.safetyCopy,
             f.data + QStringLiteral("Backup/2024-05-06_10-11-12 before upgrade.zip"));
    f.dm->DB.disconnect();

    const QString ann =
        f.value(QStringLiteral("SELECT Password FROM Employees WHERE EmployeeID = 'Ann'"))
            .toString();
    QVERIFY(isPasswordHash(ann));
    QVERIFY(passwordMatches(ann, QStringLiteral("pw1")));
    QCOMPARE(f.rows(QStringLiteral("SELECT EmployeeID, Password FROM Employees WHERE EmployeeID "
                                   "<> 'Ann' ORDER BY 1")),
             (QStringList{"Bob|NULL", "Cy|"}));
    QCOMPARE(f.version(QStringLiteral("Employees")),
             Schema::table(QStringLiteral("Employees"))->version);

    // The archive: the folder as it was (Employees at 1.1), the password hashed there too.
    const QString copy = f.folder.file(QStringLiteral("before.db"));
    QVERIFY(TestFolder::writeFile(copy, unzipped(report.safetyCopy, Database::FileName)));
    QCOMPARE(unzipped(report.safetyCopy, QStringLiteral("Rostavo.Ini")),
             QByteArray("[Options]\nX=1\n"));
    {
        RawDb raw(copy);
        QCOMPARE(raw.value(QStringLiteral("SELECT Minor FROM TableVersions WHERE TableName = "
                                          "'Employees'"))
                     .toInt(),
                 1);
        const QString kept =
            raw.value(QStringLiteral("SELECT Password FROM Employees WHERE EmployeeID = 'Ann'"))
                .toString();
        QVERIFY(passwordMatches(kept, QStringLiteral("pw1")));
        QVERIFY(isPasswordHash(kept));
    }
    // A second opening has nothing to do and saves nothing more.
    const UpgradeReport again = UpgradeDatabase(*f.dm);
    QVERIFY(again.safetyCopy.isEmpty());
    QCOMPARE(again.passwordsHashed, 0);
}

// A value that is no hash in a current folder (written by another tool, or an older copy of the
// program) is hashed at the next opening.
void TestUpgrade::clearPasswordIsHashedAtTheNextOpening()
{
    Fixture f({});
    f.value(QStringLiteral("INSERT INTO Employees (EmployeeID, Password) VALUES ('Ann', 'open1')"));
    const QString hash = hashPassword(QStringLiteral("other1"));
    f.value(QStringLiteral("INSERT INTO Employees (EmployeeID, Password) VALUES ('Bob', ?)"),
            {hash});
    QVERIFY(f.dm->DataModuleCreate());
    f.dm->DB.disconnect();
    const QString ann =
        f.value(QStringLiteral("SELECT Password FROM Employees WHERE EmployeeID = 'Ann'"))
            .toString();
    QVERIFY(passwordMatches(ann, QStringLiteral("open1")));
    QVERIFY(isPasswordHash(ann));
    QCOMPARE(f.value(QStringLiteral("SELECT Password FROM Employees WHERE EmployeeID = 'Bob'"))
                 .toString(),
             hash);
    QVERIFY(QFileInfo::exists(f.data + QStringLiteral("Backup/2024-05-06_10-11-12 before "
                                                      "upgrade.zip")));
}

// When the folder cannot be saved first, nothing is changed, and the message says why.
void TestUpgrade::noSafetyCopyNoUpgrade()
{
    Fixture f(OldLayouts::allOldest());
    // A file where the Backup folder would go.
    QVERIFY(TestFolder::writeFile(f.data + QStringLiteral("Backup"), "in the way"));
    const QStringList before = f.rows(QStringLiteral("SELECT name, sql FROM sqlite_master"));
    f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                      QStringLiteral("The data folder could not be saved before its upgrade, so "
                                     "it was not upgraded.*"));
    const UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!report.ok());
    for (const TableUpgrade &t : report.tables)
        QCOMPARE(t.status, TableUpgrade::Status::Failed);
    f.dm->DB.disconnect();
    QCOMPARE(f.rows(QStringLiteral("SELECT name, sql FROM sqlite_master")), before);
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
