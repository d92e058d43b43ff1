// The schedule window's log-in, log-out and password commands, the Options command, and its help
// commands.
#include "schedule_window/fMain.h"

#include "accounts/Accounts.h"
#include "accounts/ui/fChangePassword.h"
#include "accounts/ui/fLogin.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/fDM.h"
#include "data_manager/ui/fTables.h"
#include "schedule_window/DataManagerCommands.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"
#include "settings/ui/fConfig.h"
#include "timeclock/TimeClock.h"
#include "timeclock/ui/fMessages.h"
#include "timeclock/ui/fTimeClock.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUndoStack>

// Runs the window's session commands: logging in and out, changing the password, and opening the
// messages, options, data manager and help windows. RunLoginDialog is passed as a callback to the
// log-in and log-out commands and to the time clock loop; the LoginOutcome they return decides
// whether the window closes, stays as it is or is set up for the new user. User and level are read
// from m_config each time they are needed. Commands that work on data return at once while m_dm is
// null, and the help commands do nothing when their service callback is unset.
LoginResult TfrmMain::RunLoginDialog()
{
    if (!m_dm)
        return LoginResult::Cancel;
    // The top menus stay off while the dialog runs. A return added between here and the matching
    // call below would leave them disabled.
    setTopMenusEnabled(false);
    EmployeeAccounts accounts(m_dm->tblEmployees, m_config, *m_prompter, m_dm->clock());
    TfrmLogin dialog(accounts, LoginSession{m_config.CurrentLoginID, m_config.CurrentLevel},
                     *m_prompter, this);
    // Without a help service the button is off; the lambda tests the callback again when help is
    // asked for, because it reads m_services at that moment and an empty callback must not be
    // called.
    dialog.btnHelp->setEnabled(bool(m_services.showHelpTopic));
    connect(&dialog, &TfrmLogin::helpRequested, this, [this](int topic) {
        if (m_services.showHelpTopic)
            m_services.showHelpTopic(topic);
    });
    const auto result = LoginResult(dialog.exec());
    setTopMenusEnabled(true);
    // Unread messages are looked up only after a successful log-in, and their dialog closes before
    // the caller gets the result and refills anything.
    if (result == LoginResult::Ok && HasUnreadMessages(*m_dm))
        Messages1Click();
    return result;
}

void TfrmMain::Login1Click()
{
    if (!m_dm)
        return;
    if (m_config.UseTimeClock) {
        runTimeClockLogins();
        return;
    }
    const LoginSession session{m_config.CurrentLoginID, m_config.CurrentLevel};
    applyLoginOutcome(runLoginCommand(m_config.Secure.Enabled, m_config.DataPath, session,
                                      *m_prompter, [this]() { return RunLoginDialog(); }));
}

void TfrmMain::Logout1Click()
{
    if (!m_dm)
        return;
    // The three actions take their logged-out state before any dialog opens. A new log-in reverses
    // them in applyLoginOutcome, or applyLoginMenuStates recomputes them after the time clock
    // loop.
    Login1->setEnabled(true);
    Logout1->setEnabled(false);
    ChangePassword1->setEnabled(false);
    if (m_config.UseTimeClock) {
        // User and level are wiped before the loop starts, so the LoginSession that RunLoginDialog
        // builds from m_config is empty.
        m_config.CurrentLoginID.clear();
        m_config.CurrentLevel = QChar();
        runTimeClockLogins();
        return;
    }
    const LoginSession session{m_config.CurrentLoginID, m_config.CurrentLevel};
    applyLoginOutcome(runLogoutCommand(m_config.Secure.Enabled, m_config.DataPath, session,
                                       *m_prompter, [this]() { return RunLoginDialog(); }));
}

void TfrmMain::showTimeClock()
{
    TfrmTimeClock clock(*m_dm, *m_prompter, this);
    clock.btnHelp->setEnabled(bool(m_services.showHelpTopic));
    connect(&clock, &TfrmTimeClock::helpRequested, this, [this](int topic) {
        if (m_services.showHelpTopic)
            m_services.showHelpTopic(topic);
    });
    clock.exec();
}

void TfrmMain::runTimeClockLogins()
{
    // Whatever the security flag: on a punch-clock terminal only "Administrator" reaches this
    // window, and giving up the log-in closes it.
    const LoginOutcome outcome =
        runTimeClockLoop([this]() { return RunLoginDialog(); }, [this]() { showTimeClock(); });
    // CloseMainWindow is the one outcome that ends the window here; any other goes on to recompute
    // the log-in actions, without passing through applyLoginOutcome.
    if (outcome == LoginOutcome::CloseMainWindow) {
        close();
        return;
    }
    applyLoginMenuStates();
}

// Only LoggedIn gets past the switch, so everything after it is the set-up for a user who has just
// logged in.
void TfrmMain::applyLoginOutcome(LoginOutcome outcome)
{
    switch (outcome) {
    case LoginOutcome::Unchanged:
        return;
    case LoginOutcome::CloseMainWindow:
        close();
        return;
    case LoginOutcome::LoggedIn:
        break;
    }
    {
        // The box's signals are blocked so that writing the name does not set off its change
        // handling; the one refill comes at the end, when the rights are in place.
        const QSignalBlocker block(cboPerson);
        cboPerson->setEditText(m_config.CurrentLoginID);
    }
    // Brought level with the box by hand, since the blocked signals could not report the new name.
    m_handledPerson = m_config.CurrentLoginID;
    m_undoStack->clear(); // one user's edits are not the next one's to take back
    Login1->setEnabled(false);
    Logout1->setEnabled(true);
    ChangePassword1->setEnabled(true);
    applyLoginRights();
    FillSchedule();
}

void TfrmMain::applyLoginRights()
{
    const LoginRights rights(m_config.Secure.Enabled, m_config.CurrentLoginID,
                             m_config.CurrentLevel);
    const QString caption = rights.caption();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Rostavo") : caption);
    // The map goes from control name to enabled state. A QHash has no fixed order, so no entry may
    // rely on another having been applied before it.
    const QHash<QString, bool> states = rights.controlStates();
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        setControlEnabled(it.key(), it.value());
}

// Sets just the three log-in actions from the rights; the caption and the other controls are
// applyLoginRights' work.
void TfrmMain::applyLoginMenuStates()
{
    const LoginRights rights(m_config.Secure.Enabled, m_config.CurrentLoginID,
                             m_config.CurrentLevel);
    Login1->setEnabled(rights.login1Enabled());
    Logout1->setEnabled(rights.logout1Enabled());
    ChangePassword1->setEnabled(rights.changePassword1Enabled());
}

void TfrmMain::ChangePassword1Click()
{
    if (!m_dm)
        return;
    EmployeeAccounts accounts(m_dm->tblEmployees, m_config, *m_prompter, m_dm->clock());
    TfrmChangePassword dialog(
        accounts, LoginSession{m_config.CurrentLoginID, m_config.CurrentLevel}, *m_prompter, this);
    dialog.btnHelp->setEnabled(bool(m_services.showHelpTopic));
    connect(&dialog, &TfrmChangePassword::helpRequested, this, [this](int topic) {
        if (m_services.showHelpTopic)
            m_services.showHelpTopic(topic);
    });
    dialog.exec();
}

void TfrmMain::Messages1Click()
{
    if (!m_dm)
        return;
    TfrmMessages dialog(*m_dm, this);
    connect(&dialog, &TfrmMessages::helpRequested, this, [this](int topic) {
        if (m_services.showHelpTopic)
            m_services.showHelpTopic(topic);
    });
    dialog.exec();
}

void TfrmMain::Options1Click()
{
    if (!m_dm)
        return;
    TfrmConfig dialog(m_config, *m_prompter, m_dm->clock(), this);
    dialog.btnHelp->setEnabled(bool(m_services.showHelpTopic));
    connect(&dialog, &TfrmConfig::helpRequested, this, [this](int topic) {
        if (m_services.showHelpTopic)
            m_services.showHelpTopic(topic);
    });
    // Closing the dialog any other way skips both steps below. The display settings go first so
    // that the refill runs under the new ones.
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplyDisplaySettings();
    FillSchedule();
}

void TfrmMain::DataManager1Click()
{
    if (!m_dm)
        return;
    // A local copy: the help fallback and the commands added below last for this call and do not
    // pile up in m_services. A help callback already set for the data manager is kept.
    DataManagerServices services = m_services.dataManager;
    if (!services.showHelpTopic)
        services.showHelpTopic = m_services.showHelpTopic;
    AddDataManagerCommands(services, *m_dm);
    {
        // Its writes report themselves to the data module, which empties the undo list: the
        // edits recorded here may have been overtaken.
        TfrmTables frmTables(m_config, *m_dm, *m_prompter, services, this);
        frmTables.exec();
    }
    // The inner block has destroyed frmTables by now. Its result is not looked at, so these steps
    // run however it was closed; the fill comes last, after the person list and the layout are
    // renewed.
    ReloadPersonList();
    LayoutGrid();
    FillSchedule();
}

// ---- help -------------------------------------------------------------------------------------

void TfrmMain::HowtouseRostavo1Click()
{
    if (m_services.showHelpTopic)
        m_services.showHelpTopic(0);
}

void TfrmMain::Keywordsearch1Click()
{
    if (m_services.showHelpSearch)
        m_services.showHelpSearch();
}

void TfrmMain::Commonquestions1Click()
{
    if (m_services.showHelpTopic)
        m_services.showHelpTopic(CommonQuestionsTopic);
}

void TfrmMain::Rostavoontheweb1Click()
{
    if (m_services.openProductPage)
        m_services.openProductPage();
}

void TfrmMain::Emailfeedback1Click()
{
    // Tested before the question, so the user is not asked about a mail that cannot be sent.
    if (!m_services.sendFeedbackMail)
        return;
    const Prompter::Answer answer = m_prompter->taskDialog(
        TranslateText(QStringLiteral("Email Feedback")),
        TranslateText(QStringLiteral("Have you searched for help")),
        TranslateText(
            QStringLiteral("Have you searched the help and web site before requesting support?")),
        Prompter::Buttons::YesNo, Prompter::Icon::Question);
    if (answer == Prompter::Yes)
        m_services.sendFeedbackMail();
}

void TfrmMain::OtherOrvantasoftware1Click()
{
    if (m_services.openOtherSoftware)
        m_services.openOtherSoftware();
}

void TfrmMain::CheckforNewVersion1Click()
{
    if (m_services.checkForNewVersion && m_services.checkForNewVersion())
        close(); // the installer is on its way: the program ends
}

void TfrmMain::About1Click()
{
    if (m_services.showAbout)
        m_services.showAbout();
}

void TfrmMain::Reports1Click()
{
    if (m_services.showReports)
        m_services.showReports();
}
