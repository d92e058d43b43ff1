/*
 * Tests password storage, the security flag file, password expiry, account names, and the rights
 * and commands around a log-in. Table-driven tests take their rows from a twin slot ending in
 * _data. File tests work in a TestFolder and compare raw bytes, so a change to the stored layout
 * shows up at once. Messages to the user go to a ScriptedPrompter: the expected ones are set
 * before the call under test and checked at the end with QVERIFY_PROMPTS. The log-in and log-out
 * commands get a lambda in place of the dialog, which lets a test choose the answer and look at
 * the session from inside.
 */
#include "accounts/Accounts.h"
#include "accounts/LoginCommand.h"
#include "common/Passwords.h"
#include "common/Prompter.h"
#include "settings/Security.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

using Icon = Prompter::Icon;

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. The file tests build their own folder, prompter and TSecure, so none of them depends on
// what an earlier one left behind.
class TestSecurity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trimRemovesBlanksAndControls_data();
    void trimRemovesBlanksAndControls();
    void hashesVerifyAndAreSalted();
    void recognisesHashes_data();
    void recognisesHashes();
    void clearTextFromEarlierVersions_data();
    void clearTextFromEarlierVersions();

    void createdFlagFileBytes();
    void ensureKeepsAnExistingFile();
    void loadAndSaveRoundTrip();
    void saveOnEmptyFileWritesWholeRecord();
    void shortFileReadsAsDisabled();
    void recordFileCountsRecords();
    void unreachableFileReported();
    void writeFailureReported();

    void expiry_data();
    void expiry();

    void userName_data();
    void userName();
    void currentAccountName();

    void rights_data();
    void rights();
    void loginCommand_data();
    void loginCommand();
    void logoutForgetsTheLogin();
};

// ---- passwords ----------------------------------------------------------------------------------

void TestSecurity::trimRemovesBlanksAndControls_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("plain") << "secret"
                           << "secret";
    QTest::newRow("blanks around") << "  secret  "
                                   << "secret";
    // Trimming works on the two ends: the outer blanks go, the one between se and cret stays.
    QTest::newRow("inner blank kept") << " se cret "
                                      << "se cret";
    // Control characters go the same way as blanks, so a password pasted with a tab or a line
    // ending still matches.
    QTest::newRow("tab and newline") << "\tsecret\r\n"
                                     << "secret";
    // Nothing is left of four blanks, so a password of blanks is the same as an empty one. The
    // stored form of three blanks in hashesVerifyAndAreSalted rests on this.
    QTest::newRow("only blanks") << "    "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSecurity::trimRemovesBlanksAndControls()
{
    QFETCH(QString, typed);
    QFETCH(QString, trimmed);
    QCOMPARE(trimPassword(typed), trimmed);
}

// Hashes one password twice. The salt is random, so the results differ, and since the encoded text
// carries its salt and limits, passwordMatches needs nothing but that text and what was typed.
void TestSecurity::hashesVerifyAndAreSalted()
{
    const QString a = hashPassword(QStringLiteral("Tiger7"));
    const QString b = hashPassword(QStringLiteral("Tiger7"));
    // Pins the variant for new hashes. isPasswordHash accepts argon2i as well, so that check alone
    // would not notice a change of algorithm.
    QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(!a.contains(QLatin1String("Tiger7")));
    QVERIFY2(a != b, "two hashes of one password must differ by their salt");
    QVERIFY(isPasswordHash(a));
    QVERIFY(passwordMatches(a, QStringLiteral("Tiger7")));
    // The typed text is trimmed before it is verified, so outer blanks do not matter. Case and
    // length do: tiger7, Tiger and a null string are refused.
    QVERIFY(passwordMatches(a, QStringLiteral("  Tiger7 ")));
    QVERIFY(!passwordMatches(a, QStringLiteral("tiger7")));
    QVERIFY(!passwordMatches(a, QStringLiteral("Tiger")));
    QVERIFY(!passwordMatches(a, QString()));

    // The stored form is the hash of the trimmed text, so blanks typed at either time agree.
    const QString stored = storedPasswordFor(QStringLiteral(" Ünïcode "));
    // Letters outside ASCII must turn into the same bytes when hashing and when verifying.
    QVERIFY(passwordMatches(stored, QStringLiteral("Ünïcode")));
    // Three blanks trim to nothing, and that empty text is hashed like other passwords. A null
    // string typed later matches it.
    const QString empty = storedPasswordFor(QStringLiteral("   "));
    QVERIFY(isPasswordHash(empty));
    QVERIFY(passwordMatches(empty, QString()));
}

void TestSecurity::recognisesHashes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isHash");
    // A null value means that no password is stored, and it must not be taken for a hash.
    QTest::newRow("null") << QString() << false;
    QTest::newRow("clear") << "secret" << false;
    // Ten characters is the longest clear password an earlier version could hold.
    QTest::newRow("clear that looks like a prefix") << "$argon2id$" << false;
    // An encoded hash names the variant, the version, the limits, the salt and the result,
    // separated by dollar signs. Both variants must be recognised, though hashPassword makes
    // argon2id.
    QTest::newRow("argon2id")
        << "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$RdescudvJCsgt3ub+b+dWRWJTmaaJObG" << true;
    QTest::newRow("argon2i")
        << "$argon2i$v=19$m=32768,t=4,p=1$c29tZXNhbHQ$IMit9qkFULCMA/ViizL57cnTLOa5DiVM" << true;
}

void TestSecurity::recognisesHashes()
{
    QFETCH(QString, stored);
    QFETCH(bool, isHash);
    QCOMPARE(isPasswordHash(stored), isHash);
}

void TestSecurity::clearTextFromEarlierVersions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "secret"
                          << "secret" << true;
    QTest::newRow("typed with blanks") << "secret"
                                       << "  secret " << true;
    // Clear text is compared with regard to case, as a hash would be.
    QTest::newRow("case differs") << "secret"
                                  << "Secret" << false;
    // The stored value is compared as it stands: a blank stored with it must be typed away.
    QTest::newRow("stored with blank") << "secret "
                                       << "secret " << false;
    // A null stored value matches typed text that trims to nothing, so no keys and three blanks
    // both pass while x does not.
    QTest::newRow("no password, nothing typed") << QString() << "" << true;
    QTest::newRow("no password, blanks typed") << QString() << "   " << true;
    QTest::newRow("no password, something typed") << QString() << "x" << false;
}

// The caller does not say whether the stored value is a hash or clear text; passwordMatches has to
// find out from the value itself.
void TestSecurity::clearTextFromEarlierVersions()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QCOMPARE(passwordMatches(stored, typed), matches);
}

// ---- the flag file ------------------------------------------------------------------------------

namespace {

// Builds one six-byte record: a length byte of 4, the characters 1.00 and the flag. The literal is
// split after \x04 because a hex escape takes in the hex digits that follow it and would swallow
// the 1. The length 5 leaves out the terminating null.
QByteArray record(char flag)
{
    QByteArray r("\x04"
                 "1.00",
                 5);
    r.append(flag);
    return r;
}

} // namespace

// A new file holds one record with the flag at 0, so security starts disabled. The expected bytes
// are spelled out here instead of coming from record(), so the two spellings check each other.
void TestSecurity::createdFlagFileBytes()
{
    TestFolder data;
    ScriptedPrompter prompter;
    TSecure secure;
    secure.EnsureSecurityFile(data.path(), prompter);
    // The length 6 is given because the last byte is a null; a length measured from the text would
    // stop at 5.
    QCOMPARE(TestFolder::readFile(data.file(QStringLiteral("rostavo.sec"))),
             QByteArray("\x04\x31\x2e\x30\x30\x00", 6));

    // Creating it again over a longer file rewrites the first record only.
    TestFolder::writeFile(data.file(QStringLiteral("rostavo.sec")), record(1) + record(1));
    secure.CreateSecurityFile(data.path(), prompter);
    // Twelve bytes go in and twelve come out. The first flag turns from 1 to 0 and the second
    // stays 1, so the file was not truncated.
    QCOMPARE(TestFolder::readFile(data.file(QStringLiteral("rostavo.sec"))), record(0) + record(1));
    QVERIFY_PROMPTS(prompter);
}

// Nine bytes are no whole number of records, yet the file is left alone: EnsureSecurityFile asks
// whether the file is there, not whether its content is sound. Rewriting it would reset the flag.
void TestSecurity::ensureKeepsAnExistingFile()
{
    TestFolder data;
    const QString path = data.file(QStringLiteral("rostavo.sec"));
    const QByteArray odd = record(1) + QByteArray("xyz");
    TestFolder::writeFile(path, odd);
    ScriptedPrompter prompter;
    TSecure secure;
    secure.EnsureSecurityFile(data.path(), prompter);
    QCOMPARE(TestFolder::readFile(path), odd);
    QVERIFY_PROMPTS(prompter);
}

void TestSecurity::loadAndSaveRoundTrip()
{
    TestFolder data;
    const QString path = data.file(QStringLiteral("rostavo.sec"));
    ScriptedPrompter prompter;
    TSecure secure;
    secure.EnsureSecurityFile(data.path(), prompter);
    secure.LoadSecurity(data.path(), prompter);
    QCOMPARE(secure.Enabled, false);

    secure.Enabled = true;
    secure.SaveSecurity(data.path(), prompter);
    QCOMPARE(TestFolder::readFile(path), record(1));

    // A second object reads the file back, so the true can come from the disk and not from what
    // the first object still holds.
    TSecure other;
    other.LoadSecurity(data.path(), prompter);
    QCOMPARE(other.Enabled, true);

    // Any non-zero flag byte reads as enabled; saving writes it back as 1.
    TestFolder::writeFile(path, record(7));
    // Set to false first, since the flag is still true from the load before and would hide a load
    // that did nothing.
    other.Enabled = false;
    other.LoadSecurity(data.path(), prompter);
    QCOMPARE(other.Enabled, true);
    other.SaveSecurity(data.path(), prompter);
    QCOMPARE(TestFolder::readFile(path), record(1));

    other.Enabled = false;
    other.SaveSecurity(data.path(), prompter);
    QCOMPARE(TestFolder::readFile(path), record(0));
    QVERIFY_PROMPTS(prompter);
}

// SaveSecurity has to write the text as well as the flag, because an empty file has no record in
// which the flag alone could be changed. Neither the empty nor the absent file is an error, so no
// message is expected.
void TestSecurity::saveOnEmptyFileWritesWholeRecord()
{
    TestFolder data;
    const QString path = data.file(QStringLiteral("rostavo.sec"));
    TestFolder::writeFile(path, QByteArray());
    ScriptedPrompter prompter;
    TSecure secure;
    secure.Enabled = true;
    secure.SaveSecurity(data.path(), prompter);
    QCOMPARE(TestFolder::readFile(path), record(1));

    // Saving into a file that does not exist yet creates it the same way.
    TestFolder other;
    // secure still has Enabled set, hence a flag of 1 in the second folder too.
    secure.SaveSecurity(other.path(), prompter);
    QCOMPARE(TestFolder::readFile(other.file(QStringLiteral("rostavo.sec"))), record(1));
    QVERIFY_PROMPTS(prompter);
}

// Four bytes cannot fill a six-byte record. The load then sets the flag to false, whatever it was,
// and shows no message. That differs from a file that cannot be opened, where
// unreachableFileReported expects the old value to stay.
void TestSecurity::shortFileReadsAsDisabled()
{
    TestFolder data;
    const QString path = data.file(QStringLiteral("rostavo.sec"));
    TestFolder::writeFile(path, QByteArray("\x04"
                                           "1.0",
                                           4));
    ScriptedPrompter prompter;
    TSecure secure;
    secure.Enabled = true;
    secure.LoadSecurity(data.path(), prompter);
    QCOMPARE(secure.Enabled, false);
    QVERIFY_PROMPTS(prompter);
}

void TestSecurity::recordFileCountsRecords()
{
    TestFolder data;
    const QString path = data.file(QStringLiteral("flags.bin"));
    // 6 + 6 + 1 = 13 bytes make 13 / 6 = 2 whole records; the odd byte at the end is not counted.
    TestFolder::writeFile(path, record(1) + record(0) + QByteArray("x"));
    ScriptedPrompter prompter;
    {
        TSDB db(prompter);
        QByteArray buffer;
        // Opening an existing file reads its first record into the buffer at once, so the
        // comparison below needs no separate read.
        db.Open(buffer, path, true, kSecurityRecordSize);
        QVERIFY(db.isOpen());
        QCOMPARE(db.recordCount(), 2);
        QCOMPARE(db.eof(), false);
        QCOMPARE(buffer, record(1));
    }
    {
        // A new file is created empty and nothing is read.
        TSDB db(prompter);
        // A flag of 5 occurs in neither file, so a stray read into the buffer would show.
        QByteArray buffer = record(5);
        db.Open(buffer, data.file(QStringLiteral("new.bin")), false, kSecurityRecordSize);
        QCOMPARE(db.recordCount(), 0);
        QCOMPARE(db.eof(), true);
        QCOMPARE(buffer, record(5));
        // Closed before the size is looked at, so that no output still held back could escape the
        // check.
        db.Close();
        QVERIFY(QFile::exists(data.file(QStringLiteral("new.bin"))));
        QCOMPARE(QFileInfo(data.file(QStringLiteral("new.bin"))).size(), 0);
    }
    QVERIFY_PROMPTS(prompter);
}

// Loading, saving and ensuring each report the path once and return, which makes three equal
// messages.
void TestSecurity::unreachableFileReported()
{
    TestFolder data;
    // A folder in the file's place cannot be opened as a file.
    QDir().mkpath(data.file(QStringLiteral("rostavo.sec")));
    const QString path = data.file(QStringLiteral("rostavo.sec"));
    ScriptedPrompter prompter;
    prompter
        .expect(Icon::Information, QString(),
                QStringLiteral("An Error Occurred: could not access ") + path)
        .expect(Icon::Information, QString(),
                QStringLiteral("An Error Occurred: could not access ") + path)
        .expect(Icon::Information, QString(),
                QStringLiteral("An Error Occurred: could not access ") + path);
    TSecure secure;
    secure.Enabled = true;
    secure.LoadSecurity(data.path(), prompter);
    QCOMPARE(secure.Enabled, true); // goes on with the flag as it was
    secure.SaveSecurity(data.path(), prompter);
    secure.EnsureSecurityFile(data.path(), prompter);
    QVERIFY_PROMPTS(prompter);

    // A data folder that is gone cannot take a new file either.
    ScriptedPrompter missing;
    // Ends in a slash because the file name is joined to the folder without a separator, as the
    // expected message shows.
    const QString gone = data.path() + QStringLiteral("gone/");
    missing.expect(Icon::Information, QString(),
                   QStringLiteral("An Error Occurred: could not access ") + gone +
                       QStringLiteral("rostavo.sec"));
    secure.CreateSecurityFile(gone, missing);
    QVERIFY_PROMPTS(missing);
}

// /dev/full opens like a file and refuses what is written to it. Linked under the flag file's
// name, it lets SaveSecurity get past opening, so the message is the one for writing and not the
// one for access. The seek warning passed to ignoreMessage is required too: Qt Test fails a test
// whose announced message does not come.
void TestSecurity::writeFailureReported()
{
#ifdef Q_OS_LINUX
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("needs /dev/full");
    TestFolder data;
    const QString path = data.file(QStringLiteral("rostavo.sec"));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    ScriptedPrompter prompter;
    prompter.expect(Icon::Information, QString(),
                    QStringLiteral("An Error Occurred: could not write to file: ") + path);
    // A device cannot even be positioned; either way nothing reaches it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("seek")));
    TSecure secure;
    secure.Enabled = true;
    secure.SaveSecurity(data.path(), prompter);
    QVERIFY_PROMPTS(prompter);
#else
    QSKIP("needs a device that refuses writes");
#endif
}

// ---- expiry -------------------------------------------------------------------------------------

void TestSecurity::expiry_data()
{
    QTest::addColumn<bool>("expire");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("changed");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("expired");
    // passwordExpired takes today's date as an argument, so a fixed day keeps the rows independent
    // of the clock.
    const QDate today(2024, 5, 6);
    // With expiry off neither a change 24 years back nor a missing date matters.
    QTest::newRow("off") << false << 1 << QDate(2000, 1, 1) << today << false;
    QTest::newRow("off, never changed") << false << 1 << QDate() << today << false;
    QTest::newRow("changed today") << true << 1 << today << today << false;
    // The last day of the period still counts. For one month, a change on 6 April 2024 is good on
    // 6 May and one on 5 April is not.
    QTest::newRow("30 days ago") << true << 1 << today.addDays(-30) << today << false;
    QTest::newRow("31 days ago") << true << 1 << today.addDays(-31) << today << true;
    // 90 days before 6 May 2024 is 6 February, the oldest change that still holds for three
    // months; 5 February has expired.
    QTest::newRow("3 months = 90 days") << true << 3 << today.addDays(-90) << today << false;
    QTest::newRow("91 days of 3 months") << true << 3 << today.addDays(-91) << today << true;
    // Zero months does not mean unlimited: the password holds on the day of the change and is gone
    // the next.
    QTest::newRow("0 months: good on the day") << true << 0 << today << today << false;
    QTest::newRow("0 months: gone the next") << true << 0 << today.addDays(-1) << today << true;
    // With expiry on, a null date counts as expired.
    QTest::newRow("never changed") << true << 1 << QDate() << today << true;
    // The largest quint16 means more than 5000 years, so a change in 1900 is still good. A limit
    // that overflowed into a negative number of days would show here as expired.
    QTest::newRow("longest period") << true << 65535 << QDate(1900, 1, 1) << today << false;
}

void TestSecurity::expiry()
{
    QFETCH(bool, expire);
    QFETCH(int, months);
    QFETCH(QDate, changed);
    QFETCH(QDate, today);
    QFETCH(bool, expired);
    // The rows stay within 0 to 65535, so the narrowing to quint16 loses nothing.
    QCOMPARE(passwordExpired(expire, quint16(months), changed, today), expired);
}

// ---- the account name ---------------------------------------------------------------------------

void TestSecurity::userName_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("readOk");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("usersKey");
    // Sits exactly at the limit: 30 characters pass whole, and with an x appended the key loses
    // the x while the name keeps it.
    const QString thirty(30, QLatin1Char('n'));
    QTest::newRow("plain") << "alice" << true << "alice"
                           << "alice";
    QTest::newRow("blanks") << "  alice " << true << "alice"
                            << "alice";
    // The text is empty here and in the unreadable row, so it is readOk that decides between Blank
    // and Error.
    QTest::newRow("empty") << "" << true << "Blank"
                           << "Blank";
    QTest::newRow("only blanks") << "   " << true << "Blank"
                                 << "Blank";
    QTest::newRow("unreadable") << QString() << false << "Error"
                                << "Error";
    // Long names are kept and cut only where the Users table needs it.
    QTest::newRow("30 characters") << thirty << true << thirty << thirty;
    QTest::newRow("31 characters") << thirty + "x" << true << thirty + "x" << thirty;
}

// The key is made from the cleaned name, not from the raw text, so outer blanks are gone before
// the cut to 30 characters.
void TestSecurity::userName()
{
    QFETCH(QString, raw);
    QFETCH(bool, readOk);
    QFETCH(QString, name);
    QFETCH(QString, usersKey);
    QCOMPARE(windowsUserNameFrom(raw, readOk), name);
    QCOMPARE(usersLoginIdFor(windowsUserNameFrom(raw, readOk)), usersKey);
}

void TestSecurity::currentAccountName()
{
    const QString name = GetWindowsUserName();
#ifdef Q_OS_UNIX
    // Looks up the effective user in the system's own records. The result is null for an id
    // without an entry, and the comparison is then left out. It lies in static storage that a
    // later call may overwrite, so it is used right away.
    const passwd *pw = getpwuid(geteuid());
    if (pw && pw->pw_name && *pw->pw_name)
        QCOMPARE(name, QString::fromLocal8Bit(pw->pw_name));
#endif
    QVERIFY(!name.isEmpty());
    QVERIFY(name != QLatin1String("Error"));
}

// ---- rights and the log-in command --------------------------------------------------------------

void TestSecurity::rights_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("loginId");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("login1");
    QTest::addColumn<bool>("logout1"); // and ChangePassword1

    // With the log-in off both rights are granted whatever the level, the caption stays empty, and
    // neither logging in nor logging out is offered.
    QTest::newRow("log-in off") << false << ""
                                << "A" << true << true << "" << false << false;
    QTest::newRow("log-in off, no level") << false << ""
                                          << "" << true << true << "" << false << false;
    // An empty login name while the log-in is on means that nobody is logged in: both rights are
    // withheld and Login1 is enabled.
    QTest::newRow("logged out") << true << ""
                                << "" << false << false << "" << true << false;
    QTest::newRow("Administrator")
        << true << "Administrator"
        << "A" << true << true << "Rostavo - Administrator" << false << true;
    // The level decides, not the name: Boss at level A gets the same rights and the same caption
    // as Administrator.
    QTest::newRow("other level A")
        << true << "Boss"
        << "A" << true << true << "Rostavo - Administrator" << false << true;
    // M opens the manager's controls and not the administrator's; A opens both groups.
    QTest::newRow("manager") << true << "Mia"
                             << "M" << true << false << "Rostavo - Mia" << false << true;
    QTest::newRow("user") << true << "Ulf"
                          << "U" << false << false << "Rostavo - Ulf" << false << true;
    // Levels are compared with regard to case, and a level other than A or M gives neither right.
    QTest::newRow("lower-case a is a user")
        << true << "Al"
        << "a" << false << false << "Rostavo - Al" << false << true;
    QTest::newRow("empty level") << true << "Ed"
                                 << "" << false << false << "Rostavo - Ed" << false << true;
}

void TestSecurity::rights()
{
    QFETCH(bool, enabled);
    QFETCH(QString, loginId);
    QFETCH(QString, level);
    QFETCH(bool, manager);
    QFETCH(bool, admin);
    QFETCH(QString, caption);
    QFETCH(bool, login1);
    QFETCH(bool, logout1);

    // An empty column becomes a null QChar, the form for no level; at(0) on an empty string would
    // be out of range.
    const LoginRights rights(enabled, loginId, level.isEmpty() ? QChar() : level.at(0));
    QCOMPARE(rights.isManager(), manager);
    QCOMPARE(rights.isAdministrator(), admin);
    QCOMPARE(rights.caption(), caption);
    QCOMPARE(rights.login1Enabled(), login1);
    QCOMPARE(rights.logout1Enabled(), logout1);
    QCOMPARE(rights.changePassword1Enabled(), logout1);

    const QHash<QString, bool> states = rights.controlStates();
    const QStringList managerOnes{"cboPerson", "btnAutoSchedule", "btnDataManager",
                                  "AssignEmployeesToSchedule1", "DataManager1"};
    const QStringList adminOnes{"btnOptions", "Options1", "popGrid", "Deleteworkperiod1"};
    // The loops below would not notice a control added to controlStates; the size does. Such a
    // control has to be entered in one of the two lists.
    QCOMPARE(states.size(), managerOnes.size() + adminOnes.size());
    for (const QString &name : managerOnes) {
        // value() gives false for an unknown name, which would look right in the rows without the
        // right, so the name is checked first.
        QVERIFY2(states.contains(name), qPrintable(name));
        QCOMPARE(states.value(name), manager);
        QCOMPARE(rights.isEnabled(name), manager);
    }
    for (const QString &name : adminOnes) {
        QVERIFY2(states.contains(name), qPrintable(name));
        QCOMPARE(states.value(name), admin);
    }
    // A name that controlStates does not hold counts as enabled, even with nobody logged in. A
    // control is restricted by its entry there.
    QVERIFY(rights.isEnabled(QStringLiteral("btnPrint")));
}

void TestSecurity::loginCommand_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("flagFile");
    QTest::addColumn<QString>("loggedIn"); // CurrentLoginID before the command
    QTest::addColumn<int>("dialogResult"); // 0: the dialog must not be shown
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("missingMessage");

    const int unchanged = int(LoginOutcome::Unchanged);
    const int loggedIn = int(LoginOutcome::LoggedIn);
    const int close = int(LoginOutcome::CloseMainWindow);
    // The flag file is absent here too, but with the log-in off it is not looked for and nothing
    // is reported.
    QTest::newRow("log-in off") << false << false << "" << 0 << unchanged << false;
    // A missing flag file is reported and no dialog appears. With nobody logged in the main window
    // closes; in the next row Mia simply stays logged in.
    QTest::newRow("no flag file, nobody") << true << false << "" << 0 << close << true;
    QTest::newRow("no flag file, somebody") << true << false << "Mia" << 0 << unchanged << true;
    QTest::newRow("ok") << true << true << "" << int(LoginResult::Ok) << loggedIn << false;
    QTest::newRow("administrator")
        << true << true << "" << int(LoginResult::Yes) << loggedIn << false;
    // Cancel follows the same division as the missing file: it closes the window unless somebody
    // is already logged in.
    QTest::newRow("cancel, nobody")
        << true << true << "" << int(LoginResult::Cancel) << close << false;
    QTest::newRow("cancel, somebody")
        << true << true << "Mia" << int(LoginResult::Cancel) << unchanged << false;
    // Abort closes the window even though Mia is logged in, which is where it differs from Cancel.
    QTest::newRow("abort, somebody")
        << true << true << "Mia" << int(LoginResult::Abort) << close << false;
}

void TestSecurity::loginCommand()
{
    QFETCH(bool, enabled);
    QFETCH(bool, flagFile);
    QFETCH(QString, loggedIn);
    QFETCH(int, dialogResult);
    QFETCH(int, outcome);
    QFETCH(bool, missingMessage);

    TestFolder data;
    ScriptedPrompter prompter;
    if (flagFile)
        TSecure().CreateSecurityFile(data.path(), prompter);
    // The full stop after the file name ends the sentence of the message and is no part of the
    // path.
    if (missingMessage)
        prompter.expect(Icon::Information, QString(),
                        QStringLiteral("Cannot locate security setting file: ") + data.path() +
                            QStringLiteral("rostavo.sec."));

    QString loginId = loggedIn;
    QChar level = loggedIn.isEmpty() ? QChar() : QLatin1Char('M');
    int shown = 0;
    const LoginOutcome result =
        runLoginCommand(enabled, data.path(), LoginSession{loginId, level}, prompter, [&]() {
            ++shown;
            return LoginResult(dialogResult);
        });
    QCOMPARE(int(result), outcome);
    // A dialog shown twice, or shown in a row that expects none, fails here even if the outcome
    // happens to fit.
    QCOMPARE(shown, dialogResult == 0 ? 0 : 1);
    // The lambda does not touch the session, so the name must come out as it went in:
    // runLoginCommand leaves setting it to the dialog, even when it returns LoggedIn.
    QCOMPARE(loginId, loggedIn);
    QVERIFY_PROMPTS(prompter);
}

void TestSecurity::logoutForgetsTheLogin()
{
    TestFolder data;
    ScriptedPrompter prompter;
    TSecure().CreateSecurityFile(data.path(), prompter);
    QString loginId = QStringLiteral("Mia");
    QChar level = QLatin1Char('M');
    // The session refers to the two locals, so what the command clears shows in loginId and level
    // although session itself is const. Both must outlive it.
    const LoginSession session{loginId, level};

    // Values that a log-out does not produce, so a dialog that was not called cannot pass for one
    // that saw an empty session.
    QString idSeenByDialog = QStringLiteral("unset");
    QChar levelSeenByDialog = QLatin1Char('?');
    // The session must be cleared before the dialog opens. If that came later, Cancel would find
    // Mia still logged in and leave the window open.
    const LoginOutcome cancelled = runLogoutCommand(true, data.path(), session, prompter, [&]() {
        idSeenByDialog = loginId;
        levelSeenByDialog = level;
        return LoginResult::Cancel;
    });
    QCOMPARE(idSeenByDialog, QString());
    QCOMPARE(levelSeenByDialog, QChar());
    // Nobody is logged in any more, so a cancelled log-in ends the program.
    QCOMPARE(cancelled, LoginOutcome::CloseMainWindow);

    // Built from the cleared locals, as a check that the controls follow the log-out.
    const LoginRights afterLogout(true, loginId, level);
    QVERIFY(afterLogout.login1Enabled());
    QVERIFY(!afterLogout.logout1Enabled());
    QVERIFY(!afterLogout.changePassword1Enabled());
    QVERIFY_PROMPTS(prompter);
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSecurity)
#include "tst_security.moc"
