#include "EngineFixture.h"

#include "accounts/Accounts.h"
#include "accounts/DataModuleSecurity.h"
#include "common/Clock.h"
#include "common/Passwords.h"
#include "common/WaitCursor.h"
#include "csv/CsvExport.h"
#include "data/Schema.h"
#include "data/SeedWriter.h"
#include "data/Upgrade.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "data/fDM.h"
#include "scheduling/ShiftRotation.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEngine.h"
#include "support/TestFolders.h"

#include <QtTest>

#include <memory>

namespace {

// The title each cascade and locking question must carry; the prompter is given it together with
// the icon and the text.
const QString Confirmation = QStringLiteral("Confirmation");

// Keeps the seed table below readable: the name is a plain literal and the map is moved into the
// row, so a row reads as table and fields.
SeedRow r(const char *table, QVariantMap v)
{
    return {QString::fromLatin1(table), std::move(v)};
}

// A data folder with a small business: two employees with rows in every linked table, a
// category, a shift and a schedule.
QList<SeedRow> business()
{
    QList<SeedRow> rows;
    rows << r("Categories", {{"Category", "Kitchen"}, {"Color", 0}})
         << r("Categories", {{"Category", "Bar"}, {"Color", 0}});
    // Ann and Bob manage each other, so a rename of Ann can be looked for in Bob's Manager field.
    // Cid has no manager and is the employee without assignments.
    rows << r("Employees", {{"EmployeeID", "Ann"}, {"Category", "Kitchen"}, {"Manager", "Bob"}})
         << r("Employees", {{"EmployeeID", "Bob"}, {"Category", "Bar"}, {"Manager", "Ann"}})
         << r("Employees", {{"EmployeeID", "Cid"}, {"Category", "Kitchen"}});
    // Two shifts in sequence are enough to show a rotation: Day moves on to Late, and Late wraps
    // round to Day.
    rows << r("Shifts", {{"Shift", "Day"},
                         {"StartTime", QTime(8, 0)},
                         {"EndTime", QTime(16, 0)},
                         {"Sequence", 1},
                         {"Color", 0}})
         << r("Shifts", {{"Shift", "Late"},
                         {"StartTime", QTime(16, 0)},
                         {"EndTime", QTime(23, 0)},
                         {"Sequence", 2},
                         {"Color", 0}});
    // Schedule 1 is the one with people on it and is used by the key change tests; schedule 2 has
    // nobody assigned and serves as the row that must survive. They differ in shift and category,
    // so a cascade from either side touches one and leaves the other.
    rows << r("Schedules", {{"ScheduleID", 1},
                            {"Description", "Prep"},
                            {"Shift", "Day"},
                            {"Category", "Kitchen"},
                            {"PeopleNeeded", 2},
                            {"Days", "MoTu"}})
         << r("Schedules", {{"ScheduleID", 2},
                            {"Description", "Bar"},
                            {"Shift", "Late"},
                            {"Category", "Bar"},
                            {"PeopleNeeded", 1},
                            {"Days", "Fr"}});
    // One row per employee in each of the five linked tables, so an untouched employee counts as
    // 1, 1, 1, 1, 1 in linkedRows. Both are on schedule 1, so a cascade from that schedule must
    // move two rows and one from Ann must move only hers.
    for (const char *id : {"Ann", "Bob"}) {
        rows << r("ScheduledEmployees", {{"ScheduleID", 1}, {"EmployeeID", id}, {"Day", 2}})
             << r("EmployeeTime",
                  {{"EmployeeID", id}, {"StartTime", QDateTime(QDate(2024, 5, 6), QTime(8, 0))}})
             << r("Exceptions", {{"EmployeeID", id},
                                 {"ScheduleID", 1},
                                 {"DateFrom", QDate(2024, 5, 6)},
                                 {"DateTo", QDate(2024, 5, 7)},
                                 {"Working", false}})
             << r("Messages", {{"EmployeeID", id},
                               {"MessageTimeStamp", QDateTime(QDate(2024, 5, 6), QTime(9, 0))},
                               {"Message", "Hello"}})
             << r("EmployeesAvailable", {{"EmployeeID", id}, {"Day", 2}});
    }
    // Cid works without any assignment.
    rows << r("EmployeeTime",
              {{"EmployeeID", "Cid"}, {"StartTime", QDateTime(QDate(2024, 5, 6), QTime(8, 0))}})
         << r("EmployeesAvailable", {{"EmployeeID", "Cid"}});
    return rows;
}

struct Fixture
{
    TestFolder folder;
    // The data folder's path, ending in a separator; file names are appended to it directly
    // throughout.
    QString data;
    ScriptedPrompter prompter;
    // Time stands still at 10:11:12 on 6 May 2024 unless a test advances it, so archive names and
    // time stamps can be compared as exact text.
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    CountingCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;

    // With false, the data folder exists but holds no tables and dm is left unconnected, which is
    // the state the folder prompt tests start from.
    explicit Fixture(bool withDatabase = true)
    {
        data = folder.makeDir(QStringLiteral("data"));
        config = std::make_unique<TConfig>(&prompter, folder.makeDir(QStringLiteral("program")),
                                           folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        // Set after Initialize, so this path stands whatever Initialize has loaded.
        config->DataPath = data;
        if (withDatabase) {
            // The tables must exist before the seeding connection writes. That connection is local
            // to this block and is gone before the module opens its own, so no seeding state leaks
            // into a test.
            TestEngine::createTables(data);
            Database db;
            TestEngine::attach(db, data);
            db.connect();
            SeedWriter::write(db, business());
        }
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        if (withDatabase) {
            TestEngine::attach(dm->DB, data);
            dm->DB.connect();
        }
    }

    // What another connection reads: every row of a SELECT, columns joined by "|", NULL as NULL.
    QStringList rows(const QString &sql)
    {
        // A new connection per call: uncommitted work of the module is not seen, and nothing read
        // earlier can be returned again.
        Database db;
        TestEngine::attach(db, data);
        Query q(db, sql, {});
        QStringList out;
        q.forEachRow([&](const QueryRow &v) {
            QStringList cols;
            // A row with LoginID x, a time and no LastOut becomes x|2024-05-06T10:11:12.000|NULL.
            // A text column that holds the word NULL would look the same, so the seed data avoids
            // it.
            for (int c = 0; c < q.fieldCount(); ++c)
                cols << (v(c).isNull() ? QStringLiteral("NULL") : v(c).toString());
            out << cols.join(QLatin1Char('|'));
        });
        return out;
    }
    // Runs a statement as another writer would, past the program's own row locks; the rows it
    // changed.
    int execute(const QString &sql)
    {
        // Going through SQL on its own connection lets a test change a row that the module has in
        // editing. Callers compare the result with 1 to prove that their WHERE clause really hit
        // the row.
        Database db;
        TestEngine::attach(db, data);
        return Query(db, sql, {}).execute();
    }
    // Makes every `event` ("UPDATE", "DELETE") on `table` fail, as a damaged table or a server
    // that refuses would.
    void failBefore(const QString &event, const QString &table)
    {
        // The failure is planted in the database itself, so the module runs its normal statements
        // and meets a genuine engine error halfway through. Both triggers work per row: a
        // statement that matches no row does not fail, so the table needs a row the cascade will
        // touch.
        Database db;
        TestEngine::attach(db, data);
        db.connect();
        QSqlQuery q(db.sqlDatabase());
        // The name depends on the event alone. SQLite keeps trigger names unique per database, so
        // one file can take one failing UPDATE and one failing DELETE, not two of the same event.
        const QString trigger = QStringLiteral("fail_") + event.toLower();
        if (TestEngine::onServer()) {
            // PostgreSQL triggers call a function, so that has to exist first; OR REPLACE lets it
            // be created again when it is already there.
            QVERIFY2(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION injected_failure() "
                                           "RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
                                           "EXCEPTION 'injected failure'; END $$")),
                     qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON \"%3\" FOR EACH ROW "
                                           "EXECUTE FUNCTION injected_failure()")
                                .arg(trigger, event, table)),
                     qPrintable(q.lastError().text()));
        } else {
            // ABORT undoes the failing statement but leaves the transaction and its earlier
            // statements standing. If those are gone afterwards, it is because the module rolled
            // back, which is what the failure tests want to see.
            QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON \"%3\" BEGIN SELECT "
                                           "RAISE(ABORT, 'injected failure'); END")
                                .arg(trigger, event, table)),
                     qPrintable(q.lastError().text()));
        }
    }
    // Reads the first column of the first row as a number, so the statement must select a single
    // value. No row at all gives 0, and so does text that is not a number.
    int count(const QString &sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? 0 : r.first().toInt();
    }
    // An employee's rows in each table a deleted employee takes along.
    QList<int> linkedRows(const QString &employee)
    {
        // The counts come in the order of the table names below; comparisons against a list such
        // as 1, 1, 1, 1, 1 rely on that order.
        QList<int> counts;
        for (const char *table :
             {"ScheduledEmployees", "EmployeeTime", "Exceptions", "Messages", "EmployeesAvailable"})
            counts << count(
                QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"EmployeeID\" = '%2'")
                    .arg(QLatin1String(table), employee));
        return counts;
    }
    // Counts the archives in the Backup folder inside the data folder. A folder that was never
    // made lists nothing and gives 0, so "no backup was made" needs no special case.
    int backups() const
    {
        return QDir(data + QStringLiteral("Backup")).entryList({QStringLiteral("*.zip")}).size();
    }
    // Puts a module table on the row with this primary key, ready for edit or deleteRecord. A
    // failed QVERIFY in a helper leaves only the helper: the test is marked failed but runs on.
    void openAt(Table &t, const QVariant &key)
    {
        t.open();
        QVERIFY(t.findKey({key}));
    }
};

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataFilesPresent();
    void createAsksForFolderUntilPresent();
    void cancelledFolderPromptClosesAndKeepsPath();
    void unusableEngineSettingsStopTheStart_data();
    void unusableEngineSettingsStopTheStart();
    void deleteEmployeeCascade_data();
    void deleteEmployeeCascade();
    void deleteEmployeeWithoutAssignmentStillAsks();
    void ownManagerFollowsRenameAndDelete();
    void cascadeRulesCoverEverySchemaReference();
    void changeEmployeeIdCascade();
    void newRowNeverTriggersChangeCascade();
    void renameOntoTakenKeyRefused_data();
    void renameOntoTakenKeyRefused();
    void failedCascadeChangesNothing();
    void refusedPostLeavesLinkedRows_data();
    void refusedPostLeavesLinkedRows();
    void renameCascadeFollowsPlainPostAndNotCancel();
    void deleteCategoryTakesItsEmployeesWithTheirRows();
    void failedDeleteKeepsLinkedRows();
    void changeCategoryCascade();
    void scheduleCascades();
    void shiftCascades();
    void failedSilentBackupDoesNotStopCascade();
    void editConflicts();
    void backupMessages();
    void startUpRunsSecurityRotationAndUnderstaffing();
    void clearPasswordsAreHashedAndNeverExported();
};

// Takes the presence check through its cases one by one, each in a folder of its own, because the
// answer depends on the contents of the folder alone.
void TestDataModule::dataFilesPresent()
{
    // The cases below build and damage a database file, which does not exist when the tables live
    // on a server.
    if (TestEngine::onServer())
        QSKIP("the folder's own file only");
    TestFolder folder;
    const QString good = folder.makeDir(QStringLiteral("good"));
    Schema::createDatabase(good);
    QVERIFY(TDM::DataFilesPresent(good));

    QVERIFY(!TDM::DataFilesPresent(folder.makeDir(QStringLiteral("empty"))));
    // The folder itself is absent here, as opposed to empty above; both must give a plain false
    // and no error.
    QVERIFY(!TDM::DataFilesPresent(folder.path() + QStringLiteral("missing/")));

    const QString noUsers = folder.makeDir(QStringLiteral("nousers"));
    Schema::createDatabase(noUsers);
    {
        // The inner block closes the raw connection before the check opens the same file.
        RawDb raw(noUsers + Database::FileName);
        raw.value(QStringLiteral("DROP TABLE Users"));
    }
    QVERIFY(!TDM::DataFilesPresent(noUsers));

    // Only the six start-up tables are looked for.
    const QString noMessages = folder.makeDir(QStringLiteral("nomessages"));
    Schema::createDatabase(noMessages);
    {
        RawDb raw(noMessages + Database::FileName);
        raw.value(QStringLiteral("DROP TABLE Messages"));
    }
    QVERIFY(TDM::DataFilesPresent(noMessages));

    // A folder whose settings name a server has its tables there, with or without a file.
    const QString onServer = folder.makeDir(QStringLiteral("server"));
    // No database file is written here, so the true answer below can come only from the engine
    // named in the settings.
    QVERIFY(TestFolder::writeFile(onServer + QStringLiteral("Rostavo.Ini"),
                                  "[Database]\nEngine=postgresql\nConnection=service=x\n"));
    QVERIFY(TDM::DataFilesPresent(onServer));

    // A damaged file counts as present: opening its tables takes the repair road.
    const QString damaged = folder.makeDir(QStringLiteral("damaged"));
    // Eight kilobytes of the letter x lack the header of an SQLite file, so no table can be found
    // in it, yet the answer must differ from that for a missing file: true instead of false.
    QVERIFY(TestFolder::writeFile(damaged + Database::FileName, QByteArray(8192, 'x')));
    QVERIFY(TDM::DataFilesPresent(damaged));
}

// Start-up with no usable folder: the module must ask again until an answer holds the tables, then
// run its steps in a fixed order, remember the folder and leave the cursor as it was.
void TestDataModule::createAsksForFolderUntilPresent()
{
    Fixture f(false);
    const QString good = f.folder.makeDir(QStringLiteral("good"));
    TestEngine::createTables(good);
    const QString stillEmpty = f.folder.makeDir(QStringLiteral("other"));
    f.config->DataPath = f.data; // holds nothing

    QStringList calls;
    QStringList asked;
    // The first answer is another empty folder, which forces a second question. The second is the
    // good folder with two leading blanks and without its last separator, so it is accepted only
    // if the module trims the blanks and puts the separator back.
    f.dm->askForDataFolder = [&](const QString &path) {
        asked << path;
        calls << QStringLiteral("ask");
        return asked.size() == 1 ? TDM::FolderAnswer{true, stillEmpty}
                                 : TDM::FolderAnswer{true, QStringLiteral("  ") + good.chopped(1)};
    };
    // The hooks are reached through pointers so that one loop can replace all six. The loop body
    // assigns the same kind of recorder to each, differing only in the name it writes.
    for (auto [hook, name] :
         std::initializer_list<std::pair<std::function<void()> *, const char *>>{
             {&f.dm->loadSecurity, "security"},
             {&f.dm->logUserStart, "logUserStart"},
             {&f.dm->startRotation, "rotation"},
             {&f.dm->checkUnderstaffed, "understaffed"},
             {&f.dm->reloadPersonList, "persons"},
             {&f.dm->startSession, "session"}}) {
        // Copied into the lambda by value: the hook is called long after this turn of the loop has
        // ended, while calls lives until the test returns and may be held by reference.
        const QString n = QString::fromLatin1(name);
        *hook = [&calls, n]() { calls << n; };
    }
    // Set apart from the loop because it also looks at the cursor. A depth of 1 means one wait
    // cursor is open at that moment, and the check after start-up for depth 0 proves that it was
    // closed again.
    f.dm->upgradeSchema = [&]() {
        calls << QStringLiteral("upgrade");
        QCOMPARE(f.cursor.depth, 1); // the upgrade runs under the wait cursor
    };
    bool closed = false;
    f.dm->closeMainWindow = [&]() { closed = true; };

    QVERIFY(f.dm->DataModuleCreate());
    QVERIFY(!closed);
    // Each question offers the folder that has just been found wanting: first the configured one,
    // then the first answer.
    QCOMPARE(asked, (QStringList{f.data, stillEmpty}));
    // Security comes before the schema upgrade, and the user's start is logged only after it; the
    // session starts last. A step moved in the module shows up here as a changed list.
    QCOMPARE(calls,
             (QStringList{QStringLiteral("ask"), QStringLiteral("ask"), QStringLiteral("security"),
                          QStringLiteral("upgrade"), QStringLiteral("logUserStart"),
                          QStringLiteral("rotation"), QStringLiteral("understaffed"),
                          QStringLiteral("persons"), QStringLiteral("session")}));
    QCOMPARE(f.config->DataPath, good);
    QVERIFY(f.dm->DB.isConnected());
    QCOMPARE(f.cursor.depth, 0);
    // The new folder must also be on disk in the local settings, or the next start would ask
    // again.
    QVERIFY(TestFolder::readFile(f.config->LocalIniPath).contains(("DataPath=" + good).toUtf8()));
    QVERIFY_PROMPTS(f.prompter);
}

// The user gives up at the folder prompt. Start-up must return false, close the main window and
// start no session, but the path typed before cancelling is still kept.
void TestDataModule::cancelledFolderPromptClosesAndKeepsPath()
{
    Fixture f(false);
    bool closed = false;
    bool session = false;
    // This folder is never created, so the path is kept as typed and not because it proved usable.
    const QString typed = f.folder.path() + QStringLiteral("typed/path");
    f.dm->askForDataFolder = [&](const QString &) {
        return TDM::FolderAnswer{false, typed + QStringLiteral("  ")};
    };
    f.dm->closeMainWindow = [&]() { closed = true; };
    f.dm->startSession = [&]() { session = true; };
    QVERIFY(!f.dm->DataModuleCreate());
    QVERIFY(closed);
    QVERIFY(!session);
    QVERIFY(!f.dm->DB.isConnected());
    // Kept in cleaned form: the two trailing blanks are gone and a separator has been added.
    QCOMPARE(f.config->DataPath, typed + QDir::separator());
    QVERIFY(TestFolder::readFile(f.config->LocalIniPath).contains(("DataPath=" + typed).toUtf8()));
}

// Rows for settings that name a database the module cannot open. A message ending in an asterisk
// is matched by its beginning, because the driver's own wording follows; a %1 is the place of the
// data folder, known only once the test runs.
void TestDataModule::unusableEngineSettingsStopTheStart_data()
{
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("message");
    // A folder on a server that cannot be reached says so once and opens nothing, not even the
    // file a copy to the server left behind.
    QTest::newRow("server unreachable, file still there")
        << true << "postgresql"
        << "Cannot connect to the database server (service=rostavo)*";
    // The engine name is written with capitals here and in lower case above; both must lead to the
    // same message, so letter case does not count.
    QTest::newRow("made on a server that is gone")
        << false << "PostgreSQL"
        << "Cannot connect to the database server (service=rostavo)*";
    QTest::newRow("unknown engine")
        << true << "oracle"
        << QStringLiteral("The settings file \"%1Rostavo.Ini\" names the unknown database engine "
                          "\"oracle\" (use sqlite or postgresql).");
}

// In each case exactly one error is shown, the folder is not asked for and the main window closes.
// Asking would be wrong here: the folder was found, only its engine is unusable.
void TestDataModule::unusableEngineSettingsStopTheStart()
{
    QFETCH(bool, withDatabase);
    QFETCH(QString, engine);
    QFETCH(QString, message);
    Fixture f(withDatabase);
    // Written after the Fixture is built, so the fixture's own connection is made under the
    // earlier settings and start-up is the first to read these.
    QVERIFY(TestFolder::writeFile(
        f.data + QStringLiteral("Rostavo.Ini"),
        QStringLiteral("[Database]\r\nEngine=%1\r\nConnection=service=rostavo\r\n")
            .arg(engine)
            .toUtf8()));
    // libpq must not find a service file that does name it.
    qputenv("PGSERVICEFILE", QFile::encodeName(f.folder.file(QStringLiteral("no-services"))));
    // The second place libpq looks in is a directory for system-wide settings; pointing it at the
    // test folder keeps a service defined on the machine from answering.
    qputenv("PGSYSCONFDIR", QFile::encodeName(f.folder.path()));
    bool asked = false, closed = false, session = false;
    f.dm->askForDataFolder = [&](const QString &path) {
        asked = true;
        return TDM::FolderAnswer{false, path};
    };
    f.dm->closeMainWindow = [&]() { closed = true; };
    f.dm->startSession = [&]() { session = true; };
    // The folder is filled in with the platform's own separators, as the message shows it to the
    // user.
    f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Error"),
                      message.contains(QLatin1String("%1"))
                          ? message.arg(QDir::toNativeSeparators(f.data))
                          : message);
    QVERIFY(!f.dm->DataModuleCreate());
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!asked);
    QVERIFY(closed);
    QVERIFY(!session);
    // The variables belong to the whole process, so they are removed again before the next test
    // connects.
    qunsetenv("PGSERVICEFILE");
    qunsetenv("PGSYSCONFDIR");
}

void TestDataModule::deleteEmployeeCascade_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes deletes linked rows") << true;
    QTest::newRow("no keeps them") << false;
}

void TestDataModule::deleteEmployeeCascade()
{
    QFETCH(bool, yes);
    Fixture f;
    f.prompter.expect(
        Prompter::Icon::Question, Confirmation,
        QStringLiteral("Do you wish to delete all records containing this employee in "
                       "all linked tables as well?"),
        yes ? Prompter::Yes : Prompter::No);
    f.openAt(f.dm->tblEmployees, QStringLiteral("Ann"));
    f.dm->tblEmployees.deleteRecord();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(
        f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'")),
        0);
    const int left = yes ? 0 : 1;
    QCOMPARE(f.linkedRows(QStringLiteral("Ann")), QList<int>({left, left, left, left, left}));
    QCOMPARE(f.linkedRows(QStringLiteral("Bob")), QList<int>({1, 1, 1, 1, 1}));
    // Bob's manager was Ann: no longer a manager who is not there.
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"Manager\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Bob'")),
             QStringList{yes ? QStringLiteral("NULL") : QStringLiteral("Ann")});
    // A confirmed cascade first writes a backup archive, which still holds Ann's rows.
    QCOMPARE(f.backups(), yes ? 1 : 0);
}

void TestDataModule::deleteEmployeeWithoutAssignmentStillAsks()
{
    Fixture f;
    // Cid has punches and availability but no assignment: they are linked rows all the same.
    f.prompter.expect(
        Prompter::Icon::Question, Confirmation,
        QStringLiteral("Do you wish to delete all records containing this employee in "
                       "all linked tables as well?"),
        Prompter::Yes);
    f.openAt(f.dm->tblEmployees, QStringLiteral("Cid"));
    f.dm->tblEmployees.deleteRecord();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.linkedRows(QStringLiteral("Cid")), QList<int>({0, 0, 0, 0, 0}));
    QCOMPARE(f.backups(), 1);
    // One with nothing linked at all goes without a question.
    QCOMPARE(f.execute(QStringLiteral("INSERT INTO \"Employees\" (\"EmployeeID\") VALUES ('Dan')")),
             1);
    f.openAt(f.dm->tblEmployees, QStringLiteral("Dan"));
    f.dm->tblEmployees.deleteRecord();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.backups(), 1);
}

void TestDataModule::changeEmployeeIdCascade()
{
    Fixture f;
    f.prompter.expect(
        Prompter::Icon::Question, Confirmation,
        QStringLiteral("Do you wish to change this employee in all linked tables as well?"),
        Prompter::Yes);
    Table &t = f.dm->tblEmployees;
    f.openAt(t, QStringLiteral("Ann"));
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Anna"));
    // The question comes when the field changes; the linked rows move with the post.
    QVERIFY(f.dm->hasPendingCascade(t));
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE \"EmployeeID\" = 'Anna'")),
             0);
    f.dm->postRecord(t);
    QVERIFY(!f.dm->hasPendingCascade(t));
    QVERIFY_PROMPTS(f.prompter);
    for (const char *table :
         {"ScheduledEmployees", "EmployeeTime", "Exceptions", "Messages", "EmployeesAvailable"}) {
        const QString t = QLatin1String(table);
        QCOMPARE(
            f.count(
                QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"EmployeeID\" = 'Anna'").arg(t)),
            1);
        QCOMPARE(
            f.count(
                QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"EmployeeID\" = 'Ann'").arg(t)),
            0);
        QCOMPARE(
            f.count(
                QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"EmployeeID\" = 'Bob'").arg(t)),
            1);
    }
    // Messages, availability and the Manager fields follow too.
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"Manager\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Bob'")),
             QStringList{QStringLiteral("Anna")});
    QCOMPARE(f.backups(), 1);
}

// A field set on an appended row is not a rename, so there is no old key whose linked rows could
// follow. Even Bob, which is taken and has assignments, brings neither a question nor an error
// when it is set. The row is cancelled, so what a post would say is left open.
void TestDataModule::newRowNeverTriggersChangeCascade()
{
    Fixture f;
    Table &t = f.dm->tblEmployees;
    t.open();
    t.append();
    t.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Ann2"));
    t.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Bob")); // an ID with assignments
    t.cancel();
    QVERIFY_PROMPTS(f.prompter);
}

// One row for each of the four tables with a cascade, and a second for employees. The keys are
// held as QVariant because schedules are numbered while the others are named.
void TestDataModule::renameOntoTakenKeyRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("key");   // of the row renamed
    QTest::addColumn<QVariant>("taken"); // the key another row holds
    QTest::addColumn<QString>("message");
    QTest::newRow("employee") << "Employees"
                              << "EmployeeID" << QVariant("Ann") << QVariant("Bob")
                              << "There is already an employee with the ID \"Bob\". Choose "
                                 "another ID; nothing was changed.";
    // Cid has no assignments, so this row shows that the taken key is looked up among the
    // employees themselves and not among the linked rows.
    QTest::newRow("employee with links onto one without")
        << "Employees"
        << "EmployeeID" << QVariant("Bob") << QVariant("Cid")
        << "There is already an employee with the ID \"Cid\". Choose another ID; nothing was "
           "changed.";
    QTest::newRow("category") << "Categories"
                              << "Category" << QVariant("Kitchen") << QVariant("Bar")
                              << "There is already a category named \"Bar\". Choose another "
                                 "name; nothing was changed.";
    QTest::newRow("schedule") << "Schedules"
                              << "ScheduleID" << QVariant(1) << QVariant(2)
                              << "There is already a schedule with the number 2. Choose another "
                                 "number; nothing was changed.";
    QTest::newRow("shift") << "Shifts"
                           << "Shift" << QVariant("Day") << QVariant("Late")
                           << "There is already a shift named \"Late\". Choose another name; "
                              "nothing was changed.";
}

// Renaming onto a key in use must be refused when the field is set, before any question or backup,
// and must leave the whole database as it was. The end of the test proves that the refusal does
// not disturb a later, valid rename of the same row.
void TestDataModule::renameOntoTakenKeyRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, key);
    QFETCH(QVariant, taken);
    QFETCH(QString, message);
    Fixture f;
    // A dump of the whole database as one list: a table's name, then its rows. Sorting by the
    // primary key makes two dumps of equal data equal, as SQL promises no order without it. The
    // table list comes from the schema, so a table added later is covered too.
    const auto everything = [&f]() {
        QStringList all;
        for (const QString &t : Schema::tableNames()) {
            QStringList keys;
            for (const QString &k : Schema::table(t)->primaryIndex()->fields)
                keys << SqlText::quoteName(k);
            all << t
                << f.rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                              .arg(SqlText::quoteName(t), keys.join(QLatin1Char(','))));
        }
        return all;
    };
    const QStringList before = everything();
    Table *t = nullptr;
    // Finds the module's table for the name in the data row. A name that fits none leaves t null,
    // and the check below stops the test before it is used.
    for (Table *candidate :
         {&f.dm->tblEmployees, &f.dm->tblCategories, &f.dm->tblSchedules, &f.dm->tblShifts})
        if (candidate->tableName() == table)
            t = candidate;
    QVERIFY(t);
    f.openAt(*t, key);
    QVERIFY(t->edit());
    // No cascade question: the prompter expects none.
    try {
        t->setValue(field, taken);
        QFAIL("the rename was not refused");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::KeyViolation);
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(t->value(field), key); // the field keeps its value
    // The refused value was never stored, so this post only ends the edit and must leave the dump
    // unchanged.
    t->post();                      // nothing of it to write
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(everything(), before);
    QCOMPARE(f.backups(), 0);

    // Renamed onto a free key, the cascade asks as ever.
    f.prompter.expect(Prompter::Icon::Question, Confirmation,
                      QStringLiteral("Do you wish to change*"), Prompter::No);
    QVERIFY(t->edit());
    // The new key must have the type of the old one and be free: 9 for schedules, which are seeded
    // as 1 and 2, and Free for the named tables.
    t->setValue(field, key.typeId() == QMetaType::Int ? QVariant(9) : QVariant("Free"));
    t->post();
    QVERIFY_PROMPTS(f.prompter);
}

// A failure in the middle of a confirmed cascade must undo all of it, the employee's own row
// included, and leave the user where they were before posting.
void TestDataModule::failedCascadeChangesNothing()
{
    Fixture f;
    // The trigger sits on the table after ScheduledEmployees in the cascade, so one statement has
    // already succeeded when the error comes. That makes the rollback visible.
    f.failBefore(QStringLiteral("UPDATE"), QStringLiteral("EmployeeTime"));
    f.prompter.expect(
        Prompter::Icon::Question, Confirmation,
        QStringLiteral("Do you wish to change this employee in all linked tables as well?"),
        Prompter::Yes);
    Table &t = f.dm->tblEmployees;
    f.openAt(t, QStringLiteral("Ann"));
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Anna"));
    // The second of the three statements fails: the first one and the row's post are taken
    // back, and the row stays in editing with the cascade waiting.
    QVERIFY_THROWS_EXCEPTION(EngineError, f.dm->postRecord(t));
    QCOMPARE(t.state(), DataSet::State::Edit);
    QVERIFY(f.dm->hasPendingCascade(t));
    // Cancelling is the way out after the failure, and it must also drop the waiting cascade, or a
    // later post on this table would move rows for a rename that was given up.
    t.cancel();
    QVERIFY(!f.dm->hasPendingCascade(t));
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE \"EmployeeID\" = 'Ann'")),
             1);
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE \"EmployeeID\" = 'Anna'")),
             0);
    QCOMPARE(
        f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'")),
        1);
}

// The four renames with a linked table to watch. The last column is a complete statement, since
// table and field of the link differ from case to case.
void TestDataModule::refusedPostLeavesLinkedRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("renamed");
    QTest::addColumn<QString>("linked"); // counts rows that hold the old key
    QTest::newRow("employee")
        << "Employees"
        << "EmployeeID" << QVariant("Ann") << QVariant("Anna")
        << "SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE \"EmployeeID\" = 'Ann'";
    QTest::newRow("category")
        << "Categories"
        << "Category" << QVariant("Kitchen") << QVariant("Galley")
        << "SELECT COUNT(*) FROM \"Employees\" WHERE \"Category\" = 'Kitchen'";
    QTest::newRow("schedule")
        << "Schedules"
        << "ScheduleID" << QVariant(1) << QVariant(7)
        << "SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE \"ScheduleID\" = 1";
    QTest::newRow("shift") << "Shifts"
                           << "Shift" << QVariant("Day") << QVariant("Early")
                           << "SELECT COUNT(*) FROM \"Schedules\" WHERE \"Shift\" = 'Day'";
}

// The post itself is refused because someone else changed the row. The rename and its cascade must
// then both stay undone, although the user has already answered Yes.
void TestDataModule::refusedPostLeavesLinkedRows()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, key);
    QFETCH(QVariant, renamed);
    QFETCH(QString, linked);
    Fixture f;
    Table *t = nullptr;
    for (Table *candidate :
         {&f.dm->tblEmployees, &f.dm->tblCategories, &f.dm->tblSchedules, &f.dm->tblShifts})
        if (candidate->tableName() == table)
            t = candidate;
    QVERIFY(t);
    const int before = f.count(linked);
    // Guards the test against proving nothing: with no linked rows, an unchanged count would pass
    // whatever the cascade did. Kitchen, for example, starts with 2 employees, Ann and Cid.
    QVERIFY(before > 0);
    f.prompter.expect(Prompter::Icon::Question, Confirmation,
                      QStringLiteral("Do you wish to change*"), Prompter::Yes);
    f.openAt(*t, key);
    QVERIFY(t->edit());
    t->setValue(field, renamed);
    // Another copy changes the row meanwhile (its lock is only advisory for a raw writer): the
    // post is refused as changed since read.
    {
        // The other writer must change a field that the table has and that is not the key being
        // renamed, so the row can still be found by its old key and only its contents differ from
        // what was read.
        const QString other = table == QLatin1String("Employees") ? QStringLiteral("FirstName")
                              : table == QLatin1String("Shifts")  ? QStringLiteral("Manager")
                                                                  : QStringLiteral("Description");
        // This comes after edit and setValue, so the module still holds the older contents when it
        // posts. The result of 1 confirms that the row was really changed behind its back.
        QCOMPARE(
            f.execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = 'Changed' WHERE \"%3\" = '%4'")
                          .arg(table, other, field, key.toString())),
            1);
    }
    try {
        f.dm->postRecord(*t);
        QFAIL("the post was not refused");
    } catch (const EngineError &e) {
        QCOMPARE(e.code(), EngineCode::RowChanged);
    }
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(linked), before);
    // The new key must not exist in the table either, so the row was not renamed without its
    // links.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = '%3'")
                         .arg(table, field, renamed.toString())),
             0);
    t->cancel();
    QVERIFY(!f.dm->hasPendingCascade(*t));
}

// Two halves on one shift: a confirmed rename that is cancelled leaves the schedules alone, and a
// confirmed rename posted through the table itself, not through postRecord, still takes them
// along.
void TestDataModule::renameCascadeFollowsPlainPostAndNotCancel()
{
    Fixture f;
    Table &t = f.dm->tblShifts;
    f.prompter.expect(Prompter::Icon::Question, Confirmation,
                      QStringLiteral("Do you wish to change this shift in all linked tables as "
                                     "well?"),
                      Prompter::Yes);
    f.openAt(t, QStringLiteral("Day"));
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Shift"), QStringLiteral("Early"));
    t.cancel(); // the cascade goes with the edit
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Schedules\" WHERE \"Shift\" = 'Day'")),
             1);

    // Renamed twice in one edit: only the last answer counts.
    f.prompter
        .expect(Prompter::Icon::Question, Confirmation, QStringLiteral("Do you wish to change*"),
                Prompter::Yes)
        .expect(Prompter::Icon::Question, Confirmation, QStringLiteral("Do you wish to change*"),
                Prompter::Yes);
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Shift"), QStringLiteral("Early"));
    // The cascade must now run from Day, the key in the database, to Dawn. Starting from Early
    // would find no schedules, because that name was never written.
    t.setValue(QStringLiteral("Shift"), QStringLiteral("Dawn"));
    t.post(); // a plain post: the linked rows follow right after it
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!f.dm->hasPendingCascade(t));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Schedules\" WHERE \"Shift\" = 'Dawn'")),
             1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Schedules\" WHERE \"Shift\" IN ('Day', "
                                    "'Early')")),
             0);
}

// The counterpart of the failed rename for deletes: here the linked rows are dealt with first and
// the employee's own row is the one that fails.
void TestDataModule::failedDeleteKeepsLinkedRows()
{
    Fixture f;
    f.failBefore(QStringLiteral("DELETE"), QStringLiteral("Employees"));
    f.prompter.expect(
        Prompter::Icon::Question, Confirmation,
        QStringLiteral("Do you wish to delete all records containing this employee in "
                       "all linked tables as well?"),
        Prompter::Yes);
    f.openAt(f.dm->tblEmployees, QStringLiteral("Ann"));
    // The linked rows go in the delete's transaction: when the row itself cannot be deleted,
    // they are all still there.
    QVERIFY_THROWS_EXCEPTION(EngineError, f.dm->tblEmployees.deleteRecord());
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(
        f.count(QStringLiteral("SELECT COUNT(*) FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'")),
        1);
    QCOMPARE(f.linkedRows(QStringLiteral("Ann")), QList<int>({1, 1, 1, 1, 1}));
    // The failed delete must also have ended its transaction, or the module's next changes would
    // join one that is already broken.
    QVERIFY(!f.dm->DB.inTransaction());
}

void TestDataModule::deleteCategoryTakesItsEmployeesWithTheirRows()
{
    Fixture f;
    f.prompter.expect(
        Prompter::Icon::Question, Confirmation,
        QStringLiteral("Do you wish to delete all records containing this category in "
                       "all linked tables as well?"),
        Prompter::Yes);
    f.openAt(f.dm->tblCategories, QStringLiteral("Kitchen"));
    f.dm->tblCategories.deleteRecord();
    // One question: the employees and schedules of the category go with all that is theirs.
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\"")),
             QStringList{QStringLiteral("Bob")});
    QCOMPARE(f.rows(QStringLiteral("SELECT \"ScheduleID\" FROM \"Schedules\"")),
             QStringList{QStringLiteral("2")});
    QCOMPARE(f.linkedRows(QStringLiteral("Ann")), QList<int>({0, 0, 0, 0, 0}));
    QCOMPARE(f.linkedRows(QStringLiteral("Cid")), QList<int>({0, 0, 0, 0, 0}));
    // Bob keeps his own rows but for those of the Kitchen's schedule, and loses his manager.
    QCOMPARE(f.linkedRows(QStringLiteral("Bob")), QList<int>({0, 1, 0, 1, 1}));
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"Manager\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Bob'")),
             QStringList{QStringLiteral("NULL")});
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Category\" FROM \"Categories\"")),
             QStringList{QStringLiteral("Bar")});
    QCOMPARE(f.backups(), 1);
}

void TestDataModule::ownManagerFollowsRenameAndDelete()
{
    Fixture f;
    // Zoe manages herself and nobody refers to her: renamed without a question, and her own
    // reference follows.
    QCOMPARE(f.execute(QStringLiteral("INSERT INTO \"Employees\" (\"EmployeeID\", \"Manager\") "
                                      "VALUES ('Zoe', 'Zoe')")),
             1);
    {
        Table &t = f.dm->tblEmployees;
        f.openAt(t, QStringLiteral("Zoe"));
        QVERIFY(t.edit());
        t.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Zoa"));
        f.dm->postRecord(t);
        QVERIFY_PROMPTS(f.prompter);
        QCOMPARE(f.rows(QStringLiteral("SELECT \"Manager\" FROM \"Employees\" WHERE "
                                       "\"EmployeeID\" = 'Zoa'")),
                 QStringList{"Zoa"});
        t.close();
    }
    // The same through a result that does not show the Manager field.
    {
        Query q(f.dm->DB);
        q.setSql(QStringLiteral("SELECT \"EmployeeID\", \"City\" FROM \"Employees\" WHERE "
                                "\"EmployeeID\" = 'Zoa'"));
        q.open();
        f.dm->attachRules(q);
        QVERIFY(q.isEditable());
        QVERIFY(q.edit());
        q.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Zoe"));
        f.dm->postRecord(q);
        QVERIFY_PROMPTS(f.prompter);
        QCOMPARE(f.rows(QStringLiteral("SELECT \"Manager\" FROM \"Employees\" WHERE "
                                       "\"EmployeeID\" = 'Zoe'")),
                 QStringList{"Zoe"});
        q.edit();
        q.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Zoa"));
        q.post(); // a plain post: the own reference follows right after it
        QCOMPARE(f.rows(QStringLiteral("SELECT \"Manager\" FROM \"Employees\" WHERE "
                                       "\"EmployeeID\" = 'Zoa'")),
                 QStringList{"Zoa"});
    }
    // Cid manages himself, and Ann too.
    QCOMPARE(f.execute(QStringLiteral("UPDATE \"Employees\" SET \"Manager\" = 'Cid' WHERE "
                                      "\"EmployeeID\" IN ('Cid', 'Ann')")),
             2);
    const QString changeQuestion =
        QStringLiteral("Do you wish to change this employee in all linked tables as well?");
    f.prompter.expect(Prompter::Icon::Question, Confirmation, changeQuestion, Prompter::Yes);
    Table &t = f.dm->tblEmployees;
    f.openAt(t, QStringLiteral("Cid"));
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Cyd"));
    f.dm->postRecord(t);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"EmployeeID\", \"Manager\" FROM \"Employees\" WHERE "
                                   "\"Manager\" IS NOT NULL ORDER BY \"EmployeeID\"")),
             (QStringList{"Ann|Cyd", "Bob|Ann", "Cyd|Cyd", "Zoa|Zoa"}));
    // A plain post, then the linked rows: the same.
    f.prompter.expect(Prompter::Icon::Question, Confirmation, changeQuestion, Prompter::Yes);
    QVERIFY(t.findKey({QStringLiteral("Cyd")}));
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("EmployeeID"), QStringLiteral("Cy"));
    t.post();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Manager\" FROM \"Employees\" WHERE \"EmployeeID\" IN "
                                   "('Ann', 'Cy') ORDER BY \"EmployeeID\"")),
             (QStringList{"Cy", "Cy"}));
    // Deleted: his own reference to himself does not stop his delete; Ann's is cleared.
    f.prompter.expect(Prompter::Icon::Question, Confirmation,
                      QStringLiteral("Do you wish to delete all records containing this employee "
                                     "in all linked tables as well?"),
                      Prompter::Yes);
    QVERIFY(t.findKey({QStringLiteral("Cy")}));
    t.deleteRecord();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"EmployeeID\", \"Manager\" FROM \"Employees\" ORDER BY "
                                   "\"EmployeeID\"")),
             (QStringList{"Ann|NULL", "Bob|Ann", "Zoa|Zoa"}));
}

// References between tables are by value: a field named as another table's own key, or a
// Manager (an employee). Every such reference in the schema is a link of the cascade table, and
// through it a renamed key reaches the linked row and a deleted one takes it along (or clears
// it).
void TestDataModule::cascadeRulesCoverEverySchemaReference()
{
    struct Ref
    {
        QString keyTable, keyField, table, field;
        bool operator==(const Ref &o) const
        {
            return keyTable == o.keyTable && keyField == o.keyField && table == o.table &&
                   field == o.field;
        }
    };
    QList<Ref> references;
    for (const TableDef &key : Schema::tables()) {
        const IndexDef *primary = key.primaryIndex();
        if (!primary || primary->fields.size() != 1)
            continue;
        const QString keyField = primary->fields.first();
        for (const TableDef &t : Schema::tables()) {
            const IndexDef *own = t.primaryIndex();
            for (const FieldDef &f : t.fields) {
                const bool ownKey = own && own->fields == QStringList{f.name};
                const bool named = f.name == keyField && t.name != key.name && !ownKey;
                const bool manager =
                    f.name == QLatin1String("Manager") && key.name == QLatin1String("Employees");
                if (named || manager)
                    references << Ref{key.name, keyField, t.name, f.name};
            }
        }
    }
    QList<Ref> links;
    for (const TDM::Link &l : TDM::cascadeLinks())
        links << Ref{l.keyTable, l.keyField, l.table, l.field};
    for (const Ref &r : std::as_const(references))
        QVERIFY2(links.contains(r), qPrintable(QStringLiteral("%1.%2 -> %3.%4 has no cascade")
                                                   .arg(r.table, r.field, r.keyTable, r.keyField)));
    for (const Ref &l : std::as_const(links))
        QVERIFY2(references.contains(l),
                 qPrintable(QStringLiteral("cascade %1.%2 is no reference").arg(l.table, l.field)));

    // Each reference followed: a row of its table holding a key, the key renamed, then deleted.
    const QHash<QString, QVariant> keys{{QStringLiteral("Employees"), QStringLiteral("Cid")},
                                        {QStringLiteral("Categories"), QStringLiteral("Bar")},
                                        {QStringLiteral("Schedules"), 2},
                                        {QStringLiteral("Shifts"), QStringLiteral("Late")}};
    const QHash<QString, QVariant> renamed{{QStringLiteral("Employees"), QStringLiteral("Cyd")},
                                           {QStringLiteral("Categories"), QStringLiteral("Pub")},
                                           {QStringLiteral("Schedules"), 9},
                                           {QStringLiteral("Shifts"), QStringLiteral("Eve")}};
    // What a new row of each table needs besides the reference: a column and its value.
    const QHash<QString, QStringList> required{
        {QStringLiteral("Employees"), {QStringLiteral("\"EmployeeID\""), QStringLiteral("'Zed'")}},
        {QStringLiteral("Schedules"), {QStringLiteral("\"Description\""), QStringLiteral("'Zed'")}},
        {QStringLiteral("Shifts"), {QStringLiteral("\"Shift\""), QStringLiteral("'Zed'")}},
        {QStringLiteral("Messages"), {QStringLiteral("\"Message\""), QStringLiteral("'Zed'")}},
        {QStringLiteral("EmployeesAvailable"), {QStringLiteral("\"Day\""), QStringLiteral("7")}}};
    for (const TDM::Link &l : TDM::cascadeLinks()) {
        Fixture f;
        const QString what = l.table + QLatin1Char('.') + l.field;
        const QStringList extra = required.value(l.table);
        QString columns = extra.size() == 2 ? extra.at(0) + QStringLiteral(", ") : QString();
        QString values = extra.size() == 2 ? extra.at(1) + QStringLiteral(", ") : QString();
        // A number of its own: the server's numbering does not know the seeded ones.
        if (l.table == QLatin1String("Schedules")) {
            columns += QStringLiteral("\"ScheduleID\", ");
            values += QStringLiteral("50, ");
        }
        const QVariant key = keys.value(l.keyTable);
        const QString keySql = key.typeId() == QMetaType::Int
                                   ? key.toString()
                                   : QLatin1Char('\'') + key.toString() + QLatin1Char('\'');
        QCOMPARE(f.execute(QStringLiteral("INSERT INTO \"%1\" (%2\"%3\") VALUES (%4%5)")
                               .arg(l.table, columns, l.field, values, keySql)),
                 1);
        const QString probe =
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = %3").arg(l.table, l.field);
        const QVariant newKey = renamed.value(l.keyTable);
        const QString newSql = newKey.typeId() == QMetaType::Int
                                   ? newKey.toString()
                                   : QLatin1Char('\'') + newKey.toString() + QLatin1Char('\'');
        Table *t = f.dm->tableNamed(l.keyTable);
        f.prompter.expect(Prompter::Icon::Question, Confirmation,
                          QStringLiteral("Do you wish to change*"), Prompter::Yes);
        f.openAt(*t, key);
        QVERIFY(t->edit());
        t->setValue(l.keyField, newKey);
        f.dm->postRecord(*t);
        QVERIFY_PROMPTS(f.prompter);
        QVERIFY2(f.count(probe.arg(newSql)) >= 1, qPrintable(what + QStringLiteral(" renamed")));
        QCOMPARE(f.count(probe.arg(keySql)), 0);

        f.prompter.expect(Prompter::Icon::Question, Confirmation,
                          QStringLiteral("Do you wish to delete*"), Prompter::Yes);
        QVERIFY(t->findKey({newKey}));
        t->deleteRecord();
        QVERIFY_PROMPTS(f.prompter);
        QVERIFY2(f.count(probe.arg(newSql)) == 0, qPrintable(what + QStringLiteral(" deleted")));
        if (!l.deleteRows) { // a reference that may be empty is cleared, its row stays
            QVERIFY2(f.count(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2 = %3")
                                 .arg(l.table, extra.value(0), extra.value(1))) == 1,
                     qPrintable(what + QStringLiteral(" cleared")));
        }
    }
}

// A category rename reaches both tables that name it: employees Ann and Cid and schedule 1 must
// follow, and Bar must keep its name.
void TestDataModule::changeCategoryCascade()
{
    Fixture f;
    f.prompter.expect(
        Prompter::Icon::Question, Confirmation,
        QStringLiteral("Do you wish to change this category in all linked tables as well?"),
        Prompter::Yes);
    Table &t = f.dm->tblCategories;
    f.openAt(t, QStringLiteral("Kitchen"));
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Category"), QStringLiteral("Galley"));
    t.post();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" WHERE \"Category\" = "
                                   "'Galley' ORDER BY \"EmployeeID\"")),
             (QStringList{QStringLiteral("Ann"), QStringLiteral("Cid")}));
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"ScheduleID\" FROM \"Schedules\" WHERE \"Category\" = 'Galley'")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(
        f.rows(QStringLiteral("SELECT \"Category\" FROM \"Categories\" ORDER BY \"Category\"")),
        (QStringList{QStringLiteral("Bar"), QStringLiteral("Galley")}));
}

// Rename and delete in one run, so the delete also proves that the links found under the new
// number are the ones that were moved there. Both questions are scripted at the start and are
// answered in that order.
void TestDataModule::scheduleCascades()
{
    Fixture f;
    f.prompter
        .expect(Prompter::Icon::Question, Confirmation,
                QStringLiteral("Do you wish to change this schedule in all linked tables as well?"),
                Prompter::Yes)
        .expect(Prompter::Icon::Question, Confirmation,
                QStringLiteral("Do you wish to delete all records containing this schedule in all "
                               "linked tables as well?"),
                Prompter::Yes);
    Table &t = f.dm->tblSchedules;
    f.openAt(t, 1);
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("ScheduleID"), 7);
    t.post();
    // Ann and Bob each have a row; DISTINCT folds them into one line, so a single 7 means that
    // none was left at 1.
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT \"ScheduleID\" FROM \"ScheduledEmployees\"")),
             QStringList{QStringLiteral("7")});
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT \"ScheduleID\" FROM \"Exceptions\"")),
             QStringList{QStringLiteral("7")});
    // The table is placed again by the new key, which also shows that the row can be found under
    // it.
    QVERIFY(t.findKey({7}));
    t.deleteRecord();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"ScheduledEmployees\"")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM \"Exceptions\"")), 0);
    // One archive per confirmed cascade. The clock has not moved between them, so the second
    // archive must have received a name of its own and not replaced the first.
    QCOMPARE(f.backups(), 2);
}

// Answers No to the rename and Yes to the delete, to show that one answer does not carry over to
// the next question.
void TestDataModule::shiftCascades()
{
    Fixture f;
    f.prompter
        .expect(Prompter::Icon::Question, Confirmation,
                QStringLiteral("Do you wish to change this shift in all linked tables as well?"),
                Prompter::No)
        .expect(Prompter::Icon::Question, Confirmation,
                QStringLiteral("Do you wish to delete all records containing this shift in all "
                               "linked tables as well?"),
                Prompter::Yes);
    Table &t = f.dm->tblShifts;
    f.openAt(t, QStringLiteral("Day"));
    QVERIFY(t.edit());
    t.setValue(QStringLiteral("Shift"), QStringLiteral("Early"));
    t.post(); // No: the shift is renamed, its schedules keep the old name
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Shift\" FROM \"Schedules\" WHERE \"ScheduleID\" = 1")),
             QStringList{QStringLiteral("Day")});
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Shift\" FROM \"Shifts\" ORDER BY \"Shift\"")),
             (QStringList{QStringLiteral("Early"), QStringLiteral("Late")}));
    QVERIFY(t.findKey({QStringLiteral("Late")}));
    t.deleteRecord();
    QVERIFY_PROMPTS(f.prompter);
    // Schedule 2 was on Late and went with it. Schedule 1 still names Day, so neither the declined
    // rename nor this delete touched it.
    QCOMPARE(f.rows(QStringLiteral("SELECT \"ScheduleID\" FROM \"Schedules\"")),
             QStringList{QStringLiteral("1")});
}

// The backup before a cascade is a precaution, and its failure must not block what the user has
// confirmed.
void TestDataModule::failedSilentBackupDoesNotStopCascade()
{
    Fixture f;
    // A plain file with the folder's name keeps the Backup folder from being made, which works the
    // same on every platform and needs no change of permissions.
    QVERIFY(TestFolder::writeFile(f.data + QStringLiteral("Backup"), "in the way"));
    f.prompter.expect(
        Prompter::Icon::Question, Confirmation,
        QStringLiteral("Do you wish to delete all records containing this employee in "
                       "all linked tables as well?"),
        Prompter::Yes);
    f.openAt(f.dm->tblEmployees, QStringLiteral("Ann"));
    f.dm->tblEmployees.deleteRecord();
    // The cascade question is the only prompt scripted, so a message about the failed backup would
    // be noticed here.
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.count(QStringLiteral(
                 "SELECT COUNT(*) FROM \"ScheduledEmployees\" WHERE \"EmployeeID\" = 'Ann'")),
             0);
}

// Two connections compete for Ann's row. The first half covers a row locked by the other side, the
// second a row changed since it was read.
void TestDataModule::editConflicts()
{
    Fixture f;
    // Another running copy: a connection of its own to the same folder.
    Database other;
    TestEngine::attach(other, f.data);
    other.connect();
    Table theirs(other, QStringLiteral("Employees"));
    theirs.open();
    QVERIFY(theirs.findKey({QStringLiteral("Ann")}));
    // The other copy now holds the lock and keeps it until its post further down.
    QVERIFY(theirs.edit());

    f.prompter.expect(Prompter::Icon::Question, Confirmation,
                      QStringLiteral("The record you are trying to edit is currently locked,do you "
                                     "want to try to edit this record again?"),
                      Prompter::No);
    Table &mine = f.dm->tblEmployees;
    // The module reads Ann here, before the other side posts. This order is what makes its copy
    // out of date later on.
    f.openAt(mine, QStringLiteral("Ann"));
    QVERIFY(!mine.edit()); // No abandons the edit
    QVERIFY_PROMPTS(f.prompter);

    // The other copy changes the row: my next edit is told, refreshes and goes ahead.
    theirs.setValue(QStringLiteral("FirstName"), QStringLiteral("Annie"));
    theirs.post();
    // Information only, with no answer to choose. The text is compared as it stands, spacing
    // included.
    f.prompter.expect(Prompter::Icon::Information, QStringLiteral("Information"),
                      QStringLiteral("The record you are trying to edit has been modified sinceit "
                                     "was last retrieved, the record will now be refreshed."));
    QVERIFY(mine.edit());
    // The edit starts from the refreshed row, so the other side's first name is already there.
    // Posting a last name on top must therefore keep both, as the final query shows with Annie
    // Smith.
    QCOMPARE(mine.asString(QStringLiteral("FirstName")), QStringLiteral("Annie"));
    mine.setValue(QStringLiteral("LastName"), QStringLiteral("Smith"));
    mine.post();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"FirstName\" || ' ' || \"LastName\" FROM \"Employees\" "
                                   "WHERE \"EmployeeID\" = 'Ann'")),
             QStringList{QStringLiteral("Annie Smith")});
}

// Backups called directly, where the argument decides whether the outcome is shown: false reports
// success or failure to the user, true keeps quiet.
void TestDataModule::backupMessages()
{
    Fixture f;
    // The clock's date and time give the name: 6 May 2024 at 10:11:12 becomes
    // 2024-05-06_10-11-12.zip.
    const QString archive = f.data + QStringLiteral("Backup/2024-05-06_10-11-12.zip");
    f.prompter.expect(Prompter::Icon::Information, QString(),
                      QStringLiteral("Data backed up to ") + archive + QStringLiteral("."));
    QVERIFY(f.dm->BackupData(false));
    QVERIFY(QFileInfo::exists(archive));
    // One wait cursor was shown for the backup, and depth 0 means it was taken away again.
    QCOMPARE(f.cursor.waits, 1);
    QCOMPARE(f.cursor.depth, 0);

    // A second fixture with its own folder and prompter, so the archive made above cannot
    // influence the failing case.
    Fixture g;
    QVERIFY(TestFolder::writeFile(g.data + QStringLiteral("Backup"), "in the way"));
    g.prompter.expect(Prompter::Icon::Information, QString(),
                      QStringLiteral("Invalid data path: ") + g.data + QStringLiteral("Backup."));
    QVERIFY(!g.dm->BackupData(false));
    // Fails for the same reason as the call before but with no prompt left in the script, so any
    // message would be reported.
    QVERIFY(!g.dm->BackupData(true)); // silent: nothing shown
    QVERIFY_PROMPTS(g.prompter);
    QVERIFY_PROMPTS(f.prompter);
}

void TestDataModule::startUpRunsSecurityRotationAndUnderstaffing()
{
    Fixture f;
    f.dm->DB.disconnect();
    // The shared settings, where the folder keeps them: its Rostavo.Ini, or the server.
    {
        TConfig shared(&f.prompter, f.folder.makeDir(QStringLiteral("program2")),
                       f.folder.makeDir(QStringLiteral("user2")));
        shared.Initialize();
        shared.DataPath = f.data;
        shared.ReadSharedSettings();
        shared.RotateShifts = true;
        shared.RotationPeriod = 7;
        QVERIFY(shared.WriteSharedSettings());
    }
    // Prep needs two people on Monday and Tuesday; nobody works it on Tuesday. Cid manages it.
    QCOMPARE(f.execute(QStringLiteral(
                 "UPDATE \"Schedules\" SET \"Manager\" = 'Cid' WHERE \"ScheduleID\" = 1")),
             1);
    InstallSecurityHooks(*f.dm);
    InstallSchedulingTimers(*f.dm);
    QVERIFY(f.dm->DataModuleCreate());
    QVERIFY_PROMPTS(f.prompter);

    // Step 3: a fresh security flag file, log-in off; on a server the flag is kept there, off
    // until set, and no file is made.
    if (TestEngine::onServer())
        QVERIFY(!QFileInfo::exists(f.data + QStringLiteral("rostavo.sec")));
    else
        QCOMPARE(TestFolder::readFile(f.data + QStringLiteral("rostavo.sec")), QByteArray("\x04"
                                                                                          "1.00"
                                                                                          "\x00",
                                                                                          6));
    QVERIFY(!f.config->Secure.Enabled);
    // Step 6: this account's start.
    const QString me = usersLoginIdFor(GetWindowsUserName());
    QCOMPARE(f.rows(QStringLiteral("SELECT \"LoginID\", \"LastIn\", \"LastOut\" FROM \"Users\"")),
             QStringList{me + QStringLiteral("|2024-05-06T10:11:12.000|NULL")});
    // Step 7: rotation is on, so the timer runs and has rotated once from the default date.
    QVERIFY(f.dm->TimerRotateShifts.isActive());
    QCOMPARE(f.rows(QStringLiteral("SELECT \"Shift\" FROM \"Schedules\" ORDER BY \"ScheduleID\"")),
             (QStringList{QStringLiteral("Late"), QStringLiteral("Day")}));
    QVERIFY(f.config->LastRotationDate > QDate(2024, 4, 28) &&
            f.config->LastRotationDate <= QDate(2024, 5, 6));
    {
        TConfig shared(&f.prompter, f.folder.makeDir(QStringLiteral("program3")),
                       f.folder.makeDir(QStringLiteral("user3")));
        shared.Initialize();
        shared.DataPath = f.data;
        shared.ReadSharedSettings();
        QCOMPARE(shared.LastRotationDate, f.config->LastRotationDate);
    }
    QCOMPARE(
        TestFolder::readFile(f.data + QStringLiteral("Rostavo.Ini")).contains("LastRotationDate="),
        !TestEngine::onServer());
    // Step 8: the understaffing check ran and told the manager of the short schedule.
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"EmployeeID\", \"MessageTimeStamp\", \"Message\" FROM \"Messages\" "
                 "WHERE \"EmployeeID\" = 'Cid'")),
             QStringList{QStringLiteral("Cid|2024-05-06T10:11:12.000|") +
                         UnderstaffedMessage(QStringLiteral("Prep"), 2, 3, 0)});

    f.clock.advanceMSecs(60000);
    f.dm->DataModuleDestroy();
    QCOMPARE(f.rows(QStringLiteral("SELECT \"LastOut\" FROM \"Users\"")),
             QStringList{QStringLiteral("2024-05-06T10:12:12.000")});
    QVERIFY(!f.dm->TimerRotateShifts.isActive());
}

// A password left in the clear (an older version's, or another tool's) is hashed at the next
// opening, after the folder is saved first; and a result of an SQL file exports no password under
// any name, on the folder's own file and on a server alike.
void TestDataModule::clearPasswordsAreHashedAndNeverExported()
{
    Fixture f;
    QCOMPARE(f.execute(QStringLiteral("UPDATE \"Employees\" SET \"Password\" = 'plain1' WHERE "
                                      "\"EmployeeID\" = 'Ann'")),
             1);
    const UpgradeReport report = UpgradeDatabase(*f.dm);
    QVERIFY(report.ok());
    QCOMPARE(report.passwordsHashed, 1);
    QVERIFY(QFileInfo(report.safetyCopy).isFile());
    QVERIFY(report.safetyCopy.endsWith(QLatin1String(" before upgrade.zip")));
    const QStringList stored = f.rows(
        QStringLiteral("SELECT \"Password\" FROM \"Employees\" WHERE \"EmployeeID\" = 'Ann'"));
    QCOMPARE(stored.size(), 1);
    QVERIFY(isPasswordHash(stored.first()));
    QVERIFY(passwordMatches(stored.first(), QStringLiteral("plain1")));

    Query q(f.dm->DB);
    q.setSql(QStringLiteral("SELECT \"EmployeeID\" AS \"Who\", \"Password\" AS \"Secret\" FROM "
                            "\"Employees\" ORDER BY \"EmployeeID\""));
    q.openReadOnly();
    QCOMPARE(QString::fromUtf8(CsvExportBytes(q, CsvExportFormat::system())),
             QStringLiteral("\"Ann\",\r\n\"Bob\",\r\n\"Cid\",\r\n"));
}

// Runs the tests with an event loop but without a display, which the timers need and a build
// machine can offer. The generated moc file is included below because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
