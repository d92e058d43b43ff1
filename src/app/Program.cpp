#include "app/Program.h"

#include "accounts/DataModuleSecurity.h"
#include "app/Startup.h"
#include "calendar/WorkingTimeCheck.h"
#include "common/Clock.h"
#include "common/ui/MessageBoxPrompter.h"
#include "common/ui/OverrideWaitCursor.h"
#include "data/fDM.h"
#include "reports/ui/fReports.h"
#include "schedule_window/fMain.h"
#include "scheduling/ShiftRotation.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"
#include "support/About.h"
#include "support/ErrorHandler.h"
#include "support/Help.h"
#include "support/Lang.h"
#include "support/Launch.h"
#include "support/NewVersion.h"
#include "support/logic/LangCore.h"
#include "support/tipdlg.h"

#include <QApplication>

#include <memory>

int RunProgram()
{
    Startup::createRunningMutexes();
    TfrmSplash *splash = Startup::showSplash();
    Startup::setApplicationTitle();

    // The window's messages are message boxes over it; the data module reports through the same
    // prompter.
    SystemClock clock;
    OverrideWaitCursor cursor;
    // The settings object exists before the window, which shows its values; its messages need no
    // owner window.
    MessageBoxPrompter settingsPrompter;
    auto config = std::make_unique<TConfig>(&settingsPrompter);
    config->Initialize();
    MessageBoxPrompter windowPrompter;
    auto window = std::make_unique<TfrmMain>(*config, &windowPrompter);
    windowPrompter.setParent(window.get());
    // Its translator lists the window's texts for translators; the window is not translated.
    AttachTranslator(window.get(), LangCore::MainWindowKeys(), QStringLiteral(";"));
    // The tip of the day, as the window's creation ends (no network is contacted at start-up).
    ShowTipOfTheDayAtStart(*config);
    TfrmMain::Services services;
    services.showHelpTopic = [](int topic) {
        if (topic == 0)
            ShowHelpContents();
        else
            ShowHelpTopic(topic);
    };
    services.showHelpSearch = []() { ShowHelpSearch(); };
    services.closeHelpWindows = []() { CloseHelpWindows(); };
    services.openProductPage = [&]() { OpenProductWebPage(*config, windowPrompter); };
    services.sendFeedbackMail = [&]() { SendFeedbackMail(*config, windowPrompter); };
    services.openOtherSoftware = [&]() { OpenMakerWebSite(*config, windowPrompter); };
    services.showAbout = [&]() { ShowAboutBox(*config, windowPrompter, window.get()); };
    services.checkForNewVersion = [&]() {
        return CheckForNewVersion(*config, windowPrompter, window.get());
    };
    window->setServices(services);

    auto dm = std::make_unique<TDM>(*config, Ports{&window->prompter(), &clock, &cursor});
    services.showReports = [&]() {
        TfrmReports reports(*config, *dm, windowPrompter, window.get());
        TfrmReports::Services reportServices;
        reportServices.showHelpTopic = services.showHelpTopic;
        reportServices.showHelpPage = [](const QString &page) { ShowHelpPage(page); };
        reports.setServices(reportServices);
        reports.exec();
    };
    window->setServices(services);
    Startup::installDataFolderPrompt(*dm);
    InstallSecurityHooks(*dm);
    InstallSchedulingTimers(*dm);
    // The hourly check also tells managers of the coming week's breaches of the working-time
    // rules.
    dm->checkUnderstaffed = [&dm]() {
        CheckUnderstaffedSchedules(*dm);
        WorkingTimeCheck::PostComingWeeksBreaches(*dm);
    };
    window->setDataModule(dm.get());
    dm->closeMainWindow = [&window]() { window->close(); };
    const bool opened = dm->DataModuleCreate();

    Startup::closeSplash(splash);
    int rc = 0;
    if (opened && !window->wasClosed()) {
        window->show();
        rc = QApplication::exec();
    }
    // The window goes first (it saves the user's settings), then the data module, which records
    // the user's end while the database is still open.
    window.reset();
    dm.reset();
    config.reset();
    return rc;
}
