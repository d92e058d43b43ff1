// The schedule window's fill: the items of the view laid out by LayoutGrid, read from the tables
// (ScheduleFill) and put on the grid or the month calendar.

#include "schedule_window/fMain.h"

#include "common/WaitCursor.h"
#include "data/fDM.h"
#include "schedule_window/grid/GridTheme.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "schedule_window/logic/ScheduleFill.h"

using ViewLogic::GridState;

namespace {

// What an item of either grid shows and says, and its colours unless it keeps the grid's.
template <class Item>
void takeTexts(Item &item, const ViewLogic::PlannerItem &p, const ItemLabel &label)
{
    item.textLines = p.lines;
    item.label = label;
    item.toolTip = p.fullText.join(QLatin1Char('\n'));
    item.accessibleName = p.spokenName;
    item.accessibleDescription = p.spokenDescription;
    if (!p.defaultColors) {
        item.offDuty = false;
        item.color = colorFromWindowsRgb(p.color);
        item.fontColor = colorFromWindowsRgb(p.textColor);
    }
}

// What an item shows, most identifying first.
ItemLabel itemLabel(const ViewLogic::PlannerItem &p)
{
    ItemLabel label;
    label.kind = ViewLogic::itemKindText(p.kind);
    label.title = p.title;
    label.subtitle = p.subtitle;
    label.details = p.details;
    return label;
}

// Which item was selected, so that a refill can select it again: its kind, row and place.
struct SelectedSource
{
    QString kind;
    int sourceId = -1;
    int position = -1;
    QDate date; // the month's
};

} // namespace

void TfrmMain::FillSchedule()
{
    WaitCursorGuard wait(m_dm ? m_dm->cursor() : nullptr);
    m_handledPerson = selectedPerson();
    if (gridState() == GridState::Month)
        fillMonthView();
    else
        fillTimeGrid();
    Q_EMIT scheduleFilled();
}

void TfrmMain::fillTimeGrid()
{
    // The item selected before is selected again, so the keyboard keeps its place.
    SelectedSource was;
    if (const int i = Planner1->selectedItem(); i >= 0) {
        const TimeGridItem &item = Planner1->item(i);
        was = {item.textLines.value(0), item.sourceId, item.position};
    }
    Planner1->clearItems();
    m_peopleFilled.clear();
    if (m_dm && m_dm->DB.isConnected() && m_layout.laidOut && m_layout.timeGrid) {
        // The people's names, read once for the whole fill (with the layout just before it),
        // also for what scrolls into sight.
        if (!m_fillNamesFresh)
            m_fillNames = ScheduleFill::PeopleNames::load(*m_dm);
        m_fillNamesFresh = false;
        if (!m_layout.people.isEmpty()) {
            m_peopleFilled.fill(false, m_layout.people.size());
            fillPeopleInView();
        } else {
            addGridItems(
                ScheduleFill::gridItems(*m_dm, m_layout, selectedPerson(), {}, &m_fillNames));
        }
    }
    int again = -1;
    for (int i = 0; i < Planner1->itemCount(); ++i) {
        const TimeGridItem &item = Planner1->item(i);
        // An exception stands on several days: the one in the same place first.
        if (item.sourceId == was.sourceId && item.textLines.value(0) == was.kind &&
            (again < 0 ||
             (item.position == was.position && Planner1->item(again).position != was.position)))
            again = i;
    }
    if (again >= 0)
        Planner1->setSelectedItem(again);
    // Back to where the user was looking before the columns were laid out again.
    if (m_savedTopRow >= 0) {
        Planner1->setFirstVisibleRow(m_savedTopRow);
        m_savedTopRow = -1;
    }
}

void TfrmMain::fillPeopleInView()
{
    if (m_peopleFilled.isEmpty())
        return;
    const TimeGridGeometry &g = Planner1->geometry();
    const int first = g.positions().positionAt(g.positionScroll());
    int last = g.positions().positionAt(g.positionScroll() + g.positionPage() - 1);
    if (last < 0)
        last = g.positions().count() - 1;
    const auto [from, to] = ViewLogic::peopleToFill(m_layout, qMax(first, 0), last);
    fillPeople(from, to);
}

void TfrmMain::fillAllPeople()
{
    fillPeople(0, int(m_peopleFilled.size()));
}

void TfrmMain::fillPeople(int first, int last)
{
    QStringList people;
    for (int i = first; i < last && i < m_peopleFilled.size(); ++i) {
        if (!m_peopleFilled.at(i)) {
            m_peopleFilled[i] = true;
            people << m_layout.people.at(i);
        }
    }
    if (people.isEmpty() || !m_dm || !m_dm->DB.isConnected())
        return;
    // A name that comes twice has its items in its first column only, as a whole fill has them.
    // Some hundreds a read keep far below the engines' limits of bound values.
    constexpr qsizetype PeoplePerRead = 500;
    for (qsizetype i = 0; i < people.size(); i += PeoplePerRead)
        addGridItems(ScheduleFill::gridItems(*m_dm, m_layout, selectedPerson(),
                                             people.mid(i, PeoplePerRead), &m_fillNames));
}

void TfrmMain::addGridItems(const QList<ViewLogic::PlannerItem> &items)
{
    const TimeGridItem base = Planner1->defaultItem();
    for (const ViewLogic::PlannerItem &p : items) {
        TimeGridItem item = base;
        takeTexts(item, p, itemLabel(p));
        item.start = p.start;
        item.end = p.end;
        item.position = p.position;
        item.sourceId = p.sourceId;
        // Work periods may be dragged to another day or person; exceptions are dated and
        // would only go back. Sizing is offered and always put back, as it changes nothing.
        item.movable = p.kind == ViewLogic::ItemKind::WorkPeriod;
        item.sizable = item.movable;
        Planner1->addItem(item);
    }
}

void TfrmMain::fillMonthView()
{
    SelectedSource was;
    if (const int i = PlannerMonthView1->selectedItem(); i >= 0) {
        const MonthCalendarItem &item = PlannerMonthView1->item(i);
        was = {item.textLines.value(0), item.sourceId, -1, item.startDate};
    }
    PlannerMonthView1->clearItems();
    if (!m_dm || !m_dm->DB.isConnected())
        return;
    const QList<ViewLogic::PlannerItem> items = ScheduleFill::monthItems(
        *m_dm, PlannerMonthView1->firstDay(), PlannerMonthView1->lastDay(), selectedPerson());
    const MonthCalendarItem base = PlannerMonthView1->defaultItem();
    for (const ViewLogic::PlannerItem &p : items) {
        MonthCalendarItem item = base;
        takeTexts(item, p, itemLabel(p));
        item.startDate = p.startDate;
        item.endDate = p.endDate;
        item.sourceId = p.sourceId;
        const int index = PlannerMonthView1->addItem(item);
        // A work period is an item on each of its days: the one on the same day.
        if (item.sourceId == was.sourceId && item.textLines.value(0) == was.kind &&
            item.startDate == was.date)
            PlannerMonthView1->setSelectedItem(index);
    }
}
