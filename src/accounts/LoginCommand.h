#pragma once

#include "accounts/Accounts.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;

// How the log-in dialog ended; the numbers are the system's dialog results.
enum class LoginResult : int {
    Ok = 1,     // an account other than "Administrator" logged in
    Cancel = 2, // the user gave up
    Abort = 3,  // a forced password change was cancelled
    Yes = 6,    // "Administrator" logged in
};

// What the main window lets the current user do. The window applies it after a log-in: the
// caption, the three log-in menu items and the controls that need a manager or an administrator.
class LoginRights
{
public:
    LoginRights(bool securityEnabled, const QString &currentLoginId, QChar currentLevel);

    // With log-in switched off everybody has full rights.
    bool isAdministrator() const;
    bool isManager() const; // administrators included

    // "Rostavo - Administrator" for level "A", "Rostavo - " + the EmployeeID otherwise; empty
    // while nobody is logged in, when the window keeps its own caption.
    QString caption() const;

    // "Log&in" (hidden) only while log-in is on and nobody is logged in; "Log&out" and
    // "&Change Password" only while log-in is on and somebody is.
    bool login1Enabled() const;
    bool logout1Enabled() const;
    bool changePassword1Enabled() const;

    // Enabled state of every control a level governs, keyed by the control's name. "popGrid"
    // stands for the schedule grid's automatic pop-up menu.
    QHash<QString, bool> controlStates() const;
    // Whether the named control is enabled; controls no level governs always are.
    bool isEnabled(const QString &controlName) const;

    static const QStringList &managerControls();
    static const QStringList &administratorControls();

private:
    bool m_securityEnabled;
    QString m_loginId;
    QChar m_level;
};

// The log-in command from "log-in switched off?" onwards: shows the dialog through
// `runLoginDialog` when log-in is on and tells the main window what follows.
enum class LoginOutcome {
    Unchanged,       // nothing to apply (log-in off, or a cancelled log-in kept the current one)
    LoggedIn,        // apply LoginRights, select CurrentLoginID, refill the schedule
    CloseMainWindow, // nobody may use the program now: close the main window
};

LoginOutcome runLoginCommand(bool securityEnabled, const QString &dataPath,
                             const LoginSession &session, Prompter &prompter,
                             const std::function<LoginResult()> &runLoginDialog);

// The log-out command: forgets who was logged in, then runs the log-in command.
LoginOutcome runLogoutCommand(bool securityEnabled, const QString &dataPath,
                              const LoginSession &session, Prompter &prompter,
                              const std::function<LoginResult()> &runLoginDialog);
