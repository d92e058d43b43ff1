#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

// What a log-in check found out about one EmployeeID.
struct LoginCheck
{
    bool found = false;      // the EmployeeID exists
    bool passwordOk = false; // the typed password matches the stored one
    QChar level;             // first character of Employees.Level; set only when passwordOk
    bool expired = false;    // set only when passwordOk and passwords expire
};

// The account operations the log-in and change-password dialogs need. The data module provides
// them over the Employees table; the dialogs never reach the data themselves.
class AccountService
{
public:
    virtual ~AccountService() = default;
    virtual LoginCheck CheckLogin(const QString &employeeId, const QString &password) = 0;
    // True when the old password matched and the new one is stored.
    virtual bool ChangePassword(const QString &employeeId, const QString &oldPassword,
                                const QString &newPassword) = 0;
    // Clears `list` and fills it with every EmployeeID in key order, after making sure the
    // "Administrator" employee exists with level "A".
    virtual void ListEmployeeIDs(QStringList &list) = 0;
};

// Who is logged in: the settings object's CurrentLoginID and CurrentLevel, which the log-in
// commands and dialogs change in place.
struct LoginSession
{
    QString &CurrentLoginID; // empty when nobody is logged in
    QChar &CurrentLevel;     // 'A', 'M', 'U' or QChar() for nobody
};

// Whether a password last changed on `lastChanged` has expired by `today`: a month counts as 30
// days, and the password is still good on the last of them. A password never changed (invalid
// date) counts from 30 December 1899 and has long expired.
bool passwordExpired(bool expirePassword, quint16 monthsPasswordExpires, const QDate &lastChanged,
                     const QDate &today);

// The name of the operating-system account running the program, trimmed; "Blank" when that
// name is empty and "Error" when it cannot be read at all.
QString GetWindowsUserName();
// The rule above applied to a name as read (`readOk` false when no name could be read).
QString windowsUserNameFrom(const QString &raw, bool readOk);
// The key the Users table keeps for an account name: its first 30 characters.
QString usersLoginIdFor(const QString &userName);
