/*
 * Asks for an EmployeeID and password, checks them through the account service and writes the new
 * login into the session, whose references reach the caller's own values. Each showing clears the
 * password and refills the ID list. A successful check sets the level, then the ID, and for an
 * expired password runs the change dialog, which needs that ID. A wrong ID or password keeps the
 * dialog open; otherwise the code given to done() says how the log-in ended.
 */
#include "accounts/ui/fLogin.h"

#include "accounts/LoginCommand.h"
#include "accounts/ui/fChangePassword.h"
#include "common/Prompter.h"

#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Limits what is typed, not what is picked: an EmployeeID may be longer than the box lets one
// type (25 against 15), and choosing it from the list or completing it must keep it whole. A key
// or a paste is refused only where it would make a text past the limit longer still.
class TypedLengthEdit : public QLineEdit
{
public:
    TypedLengthEdit(int maxTyped, QWidget *parent) : QLineEdit(parent), m_maxTyped(maxTyped) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Typing or pasting replaces the selected text, so only the rest counts as kept. This
        // includes the tail that inline completion adds and selects.
        const qsizetype kept = text().size() - selectedText().size();
        // The limit is the larger of m_maxTyped and the present length. With a limit of 15, a
        // picked ID of 25 characters leaves 25 - 25 = 0 with nothing selected and 25 - 20 = 5 with
        // five selected; a text of 10 leaves 15 - 10 = 5.
        const qsizetype room = qMax<qsizetype>(m_maxTyped, text().size()) - kept;
        if (event->matches(QKeySequence::Paste)) {
            QString pasted = QGuiApplication::clipboard()->text();
            // Removed before the split so that none is left at the end of the first line:
            // "E7\r\nE8" pastes as "E7".
            pasted.remove(QLatin1Char('\r'));
            pasted = pasted.section(QLatin1Char('\n'), 0, 0);
            if (!isReadOnly())
                insert(pasted.left(qMax<qsizetype>(0, room)));
            // The base class is not called for a paste, or it would insert the whole clipboard
            // text as well.
            event->accept();
            return;
        }
        const QString typed = event->text();
        // Backspace, the arrows and similar keys carry no printable text, so they reach the base
        // class even when room is 0.
        if (!typed.isEmpty() && typed.at(0).isPrint() && typed.size() > room) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    int m_maxTyped;
};

} // namespace

TfrmLogin::TfrmLogin(AccountService &accounts, const LoginSession &session, Prompter &prompter,
                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_accounts(accounts), m_session(session), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login Dialog"));
    setModal(true);

    lblLoginID = new QLabel(QStringLiteral("Enter LoginID:"), this);
    lblPassword = new QLabel(QStringLiteral("Enter password:"), this);

    LoginID = new QComboBox(this);
    LoginID->setObjectName(QStringLiteral("LoginID"));
    LoginID->setEditable(true);
    // Must come before the completer() call below: the completer belongs to the line edit, and
    // this replaces the one setEditable() made.
    LoginID->setLineEdit(new TypedLengthEdit(MaxTypedLoginId, LoginID));
    // Otherwise Enter would add an unknown typed ID to the list.
    LoginID->setInsertPolicy(QComboBox::NoInsert);
    LoginID->completer()->setCompletionMode(QCompleter::InlineCompletion);
    LoginID->setEditText(QStringLiteral("Administrator"));
    LoginID->setMinimumContentsLength(MaxTypedLoginId);

    edtPassword = makePasswordEdit(this, QStringLiteral("edtPassword"));
    lblLoginID->setBuddy(LoginID);
    lblPassword->setBuddy(edtPassword);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblLoginID, 0, 0);
    grid->addWidget(LoginID, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogin::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this]() { Q_EMIT helpRequested(HelpTopic); });
    setTabOrder(LoginID, edtPassword);
    setTabOrder(edtPassword, btnOK);
}

void TfrmLogin::reject()
{
    // Ends with 2 instead of QDialog's 0, so that the log-in command receives a LoginResult.
    done(int(LoginResult::Cancel));
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    edtPassword->clear();
    // Refilling the list must not lose what the box shows ("Administrator" at first).
    const QString shown = LoginID->currentText();
    QStringList ids;
    m_accounts.ListEmployeeIDs(ids);
    LoginID->clear();
    LoginID->addItems(ids);
    // Adding items to an emptied box selects the first of them, so the saved text can go back only
    // after addItems().
    LoginID->setEditText(shown);
    LoginID->setFocus();
}

void TfrmLogin::btnOKClick()
{
    const QString loginId = LoginID->currentText();
    const LoginCheck check = m_accounts.CheckLogin(loginId, edtPassword->text());
    // A wrong password leaves the level alone, so a user already logged in keeps it if the dialog
    // is then cancelled.
    if (check.passwordOk)
        m_session.CurrentLevel = check.level;

    if (!check.found) {
        m_prompter.information(QStringLiteral("Invalid LoginID."));
        LoginID->setFocus();
        return;
    }
    if (!check.passwordOk) {
        m_prompter.information(QStringLiteral("Password incorrect."));
        edtPassword->clear();
        edtPassword->setFocus();
        return;
    }

    // Stored before the expiry branch because the change dialog passes this ID to
    // ChangePassword().
    m_session.CurrentLoginID = loginId;
    if (check.expired) {
        m_prompter.information(
            QStringLiteral("Your password is too old please change your password now."));
        TfrmChangePassword change(m_accounts, m_session, m_prompter, this);
        connect(&change, &TfrmChangePassword::helpRequested, this, &TfrmLogin::helpRequested);
        if (change.exec() != int(LoginResult::Ok)) {
            done(int(LoginResult::Abort));
            return;
        }
    }
    // The comparison is case-sensitive, so "administrator" would end with Ok; runLoginCommand()
    // treats both codes alike.
    done(int(loginId == QLatin1String("Administrator") ? LoginResult::Yes : LoginResult::Ok));
}
