#pragma once

#include <QString>

class THelpWindow;

// The help commands. There is one help window, owned by nobody (it stays when the window that
// asked for help closes); each command shows it, brought to the front.

// "Rostavo help": the contents page.
void ShowHelpContents();
// "Keyword search": the search tab with an empty query.
void ShowHelpSearch();
// The page of a topic number (see HelpTopics); unknown topics show the contents page.
void ShowHelpTopic(int topic);
// A page by file name, optionally with an "#anchor".
void ShowHelpPage(const QString &page);

// The help window when one is open.
THelpWindow *HelpWindow();
// Closes the help window (the program's shutdown).
void CloseHelpWindows();
