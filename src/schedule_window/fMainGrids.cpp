// The schedule window's side of its grids: what their presses and right-clicks leave for the
// editing commands, their menus, and the zoom of each view (View > Zoom and Ctrl with the wheel).
#include "schedule_window/fMain.h"

#include "schedule_window/grid/GridZoom.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "settings/Config.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

using ViewLogic::GridState;

// ---- zoom -------------------------------------------------------------------------------------

int TfrmMain::viewZoom() const
{
    return GridZoom::bounded(m_config.Zoom.percent(ViewLogic::gridStateText(gridState()).at(0)));
}

void TfrmMain::applyZoom()
{
    // Each grid shows the zoom of its own view: the calendar the month's, the time grid that of
    // the view it shows.
    const int zoom = viewZoom();
    if (gridState() == GridState::Month)
        PlannerMonthView1->setZoom(zoom);
    else
        Planner1->setZoom(zoom);
    ZoomIn1->setEnabled(zoom < GridZoom::Maximum);
    ZoomOut1->setEnabled(zoom > GridZoom::Minimum);
    ZoomReset1->setEnabled(zoom != GridZoom::Default);
}

void TfrmMain::stepZoom(int steps, const QPoint &anchor)
{
    const QChar view = ViewLogic::gridStateText(gridState()).at(0);
    const int zoom = GridZoom::stepped(viewZoom(), steps);
    m_config.Zoom.setPercent(view, zoom);
    if (gridState() != GridState::Month)
        Planner1->setZoom(zoom, anchor);
    applyZoom();
}

void TfrmMain::ZoomIn1Click()
{
    stepZoom(1);
}

void TfrmMain::ZoomOut1Click()
{
    stepZoom(-1);
}

void TfrmMain::ZoomReset1Click()
{
    m_config.Zoom.setPercent(ViewLogic::gridStateText(gridState()).at(0), GridZoom::Default);
    applyZoom();
}

// ---- grid events ------------------------------------------------------------------------------

void TfrmMain::Planner1PlannerMouseDown(int position, int row, Qt::MouseButton, int item)
{
    if (item < 0 && position >= 0)
        m_rememberedCell = GridCell{position, row};
}

void TfrmMain::Planner1ItemRightClick(int item, const QPoint &globalPos)
{
    Planner1->setSelectedItem(item);
    popupMenu(popPlanner, globalPos);
}

void TfrmMain::Planner1CellRightClick(int position, int row, const QPoint &globalPos)
{
    m_rememberedCell = GridCell{position, row};
    if (m_popGridAutoPopup)
        popupMenu(popGrid, globalPos);
}

void TfrmMain::Planner1ItemMoving(int, int, int, int)
{
    m_moveInProgress = true;
}

void TfrmMain::PlannerMonthView1MouseDown(const QDate &date, Qt::MouseButton, int)
{
    if (date.isValid())
        m_monthClickDate = date;
}

void TfrmMain::PlannerMonthView1ItemRightClick(int item, const QPoint &globalPos)
{
    PlannerMonthView1->setSelectedItem(item);
    popupMenu(popPlanner, globalPos);
}

void TfrmMain::popupMenu(QMenu *menu, const QPoint &globalPos)
{
    // A menu whose every command is disabled would say nothing; it is not opened.
    const QList<QAction *> actions = menu->actions();
    if (std::any_of(actions.cbegin(), actions.cend(), [](QAction *a) { return a->isEnabled(); }))
        menu->popup(globalPos);
}
