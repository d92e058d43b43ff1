#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

class Clock;
class Database;
class Prompter;
class TConfig;
class Table;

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

// ---- The accounts in the Employees and Users tables ---------------------------------------------
//
// Each takes the data module's table object, opens it with OpenTableSafely (whose failures are
// shown through `prompter`) and leaves it open. Passwords are stored as argon2id hashes; a clear
// value from an earlier version is compared as it stands and replaced by its hash at the first
// successful log-in. Engine errors not named below reach the caller.

// Looks the EmployeeID up by the primary index and checks the typed password against it.
LoginCheck CheckLogin(Table &employees, Prompter &prompter, const QString &employeeId,
                      const QString &password, bool expirePassword, quint16 monthsPasswordExpires,
                      const Clock &clock);

// Stores the new password (trimmed, hashed) with today's date when the old one matches; posts
// and flushes. False, changing nothing, for an unknown EmployeeID or a wrong old password.
bool ChangePassword(Table &employees, Prompter &prompter, const QString &employeeId,
                    const QString &oldPassword, const QString &newPassword, const Clock &clock);

// Clears `list` and fills it with every EmployeeID in primary-index order. First makes sure the
// employee "Administrator" exists with level "A": a changed level is set back, a missing record
// is created with `initialAdminPassword` (the deployment setting; trimmed and cut to what a user
// can type, then hashed).
void ListEmployeeIDs(Table &employees, Prompter &prompter, QStringList &list,
                     const QString &initialAdminPassword);

// Records in Users that the account `userName` (GetWindowsUserName) started the program now, and
// clears its end. Failures are shown with their own text and go no further.
void LogUserStart(Table &users, Prompter &prompter, const QString &userName, const Clock &clock);

// Records the account's end, when the database is still connected and holds the Users table.
// Failures are shown with their own text: this runs while the program shuts down.
void LogUserEnd(Database &db, Table &users, Prompter &prompter, const QString &userName,
                const Clock &clock);

// The account operations of the dialogs over the data module's Employees table, with the
// expiry and initial-password settings read from the settings object at each call.
class EmployeeAccounts : public AccountService
{
public:
    EmployeeAccounts(Table &employees, const TConfig &config, Prompter &prompter,
                     const Clock &clock);

    LoginCheck CheckLogin(const QString &employeeId, const QString &password) override;
    bool ChangePassword(const QString &employeeId, const QString &oldPassword,
                        const QString &newPassword) override;
    void ListEmployeeIDs(QStringList &list) override;

private:
    Table &m_employees;
    const TConfig &m_config;
    Prompter &m_prompter;
    const Clock &m_clock;
};
