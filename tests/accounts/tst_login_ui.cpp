/*
 * Drives the login and change-password dialogs through their own widgets and checks the dialog
 * result, the prompts raised and what ends up in the Employees table. init() builds a fresh
 * database folder, configuration and fixed clock for each run and fills in four accounts; a test
 * may then alter them before it opens a dialog. A dialog gets the account service, the pair of
 * session variables and a scripted prompter, and a successful login shows up in those session
 * variables. Expected messages have to be scripted before the click that raises them, and
 * QVERIFY_PROMPTS afterwards compares script and reality.
 */
#include "accounts/Accounts.h"
#include "accounts/LoginCommand.h"
#include "accounts/ui/fChangePassword.h"
#include "accounts/ui/fLogin.h"
#include "common/Clock.h"
#include "common/Passwords.h"
#include "common/Prompter.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Table.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

using Icon = Prompter::Icon;

namespace {

// A data folder made as the program makes one; the dialogs reach it through the accounts of the
// data module's Employees table object.
class AccountsFixture
{
public:
    // config takes the addresses of members declared above it, so it can sit in the initializer
    // list. The database objects are built in the body because the folder must hold a database
    // before one can be opened on it.
    AccountsFixture() : config(&tablePrompter, program.path(), userRoot.path())
    {
        Schema::createDatabase(data.path());
        db = std::make_unique<Database>(data.path());
        employees = std::make_unique<Table>(*db, QStringLiteral("Employees"));
        service = std::make_unique<EmployeeAccounts>(*employees, config, tablePrompter, clock);
    }

    // Lets a test pass *m_accounts straight to a dialog constructor that wants the account
    // service.
    operator AccountService &() { return *service; }

    // Adds or replaces an employee with the password stored as given.
    void add(const QString &id, const QString &storedPassword, const QString &level,
             const QDate &changed)
    {
        // Works through a Table object of its own, so the position and state of `employees`, which
        // the service uses, are not touched by test set-up.
        Table t(*db, QStringLiteral("Employees"));
        t.open();
        // Looking the key up first makes a second add() for the same ID replace the record. The
        // expiry tests rely on this to give an account from init() an older date.
        if (t.findKey({id}))
            t.edit();
        else
            t.append();
        t.setValue(QStringLiteral("EmployeeID"), id);
        t.setValue(QStringLiteral("Password"), storedPassword);
        t.setValue(QStringLiteral("Level"), level);
        // An invalid QDate is written as a null value and not as a date. Tests use that for a
        // password that was never changed.
        t.setValue(QStringLiteral("PasswordLastChanged"), changed.isValid() ? changed : QVariant());
        t.post();
    }
    // An ID that is not in the table is ignored, so the call can be repeated.
    void remove(const QString &id)
    {
        Table t(*db, QStringLiteral("Employees"));
        t.open();
        if (t.findKey({id}))
            t.deleteRecord();
    }
    // Reads the record afresh on each call, so a test sees what was really posted. A missing
    // employee gives an invalid QVariant, which storedPassword() turns into an empty string and
    // changed() into an invalid date.
    QVariant stored(const QString &id, const QString &field) const
    {
        Table t(*db, QStringLiteral("Employees"));
        t.open();
        return t.findKey({id}) ? t.value(field) : QVariant();
    }
    QString storedPassword(const QString &id) const
    {
        return stored(id, QStringLiteral("Password")).toString();
    }
    QDate changed(const QString &id) const
    {
        return stored(id, QStringLiteral("PasswordLastChanged")).toDate();
    }

    // The order of these members matters. They are built from top to bottom, so the folders and
    // the prompter exist before config uses them, and destroyed from bottom to top, so the service
    // goes before the table, the table before the database and the database before its folder.
    TestFolder data, program, userRoot;
    ScriptedPrompter tablePrompter; // table errors: none expected
    // Time stands still at 6 May 2024 until a test advances it, which keeps the expiry dates below
    // exact.
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0))};
    TConfig config;
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> employees;
    std::unique_ptr<EmployeeAccounts> service;
};

// Hashing is slow on purpose; the fixtures share one hash per password.
QString hashed(const QString &password)
{
    // The static map lives as long as the test program, so init() pays for a password's hash once
    // and later calls reuse the same stored string.
    static QHash<QString, QString> cache;
    auto it = cache.find(password);
    if (it == cache.end())
        it = cache.insert(password, hashPassword(password));
    return *it;
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each of them,
// and again for each data row. A slot ending in _data supplies the rows for the slot of the same
// name.
class TestLoginUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void loginDialogControls();
    void changePasswordDialogControls();
    void typedLoginIdLimited();
    void login_data();
    void login();
    void wrongPasswordClearsAndRefocuses();
    void unknownLoginId();
    void expiry_data();
    void expiry();
    void forcedChangeCancelledAborts();
    void changePassword_data();
    void changePassword();
    void changePasswordRetryAfterWrongOld();
    void helpTopics();
    void folderFromEarlierVersion();

private:
    // Runs `act` on the next modal dialog of type T once the event loop shows it.
    template <typename T> void onNextModal(std::function<void(T *)> act)
    {
        // The zero timer fires as soon as an event loop runs, so this must be called before the
        // click that opens the modal dialog, since that click does not return until the dialog
        // closes. Nothing in between may process events, or the timer would fire with no modal
        // dialog there and the check would fail. A failed QVERIFY leaves just the lambda, not the
        // test function.
        QTimer::singleShot(0, this, [act]() {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            act(dialog);
        });
    }

    std::unique_ptr<AccountsFixture> m_accounts;
    // The session as the dialogs see it, handed over as {m_loginId, m_level}. The login dialog
    // changes both on success; the change-password dialog takes from m_loginId whose password to
    // change.
    QString m_loginId;
    QChar m_level;
};

// Starts from four accounts: two of level A, one M and one U. Their passwords were changed today,
// so none is too old until a test adds the account again with another date.
void TestLoginUi::init()
{
    m_accounts = std::make_unique<AccountsFixture>();
    const QDate today = m_accounts->clock.today();
    m_accounts->add(QStringLiteral("Administrator"), hashed(QStringLiteral("root")),
                    QStringLiteral("A"), today);
    m_accounts->add(QStringLiteral("Boss"), hashed(QStringLiteral("boss")), QStringLiteral("A"),
                    today);
    m_accounts->add(QStringLiteral("Mia"), hashed(QStringLiteral("Mia-pw")), QStringLiteral("M"),
                    today);
    m_accounts->add(QStringLiteral("Ulf"), hashed(QStringLiteral("ulf")), QStringLiteral("U"),
                    today);
    // The test object is shared by all tests, so the session left by the previous one has to be
    // wiped.
    m_loginId.clear();
    m_level = QChar();
}

void TestLoginUi::cleanup()
{
    // Checked here for all tests at once, and before the reset, because the prompter is part of
    // the fixture being destroyed.
    QVERIFY_PROMPTS(m_accounts->tablePrompter);
    m_accounts.reset();
}

void TestLoginUi::loginDialogControls()
{
    ScriptedPrompter prompter;
    TfrmLogin dlg(*m_accounts, {m_loginId, m_level}, prompter);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Login Dialog"));
    // Without a close button or system menu the user has to leave through the dialog's own buttons
    // or keys, so the caller gets a defined result.
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(dlg.lblLoginID->text(), QStringLiteral("Enter LoginID:"));
    QCOMPARE(dlg.lblPassword->text(), QStringLiteral("Enter password:"));
    QCOMPARE(dlg.LoginID->objectName(), QStringLiteral("LoginID"));
    QVERIFY(dlg.LoginID->isEditable());
    QCOMPARE(dlg.LoginID->currentText(), QStringLiteral("Administrator"));
    QCOMPARE(dlg.edtPassword->objectName(), QStringLiteral("edtPassword"));
    QCOMPARE(dlg.edtPassword->maxLength(), 10);
    QCOMPARE(dlg.edtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(dlg.btnOK->text(), QStringLiteral("&OK"));
    QVERIFY(dlg.btnOK->isDefault());
    QCOMPARE(dlg.btnCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(dlg.btnHelp->text(), QStringLiteral("&Help"));

    // Showing it clears the password and fills the list, restoring the Administrator.
    dlg.edtPassword->setText(QStringLiteral("left"));
    dlg.show();
    QCOMPARE(dlg.edtPassword->text(), QString());
    QStringList items;
    for (int i = 0; i < dlg.LoginID->count(); ++i)
        items << dlg.LoginID->itemText(i);
    QCOMPARE(items, (QStringList{"Administrator", "Boss", "Mia", "Ulf"}));
    QCOMPARE(dlg.LoginID->currentText(), QStringLiteral("Administrator"));

    dlg.btnCancel->click();
    QCOMPARE(dlg.result(), int(LoginResult::Cancel));
    QVERIFY(!dlg.isVisible());
    // Cancelling must not leave a half-made session behind.
    QCOMPARE(m_loginId, QString());
    QVERIFY_PROMPTS(prompter);
}

void TestLoginUi::changePasswordDialogControls()
{
    ScriptedPrompter prompter;
    m_loginId = QStringLiteral("Mia");
    TfrmChangePassword dlg(*m_accounts, {m_loginId, m_level}, prompter);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Change Password"));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(dlg.lblOldPassword->text(), QStringLiteral("Enter old password:"));
    QCOMPARE(dlg.lblNewPassword->text(), QStringLiteral("Enter new password:"));
    QCOMPARE(dlg.lblNewPassword2->text(), QStringLiteral("Re-enter new password:"));
    for (QLineEdit *edit : {dlg.edtOldPassword, dlg.edtNewPassword, dlg.edtNewPassword2}) {
        QCOMPARE(edit->maxLength(), 10);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }
    QCOMPARE(dlg.btnOK->text(), QStringLiteral("&OK"));
    QVERIFY(dlg.btnOK->isDefault());
    QCOMPARE(dlg.btnCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(dlg.btnHelp->text(), QStringLiteral("&Help"));
    dlg.show();
    // With no close button on the window, Escape is the other way out, and it has to report the
    // same result as the Cancel button.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(LoginResult::Cancel));
    QVERIFY_PROMPTS(prompter);
}

void TestLoginUi::typedLoginIdLimited()
{
    const QString longId = QStringLiteral("Maximilian-Alexander-X"); // 22 characters
    m_accounts->add(longId, hashed(QStringLiteral("max")), QStringLiteral("U"),
                    m_accounts->clock.today());
    ScriptedPrompter prompter;
    TfrmLogin dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // Typing stops at 15 characters.
    dlg.LoginID->clearEditText();
    // Twenty letters are typed; A to O are the fifteen that stay.
    QTest::keyClicks(dlg.LoginID->lineEdit(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    QCOMPARE(dlg.LoginID->currentText(), QStringLiteral("ABCDEFGHIJKLMNO"));
    // So does a paste, which keeps the part that fits.
    dlg.LoginID->clearEditText();
    QGuiApplication::clipboard()->setText(QStringLiteral("abcdefghijklmnopqrst"));
    QTest::keyClick(dlg.LoginID->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dlg.LoginID->currentText(), QStringLiteral("abcdefghijklmno"));

    // A longer EmployeeID picked from the list stays whole and logs in.
    dlg.LoginID->setCurrentIndex(dlg.LoginID->findText(longId));
    QCOMPARE(dlg.LoginID->currentText(), longId);
    // The picked ID has 22 characters, already past the limit of 15. The Z typed at its end must
    // be refused without cutting the text back to 15.
    QTest::keyClick(dlg.LoginID->lineEdit(), Qt::Key_End);
    QTest::keyClicks(dlg.LoginID->lineEdit(), QStringLiteral("Z"));
    QCOMPARE(dlg.LoginID->currentText(), longId);
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("max"));
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(LoginResult::Ok));
    QCOMPARE(m_loginId, longId);

    // The password box takes ten typed characters.
    dlg.edtPassword->clear();
    // Thirteen characters are typed and the last three, abc, are dropped.
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("0123456789abc"));
    QCOMPARE(dlg.edtPassword->text(), QStringLiteral("0123456789"));
    QVERIFY_PROMPTS(prompter);
}

void TestLoginUi::login_data()
{
    QTest::addColumn<QString>("loginId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("level");

    // The first two rows are both level A but differ in result: Yes is reserved for the
    // Administrator account, and another level A account gets Ok like the rest.
    QTest::newRow("Administrator") << "Administrator"
                                   << "root" << int(LoginResult::Yes) << "A";
    QTest::newRow("other level A") << "Boss"
                                   << "boss" << int(LoginResult::Ok) << "A";
    QTest::newRow("manager") << "Mia"
                             << "Mia-pw" << int(LoginResult::Ok) << "M";
    QTest::newRow("user") << "Ulf"
                          << "ulf" << int(LoginResult::Ok) << "U";
    // With its blanks the text is nine characters long, so it fits the box limit of ten. The
    // stored hash is of "Mia-pw", so the login works just because the outer blanks are dropped
    // first.
    QTest::newRow("blanks around the password") << "Mia"
                                                << "  Mia-pw " << int(LoginResult::Ok) << "M";
}

void TestLoginUi::login()
{
    QFETCH(QString, loginId);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(QString, level);

    ScriptedPrompter prompter;
    TfrmLogin dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    dlg.LoginID->setEditText(loginId);
    QTest::keyClicks(dlg.edtPassword, password);
    QTest::keyClick(dlg.edtPassword, Qt::Key_Return); // OK is the default button
    QCOMPARE(dlg.result(), result);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(m_loginId, loginId);
    QCOMPARE(m_level, level.at(0));
    QVERIFY_PROMPTS(prompter);
}

void TestLoginUi::wrongPasswordClearsAndRefocuses()
{
    ScriptedPrompter prompter;
    prompter.expect(Icon::Information, QString(), QStringLiteral("Password incorrect."));
    // A known level is set beforehand so that the check below can tell "left alone" from
    // "cleared".
    m_level = QLatin1Char('U');
    TfrmLogin dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    dlg.LoginID->setEditText(QStringLiteral("Mia"));
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("mia-pw")); // letter case counts
    dlg.btnOK->click();
    QVERIFY(dlg.isVisible());
    // A QDialog starts with result 0, so 0 together with a visible window means the attempt did
    // not finish the dialog.
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(dlg.edtPassword->text(), QString());
    // focusWidget() on the dialog names the child that has or would get the focus, so the check
    // holds even if the window is not the active one.
    QCOMPARE(dlg.focusWidget(), dlg.edtPassword);
    QCOMPARE(m_loginId, QString());
    QCOMPARE(m_level, QLatin1Char('U')); // left as it was
    // Checked before the second try, so the message is known to come from the first one.
    QVERIFY_PROMPTS(prompter);

    // The second try goes through.
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("Mia-pw"));
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(LoginResult::Ok));
    QCOMPARE(m_loginId, QStringLiteral("Mia"));
    QCOMPARE(m_level, QLatin1Char('M'));
    QVERIFY_PROMPTS(prompter);
}

void TestLoginUi::unknownLoginId()
{
    ScriptedPrompter prompter;
    // One message for each of the two OK clicks below.
    prompter.expect(Icon::Information, QString(), QStringLiteral("Invalid LoginID."))
        .expect(Icon::Information, QString(), QStringLiteral("Invalid LoginID."));
    TfrmLogin dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    dlg.LoginID->setEditText(QStringLiteral("Nobody"));
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("x"));
    // The focus is put on the password box first; otherwise finding it on LoginID afterwards would
    // not prove that the dialog moved it.
    dlg.edtPassword->setFocus();
    dlg.btnOK->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.focusWidget(), dlg.LoginID);
    QCOMPARE(dlg.edtPassword->text(), QStringLiteral("x")); // only a wrong password is cleared

    // An ID differing from "Administrator" only in letter case is another account.
    dlg.LoginID->setEditText(QStringLiteral("administrator"));
    // This is the right password for "Administrator", so the refusal can come from nothing but the
    // ID.
    dlg.edtPassword->setText(QStringLiteral("root"));
    dlg.btnOK->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(m_loginId, QString());
    QVERIFY_PROMPTS(prompter);
}

// Both sides of a one-month limit. Counted back from 6 May 2024, 30 days gives 6 April, exactly
// one month and still valid, while 31 days gives 5 April, which is expired.
void TestLoginUi::expiry_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("expired");
    QTest::newRow("30 days: still valid") << 30 << false;
    QTest::newRow("31 days: expired") << 31 << true;
}

// An expired password does not refuse the login. The OK click first reports the old password, then
// opens the change dialog inside the same call, and the login ends with Ok once the change
// succeeds.
void TestLoginUi::expiry()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, expired);
    m_accounts->config.ExpirePassword = true;
    m_accounts->config.MonthsPasswordExpires = 1;
    const QDate today = m_accounts->clock.today();
    m_accounts->add(QStringLiteral("Ulf"), hashed(QStringLiteral("ulf")), QStringLiteral("U"),
                    today.addDays(-daysAgo));

    ScriptedPrompter prompter;
    if (expired) {
        // The order follows the flow: the login dialog's message comes first, the change dialog's
        // second. Both dialogs report to this one prompter.
        prompter
            .expect(Icon::Information, QString(),
                    QStringLiteral("Your password is too old please change your password now."))
            .expect(Icon::Information, QString(), QStringLiteral("Password changed."));
        // Has to be set up before the click on OK below, which blocks while the change dialog is
        // open.
        onNextModal<TfrmChangePassword>([this](TfrmChangePassword *change) {
            // The forced change is for the account just logged in.
            QCOMPARE(m_loginId, QStringLiteral("Ulf"));
            QTest::keyClicks(change->edtOldPassword, QStringLiteral("ulf"));
            QTest::keyClicks(change->edtNewPassword, QStringLiteral("fresh"));
            QTest::keyClicks(change->edtNewPassword2, QStringLiteral("fresh"));
            change->btnOK->click();
        });
    }
    TfrmLogin dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    dlg.LoginID->setEditText(QStringLiteral("Ulf"));
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("ulf"));
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(LoginResult::Ok));
    QCOMPARE(m_loginId, QStringLiteral("Ulf"));
    if (expired) {
        // The table holds a hash, so the new password is checked by matching it and not by
        // comparing strings.
        QVERIFY(passwordMatches(m_accounts->storedPassword(QStringLiteral("Ulf")),
                                QStringLiteral("fresh")));
        // The date must move from 31 days ago to today, or the next login would ask for a change
        // again.
        QCOMPARE(m_accounts->changed(QStringLiteral("Ulf")), today);
    }
    QVERIFY_PROMPTS(prompter);
}

// Logging in with the right password is not enough when the forced change is refused: the login
// ends with Abort, which is distinct from a plain Cancel, and the old password stays in place.
void TestLoginUi::forcedChangeCancelledAborts()
{
    m_accounts->config.ExpirePassword = true;
    m_accounts->add(QStringLiteral("Administrator"), hashed(QStringLiteral("root")),
                    QStringLiteral("A"), QDate()); // never changed
    ScriptedPrompter prompter;
    prompter.expect(Icon::Information, QString(),
                    QStringLiteral("Your password is too old please change your password now."));
    onNextModal<TfrmChangePassword>([](TfrmChangePassword *change) { change->btnCancel->click(); });
    TfrmLogin dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    // No ID is entered because the dialog opens with Administrator already chosen.
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("root"));
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(LoginResult::Abort));
    QVERIFY(!dlg.isVisible());
    QVERIFY(passwordMatches(m_accounts->storedPassword(QStringLiteral("Administrator")),
                            QStringLiteral("root")));
    QVERIFY_PROMPTS(prompter);
}

void TestLoginUi::changePassword_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("newPassword2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");  // the box focused after the message; empty: closed
    QTest::addColumn<QString>("stored"); // the password that works afterwards

    QTest::newRow("changed") << "Mia-pw"
                             << "new1"
                             << "new1"
                             << "Password changed."
                             << ""
                             << "new1";
    // The hash must match "new1", so the blanks are dropped before the password is stored.
    QTest::newRow("blanks around new") << "Mia-pw"
                                       << " new1 "
                                       << " new1 "
                                       << "Password changed."
                                       << ""
                                       << "new1";
    QTest::newRow("mismatch") << "Mia-pw"
                              << "new1"
                              << "new2"
                              << "Passwords do not match."
                              << "edtNewPassword"
                              << "Mia-pw";
    QTest::newRow("letter case mismatch") << "Mia-pw"
                                          << "new1"
                                          << "NEW1"
                                          << "Passwords do not match."
                                          << "edtNewPassword"
                                          << "Mia-pw";
    // The old password is wrong here as well, yet the mismatch is what gets reported. This pins
    // the order of the checks: the new pair is compared before the old password is looked at.
    QTest::newRow("mismatch before wrong old") << "wrong"
                                               << "a"
                                               << ""
                                               << "Passwords do not match."
                                               << "edtNewPassword"
                                               << "Mia-pw";
    // Two empty boxes match each other, so this input passes the comparison and is stopped by the
    // check for blanks.
    QTest::newRow("blank") << "Mia-pw"
                           << ""
                           << ""
                           << "Passwords cannot be blank."
                           << "edtNewPassword"
                           << "Mia-pw";
    // The new pair is equal and not blank, so the old password, wrong in its letter case, is the
    // one fault left to report.
    QTest::newRow("wrong old") << "mia-pw"
                               << "new1"
                               << "new1"
                               << "Invalid password."
                               << "edtOldPassword"
                               << "Mia-pw";
}

void TestLoginUi::changePassword()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, newPassword2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, stored);

    // init() dated the password 6 May; the clock now shows 9 May. Without this gap a changed date
    // and an untouched one would look the same in the checks below.
    m_accounts->clock.advanceDays(3);
    m_loginId = QStringLiteral("Mia");
    const QDate before = m_accounts->changed(m_loginId);
    ScriptedPrompter prompter;
    prompter.expect(Icon::Information, QString(), message);
    TfrmChangePassword dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    QTest::keyClicks(dlg.edtOldPassword, oldPassword);
    QTest::keyClicks(dlg.edtNewPassword, newPassword);
    QTest::keyClicks(dlg.edtNewPassword2, newPassword2);
    dlg.btnOK->click();
    QVERIFY_PROMPTS(prompter);
    QVERIFY(passwordMatches(m_accounts->storedPassword(m_loginId), stored));
    // An empty focus column marks the rows where the change succeeds: the dialog closes and the
    // date becomes today. In the other rows it stays open, with the cursor on the box to correct
    // and the date untouched.
    if (focus.isEmpty()) {
        QCOMPARE(dlg.result(), int(LoginResult::Ok));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(m_accounts->changed(m_loginId), m_accounts->clock.today());
    } else {
        QVERIFY(dlg.isVisible());
        // Compared by object name, since the data rows can hold a name but not a widget that does
        // not exist yet.
        QCOMPARE(dlg.focusWidget()->objectName(), focus);
        QCOMPARE(m_accounts->changed(m_loginId), before);
    }
}

void TestLoginUi::changePasswordRetryAfterWrongOld()
{
    m_loginId = QStringLiteral("Ulf");
    ScriptedPrompter prompter;
    prompter.expect(Icon::Information, QString(), QStringLiteral("Invalid password."))
        .expect(Icon::Information, QString(), QStringLiteral("Password changed."));
    TfrmChangePassword dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    QTest::keyClicks(dlg.edtOldPassword, QStringLiteral("nope"));
    QTest::keyClicks(dlg.edtNewPassword, QStringLiteral("Ulf2"));
    QTest::keyClicks(dlg.edtNewPassword2, QStringLiteral("Ulf2"));
    dlg.btnOK->click();
    QVERIFY(dlg.isVisible());
    // Just the old password is entered again. The second click can succeed only if the failed try
    // left both new password boxes filled.
    dlg.edtOldPassword->setText(QStringLiteral("ulf"));
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(LoginResult::Ok));
    QVERIFY(passwordMatches(m_accounts->storedPassword(m_loginId), QStringLiteral("Ulf2")));
    QVERIFY_PROMPTS(prompter);
}

void TestLoginUi::helpTopics()
{
    ScriptedPrompter prompter;
    TfrmLogin login(*m_accounts, {m_loginId, m_level}, prompter);
    // The spy must be attached before the click, as it records just the signals sent after that.
    // The first argument of the signal is the topic number, 295 here and 50 for the other dialog.
    QSignalSpy loginHelp(&login, &TfrmLogin::helpRequested);
    login.btnHelp->click();
    QCOMPARE(loginHelp.size(), 1);
    QCOMPARE(loginHelp.at(0).at(0).toInt(), 295);

    TfrmChangePassword change(*m_accounts, {m_loginId, m_level}, prompter);
    QSignalSpy changeHelp(&change, &TfrmChangePassword::helpRequested);
    change.btnHelp->click();
    QCOMPARE(changeHelp.size(), 1);
    QCOMPARE(changeHelp.at(0).at(0).toInt(), 50);
    QVERIFY_PROMPTS(prompter);
}

// Covers two repairs made along the way: a missing Administrator is created again by the time the
// login dialog is shown, and a password stored in clear is replaced by its hash when its owner
// logs in.
void TestLoginUi::folderFromEarlierVersion()
{
    // Clear passwords, and an Administrator someone deleted.
    m_accounts->remove(QStringLiteral("Administrator"));
    m_accounts->add(QStringLiteral("Ulf"), QStringLiteral("ulf-clear"), QStringLiteral("U"),
                    m_accounts->clock.today());
    // Set before the dialog is built, so it is in place when the Administrator is created again.
    m_accounts->config.InitialAdminPassword = QStringLiteral("setup");

    ScriptedPrompter prompter;
    TfrmLogin dlg(*m_accounts, {m_loginId, m_level}, prompter);
    dlg.show();
    QCOMPARE(dlg.LoginID->findText(QStringLiteral("Administrator")), 0);
    QCOMPARE(m_accounts->stored(QStringLiteral("Administrator"), QStringLiteral("Level")),
             QVariant(QStringLiteral("A")));

    dlg.LoginID->setEditText(QStringLiteral("Ulf"));
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("ulf-clear"));
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(LoginResult::Ok));
    const QString stored = m_accounts->storedPassword(QStringLiteral("Ulf"));
    QVERIFY(isPasswordHash(stored));
    QVERIFY(passwordMatches(stored, QStringLiteral("ulf-clear")));
    // Searches the raw bytes of the database file, which also catches a clear password left behind
    // outside the current record.
    QVERIFY(!TestFolder::readFile(m_accounts->db->filePath()).contains("ulf-clear"));

    // The recreated Administrator logs in with the deployment's initial password.
    m_loginId.clear();
    dlg.show();
    dlg.LoginID->setEditText(QStringLiteral("Administrator"));
    QTest::keyClicks(dlg.edtPassword, QStringLiteral("setup"));
    dlg.btnOK->click();
    QCOMPARE(dlg.result(), int(LoginResult::Yes));
    QCOMPARE(m_level, QLatin1Char('A'));
    QVERIFY_PROMPTS(prompter);
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLoginUi)
#include "tst_login_ui.moc"
