// Another running copy of the program as far as shift rotation goes. It opens a data folder as
// the program does (the shared settings read once at its start, the data module with its
// scheduling timers), prints "ready", runs one tick of the rotation timer when a line arrives on
// its standard input, prints "done" with the rotation date it then holds, and ends.
// Usage: rotation_peer DIR

#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/fDM.h"
#include "scheduling/ShiftRotation.h"
#include "settings/Config.h"

#include <QCoreApplication>
#include <QDir>

#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString dir = QDir(app.arguments().value(1)).absolutePath() + QLatin1Char('/');
    ConsolePrompter prompter;
    SystemClock clock;
    NullCursor cursor;
    TConfig config(&prompter, dir, dir);
    config.DataPath = dir;
    config.ReadSharedSettings();
    TDM dm(config, Ports{&prompter, &clock, &cursor});
    dm.TimerCheckForUnderstaffedSchedules.stop();
    InstallSchedulingTimers(dm);
    dm.DB.setFolder(dir);
    dm.DB.connect();
    std::cout << "ready " << config.LastRotationDate.toString(Qt::ISODate).toStdString()
              << std::endl;

    std::string line;
    std::getline(std::cin, line);
    TimerRotateShiftsTimer(dm);
    std::cout << "done " << config.LastRotationDate.toString(Qt::ISODate).toStdString()
              << std::endl;
    return 0;
}
