// The schedule window's editing of the schedule on the grids: the commands of the two pop-up
// menus, the drop and sizing of items, and Edit > Undo and Redo. The commands themselves are
// ScheduleEditing's; this file turns the grids' cells and items into their input and their
// outcome into refills, put-backs, the exception dialog and the undo stack.
#include "schedule_window/fMain.h"

#include "data/fDM.h"
#include "schedule_window/ScheduleUndo.h"
#include "schedule_window/fException.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "schedule_window/logic/ScheduleEditing.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

#include <optional>

using ViewLogic::GridState;

namespace {

ScheduleEditing::View editingView(const TfrmMain &window)
{
    return {window.gridLayout(), window.selectedPerson()};
}

// The cell of the last press on an empty cell: its position and the times at the top of its row
// and of the next.
ScheduleEditing::Cell rememberedEditingCell(const TfrmMain &window)
{
    const GridCell cell = window.rememberedCell();
    return {cell.position, window.Planner1->timeAt(cell.position, cell.row),
            window.Planner1->timeAt(cell.position, cell.row + 1)};
}

// The selected item of the grid in front (the month calendar in the month view), and its index.
std::optional<ScheduleEditing::Item> selectedEditingItem(const TfrmMain &window, int *index)
{
    *index = -1;
    if (window.gridState() == GridState::Month) {
        const int i = window.PlannerMonthView1->selectedItem();
        if (i < 0 || i >= window.PlannerMonthView1->itemCount())
            return std::nullopt;
        const MonthCalendarItem &item = window.PlannerMonthView1->item(i);
        const auto kind = ViewLogic::itemKindOf(item.textLines.value(0));
        if (!kind)
            return std::nullopt;
        *index = i;
        return ScheduleEditing::Item{*kind, item.sourceId, 0};
    }
    const int i = window.Planner1->selectedItem();
    if (i < 0 || i >= window.Planner1->itemCount())
        return std::nullopt;
    const TimeGridItem &item = window.Planner1->item(i);
    const auto kind = ViewLogic::itemKindOf(item.textLines.value(0));
    if (!kind)
        return std::nullopt;
    *index = i;
    return ScheduleEditing::Item{*kind, item.sourceId, item.position};
}

} // namespace

void TfrmMain::createEditing()
{
    m_undoStack = new QUndoStack(this);
    m_undoStack->setObjectName(QStringLiteral("undoStack"));
    Undo1 = m_undoStack->createUndoAction(this, QStringLiteral("&Undo"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Redo1 = m_undoStack->createRedoAction(this, QStringLiteral("&Redo"));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    Redo1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    Edit1 = new QMenu(QStringLiteral("&Edit"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->addActions({Undo1, Redo1});
    menuBar()->insertMenu(View1->menuAction(), Edit1);

    connect(Addday1, &QAction::triggered, this, &TfrmMain::Addday1Click);
    connect(Addexceptiontoschedule1, &QAction::triggered, this,
            &TfrmMain::Addexceptiontoschedule1Click);
    connect(Removeexceptionfromschedule1, &QAction::triggered, this,
            &TfrmMain::Removeexceptionfromschedule1Click);
    connect(Deleteworkperiod1, &QAction::triggered, this, &TfrmMain::Deleteworkperiod1Click);
    connect(Createexceptioninworkperiod1, &QAction::triggered, this,
            &TfrmMain::Createexceptioninworkperiod1Click);
}

void TfrmMain::applyEditOutcome(const ScheduleEditing::Outcome &outcome,
                                const QString &dialogEditText, int removeItem)
{
    const auto refill = [this]() { FillSchedule(); };
    pushScheduleEdit(*m_undoStack, *m_dm, outcome.edit, refill);
    if (outcome.openException) {
        const EditRecord edit = ExecExceptionDialog(*m_dm, *outcome.openException, dialogEditText,
                                                    this, m_services.showHelpTopic);
        pushScheduleEdit(*m_undoStack, *m_dm, edit, refill);
    }
    switch (outcome.refill) {
    case ScheduleEditing::Refill::Fill:
        FillSchedule();
        break;
    case ScheduleEditing::Refill::RemoveItem:
        if (removeItem >= 0 && removeItem < Planner1->itemCount())
            Planner1->removeItem(removeItem);
        break;
    case ScheduleEditing::Refill::None:
        break;
    }
}

void TfrmMain::Addday1Click()
{
    if (!m_dm)
        return;
    applyEditOutcome(ScheduleEditing::addWorkPeriod(*m_dm, editingView(*this),
                                                    rememberedEditingCell(*this), m_moveInProgress),
                     QString(), -1);
}

void TfrmMain::Addexceptiontoschedule1Click()
{
    if (!m_dm)
        return;
    applyEditOutcome(ScheduleEditing::addWorkingException(*m_dm, editingView(*this),
                                                          rememberedEditingCell(*this)),
                     ScheduleEditing::EditText::AddException, -1);
}

void TfrmMain::Removeexceptionfromschedule1Click()
{
    if (!m_dm)
        return;
    applyEditOutcome(
        ScheduleEditing::removeDayOff(*m_dm, editingView(*this), rememberedEditingCell(*this)),
        QString(), -1);
}

void TfrmMain::Deleteworkperiod1Click()
{
    if (!m_dm)
        return;
    int index = -1;
    const auto item = selectedEditingItem(*this, &index);
    applyEditOutcome(ScheduleEditing::deleteWorkPeriod(*m_dm, editingView(*this), item), QString(),
                     index);
}

void TfrmMain::Createexceptioninworkperiod1Click()
{
    if (!m_dm)
        return;
    int index = -1;
    const auto item = selectedEditingItem(*this, &index);
    applyEditOutcome(ScheduleEditing::addDayOff(*m_dm, editingView(*this), item, m_monthClickDate),
                     ScheduleEditing::EditText::CreateException, -1);
}

void TfrmMain::Planner1ItemMove(int item, int fromBegin, int fromEnd, int fromPos, int toBegin,
                                int toEnd, int toPos)
{
    // The mark goes with the drop, however it ends.
    struct ClearMark
    {
        bool &mark;
        ~ClearMark() { mark = false; }
    } clearMark{m_moveInProgress};

    if (!m_dm || item < 0 || item >= Planner1->itemCount())
        return;
    // A drag given up (Escape, or dropped where it started) is no move.
    if (toPos == fromPos && toBegin == fromBegin && toEnd == fromEnd)
        return;
    const TimeGridItem &dragged = Planner1->item(item);
    const auto kind = ViewLogic::itemKindOf(dragged.textLines.value(0));
    if (!kind)
        return;
    const ScheduleEditing::Move move{*kind,
                                     dragged.sourceId,
                                     Planner1->timeAt(fromPos, fromBegin),
                                     Planner1->timeAt(fromPos, fromEnd),
                                     fromPos,
                                     toPos};
    const ScheduleEditing::Outcome outcome =
        ScheduleEditing::moveWorkPeriod(*m_dm, editingView(*this), move);
    // The grid leaves a dragged item where it came from until it is told otherwise.
    if (outcome.putBack && item < Planner1->itemCount())
        Planner1->setItemPlace(item, outcome.backStart, outcome.backEnd, outcome.backPosition);
    pushScheduleEdit(*m_undoStack, *m_dm, outcome.edit, [this]() { FillSchedule(); });
    if (outcome.refill == ScheduleEditing::Refill::Fill)
        FillSchedule();
}

void TfrmMain::Planner1ItemActivated(int item)
{
    if (item < 0 || item >= Planner1->itemCount())
        return;
    Planner1->setSelectedItem(item);
    // A work period opens the exception dialog of "Create exception in work period" (when the
    // user may use it); an exception has no dialog of its own, so its menu opens instead.
    const auto kind = ViewLogic::itemKindOf(Planner1->item(item).textLines.value(0));
    if (kind == ViewLogic::ItemKind::WorkPeriod && Createexceptioninworkperiod1->isEnabled()) {
        Createexceptioninworkperiod1Click();
        return;
    }
    popupMenu(popPlanner, Planner1->viewport()->mapToGlobal(Planner1->itemRect(item).center()));
}

void TfrmMain::Planner1CellActivated(int position, int row, const QPoint &globalPos)
{
    // An empty cell's commands are in its menu, as a right-click opens it.
    Planner1CellRightClick(position, row, globalPos);
}

void TfrmMain::PlannerItemDelete()
{
    // As the menu's command does, and only when the menu offers it.
    if (Deleteworkperiod1->isEnabled())
        Deleteworkperiod1Click();
}

void TfrmMain::PlannerMonthView1ItemActivated(int item)
{
    if (item < 0 || item >= PlannerMonthView1->itemCount())
        return;
    PlannerMonthView1->setSelectedItem(item);
    const auto kind = ViewLogic::itemKindOf(PlannerMonthView1->item(item).textLines.value(0));
    if (kind == ViewLogic::ItemKind::WorkPeriod && Createexceptioninworkperiod1->isEnabled()) {
        Createexceptioninworkperiod1Click();
        return;
    }
    popupMenu(popPlanner, PlannerMonthView1->viewport()->mapToGlobal(
                              PlannerMonthView1->itemRect(item).center()));
}

void TfrmMain::PlannerMonthView1KeyboardSelected(const QDate &date, int)
{
    // The day the keyboard is on is the day a click would have been on.
    if (date.isValid())
        m_monthClickDate = date;
}

void TfrmMain::Planner1ItemSize(int item, int position, int fromBegin, int fromEnd, int, int)
{
    // Sizing never changes anything: the item keeps the rows it had.
    if (item >= 0 && item < Planner1->itemCount())
        Planner1->setItemRows(item, fromBegin, fromEnd, position);
}
