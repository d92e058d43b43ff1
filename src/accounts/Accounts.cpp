#include "accounts/Accounts.h"

#include "common/Clock.h"
#include "common/Passwords.h"
#include "common/Prompter.h"
#include "data/OpenTableSafely.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Table.h"
#include "settings/Config.h"

#include <QSqlQuery>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <lmcons.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

// The result is never empty: a failed read gives "Error", and a name with nothing left after
// trimming gives "Blank". Spaces and control characters are cut from both ends only, so those
// inside a name stay. For three spaces, first ends at 3 and last stays at 2, which makes the
// length 0.
QString windowsUserNameFrom(const QString &raw, bool readOk)
{
    if (!readOk)
        return QStringLiteral("Error");
    qsizetype first = 0;
    qsizetype last = raw.size() - 1;
    while (first <= last && raw.at(first).unicode() <= 0x20)
        ++first;
    while (last >= first && raw.at(last).unicode() <= 0x20)
        --last;
    const QString name = raw.mid(first, last - first + 1);
    return name.isEmpty() ? QStringLiteral("Blank") : name;
}

QString GetWindowsUserName()
{
#ifdef Q_OS_WIN
    wchar_t buffer[UNLEN + 1];
    DWORD size = UNLEN + 1;
    if (!GetUserNameW(buffer, &size))
        return windowsUserNameFrom(QString(), false);
    // On success the size counts the closing null character, which must not become part of the
    // name.
    return windowsUserNameFrom(QString::fromWCharArray(buffer, int(size) - 1), true);
#else
    // The account's entry in the user database names it; a process running under a user id
    // without one (some containers) still has the name its session was started with.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return windowsUserNameFrom(QString::fromLocal8Bit(pw->pw_name), true);
    if (qEnvironmentVariableIsSet("USER"))
        return windowsUserNameFrom(qEnvironmentVariable("USER"), true);
    return windowsUserNameFrom(QString(), false);
#endif
}

// A month counts as 30 days and the last day is still good. A password changed on 1 January 2024
// with 3 months allowed lasts 90 days, to 31 March, and is expired from 1 April.
bool passwordExpired(bool expirePassword, quint16 monthsPasswordExpires, const QDate &lastChanged,
                     const QDate &today)
{
    if (!expirePassword)
        return false;
    // Without a valid date the count starts in 1899, so for any ordinary number of months the
    // password is already expired.
    const QDate from = lastChanged.isValid() ? lastChanged : QDate(1899, 12, 30);
    return today > from.addDays(30 * qint64(monthsPasswordExpires));
}

// Start and end of a session both cut the name here, so that they find the same row in Users.
QString usersLoginIdFor(const QString &userName)
{
    return userName.left(30);
}

// ---- Employees and Users --------------------------------------------------------------------

namespace {

const QString AdministratorId = QStringLiteral("Administrator");

// Opens the table if needed and puts it on its primary index, ready for a key search.
void openOnPrimaryIndex(Table &table, Prompter &prompter)
{
    OpenTableSafely(table, prompter);
    table.setIndexName(QString());
}

// A password written over must not linger in the free space of the file, where any copy of it
// would still give it away: have the engine zero what it frees on this connection.
void eraseFreedSpace(Table &table)
{
    QSqlQuery pragma(table.database().sqlDatabase());
    pragma.exec(QStringLiteral("PRAGMA secure_delete = ON"));
}

// An empty text gives the null character, since at(0) needs at least one.
QChar firstCharacter(const QString &text)
{
    return text.isEmpty() ? QChar() : text.at(0);
}

} // namespace

// An unknown id returns the result untouched, and a wrong password sets only found. Level and
// expired are filled in after the password has matched. An expired password still has passwordOk
// set, so the caller must look at expired as well.
LoginCheck CheckLogin(Table &employees, Prompter &prompter, const QString &employeeId,
                      const QString &password, bool expirePassword, quint16 monthsPasswordExpires,
                      const Clock &clock)
{
    LoginCheck check;
    openOnPrimaryIndex(employees, prompter);
    if (!employees.findKey({employeeId}))
        return check;
    check.found = true;

    const QString stored = employees.asString(QStringLiteral("Password"));
    check.passwordOk = passwordMatches(stored, password);
    if (!check.passwordOk)
        return check;

    if (!isPasswordHash(stored)) {
        // A password kept in the clear by an earlier version: store its hash now. Should another
        // copy hold the row, the log-in still succeeds and the next one tries again.
        try {
            // Has to come before the post, because that is when the space of the old text is
            // freed.
            eraseFreedSpace(employees);
            if (employees.edit()) {
                employees.setValue(QStringLiteral("Password"), storedPasswordFor(password));
                employees.post();
                employees.flush();
            }
        } catch (const EngineError &) {
            // The error may come from edit itself or from flush after the post, when there is no
            // open edit to cancel.
            if (employees.state() == DataSet::State::Edit)
                employees.cancel();
        }
    }

    check.level = firstCharacter(employees.asString(QStringLiteral("Level")));
    // Storing the hash leaves PasswordLastChanged alone, so the age still counts from the last
    // real change.
    check.expired =
        passwordExpired(expirePassword, monthsPasswordExpires,
                        employees.asDate(QStringLiteral("PasswordLastChanged")), clock.today());
    return check;
}

// Returns false for an unknown id, a wrong old password or a refused edit, with nothing changed.
// An engine error while writing is passed on to the caller after the edit is cancelled.
bool ChangePassword(Table &employees, Prompter &prompter, const QString &employeeId,
                    const QString &oldPassword, const QString &newPassword, const Clock &clock)
{
    openOnPrimaryIndex(employees, prompter);
    if (!employees.findKey({employeeId}))
        return false;
    if (!passwordMatches(employees.asString(QStringLiteral("Password")), oldPassword))
        return false;
    eraseFreedSpace(employees);
    if (!employees.edit())
        return false;
    try {
        employees.setValue(QStringLiteral("Password"), storedPasswordFor(newPassword));
        // Posted together with the password, so a new one never keeps the age of the old.
        employees.setValue(QStringLiteral("PasswordLastChanged"), clock.today());
        employees.post();
    } catch (...) {
        employees.cancel();
        throw;
    }
    employees.flush();
    return true;
}

void ListEmployeeIDs(Table &employees, Prompter &prompter, QStringList &list,
                     const QString &initialAdminPassword)
{
    list.clear();
    // An open table reads its rows again only when they changed since (findKey checks), so a
    // refill of the window does not read every employee's ID once more.
    OpenTableSafely(employees, prompter);
    employees.setIndexName(QString());

    if (employees.findKey({AdministratorId})) {
        if (employees.asString(QStringLiteral("Level")) != QLatin1String("A") && employees.edit()) {
            employees.setValue(QStringLiteral("Level"), QStringLiteral("A"));
            employees.post();
            employees.flush();
        }
    } else {
        // The password is what the administrator will type: trimmed and at most ten characters.
        const QString password = trimPassword(initialAdminPassword).left(kMaxPasswordLength);
        employees.append();
        try {
            employees.setValue(QStringLiteral("EmployeeID"), AdministratorId);
            employees.setValue(QStringLiteral("FirstName"), AdministratorId);
            for (const char *field :
                 {"LastName", "Category", "Manager", "HomePhone", "CellPhone", "Address1",
                  "Address2", "City", "State", "Postal", "EMail", "Notes"})
                employees.setValue(QLatin1String(field), QString());
            for (const char *field : {"MinimumHours", "MaximumHours", "Priority", "Color"})
                employees.setValue(QLatin1String(field), 0);
            employees.setValue(QStringLiteral("Password"), hashPassword(password));
            employees.setValue(QStringLiteral("Level"), QStringLiteral("A"));
            employees.post(); // PasswordLastChanged takes the table's default, today
        } catch (...) {
            employees.cancel();
            throw;
        }
        employees.flush();
    }

    // Every ID in the order of the primary index, as the table read them when it opened: its
    // order's fields are read for every row at once, so no row is visited one by one.
    const int id = employees.fieldIndex(QStringLiteral("EmployeeID"));
    const int rows = employees.recordCount();
    list.reserve(rows);
    for (int r = 0; r < rows; ++r)
        list << employees.valueAt(r, id).toString();
}

namespace {

// Finds the account's row or starts a new one, sets it with `fill` and posts it.
template <typename Fill>
void writeUsersRow(Table &users, Prompter &prompter, const QString &loginId, Fill fill)
{
    OpenTableSafely(users, prompter);
    if (!users.isOpen())
        return; // OpenTableSafely has said why
    users.setIndexName(QString());
    if (users.findKey({loginId})) {
        if (!users.edit())
            return;
    } else {
        users.append();
    }
    try {
        users.setValue(QStringLiteral("LoginID"), loginId);
        // Runs between edit or append and post, so the caller's function should only set fields of
        // this row.
        fill();
        users.post();
    } catch (...) {
        users.cancel();
        throw;
    }
    users.flush();
}

} // namespace

// Clearing LastOut along with setting LastIn means that a row without LastOut belongs to a session
// whose end has not been recorded. Engine errors become a message, so a failed record does not
// stop the caller.
void LogUserStart(Table &users, Prompter &prompter, const QString &userName, const Clock &clock)
{
    const QString loginId = usersLoginIdFor(userName);
    if (loginId.isEmpty())
        return;
    try {
        writeUsersRow(users, prompter, loginId, [&]() {
            users.setValue(QStringLiteral("LastIn"), clock.now());
            users.clear(QStringLiteral("LastOut"));
        });
    } catch (const EngineError &e) {
        prompter.information(e.message());
    }
}

void LogUserEnd(Database &db, Table &users, Prompter &prompter, const QString &userName,
                const Clock &clock)
{
    const QString loginId = usersLoginIdFor(userName);
    if (loginId.isEmpty())
        return;
    try {
        // By the end of a session the connection may be closed or the table absent; then there is
        // nothing to record, and returning here avoids trying to open it.
        if (!db.isConnected() || !db.tableExists(QStringLiteral("Users")))
            return;
        writeUsersRow(users, prompter, loginId,
                      [&]() { users.setValue(QStringLiteral("LastOut"), clock.now()); });
    } catch (const EngineError &e) {
        prompter.information(e.message());
    }
}

// ---- EmployeeAccounts ---------------------------------------------------------------------------

EmployeeAccounts::EmployeeAccounts(Table &employees, const TConfig &config, Prompter &prompter,
                                   const Clock &clock)
    : m_employees(employees), m_config(config), m_prompter(prompter), m_clock(clock)
{
}

LoginCheck EmployeeAccounts::CheckLogin(const QString &employeeId, const QString &password)
{
    // The leading colons reach the free function; without them the name would mean this member.
    // The expiry settings are read on each call, so a change applies from the next log-in.
    return ::CheckLogin(m_employees, m_prompter, employeeId, password, m_config.ExpirePassword,
                        m_config.MonthsPasswordExpires, m_clock);
}

bool EmployeeAccounts::ChangePassword(const QString &employeeId, const QString &oldPassword,
                                      const QString &newPassword)
{
    return ::ChangePassword(m_employees, m_prompter, employeeId, oldPassword, newPassword, m_clock);
}

void EmployeeAccounts::ListEmployeeIDs(QStringList &list)
{
    ::ListEmployeeIDs(m_employees, m_prompter, list, m_config.InitialAdminPassword);
}
