#include "app/Startup.h"

#include "app/RunningMutexes.h"
#include "common/LocaleFormats.h"
#include "data/fDM.h"
#include "schedule_window/Splash.h"
#include "schedule_window/fDataMissing.h"

#include <QApplication>
#include <QPointer>

namespace Startup {

void createRunningMutexes()
{
    CreateRunningMutexes(QStringLiteral("RostavoMutex"));
}

TfrmSplash *showSplash()
{
    auto *splash = new TfrmSplash;
    splash->show();
    // Painted now: the main window and the data module take a while and run no event loop.
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return splash;
}

void setApplicationTitle()
{
    QApplication::setApplicationName(QStringLiteral("Rostavo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Rostavo"));
    QApplication::setApplicationVersion(QStringLiteral(ROSTAVO_VERSION));
    // Desktops match the windows to the installed menu entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.orvanta.rostavo"));
}

QString applyShortDateFormat()
{
    LocaleFormats::setShortDateFormat(QString());
    return LocaleFormats::shortDateFormat();
}

void installDataFolderPrompt(TDM &dm, QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    dm.askForDataFolder = [owner, &dm](const QString &path) {
        return AskForDataFolder(path, dm.prompter(), owner.data());
    };
}

void closeSplash(TfrmSplash *splash)
{
    const QPointer<TfrmSplash> guard(splash);
    QApplication::processEvents();
    if (guard)
        guard->close();
}

} // namespace Startup
