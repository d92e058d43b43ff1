/*
 * Finds the name of the account running the program and holds the rules for password age and for
 * the length of a stored login key. Each way of reading the name ends in the same clean-up
 * function.
 */
#include "settings/Accounts.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <lmcons.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

QString windowsUserNameFrom(const QString &raw, bool readOk)
{
    if (!readOk)
        return QStringLiteral("Error");
    qsizetype first = 0;
    qsizetype last = raw.size() - 1;
    // Control characters go as well as spaces, but only at the ends. In a name of nothing else,
    // first passes last and the result is empty.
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
    // On success the size includes the terminating null: "anna" gives 5, and 4 characters are
    // taken.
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

bool passwordExpired(bool expirePassword, quint16 monthsPasswordExpires, const QDate &lastChanged,
                     const QDate &today)
{
    if (!expirePassword)
        return false;
    const QDate from = lastChanged.isValid() ? lastChanged : QDate(1899, 12, 30);
    // With one month, a password changed on 1 March expires on 1 April; with zero months, on the
    // day after the change.
    return today > from.addDays(30 * qint64(monthsPasswordExpires));
}

QString usersLoginIdFor(const QString &userName)
{
    return userName.left(30);
}
