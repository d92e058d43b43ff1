/*
 * Keeps at most one help window and shows pages in it. The commands fetch it through shownWindow,
 * which creates it when there is none and brings it to the front, then choose the page or the
 * search tab.
 */
#include "support/Help.h"

#include "support/HelpTopics.h"
#include "support/HelpWindow.h"

#include <QPointer>

namespace {

QPointer<THelpWindow> g_window;

THelpWindow *shownWindow()
{
    if (!g_window) {
        g_window = new THelpWindow;
        // Closing deletes the window, which empties g_window, so a later command builds a new one.
        g_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_window->show();
    if (g_window->isMinimized())
        g_window->showNormal();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

} // namespace

void ShowHelpContents()
{
    shownWindow()->showPage(HelpTopics::contentsPage());
}

void ShowHelpSearch()
{
    THelpWindow *window = shownWindow();
    if (window->currentPage().isEmpty())
        window->showPage(HelpTopics::contentsPage());
    window->showSearch();
}

void ShowHelpTopic(int topic)
{
    shownWindow()->showPage(HelpTopics::pageForTopic(topic));
}

void ShowHelpPage(const QString &page)
{
    shownWindow()->showPage(page);
}

THelpWindow *HelpWindow()
{
    return g_window;
}

void CloseHelpWindows()
{
    if (g_window)
        g_window->close();
}
