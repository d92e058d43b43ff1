#pragma once

#include "accounts/Accounts.h"

#include <QDialog>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;

// "Change Password": the logged-in employee (CurrentLoginID) types the old password and the new
// one twice. Ends with LoginResult::Ok once the password is changed, LoginResult::Cancel when
// given up.
class TfrmChangePassword : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 50;

    TfrmChangePassword(AccountService &accounts, const LoginSession &session, Prompter &prompter,
                       QWidget *parent = nullptr);

    QLabel *lblOldPassword;
    QLabel *lblNewPassword;
    QLabel *lblNewPassword2;
    QLineEdit *edtOldPassword;
    QLineEdit *edtNewPassword;
    QLineEdit *edtNewPassword2;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    void reject() override;

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();

    AccountService &m_accounts;
    LoginSession m_session;
    Prompter &m_prompter;
};

// A password box: at most ten typed characters, each shown as "*".
QLineEdit *makePasswordEdit(QWidget *parent, const QString &objectName);
