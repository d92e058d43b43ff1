#pragma once

#include "common/LocaleFormats.h"

#include <QString>

class TDM;
class TfrmSplash;
class QWidget;

// The steps of the program's start-up that main() runs, in this order, around the main window and
// the data module. The application object (RostavoApplication) exists before the first of them:
// no window can be shown without it.
namespace Startup {

// 1. The marks that announce a running copy ("RostavoMutex" and its global twin).
void createRunningMutexes();
// 2. The splash window, shown and painted at once (no event loop runs yet). It frees itself when
// closed.
TfrmSplash *showSplash();
// 3. The application's title.
void setApplicationTitle();
// Main window creation: the program's short date format is the normalised system format that
// every process uses (LocaleFormats), whatever was set before. Returns it.
QString applyShortDateFormat();
// Data module: its data-folder prompt is the "Data missing" dialog, whose messages go through the
// data module's prompter.
void installDataFolderPrompt(TDM &dm, QWidget *parent = nullptr);
// 6. Lets pending window messages run, then closes the splash (which frees it).
void closeSplash(TfrmSplash *splash);

} // namespace Startup
