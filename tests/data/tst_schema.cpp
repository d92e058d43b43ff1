/*
 * Checks the database made for a new data folder from two sides. The sqlite3 shell lists it for
 * comparison with a stored text, and the program's own engine reads each layout back for
 * comparison with the one in Schema. Other tests cover the exit codes and messages of the init
 * command, the refusal to overwrite, and the naming rules of tables and indexes. The command runs
 * inside the test process through cli(), and each test that needs files works in its own temporary
 * folder.
 */
#include "EngineFixture.h"

#include "app/tools/CliCommands.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Table.h"
#include "support/TestFolders.h"

#include <QtTest>

// The ten tables as a new database holds them, made by createDatabase and `rostavo-cli init`.
class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initMakesWhatSqlite3Reads();
    void initRefusesAnExistingDatabase();
    void initUsageAndUnwritablePlaces();
    void layoutsReadBackAsDescribed();
    void keysAndRequiredTables();

private:
    static int cli(const QStringList &args, QString *out, QString *err);
};

// Runs the command in this process and returns its exit code. Either pointer may be null when the
// caller does not need that text.
int TestSchema::cli(const QStringList &args, QString *out, QString *err)
{
    QString o, e;
    QTextStream os(&o), es(&e);
    const int rc = runCli(args, os, es);
    // QTextStream buffers its output, so without the flush the strings could still be empty or cut
    // short when they are copied.
    os.flush();
    es.flush();
    if (out)
        *out = o;
    if (err)
        *err = e;
    return rc;
}

void TestSchema::initMakesWhatSqlite3Reads()
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        QSKIP("the sqlite3 command is not installed (scripts/install-deps installs it)");
    TestFolder folder;
    // Neither new nor the folder below it exists, so init has to create both levels; the space
    // checks that the path is passed on whole.
    const QString dir = folder.path() + QStringLiteral("new/data folder");
    QString out;
    QCOMPARE(cli({QStringLiteral("init"), dir}, &out, nullptr), 0);
    QVERIFY2(out.startsWith(QStringLiteral("Created ")), qPrintable(out));

    // The listing of every table's fields (type, required, default, key position), every index
    // and the recorded versions, checked line by line against the layouts the program documents.
    QProcess p;
    p.setProgram(sqlite3);
    p.setArguments(
        {QStringLiteral("-separator"), QStringLiteral("|"), dir + QStringLiteral("/Rostavo.db")});
    p.start();
    QVERIFY(p.waitForStarted());
    p.write(TestFolder::readFile(testDataPath(QStringLiteral("schema/listing.sql"))));
    // Ends the shell's input. Without it sqlite3 would wait for more commands and the wait below
    // would run into its 30 seconds.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    // Errors in the SQL script show up here, which is clearer than a listing that does not match.
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    const QStringList got =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList want =
        QString::fromUtf8(TestFolder::readFile(testDataPath(QStringLiteral("schema/expected.txt"))))
            .split('\n', Qt::SkipEmptyParts);
    // With both lists empty the loop below would compare nothing and pass, so a missing expected
    // text has to fail here.
    QVERIFY2(!want.isEmpty(), "schema/expected.txt not found: run through ctest, which sets "
                              "ROSTAVO_TEST_DATA");
    // Runs to the longer list, and value() gives an empty string past the end. With 3 lines got
    // and 4 wanted, the last step compares an empty string with the fourth line and fails. Empty
    // lines were dropped above, so a missing line can't match by chance.
    for (int i = 0; i < std::max(got.size(), want.size()); ++i)
        QCOMPARE(got.value(i), want.value(i));
}

void TestSchema::initRefusesAnExistingDatabase()
{
    TestFolder folder;
    QCOMPARE(cli({QStringLiteral("init"), folder.path()}, nullptr, nullptr), 0);
    {
        // The block closes the table and then the database before the file is read, so the bytes
        // compared later are those of a database no longer in use.
        Database db(folder.path());
        Table t(db, QStringLiteral("Categories"));
        t.open();
        // The added row makes the file differ from a new database, so replacing it with a fresh
        // one would show in the bytes.
        t.appendRecord({QStringLiteral("Keep me")});
    }
    const QString file = folder.file(Database::FileName);
    const QByteArray bytes = TestFolder::readFile(file);
    // The time catches a file that was rewritten with the same content, and the listing catches
    // files added beside it.
    const QDateTime modified = QFileInfo(file).lastModified();
    const QStringList listing =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QString err;
    QCOMPARE(cli({QStringLiteral("init"), folder.path()}, nullptr, &err), 1);
    QCOMPARE(err, QStringLiteral("rostavo-cli: ") + QDir::toNativeSeparators(folder.path()) +
                      QStringLiteral(" already holds a database (Rostavo.db); nothing was "
                                     "changed.\n"));
    QCOMPARE(TestFolder::readFile(file), bytes);
    QCOMPARE(QFileInfo(file).lastModified(), modified);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), listing);

    // The refusal also holds when createDatabase is called directly, without the command around
    // it.
    QCOMPARE(engineCode([&] { Schema::createDatabase(folder.path()); }), EngineCode::AccessDenied);
    QCOMPARE(TestFolder::readFile(file), bytes);
}

void TestSchema::initUsageAndUnwritablePlaces()
{
    QString err;
    // A missing argument gives exit code 2 and the usage line; a folder that cannot be used gives
    // 1.
    QCOMPARE(cli({QStringLiteral("init")}, nullptr, &err), 2);
    QVERIFY(err.contains(QLatin1String("Usage: rostavo-cli init DIR")));

    TestFolder folder;
    const QString plainFile = folder.file(QStringLiteral("not-a-folder"));
    QVERIFY(TestFolder::writeFile(plainFile, "x"));
    // No folder can be made below a plain file, whatever rights the user running the test has.
    QCOMPARE(cli({QStringLiteral("init"), plainFile + QStringLiteral("/data")}, nullptr, &err), 1);
    QVERIFY2(err.startsWith(QLatin1String("rostavo-cli: Cannot create the folder")),
             qPrintable(err));
}

void TestSchema::layoutsReadBackAsDescribed()
{
    TestFolder folder;
    Schema::createDatabase(folder.path());
    Database db(folder.path());
    // Compares the order of the names as well as the set.
    QCOMPARE(db.tableNames(), Schema::tableNames());
    for (const TableDef &def : Schema::tables()) {
        const TableDef found = db.tableDef(def.name);
        QVERIFY2(found.sameLayout(def), qPrintable(def.name));
        QCOMPARE(found.version, def.version);
        QCOMPARE(found.description, def.description);
        QCOMPARE(found.name, def.name);
    }
    // The current versions the schema upgrade counts on.
    const QList<QPair<const char *, TableVersion>> versions{
        {"Categories", {1, 1}}, {"Employees", {1, 3}},
        {"Exceptions", {1, 1}}, {"ScheduledEmployees", {1, 2}},
        {"Schedules", {1, 1}},  {"Shifts", {1, 3}},
        {"Users", {1, 0}},      {"EmployeeTime", {1, 0}},
        {"Messages", {1, 0}},   {"EmployeesAvailable", {1, 0}}};
    // The versions are written out by hand. The loop above would follow any change made in Schema,
    // while this one fails until the list is changed too.
    for (const auto &v : versions)
        QCOMPARE(db.tableVersion(QLatin1String(v.first)), v.second);
    // A table made from a layout reads back as that layout, any fields and indexes.
    TableDef old{
        QStringLiteral("OldShifts"),
        {FieldDef{QStringLiteral("Shift"), FieldType::Text, 15, true, {}},
         FieldDef{QStringLiteral("StartTime"), FieldType::Time, 0, false, {}},
         FieldDef{QStringLiteral("Stamp"), FieldType::DateTime, 0, false,
                  QStringLiteral("CURRENT_TIMESTAMP")},
         FieldDef{QStringLiteral("Note"), FieldType::Text, 0, false, QStringLiteral("it's")}},
        {IndexDef{{}, {QStringLiteral("Shift")}, true, true},
         IndexDef{QStringLiteral("Start"), {QStringLiteral("StartTime")}, false, true}},
        TableVersion{1, 0},
        QStringLiteral("Shifts")};
    // The layout mixes the harder cases: a default holding an apostrophe, a default of
    // CURRENT_TIMESTAMP, a primary index without a name and a second index that is not unique.
    db.createTable(old);
    // Asked for in lower case, so the lookup must ignore case.
    const TableDef back = db.tableDef(QStringLiteral("oldshifts"));
    QVERIFY(back.sameLayout(old));
    QCOMPARE(back.version, (TableVersion{1, 0}));
    // Creating the same table again must fail with KeyViolation.
    QCOMPARE(engineCode([&] { db.createTable(old); }), EngineCode::KeyViolation);
}

void TestSchema::keysAndRequiredTables()
{
    QStringList indexNames;
    for (const TableDef &def : Schema::tables()) {
        QVERIFY2(def.primaryIndex(), qPrintable(def.name));
        for (const IndexDef &idx : def.indexes) {
            if (idx.primary)
                continue;
            // Apart from the primary index, no index may be unique, so duplicate values in those
            // fields stay allowed.
            QVERIFY2(!idx.unique, qPrintable(idx.name));
            indexNames << idx.name;
        }
    }
    // SQLite keeps index names in one name space with the tables.
    QStringList all = indexNames + Schema::tableNames();
    // Joins both lists and drops repeats. If an index were called Shifts like the table, the
    // joined list would be one shorter than the two counts together.
    all.removeDuplicates();
    QCOMPARE(all.size(), indexNames.size() + Schema::tableNames().size());
    for (const QString &t : Schema::requiredTables())
        QVERIFY(Schema::tableNames().contains(t));
    QCOMPARE(Schema::requiredTables().size(), 6);
    // An unknown name gives null, so callers must check before they use the result. A known name
    // is found in any case and comes back in its stored spelling.
    QVERIFY(!Schema::table(QStringLiteral("Nope")));
    QCOMPARE(Schema::table(QStringLiteral("employees"))->name, QStringLiteral("Employees"));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
