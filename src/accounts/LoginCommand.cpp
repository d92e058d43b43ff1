#include "accounts/LoginCommand.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "settings/Security.h"
#include "settings/SharedStore.h"

#include <QFileInfo>

LoginRights::LoginRights(bool securityEnabled, const QString &currentLoginId, QChar currentLevel)
    : m_securityEnabled(securityEnabled), m_loginId(currentLoginId), m_level(currentLevel)
{
}

bool LoginRights::isAdministrator() const
{
    return !m_securityEnabled || m_level == QLatin1Char('A');
}

bool LoginRights::isManager() const
{
    return isAdministrator() || m_level == QLatin1Char('M');
}

QString LoginRights::caption() const
{
    if (m_loginId.isEmpty())
        return QString();
    // With log-in off isAdministrator() is true at any level, so every non-empty ID then gets this
    // caption.
    if (isAdministrator())
        return QStringLiteral("Rostavo - Administrator");
    return QStringLiteral("Rostavo - ") + m_loginId;
}

bool LoginRights::login1Enabled() const
{
    return m_securityEnabled && m_loginId.isEmpty();
}

bool LoginRights::logout1Enabled() const
{
    return m_securityEnabled && !m_loginId.isEmpty();
}

bool LoginRights::changePassword1Enabled() const
{
    return logout1Enabled();
}

const QStringList &LoginRights::managerControls()
{
    static const QStringList names{
        QStringLiteral("cboPerson"),      QStringLiteral("btnAutoSchedule"),
        QStringLiteral("btnDataManager"), QStringLiteral("AssignEmployeesToSchedule1"),
        QStringLiteral("DataManager1"),
    };
    return names;
}

const QStringList &LoginRights::administratorControls()
{
    static const QStringList names{
        QStringLiteral("btnOptions"),
        QStringLiteral("Options1"),
        QStringLiteral("popGrid"),
        QStringLiteral("Deleteworkperiod1"),
    };
    return names;
}

QHash<QString, bool> LoginRights::controlStates() const
{
    QHash<QString, bool> states;
    for (const QString &name : managerControls())
        states.insert(name, isManager());
    // The two lists share no name; if one stood in both, this later insert would win.
    for (const QString &name : administratorControls())
        states.insert(name, isAdministrator());
    return states;
}

bool LoginRights::isEnabled(const QString &controlName) const
{
    // With log-in on and level 'M', "cboPerson" gives true and "popGrid" false; a name in neither
    // list falls back to true.
    return controlStates().value(controlName, true);
}

LoginOutcome runLoginCommand(bool securityEnabled, const QString &dataPath,
                             const LoginSession &session, Prompter &prompter,
                             const std::function<LoginResult()> &runLoginDialog)
{
    if (!securityEnabled)
        return LoginOutcome::Unchanged;

    // A folder on a server keeps its log-in switch there, not in a file.
    if (!SharedStore::onServer(dataPath) && !QFileInfo::exists(securityFilePath(dataPath))) {
        prompter.information(TranslateText(QStringLiteral("Cannot locate security setting file:")) +
                             QLatin1Char(' ') + securityFilePath(dataPath) + QLatin1Char('.'));
        return session.CurrentLoginID.isEmpty() ? LoginOutcome::CloseMainWindow
                                                : LoginOutcome::Unchanged;
    }

    const LoginResult result = runLoginDialog();
    if (result == LoginResult::Ok || result == LoginResult::Yes)
        return LoginOutcome::LoggedIn;
    if (result == LoginResult::Abort || session.CurrentLoginID.isEmpty())
        return LoginOutcome::CloseMainWindow;
    return LoginOutcome::Unchanged;
}

LoginOutcome runLogoutCommand(bool securityEnabled, const QString &dataPath,
                              const LoginSession &session, Prompter &prompter,
                              const std::function<LoginResult()> &runLoginDialog)
{
    // Cleared first, so that Cancel in the dialog finds an empty ID and closes the window instead
    // of keeping the old user.
    session.CurrentLoginID.clear();
    session.CurrentLevel = QChar();
    return runLoginCommand(securityEnabled, dataPath, session, prompter, runLoginDialog);
}
