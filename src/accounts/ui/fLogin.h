#pragma once

#include "accounts/Accounts.h"

#include <QDialog>

class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Login Dialog": an EmployeeID and a password. Its result (see LoginResult) tells the log-in
// command how the log-in ended: Yes for "Administrator", Ok for any other account, Abort when a
// forced password change was cancelled, Cancel when the user gave up.
class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 295;
    static constexpr int MaxTypedLoginId = 15;

    TfrmLogin(AccountService &accounts, const LoginSession &session, Prompter &prompter,
              QWidget *parent = nullptr);

    QLabel *lblLoginID;
    QLabel *lblPassword;
    QComboBox *LoginID;
    QLineEdit *edtPassword;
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
