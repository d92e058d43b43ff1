#pragma once

#include "schedule_window/logic/EditRecord.h"
#include "schedule_window/logic/ViewLogic.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

class TDM;

// Editing the schedule by hand on the grids: the commands of the two pop-up menus and the drop
// of a dragged item. Each takes what the window knows (the view's layout, the selected person,
// the cell or item acted on), runs the checks in their order with their messages through the data
// module's prompter, writes in one transaction (with the vacancy fill when the settings ask for
// it) and says what the window does next: refill, remove the deleted item, put a dragged item
// back, or open the exception dialog. Every write comes with the rows before and after, for
// Edit > Undo.
namespace ScheduleEditing {

// The view the command acts in.
struct View
{
    ViewLogic::GridLayout layout; // state, selected date, captions and groups of the grid
    QString selectedPerson;       // the person box's text
};

// A cell of the time grid: its position p and the times at the top of its row and the next.
struct Cell
{
    int position = -1;
    QTime rowTop;
    QTime rowBottom;
};

// The grid's selected item.
struct Item
{
    ViewLogic::ItemKind kind = ViewLogic::ItemKind::WorkPeriod;
    int sourceId = 0; // ScheduledEmployees.ID for a work period, Exceptions.ID otherwise
    int position = 0;
};

// A dropped item: where it came from and the column it was dropped on.
struct Move
{
    ViewLogic::ItemKind kind = ViewLogic::ItemKind::WorkPeriod;
    int sourceId = 0;
    QTime fromBegin; // the times at the top of (FromPos, FromBegin) and (FromPos, FromEnd)
    QTime fromEnd;
    int fromPos = 0;
    int toPos = 0;
};

// The schedule-exception dialog to open, already filled in.
struct ExceptionRequest
{
    QString person;
    QString schedule; // the ScheduleID as text
    QDate dateFrom;
    QDate dateTo;
    bool working = false;
    // Run automatic scheduling when the dialog closes: in the transaction that stores the
    // exception on OK, on its own after Cancel.
    bool fillVacancies = false;
};

enum class Refill {
    None,       // the grid stays as it is
    Fill,       // FillSchedule
    RemoveItem, // take only the selected item off the time grid
};

struct Outcome
{
    bool written = false;
    Refill refill = Refill::None;
    EditRecord edit; // the rows changed; empty when nothing was written

    // A dropped item that must go back: to these times in its old position.
    bool putBack = false;
    QTime backStart;
    QTime backEnd;
    int backPosition = 0;

    // The exception dialog to open next; the window refills after it whatever its result.
    std::optional<ExceptionRequest> openException;
};

// "&Add to schedule" on the remembered cell. Nothing while an item is being dragged.
Outcome addWorkPeriod(TDM &dm, const View &view, const Cell &cell, bool moveInProgress);

// The drop of a dragged item. Exceptions always go back, and so does a work period dropped in its
// own column (the same person and day), to its shift's times, writing nothing. Otherwise the work
// period takes the schedule that covers its times for the target person and day (its own where
// that runs then) and goes back when no schedule covers them or the target person may not work
// there; its own hours and its own place in a head count do not count against the move.
Outcome moveWorkPeriod(TDM &dm, const View &view, const Move &move);

// "&Delete work period/exception" on the selected item (none: nullopt). The item's ID is looked
// up in the table its kind names.
Outcome deleteWorkPeriod(TDM &dm, const View &view, const std::optional<Item> &item);

// "Add e&xception to schedule" on the remembered cell: a working exception.
Outcome addWorkingException(TDM &dm, const View &view, const Cell &cell);

// "Create e&xception in work period" on the selected item: a day off. `monthClickDate` is the
// day last pressed in the month calendar.
Outcome addDayOff(TDM &dm, const View &view, const std::optional<Item> &item,
                  const QDate &monthClickDate);

// After the exception dialog of a request has closed without storing anything: the vacancy fill
// the request asks for, in a transaction of its own. Returns the rows it added.
EditRecord afterExceptionDialogCancelled(TDM &dm, const ExceptionRequest &request);

// "&Remove exception from schedule" on the remembered cell: the whole non-working exception that
// covers the cell's date goes, not only that day.
Outcome removeDayOff(TDM &dm, const View &view, const Cell &cell);

// The texts of the Edit menu's Undo and Redo items for each edit.
namespace EditText {
inline const QString Add = QStringLiteral("Add to Schedule");
inline const QString Move = QStringLiteral("Move Work Period");
inline const QString Delete = QStringLiteral("Delete Work Period");
inline const QString DeleteException = QStringLiteral("Delete Exception");
inline const QString AddException = QStringLiteral("Add Exception");
inline const QString CreateException = QStringLiteral("Create Exception");
inline const QString RemoveException = QStringLiteral("Remove Exception");
inline const QString FillVacancies = QStringLiteral("Fill Vacancies");
} // namespace EditText

} // namespace ScheduleEditing
