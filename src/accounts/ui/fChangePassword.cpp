/*
 * Builds the password-change dialog and the masked edit it shares with the log-in dialog. OK
 * compares the two new entries, refuses blank ones and only then hands the old and new text to the
 * account service under the session's CurrentLoginID, so that ID must be set beforehand. Each
 * refusal shows a message and leaves the dialog open for another try; the caller learns the result
 * from the code given to done().
 */
#include "accounts/ui/fChangePassword.h"

#include "accounts/LoginCommand.h"
#include "common/Passwords.h"
#include "common/Prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

QLineEdit *makePasswordEdit(QWidget *parent, const QString &objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // The edit applies this limit to pasted text as well as to typed keys.
    edit->setMaxLength(kMaxPasswordLength);
    edit->setEchoMode(QLineEdit::Password);
    // The mask character the users know from the earlier version.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return edit;
}

// The session is copied, but its members are references, so the copy still reads the caller's
// current ID.
TfrmChangePassword::TfrmChangePassword(AccountService &accounts, const LoginSession &session,
                                       Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_accounts(accounts), m_session(session), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
    setModal(true);

    lblOldPassword = new QLabel(QStringLiteral("Enter old password:"), this);
    lblNewPassword = new QLabel(QStringLiteral("Enter new password:"), this);
    lblNewPassword2 = new QLabel(QStringLiteral("Re-enter new password:"), this);
    edtOldPassword = makePasswordEdit(this, QStringLiteral("edtOldPassword"));
    edtNewPassword = makePasswordEdit(this, QStringLiteral("edtNewPassword"));
    edtNewPassword2 = makePasswordEdit(this, QStringLiteral("edtNewPassword2"));
    lblOldPassword->setBuddy(edtOldPassword);
    lblNewPassword->setBuddy(edtNewPassword);
    lblNewPassword2->setBuddy(edtNewPassword2);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter in any of the edit boxes presses this button.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));

    auto *grid = new QGridLayout;
    grid->addWidget(lblOldPassword, 0, 0);
    grid->addWidget(edtOldPassword, 0, 1);
    grid->addWidget(lblNewPassword, 1, 0);
    grid->addWidget(edtNewPassword, 1, 1);
    grid->addWidget(lblNewPassword2, 2, 0);
    grid->addWidget(edtNewPassword2, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmChangePassword::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmChangePassword::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this]() { Q_EMIT helpRequested(HelpTopic); });
    setTabOrder(edtOldPassword, edtNewPassword);
    setTabOrder(edtNewPassword, edtNewPassword2);
    setTabOrder(edtNewPassword2, btnOK);
}

void TfrmChangePassword::reject()
{
    // QDialog's own reject() would end with 0, which is no LoginResult. Esc comes through here as
    // well as the Cancel button.
    done(int(LoginResult::Cancel));
}

void TfrmChangePassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    edtOldPassword->setFocus();
}

void TfrmChangePassword::btnOKClick()
{
    // Compared first: "abc" against "" is reported as a mismatch, while two empty boxes are equal
    // and go on to the blank check below.
    if (edtNewPassword->text() != edtNewPassword2->text()) {
        m_prompter.information(QStringLiteral("Passwords do not match."));
        edtNewPassword->setFocus();
        return;
    }
    if (edtNewPassword->text().isEmpty() || edtNewPassword2->text().isEmpty()) {
        m_prompter.information(QStringLiteral("Passwords cannot be blank."));
        edtNewPassword->setFocus();
        return;
    }
    // The old password is checked by the service, not here. False covers an unknown ID as well as
    // a wrong old password, and both get the one message at the end.
    if (m_accounts.ChangePassword(m_session.CurrentLoginID, edtOldPassword->text(),
                                  edtNewPassword->text())) {
        m_prompter.information(QStringLiteral("Password changed."));
        // The log-in dialog continues a forced change only on Ok; it turns any other code into
        // Abort.
        done(int(LoginResult::Ok));
        return;
    }
    m_prompter.information(QStringLiteral("Invalid password."));
    edtOldPassword->setFocus();
}
