/*
 * Tests the account functions against a real database in a temporary folder. DataFolder supplies
 * the database, the two long-lived table objects, a scripted prompter and a clock that moves only
 * when a test advances it. Tests write rows with addEmployee, call the function under test on the
 * long-lived tables, and read the result back through separate table objects or as raw file bytes.
 * They end with QVERIFY_PROMPTS, which ties the prompts shown to those expected. Covered are the
 * administrator account, log-in, expiry, password change, the Users log and the hash limits.
 */
#include "accounts/Accounts.h"
#include "common/Clock.h"
#include "common/Passwords.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Table.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using Icon = Prompter::Icon;

namespace {

// A data folder made the way the program makes one, with the data module's two table objects.
struct DataFolder
{
    // Members are destroyed in reverse order: the tables go before the database they refer to, and
    // the database before the folder that holds its file. Keep that order when adding members.
    TestFolder folder;
    ScriptedPrompter prompter;
    // Monday, 6 May 2024, 09:30. The expiry and Users tests count days and hours from here.
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30))};
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> employees;
    std::unique_ptr<Table> users;

    explicit DataFolder(bool withUsers = true)
    {
        if (withUsers) {
            Schema::createDatabase(folder.path());
        } else {
            // Creates Employees alone, for the test of a folder that has no Users table.
            Database::create(folder.path(), {*Schema::table(QStringLiteral("Employees"))});
        }
        db = std::make_unique<Database>(folder.path());
        employees = std::make_unique<Table>(*db, QStringLiteral("Employees"));
        users = std::make_unique<Table>(*db, QStringLiteral("Users"));
    }

    // An employee row as an earlier version or the Data Manager left it; `password` is stored
    // as given (NULL when null).
    void addEmployee(const QString &id, const QString &password, const QString &level,
                     const QDate &changed)
    {
        // A table object of its own leaves the position of `employees` alone and acts like a
        // second writer. No account function is involved, so a clear password reaches the file as
        // it is.
        Table t(*db, QStringLiteral("Employees"));
        t.open();
        t.append();
        t.setValue(QStringLiteral("EmployeeID"), id);
        // A null QString stores NULL, while an empty but non-null one stores an empty text. Tests
        // pass QString() for an account without a password.
        t.setValue(QStringLiteral("Password"), password.isNull() ? QVariant() : password);
        t.setValue(QStringLiteral("Level"), level.isNull() ? QVariant() : level);
        t.setValue(QStringLiteral("PasswordLastChanged"), changed.isValid() ? changed : QVariant());
        t.post();
        t.flush();
    }

    // The stored row of one employee, read afresh.
    QVariant stored(const QString &id, const QString &field) const
    {
        Table t(*db, QStringLiteral("Employees"));
        t.open();
        if (!t.findKey({id}))
            return QStringLiteral("<no row>");
        return t.value(field);
    }
    bool exists(const QString &id) const
    {
        Table t(*db, QStringLiteral("Employees"));
        t.open();
        return t.findKey({id});
    }
    // The whole database file, including freed space that no query returns. Only this shows
    // whether a clear password is really gone.
    QByteArray fileBytes() const { return TestFolder::readFile(db->filePath()); }

    // Expiry is off unless a test asks for it, so most log-in checks need not care about the date
    // of the last change.
    LoginCheck check(const QString &id, const QString &password, bool expire = false,
                     quint16 months = 1)
    {
        return CheckLogin(*employees, prompter, id, password, expire, months, clock);
    }
};

// Hashing is slow on purpose; the fixtures share one hash per password.
QString hashed(const QString &password)
{
    // A hash string carries its own salt and limits, so several rows and tests can share one and
    // still verify.
    static QHash<QString, QString> cache;
    auto it = cache.find(password);
    if (it == cache.end())
        it = cache.insert(password, hashPassword(password));
    return *it;
}

} // namespace

// Qt Test runs the private slots in turn; a slot whose name ends in _data supplies the rows for
// the test of the same name. The tests build their own DataFolder, so no rows pass from one to
// another.
class TestAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void administratorCreated();
    void administratorRestored();
    void initialPasswordCutToTypedLength();
    void listSeesOtherWriters();
    void checkLogin_data();
    void checkLogin();
    void expiryOverTheDays();
    void clearTextMigratesOnFirstLogin();
    void noClearTextAfterChange();
    void changePassword_data();
    void changePassword();
    void usersStartAndEnd();
    void usersLongNameAndMissingTable();
    void dialogsServiceReadsTheSettings();
    void hashLimits();
};

void TestAccounts::administratorCreated()
{
    DataFolder data;
    // The old entry must be gone afterwards: the function replaces the list instead of adding to
    // it.
    QStringList list{QStringLiteral("stale")};
    ListEmployeeIDs(*data.employees, data.prompter, list, QStringLiteral("  St4rt "));
    QCOMPARE(list, QStringList{QStringLiteral("Administrator")});

    const QString id = QStringLiteral("Administrator");
    QCOMPARE(data.stored(id, QStringLiteral("FirstName")).toString(), id);
    QCOMPARE(data.stored(id, QStringLiteral("Level")).toString(), QStringLiteral("A"));
    QCOMPARE(data.stored(id, QStringLiteral("MinimumHours")).toInt(), 0);
    QCOMPARE(data.stored(id, QStringLiteral("Color")).toInt(), 0);
    // ListEmployeeIDs is given no clock, so the date is compared with the system's and not with
    // the fixed one in May 2024.
    QCOMPARE(data.stored(id, QStringLiteral("PasswordLastChanged")).toDate(), QDate::currentDate());
    const QString password = data.stored(id, QStringLiteral("Password")).toString();
    QVERIFY(isPasswordHash(password));
    // Looks for the trimmed password in the raw file: only its hash may have been written.
    QVERIFY(!data.fileBytes().contains("St4rt"));

    // The initial password was given as "  St4rt " and has to work without its blanks.
    const LoginCheck check = data.check(id, QStringLiteral("St4rt"));
    QVERIFY(check.found);
    QVERIFY(check.passwordOk);
    QCOMPARE(check.level, QLatin1Char('A'));
    // An account with an initial password must not open with an empty one.
    QVERIFY(!data.check(id, QString()).passwordOk);
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::administratorRestored()
{
    DataFolder data;
    // An administrator demoted to level U; filling the list has to raise it to A again.
    data.addEmployee(QStringLiteral("Administrator"), hashed(QStringLiteral("root")),
                     QStringLiteral("U"), QDate(2024, 1, 1));
    data.addEmployee(QStringLiteral("administrator"), hashed(QStringLiteral("x")),
                     QStringLiteral("U"), QDate(2024, 1, 1));
    data.addEmployee(QStringLiteral("Zed"), QString(), QString(), QDate());
    QStringList list;
    ListEmployeeIDs(*data.employees, data.prompter, list, QString());
    // Primary-key order is case-sensitive, and the lower-case ID is another account.
    QCOMPARE(list, (QStringList{"Administrator", "Zed", "administrator"}));
    QCOMPARE(data.stored(QStringLiteral("Administrator"), QStringLiteral("Level")).toString(),
             QStringLiteral("A"));
    QCOMPARE(data.stored(QStringLiteral("administrator"), QStringLiteral("Level")).toString(),
             QStringLiteral("U"));
    // Only the level is put right: the password stays.
    QVERIFY(data.check(QStringLiteral("Administrator"), QStringLiteral("root")).passwordOk);

    // Deleted: created afresh at the next fill, with the (empty) initial password.
    QVERIFY(data.employees->findKey({QStringLiteral("Administrator")}));
    data.employees->deleteRecord();
    QVERIFY(!data.exists(QStringLiteral("Administrator")));
    ListEmployeeIDs(*data.employees, data.prompter, list, QString());
    QCOMPARE(list, (QStringList{"Administrator", "Zed", "administrator"}));
    // Two blanks are trimmed to nothing and so match the empty initial password.
    const LoginCheck check = data.check(QStringLiteral("Administrator"), QStringLiteral("  "));
    QVERIFY(check.passwordOk);
    QCOMPARE(check.level, QLatin1Char('A'));
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::initialPasswordCutToTypedLength()
{
    DataFolder data;
    QStringList list;
    ListEmployeeIDs(*data.employees, data.prompter, list, QStringLiteral("0123456789abc"));
    // Of the 13 characters given, the first ten must be enough to log in: "0123456789abc" works as
    // "0123456789".
    QVERIFY(data.check(QStringLiteral("Administrator"), QStringLiteral("0123456789")).passwordOk);
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::listSeesOtherWriters()
{
    DataFolder data;
    QStringList list;
    ListEmployeeIDs(*data.employees, data.prompter, list, QString());
    // The table stays open after the first fill. The second fill therefore cannot count on a fresh
    // open and has to pick up the new row by itself.
    QVERIFY(data.employees->isOpen());
    // Another table object (another window, another copy) adds an employee meanwhile.
    data.addEmployee(QStringLiteral("Bea"), QString(), QStringLiteral("U"), QDate());
    ListEmployeeIDs(*data.employees, data.prompter, list, QString());
    QCOMPARE(list, (QStringList{"Administrator", "Bea"}));
    QVERIFY_PROMPTS(data.prompter);
}

// The stored account is always Mia; the rows vary what is stored and what is typed. An empty
// levelOut stands for a null QChar, expected when the log-in fails or the account has no level.
void TestAccounts::checkLogin_data()
{
    QTest::addColumn<QString>("stored"); // "#x": the hash of x
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("loginId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("levelOut");

    QTest::newRow("hash, right") << "#Tiger7"
                                 << "M"
                                 << "Mia"
                                 << "Tiger7" << true << true << "M";
    // Blanks around the typed password are dropped before it is compared.
    QTest::newRow("hash, blanks typed") << "#Tiger7"
                                        << "M"
                                        << "Mia"
                                        << " Tiger7  " << true << true << "M";
    QTest::newRow("hash, case") << "#Tiger7"
                                << "M"
                                << "Mia"
                                << "tiger7" << true << false << "";
    // A clear password left in the table still logs in, with upper and lower case told apart just
    // as for a hash.
    QTest::newRow("clear, right") << "Tiger7"
                                  << "U"
                                  << "Mia"
                                  << "Tiger7" << true << true << "U";
    QTest::newRow("clear, case") << "Tiger7"
                                 << "U"
                                 << "Mia"
                                 << "TIGER7" << true << false << "";
    QTest::newRow("no password") << QString() << "U"
                                 << "Mia"
                                 << "" << true << true << "U";
    // A missing level does not stop the log-in: the password counts as right and only the level
    // comes back null.
    QTest::newRow("no level") << "#pw" << QString() << "Mia"
                              << "pw" << true << true << "";
    QTest::newRow("unknown") << "#pw"
                             << "U"
                             << "Max"
                             << "pw" << false << false << "";
    // IDs are case-sensitive as well: "mia" does not find Mia, so found is false and not just the
    // password check.
    QTest::newRow("ID case") << "#pw"
                             << "U"
                             << "mia"
                             << "pw" << false << false << "";
}

void TestAccounts::checkLogin()
{
    QFETCH(QString, stored);
    QFETCH(QString, level);
    QFETCH(QString, loginId);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QFETCH(bool, ok);
    QFETCH(QString, levelOut);

    DataFolder data;
    // "#Tiger7" is stored as the hash of "Tiger7"; without the sign the text goes in as a clear
    // password. A null value stays null and is stored as NULL.
    if (stored.startsWith(QLatin1Char('#')))
        stored = hashed(stored.mid(1));
    data.addEmployee(QStringLiteral("Mia"), stored, level, data.clock.today());
    const LoginCheck check = data.check(loginId, typed);
    QCOMPARE(check.found, found);
    QCOMPARE(check.passwordOk, ok);
    QCOMPARE(check.level, levelOut.isEmpty() ? QChar() : levelOut.at(0));
    QVERIFY(!check.expired);
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::expiryOverTheDays()
{
    DataFolder data;
    const QDate today = data.clock.today();
    // 30 days before 6 May is 6 April, the last change that a limit of one month still accepts
    // today.
    data.addEmployee(QStringLiteral("Ulf"), hashed(QStringLiteral("ulf")), QStringLiteral("U"),
                     today.addDays(-30));
    data.addEmployee(QStringLiteral("Never"), hashed(QStringLiteral("n")), QStringLiteral("U"),
                     QDate());

    QVERIFY(!data.check(QStringLiteral("Ulf"), QStringLiteral("ulf"), true, 1).expired);
    QVERIFY(!data.check(QStringLiteral("Ulf"), QStringLiteral("ulf"), false, 1).expired);
    // On 7 May the change is 31 days old: too old for one month, still within two, and of no
    // interest while expiry is switched off.
    data.clock.advanceDays(1);
    QVERIFY(data.check(QStringLiteral("Ulf"), QStringLiteral("ulf"), true, 1).expired);
    QVERIFY(!data.check(QStringLiteral("Ulf"), QStringLiteral("ulf"), true, 2).expired);
    QVERIFY(!data.check(QStringLiteral("Ulf"), QStringLiteral("ulf"), false, 1).expired);
    // A wrong password tells nothing about expiry.
    QVERIFY(!data.check(QStringLiteral("Ulf"), QStringLiteral("no"), true, 1).expired);
    // An account without a date of change counts as expired, even with a limit of 60 months.
    QVERIFY(data.check(QStringLiteral("Never"), QStringLiteral("n"), true, 60).expired);
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::clearTextMigratesOnFirstLogin()
{
    DataFolder data;
    const QDate changed(2024, 4, 20);
    data.addEmployee(QStringLiteral("Ann"), QStringLiteral("Kq7ZebraXy"), QStringLiteral("M"),
                     changed);
    data.addEmployee(QStringLiteral("Bob"), QString(), QStringLiteral("U"), changed);

    QVERIFY(data.fileBytes().contains("Kq7ZebraXy")); // what an earlier version left
    data.employees->open();
    // Stops SQLite from zeroing freed space itself, so that the search of the file further down
    // tests what the account code does.
    QSqlQuery(data.db->sqlDatabase()).exec(QStringLiteral("PRAGMA secure_delete = OFF"));

    // A failed attempt leaves the value alone.
    QVERIFY(!data.check(QStringLiteral("Ann"), QStringLiteral("kq7zebraxy")).passwordOk);
    QCOMPARE(data.stored(QStringLiteral("Ann"), QStringLiteral("Password")).toString(),
             QStringLiteral("Kq7ZebraXy"));

    QVERIFY(data.check(QStringLiteral("Ann"), QStringLiteral(" Kq7ZebraXy ")).passwordOk);
    const QString now = data.stored(QStringLiteral("Ann"), QStringLiteral("Password")).toString();
    QVERIFY(isPasswordHash(now));
    QVERIFY(passwordMatches(now, QStringLiteral("Kq7ZebraXy")));
    // Replacing the clear text by its hash is no password change: the date stays, and with it the
    // time of expiry.
    QCOMPARE(data.stored(QStringLiteral("Ann"), QStringLiteral("PasswordLastChanged")).toDate(),
             changed);
    // The old text must have left the file as well, not just the field a query returns.
    QVERIFY(!data.fileBytes().contains("Kq7ZebraXy"));
    // And it keeps working from the hash.
    QVERIFY(data.check(QStringLiteral("Ann"), QStringLiteral("Kq7ZebraXy")).passwordOk);

    // No password at all becomes the hash of the empty one.
    QVERIFY(data.check(QStringLiteral("Bob"), QString()).passwordOk);
    QVERIFY(
        isPasswordHash(data.stored(QStringLiteral("Bob"), QStringLiteral("Password")).toString()));
    // After the first log-in Bob's row holds a hash, and a blank, trimmed to nothing, still
    // matches it.
    QVERIFY(data.check(QStringLiteral("Bob"), QStringLiteral(" ")).passwordOk);
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::noClearTextAfterChange()
{
    DataFolder data;
    // Neighbours on the same page, so that the row cannot simply be rewritten in place.
    for (int i = 0; i < 12; ++i)
        data.addEmployee(QStringLiteral("Emp%1").arg(i), QStringLiteral("pw%1").arg(i),
                         QStringLiteral("U"), QDate(2024, 1, 1));
    data.addEmployee(QStringLiteral("Ann"), QStringLiteral("Qw3OldPass"), QStringLiteral("M"),
                     QDate(2024, 1, 1));
    data.addEmployee(QStringLiteral("Zoe"), QStringLiteral("pwZ"), QStringLiteral("U"),
                     QDate(2024, 1, 1));
    QVERIFY(data.fileBytes().contains("Qw3OldPass"));
    // Some SQLite builds zero freed space on their own; this connection behaves like one that
    // does not.
    data.employees->open();
    QSqlQuery(data.db->sqlDatabase()).exec(QStringLiteral("PRAGMA secure_delete = OFF"));
    // The row is changed from one clear password to a hash, so both texts are searched for: the
    // old one may linger in freed space, the new one must never have been written.
    QVERIFY(ChangePassword(*data.employees, data.prompter, QStringLiteral("Ann"),
                           QStringLiteral("Qw3OldPass"), QStringLiteral("Zx9NewPass"), data.clock));
    const QByteArray bytes = data.fileBytes();
    // If the file could not be read, empty bytes would let both searches below pass.
    QVERIFY(!bytes.isEmpty());
    QVERIFY2(!bytes.contains("Qw3OldPass"), "the old clear password is still in the file");
    QVERIFY2(!bytes.contains("Zx9NewPass"), "the new password is in the file in the clear");
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::changePassword_data()
{
    QTest::addColumn<QString>("loginId");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<bool>("changed");
    // The password that must log Mia in after the attempt: the new one if it succeeded, the old
    // one if it was refused.
    QTest::addColumn<QString>("worksAfter");

    QTest::newRow("changed") << "Mia"
                             << "old"
                             << "new" << true << "new";
    QTest::newRow("blanks trimmed") << "Mia"
                                    << " old "
                                    << "  new " << true << "new";
    // "Old" differs from "old" in case only; the change is refused and the old password stays
    // valid.
    QTest::newRow("wrong old") << "Mia"
                               << "Old"
                               << "new" << false << "old";
    // An unknown ID is refused, and the test also checks that no row for Max was created and that
    // Mia's password is untouched.
    QTest::newRow("unknown") << "Max"
                             << "old"
                             << "new" << false << "old";
}

void TestAccounts::changePassword()
{
    QFETCH(QString, loginId);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(bool, changed);
    QFETCH(QString, worksAfter);

    DataFolder data;
    const QDate before(2024, 1, 1);
    data.addEmployee(QStringLiteral("Mia"), hashed(QStringLiteral("old")), QStringLiteral("M"),
                     before);
    // Moves the clock to 16 May, the date a successful change has to store; a refused one must
    // leave 1 January.
    data.clock.advanceDays(10);
    QCOMPARE(ChangePassword(*data.employees, data.prompter, loginId, oldPassword, newPassword,
                            data.clock),
             changed);
    QVERIFY(data.check(QStringLiteral("Mia"), worksAfter).passwordOk);
    QCOMPARE(data.stored(QStringLiteral("Mia"), QStringLiteral("PasswordLastChanged")).toDate(),
             changed ? data.clock.today() : before);
    QVERIFY(!data.exists(QStringLiteral("Max")));
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::usersStartAndEnd()
{
    DataFolder data;
    const QDateTime start = data.clock.now();
    LogUserStart(*data.users, data.prompter, QStringLiteral("alice"), data.clock);

    // A second table object on Users; it has to be refreshed before it shows what was written
    // through data.users.
    Table check(*data.db, QStringLiteral("Users"));
    check.open();
    QCOMPARE(check.recordCount(), 1);
    QVERIFY(check.findKey({QStringLiteral("alice")}));
    QCOMPARE(check.asDateTime(QStringLiteral("LastIn")), start);
    QVERIFY(check.isNull(QStringLiteral("LastOut")));

    // One hour in milliseconds: the log-in was at 09:30, so LastOut has to be 10:30 while LastIn
    // stays.
    data.clock.advanceMSecs(3600 * 1000);
    LogUserEnd(*data.db, *data.users, data.prompter, QStringLiteral("alice"), data.clock);
    check.refresh();
    QVERIFY(check.findKey({QStringLiteral("alice")}));
    QCOMPARE(check.asDateTime(QStringLiteral("LastIn")), start);
    QCOMPARE(check.asDateTime(QStringLiteral("LastOut")), start.addSecs(3600));

    // The next start updates the same row and clears its end.
    data.clock.advanceDays(1);
    LogUserStart(*data.users, data.prompter, QStringLiteral("alice"), data.clock);
    LogUserStart(*data.users, data.prompter, QStringLiteral("bob"), data.clock);
    check.refresh();
    QCOMPARE(check.recordCount(), 2);
    QVERIFY(check.findKey({QStringLiteral("alice")}));
    QCOMPARE(check.asDateTime(QStringLiteral("LastIn")), data.clock.now());
    QVERIFY(check.isNull(QStringLiteral("LastOut")));
    check.close();

    // Disconnected: nothing is recorded and nothing is said.
    data.users->close();
    data.employees->close();
    data.db->disconnect();
    LogUserEnd(*data.db, *data.users, data.prompter, QStringLiteral("alice"), data.clock);
    QVERIFY(!data.db->isConnected());
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::usersLongNameAndMissingTable()
{
    DataFolder data;
    const QString name = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"); // 36
    // The 36 characters are stored as the first 30. LogUserEnd gets the full name too and has to
    // shorten it the same way, or it would miss the row and leave LastOut empty.
    LogUserStart(*data.users, data.prompter, name, data.clock);
    LogUserEnd(*data.db, *data.users, data.prompter, name, data.clock);
    Table check(*data.db, QStringLiteral("Users"));
    check.open();
    QCOMPARE(check.recordCount(), 1);
    QCOMPARE(check.asString(QStringLiteral("LoginID")), name.left(30));
    QCOMPARE(check.asDateTime(QStringLiteral("LastOut")), data.clock.now());
    QVERIFY_PROMPTS(data.prompter);

    // A folder without the Users table: the start reports the failure once, the end stays quiet.
    DataFolder bare(false);
    bare.prompter.expect(Icon::Error, QStringLiteral("Error"), QStringLiteral("*"));
    LogUserStart(*bare.users, bare.prompter, QStringLiteral("alice"), bare.clock);
    // Checked between the two calls, so the one error is tied to the start; the check after
    // LogUserEnd then shows that the end added none.
    QVERIFY_PROMPTS(bare.prompter);
    LogUserEnd(*bare.db, *bare.users, bare.prompter, QStringLiteral("alice"), bare.clock);
    QVERIFY_PROMPTS(bare.prompter);
}

void TestAccounts::dialogsServiceReadsTheSettings()
{
    DataFolder data;
    TestFolder program, userRoot;
    TConfig config(&data.prompter, program.path(), userRoot.path());
    config.InitialAdminPassword = QStringLiteral("first");
    EmployeeAccounts accounts(*data.employees, config, data.prompter, data.clock);

    QStringList list;
    accounts.ListEmployeeIDs(list);
    QCOMPARE(list, QStringList{QStringLiteral("Administrator")});
    QVERIFY(
        accounts.CheckLogin(QStringLiteral("Administrator"), QStringLiteral("first")).passwordOk);

    // Last changed 31 days ago, which is past a limit of one month once expiry is switched on.
    data.addEmployee(QStringLiteral("Ulf"), hashed(QStringLiteral("ulf")), QStringLiteral("U"),
                     data.clock.today().addDays(-31));
    QVERIFY(!accounts.CheckLogin(QStringLiteral("Ulf"), QStringLiteral("ulf")).expired);
    // Changed after `accounts` was built: the service has to read the settings at the time of the
    // call, not keep a copy from its construction.
    config.ExpirePassword = true;
    config.MonthsPasswordExpires = 1;
    QVERIFY(accounts.CheckLogin(QStringLiteral("Ulf"), QStringLiteral("ulf")).expired);
    QVERIFY(accounts.ChangePassword(QStringLiteral("Ulf"), QStringLiteral("ulf"),
                                    QStringLiteral("fresh")));
    // The change stored today's date, so the same account is no longer expired although expiry is
    // still on.
    QVERIFY(!accounts.CheckLogin(QStringLiteral("Ulf"), QStringLiteral("fresh")).expired);
    QVERIFY_PROMPTS(data.prompter);
}

void TestAccounts::hashLimits()
{
    // Test executables hash with the library's minimum; the program keeps the interactive
    // limits, which every hash string names (memory in KiB, passes).
    const PasswordHashLimits lowered = passwordHashLimits();
    QCOMPARE(lowered.opsLimit, minimumPasswordHashLimits().opsLimit);
    QCOMPARE(lowered.memLimit, minimumPasswordHashLimits().memLimit);
    const QString fast = hashPassword(QStringLiteral("latte1"));
    QVERIFY2(fast.startsWith(QLatin1String("$argon2id$v=19$m=8,t=1,")), qPrintable(fast));

    // Raised for a single hash and put back before the next check, because a failing QVERIFY2
    // leaves the function at once and would otherwise leave the slow limits in force.
    setPasswordHashLimits(programPasswordHashLimits());
    const QString program = hashPassword(QStringLiteral("latte1"));
    setPasswordHashLimits(lowered);
    // The string names 65536 KiB, which is 64 MiB, and two passes, against 8 KiB and one pass for
    // the fast hash above.
    QVERIFY2(program.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,")), qPrintable(program));
    // Each hash carries its own limits: both check, whatever the limits are now.
    QVERIFY(passwordMatches(program, QStringLiteral("latte1")));
    QVERIFY(passwordMatches(fast, QStringLiteral("latte1")));
    QVERIFY(!passwordMatches(program, QStringLiteral("latte2")));
}

// The tests need no windows, so a core application is enough. The moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
