// Editing the schedule in the schedule window, offscreen, with the mouse where it matters: the
// pop-up menus on cells and items, dragging and sizing, the exception dialog from the grid, and
// Edit > Undo / Redo. The business is EditingFixture's; here the person list starts with the
// Administrator, who may work any evening.

#include "EditingFixture.h"
#include "support/ModalDriver.h"

#include "schedule_window/fException.h"
#include "schedule_window/fMain.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "scheduling/ShiftRotation.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

using namespace EditingFixture;
using Icon = Prompter::Icon;
using ViewLogic::GridState;

namespace {

// Plays edits on the schedule window with simulated mouse and key events, then compares the
// fixture's stored rows, the items on the grid and the undo stack. Tests go through the Window
// helper: show() fills the grid, itemOf() turns a stored row's id into a grid index, and
// pressCell() and drag() act on the viewport. Rows from scheduled() start with id, schedule,
// person and day. Days count from 1 for Sunday while week columns count from 0, so Monday is day 2
// in column 1. Expected prompts are queued before the action that raises them.
const QString Enough = QStringLiteral("There are enough people already working at this time.");

struct Window
{
    // Declared first so that it outlives the window, which is built on its config, data module and
    // prompter.
    Fixture f;
    std::unique_ptr<TfrmMain> window;

    Window()
    {
        // Both rows go in before the window exists, so ReloadPersonList() already finds the
        // Administrator. The positions used in the people views count on him: he has the first
        // column, and Ann comes second.
        f.exec(QStringLiteral("INSERT INTO Employees (EmployeeID, Level, MaximumHours) VALUES "
                              "('Administrator', 'A', 40)"));
        f.exec(QStringLiteral("INSERT INTO EmployeesAvailable (EmployeeID, TimeFrom, TimeTo) "
                              "VALUES ('Administrator', '16:00:00', '22:00:00')"));
        f.config->ReadSharedSettings(); // the display settings' defaults
        // Set after the read above, so that reading the settings cannot replace it.
        f.config->Use24HourClock = true;
        window = std::make_unique<TfrmMain>(*f.config, *f.dm, &f.prompter);
        window->resize(1200, 800);
        window->ReloadPersonList();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    ~Window() { window.reset(); }

    TimeGrid &grid() const { return *window->Planner1; }

    // Puts view, person and date in place before FillSchedule() draws them. The view travels
    // through the config's LastGridState, so it is written ahead of the calls that refresh the
    // window.
    void show(GridState state, const QString &person, const QDate &date = Today)
    {
        f.config->LastGridState = ViewLogic::gridStateText(state);
        window->cboPerson->setEditText(person);
        window->setSelectedDate(date);
        window->UpdateViewChecks();
        window->ApplyDisplaySettings();
        window->FillSchedule();
    }

    // The centre of a cell, scrolled into sight first.
    QPoint cellCentre(int position, const QTime &time) const
    {
        // Two rows are left above the wanted one. The rectangle is taken after scrolling, because
        // the point is used in viewport coordinates; a later scroll makes it stale.
        const int row = grid().rowOfTime(time);
        grid().setFirstVisibleRow(row - 2);
        return grid().cellRect(position, row).center();
    }
    void pressCell(int position, const QTime &time, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint p = cellCentre(position, time);
        QTest::mouseClick(grid().viewport(), button, {}, p);
    }
    int itemOf(int sourceId) const
    {
        // Looks for a scheduled period by its stored id. The "S" test is needed because days off
        // are drawn with "N" and have ids of their own, so an exception and a period may share a
        // number. The result is an index into the grid's present items, so look it up again after
        // a refill; -1 means the period is not drawn.
        for (int i = 0; i < grid().itemCount(); ++i)
            if (grid().item(i).sourceId == sourceId &&
                grid().item(i).textLines.value(0) == QLatin1String("S"))
                return i;
        return -1;
    }
    // Drags an item by its second hour to a cell, in a few steps, as a hand would.
    void drag(int item, int toPosition, const QTime &toTime, bool release = true)
    {
        const TimeGridItem it = grid().item(item);
        // An hour into the item keeps the press away from its edges, where it would size the item
        // instead of moving it. For a period from 08:00 the grab is at 09:00, so dropping at 09:00
        // keeps its rows and dropping at 12:00 moves it three hours down.
        const QPoint from = cellCentre(it.position, it.start.addSecs(3600));
        // Worked out after cellCentre() has scrolled and without scrolling again, so that both
        // ends of the drag belong to the same view.
        const QPoint to = grid().cellRect(toPosition, grid().rowOfTime(toTime)).center();
        QWidget *w = grid().viewport();
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        // Step 4 lands exactly on the target, so the release happens where the last move ended.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(w, from + (to - from) * i / 4);
        // Without the release the button stays down and the move stays in progress, which
        // addDoesNothingWhileDragging() needs.
        if (release)
            QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
};

} // namespace

class TestMainWindowEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addToScheduleResolvesTheCell_data();
    void addToScheduleResolvesTheCell();
    void popupMenusOpenOnCellsAndItems();
    void addDoesNothingWhileDragging();
    void dragIntoFullOrUncoveredSlotGoesBack_data();
    void dragIntoFullOrUncoveredSlotGoesBack();
    void dragThenUndoAndRedo();
    void unrecordedWritesEmptyTheUndoStack();
    void dragWithinItsOwnColumnSnapsBack();
    void sizingChangesNothing();
    void deleteRemovesTheItemOnlyAndUndoBringsItBack();
    void deleteExceptionRefills_data();
    void deleteExceptionRefills();
    void createExceptionFromTheGrid();
    void personIdsDifferingInCase();
    void editMenu();
    void keyboardMovesWithTheChecksOfADrag();
    void keyboardOpensAndDeletesAsTheMenusDo();
    void keyboardInTheMonth();
};

void TestMainWindowEditing::addToScheduleResolvesTheCell_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("position");
    // The row expected to be added: new id 4, schedule 2, then the person and the day.
    QTest::addColumn<QString>("added");

    // The person box shows Eve throughout; the people views take the person from the column.
    QTest::newRow("people view, first column: the first employee")
        << int(GridState::People) << 0 << "4|2|Administrator|2|";
    // Seven columns a person: 7 / 7 = 1 is the second person, Ann, and 7 % 7 = 0 is Sunday, stored
    // as day 1.
    QTest::newRow("people-week, Sunday of the second person")
        << int(GridState::PeopleWeek) << 7 << "4|2|Ann|1|";
    // Column 1 is Monday, stored as day 2. The person comes from the box here, since the columns
    // are days.
    QTest::newRow("week view, today's highlighted column")
        << int(GridState::Week) << 1 << "4|2|Eve|2|";
}

// A left click makes the window remember the cell, and the add command then works out schedule,
// person and day from it. One run for each view shows that the column is read in that view's own
// way.
void TestMainWindowEditing::addToScheduleResolvesTheCell()
{
    QFETCH(int, state);
    QFETCH(int, position);
    QFETCH(QString, added);

    Window w;
    w.show(GridState(state), QStringLiteral("Eve"));
    // Today's caption is not the plain "Mon", so this makes sure that the add is tried on a column
    // with the altered caption.
    if (GridState(state) == GridState::Week)
        QCOMPARE(w.grid().positionCaption(position),
                 ViewLogic::todayHighlight(QStringLiteral("Mon")));
    const QStringList before = w.f.scheduled();
    w.pressCell(position, QTime(16, 0));
    QCOMPARE(w.window->rememberedCell().position, position);
    // Created after the click, so it counts just the fills that the add causes.
    QSignalSpy fills(w.window.get(), &TfrmMain::scheduleFilled);
    w.window->Addday1->trigger();
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled(), before + QStringList{added});
    QCOMPARE(fills.size(), 1);
    // The new period is on the grid, in the column it was added to.
    const int item = w.itemOf(4);
    QVERIFY(item >= 0);
    QCOMPARE(w.grid().item(item).position, position);
    QCOMPARE(w.grid().item(item).start, QTime(16, 0));
    // The add is recorded as a single undo step.
    QCOMPARE(w.window->undoStack()->count(), 1);
}

// The empty cell is clicked before the item, so that the last check can tell whether the press on
// the item replaced the remembered cell.
void TestMainWindowEditing::popupMenusOpenOnCellsAndItems()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Ann"));
    QVERIFY(w.window->gridPopupEnabled());
    // An empty cell: the grid's menu, and the cell is remembered.
    w.pressCell(2, QTime(9, 0), Qt::RightButton);
    QTRY_VERIFY(w.window->popGrid->isVisible());
    w.window->popGrid->hide();
    QCOMPARE(w.window->rememberedCell().position, 2);
    // An item: the item's menu, with the item selected.
    const int monday = w.itemOf(1);
    QVERIFY(monday >= 0);
    // 09:00 on Monday lies inside Ann's period from 08:00 to 16:00, so this click lands on the
    // item and not on an empty cell.
    QTest::mouseClick(w.grid().viewport(), Qt::RightButton, {}, w.cellCentre(1, QTime(9, 0)));
    QTRY_VERIFY(w.window->popPlanner->isVisible());
    w.window->popPlanner->hide();
    QCOMPARE(w.grid().selectedItem(), monday);
    QCOMPARE(w.window->rememberedCell().position, 2); // a press on an item leaves it
}

void TestMainWindowEditing::addDoesNothingWhileDragging()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Eve"));
    // Gives the window a cell it could add to; without one, adding nothing would prove nothing
    // about the drag.
    w.pressCell(1, QTime(16, 0));
    const QStringList before = w.f.scheduled();
    // Grab Eve's Wednesday and hold it over Thursday.
    w.drag(w.itemOf(3), 4, QTime(8, 0), false);
    QVERIFY(w.window->moveInProgress());
    // Calls the slot itself, so the result does not depend on whether the menu action is enabled
    // during a drag.
    w.window->Addday1Click();
    QCOMPARE(w.f.scheduled(), before);
    // Escape ends the drag without a release, and the window has to leave its moving state with
    // it.
    QTest::keyClick(&w.grid(), Qt::Key_Escape);
    QVERIFY(!w.window->moveInProgress());
    QVERIFY_PROMPTS(w.f.prompter);
}

void TestMainWindowEditing::dragIntoFullOrUncoveredSlotGoesBack_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("message");
    // Column 3 is Wednesday, where Bob and Eve already take the places; column 6 is Saturday.
    QTest::newRow("Wednesday's Prep is full") << 3 << Enough;
    QTest::newRow("nothing covers Saturday's day shift")
        << 6 << QStringLiteral("There is no work scheduled for this employee at this time.");
}

// Covers a refused move: the message appears, the stored rows stay as they were, the item returns
// to its old column and times, and nothing is left to undo.
void TestMainWindowEditing::dragIntoFullOrUncoveredSlotGoesBack()
{
    QFETCH(int, to);
    QFETCH(QString, message);
    Window w;
    w.show(GridState::Week, QStringLiteral("Ann"));
    const QStringList before = w.f.scheduled();
    const int monday = w.itemOf(1);
    QVERIFY(monday >= 0);
    w.f.prompter.expect(Icon::Information, QString(), message);
    // Grabbed at 09:00 and dropped at 10:00, the item lands an hour low as well as in another
    // column. The checks on start and end below therefore show that its rows are restored too.
    w.drag(monday, to, QTime(10, 0));
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled(), before);
    const TimeGridItem back = w.grid().item(monday);
    QCOMPARE(back.position, 1);
    QCOMPARE(back.start, QTime(8, 0));
    QCOMPARE(back.end, QTime(16, 0));
    QVERIFY(!w.window->moveInProgress());
    QCOMPARE(w.window->undoStack()->count(), 0);
}

// Takes one move through drag, undo and redo. The item is looked up by id after each step, since
// the grid may have been drawn again and its index changed.
void TestMainWindowEditing::dragThenUndoAndRedo()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Ann"));
    const QStringList before = w.f.scheduled();
    const int monday = w.itemOf(1);
    // Grabbed and dropped at 09:00, so just the column changes. Tuesday is column 2 and is stored
    // as day 3, the last number in the row compared below.
    w.drag(monday, 2, QTime(9, 0));
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled().first(), QStringLiteral("1|1|Ann|3|"));
    // Drawn again on Tuesday, at its shift's times.
    QCOMPARE(w.grid().item(w.itemOf(1)).position, 2);
    QCOMPARE(w.grid().item(w.itemOf(1)).start, QTime(8, 0));
    QCOMPARE(w.grid().item(w.itemOf(1)).end, QTime(16, 0));
    QVERIFY(w.window->Undo1->isEnabled());
    QCOMPARE(w.window->Undo1->text(), QStringLiteral("&Undo Move Work Period"));

    // Ctrl+Z takes the drag back and shows Monday again; Ctrl+Shift+Z makes it again.
    w.grid().setFocus();
    QTest::keyClick(&w.grid(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.f.scheduled(), before);
    QCOMPARE(w.grid().item(w.itemOf(1)).position, 1);
    QTest::keyClick(&w.grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.f.scheduled().first(), QStringLiteral("1|1|Ann|3|"));
    QCOMPARE(w.grid().item(w.itemOf(1)).position, 2);
    QCOMPARE(w.f.cursor.depth, 0);
}

// Undo steps describe the schedule as it stood when they were made, so writes made outside the
// undo stack have to empty it. Two such writers are tried: the assignment command of the window
// and the shift rotation of the data module.
void TestMainWindowEditing::unrecordedWritesEmptyTheUndoStack()
{
    Window w;
    // Turned off so that the deletion is not followed by filling the place it leaves.
    w.f.config->AutomaticallyFillVacancies = false;
    w.show(GridState::Week, QStringLiteral("Bob"));
    // Bob's Wednesday deleted: Edit > Undo would bring it back.
    w.grid().setSelectedItem(w.itemOf(2));
    w.f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                            "Are you sure you want to delete this work period?", Prompter::Yes);
    w.window->Deleteworkperiod1->trigger();
    QVERIFY(w.window->Undo1->isEnabled());

    // "Assign Employees to Schedule", keeping the schedule, may place him there again: the edits
    // before it are no longer offered.
    w.f.prompter
        .expect(Icon::Question, "Confirmation", QStringLiteral("Delete existing schedule?"),
                Prompter::No)
        .expect(Icon::Information, QString(),
                QStringLiteral("Scheduling is complete. Please check the schedule and make any "
                               "adjustments manually."));
    w.window->AssignEmployeesToSchedule1->trigger();
    QVERIFY_PROMPTS(w.f.prompter);
    QVERIFY(!w.window->Undo1->isEnabled());
    QVERIFY(!w.window->Redo1->isEnabled());
    QCOMPARE(w.window->undoStack()->count(), 0);

    // The same after a rotation tick of the data module, with one of Bob's new periods deleted.
    int placed = -1;
    // The assignment gave its new periods ids the test does not know, so the first "S" item of
    // Bob's week is taken instead of going through itemOf().
    for (int i = 0; i < w.grid().itemCount() && placed < 0; ++i)
        if (w.grid().item(i).textLines.value(0) == QLatin1String("S"))
            placed = i;
    QVERIFY(placed >= 0);
    w.grid().setSelectedItem(placed);
    w.f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                            "Are you sure you want to delete this work period?", Prompter::Yes);
    w.window->Deleteworkperiod1->trigger();
    QVERIFY_PROMPTS(w.f.prompter);
    // The stack has to hold a step before the rotation, or the empty stack after it would show
    // nothing.
    QCOMPARE(w.window->undoStack()->count(), 1);
    // Called on the data module and not through the window, so the window has to learn of the
    // change from there.
    QVERIFY(RotateShiftSchedules(*w.f.dm));
    QCOMPARE(w.window->undoStack()->count(), 0);
}

// Wednesday is full with Eve herself counted, so a drop in her own column must not be refused as
// if she were one more person. No prompt is queued, nothing is stored, and the item returns to its
// shift's times.
void TestMainWindowEditing::dragWithinItsOwnColumnSnapsBack()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Eve"));
    const QStringList before = w.f.scheduled();
    // Eve's Wednesday Prep, which fills Wednesday: dragged down three hours, and let go there.
    const int wednesday = w.itemOf(3);
    QVERIFY(wednesday >= 0);
    QSignalSpy moved(&w.grid(), &TimeGrid::itemMoved);
    w.drag(wednesday, 3, QTime(12, 0));
    // The grid did report a move to other rows, so it is the handling of that move that puts the
    // item back.
    QCOMPARE(moved.size(), 1);
    QVERIFY(moved.first().at(4).toInt() != moved.first().at(1).toInt()); // other rows
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled(), before);
    const TimeGridItem back = w.grid().item(wednesday);
    QCOMPARE(back.position, 3);
    QCOMPARE(back.start, QTime(8, 0));
    QCOMPARE(back.end, QTime(16, 0));
    QCOMPARE(w.window->undoStack()->count(), 0);
    QVERIFY(!w.window->moveInProgress());
}

// An item can be sized with the mouse, but its times come from the shift, so the grid has to show
// 08:00 to 16:00 again and the stored rows stay as they are.
void TestMainWindowEditing::sizingChangesNothing()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Ann"));
    const QStringList before = w.f.scheduled();
    const int monday = w.itemOf(1);
    QVERIFY(w.grid().item(monday).sizable);
    // Pull the bottom edge of Monday's period up two hours.
    const int endRow = w.grid().rowOfTime(QTime(16, 0));
    // Leaves eight rows in view above the bottom edge, room enough for the pull of four rows
    // upwards.
    w.grid().setFirstVisibleRow(endRow - 8);
    const int rowPixels = w.grid().cellRect(1, endRow).height();
    const QRect r = w.grid().itemRect(monday);
    // Just inside the item's lower border, where a press starts sizing and not a move.
    const QPoint edge(r.center().x(), r.bottom() - 1);
    QSignalSpy sized(&w.grid(), &TimeGrid::itemSized);
    QTest::mousePress(w.grid().viewport(), Qt::LeftButton, {}, edge);
    // One row a step, four in all. Four rows make the two hours, so a row is half an hour.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(w.grid().viewport(), edge - QPoint(0, rowPixels * i));
    QTest::mouseRelease(w.grid().viewport(), Qt::LeftButton, {}, edge - QPoint(0, 4 * rowPixels));
    // Shows that the grid took the gesture as sizing; without this the unchanged times could mean
    // that nothing had happened.
    QCOMPARE(sized.size(), 1);
    QCOMPARE(w.grid().item(monday).start, QTime(8, 0));
    QCOMPARE(w.grid().item(monday).end, QTime(16, 0));
    QCOMPARE(w.f.scheduled(), before);
    QVERIFY_PROMPTS(w.f.prompter);
}

void TestMainWindowEditing::deleteRemovesTheItemOnlyAndUndoBringsItBack()
{
    Window w;
    // With vacancies left open, the deletion is the one change to the stored rows, which the
    // comparison with mid(1) relies on.
    w.f.config->AutomaticallyFillVacancies = false;
    w.show(GridState::Week, QStringLiteral("Ann"));
    const int monday = w.itemOf(1);
    QVERIFY(monday >= 0);
    const int items = w.grid().itemCount();
    const QStringList scheduled = w.f.scheduled();
    const QStringList exceptions = w.f.exceptions();
    w.grid().setSelectedItem(monday);
    w.f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                            "Are you sure you want to delete this work period?", Prompter::Yes);
    QSignalSpy fills(w.window.get(), &TfrmMain::scheduleFilled);
    w.window->Deleteworkperiod1->trigger();
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(fills.size(), 0); // only the item goes
    QCOMPARE(w.grid().itemCount(), items - 1);
    QCOMPARE(w.itemOf(1), -1);
    // Ann's Monday is the first row, so the list without its first entry is what has to remain.
    QCOMPARE(w.f.scheduled(), scheduled.mid(1));
    QCOMPARE(w.f.exceptions(), exceptions);

    w.window->Undo1->trigger();
    QCOMPARE(w.f.scheduled(), scheduled);
    QCOMPARE(w.grid().itemCount(), items);
    // Looked up by id again, since undo may put the item back under another index.
    QVERIFY(w.itemOf(1) >= 0);
}

void TestMainWindowEditing::deleteExceptionRefills_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("wednesday"); // the position of Eve's Wednesday
    QTest::newRow("week view") << int(GridState::Week) << 3;
    // Five people are listed before Eve, with seven columns each: 5 * 7 + 3 = 38 is her Wednesday.
    QTest::newRow("people-week view") << int(GridState::PeopleWeek) << 5 * 7 + 3;
}

// One stored exception is drawn as several items and hides the periods under it, so removing the
// selected item alone would leave the grid wrong. The test therefore expects the grid to be filled
// again, unlike the deletion of a single work period.
void TestMainWindowEditing::deleteExceptionRefills()
{
    QFETCH(int, state);
    QFETCH(int, wednesday);
    Window w;
    w.f.config->AutomaticallyFillVacancies = false;
    // The week of 12 May: Eve's two weeks off (exception 2) from Monday 13 May are drawn on each
    // day to Saturday, and hide her Wednesday Prep.
    w.show(GridState(state), QStringLiteral("Eve"), QDate(2024, 5, 14));
    // Collects the columns in which exception 2 is drawn. The "N" test keeps out the scheduled
    // period that has the same id.
    auto daysOff = [&w]() {
        QList<int> positions;
        for (int i = 0; i < w.grid().itemCount(); ++i)
            if (w.grid().item(i).textLines.value(0) == QLatin1String("N") &&
                w.grid().item(i).sourceId == 2)
                positions << w.grid().item(i).position;
        return positions;
    };
    // Monday 13 to Saturday 18 May makes six items from one exception.
    QCOMPARE(daysOff().size(), 6);
    QCOMPARE(w.itemOf(3), -1);
    int first = -1;
    for (int i = 0; i < w.grid().itemCount() && first < 0; ++i)
        if (w.grid().item(i).textLines.value(0) == QLatin1String("N") &&
            w.grid().item(i).sourceId == 2)
            first = i;
    // One of the six items stands for the whole exception when it is deleted.
    w.grid().setSelectedItem(first);
    w.f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                            "Are you sure you want to delete this work period?", Prompter::Yes);
    w.window->Deleteworkperiod1->trigger();
    QVERIFY_PROMPTS(w.f.prompter);
    // The fixture starts with three exceptions, so exactly one row has gone.
    QCOMPARE(w.f.exceptions().size(), 2);
    // All of the vacation has gone from the grid, and the Wednesday it hid is back.
    QVERIFY(daysOff().isEmpty());
    QVERIFY(w.itemOf(3) >= 0);
    QCOMPARE(w.grid().item(w.itemOf(3)).position, wednesday);

    w.window->Undo1->trigger();
    QCOMPARE(daysOff().size(), 6);
    QCOMPARE(w.itemOf(3), -1);
}

void TestMainWindowEditing::createExceptionFromTheGrid()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Eve"));
    const int wednesday = w.itemOf(3);
    QVERIFY(wednesday >= 0);
    w.grid().setSelectedItem(wednesday);
    // Queued before the trigger, because that call blocks in the dialog's own event loop, where
    // the timer then fires.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmException *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->cboPerson->currentText(), QStringLiteral("Eve"));
        QCOMPARE(dialog->dtpFrom->date(), QDate(2024, 5, 8));
        QVERIFY(!dialog->chkWorking->isChecked());
        dialog->OKBtn->click();
        // If OK was refused the dialog is still open, and has to be dismissed for the trigger
        // below to return.
        if (dialog->isVisible())
            dialog->reject();
    });
    w.window->Createexceptioninworkperiod1->trigger();
    QVERIFY_PROMPTS(w.f.prompter);
    // Eve's Wednesday now shows as her day off.
    QCOMPARE(w.f.exceptions().size(), 4);
    QCOMPARE(w.itemOf(3), -1);
    QCOMPARE(w.window->undoStack()->undoText(), ScheduleEditing::EditText::CreateException);
    w.window->Undo1->trigger();
    QCOMPARE(w.f.exceptions().size(), 3);
    QVERIFY(w.itemOf(3) >= 0);
}

// The ids differ in case alone, so a lookup that ignores case could show or store the wrong
// person. Both the window's person box and the one in the exception dialog are tried.
void TestMainWindowEditing::personIdsDifferingInCase()
{
    // "ANN" is another account than "Ann": she works Prep on Tuesday, Ann on Monday.
    Window w;
    w.f.exec(QStringLiteral("INSERT INTO Employees (EmployeeID, MaximumHours) VALUES ('ANN', 40)"));
    w.f.exec(QStringLiteral("INSERT INTO EmployeesAvailable (EmployeeID) VALUES ('ANN')"));
    // Becomes row 4, which is how the checks below tell ANN's Tuesday from Ann's Monday, row 1.
    w.f.exec(QStringLiteral("INSERT INTO ScheduledEmployees (ScheduleID, EmployeeID, Day) VALUES "
                            "(1, 'ANN', 3)"));
    w.window->ReloadPersonList();
    // ANN leads the list, ahead of Ann, so she is the one that "ann" has to find below.
    QCOMPARE(w.window->cboPerson->findText(QStringLiteral("ANN"), Qt::MatchCaseSensitive), 0);
    w.show(GridState::Week, QString());
    QLineEdit *edit = w.window->cboPerson->lineEdit();
    // Selecting the old text makes the typing replace it. Escape closes the completer's list
    // first, so that Return reaches the edit box and does not pick a completion.
    auto type = [&](const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Escape); // the completer's list, if it opened
        QTest::keyClick(edit, Qt::Key_Return);
    };

    // Typed exactly, Ann is the one shown; typed in neither spelling, the first listed.
    type(QStringLiteral("Ann"));
    QCOMPARE(w.window->selectedPerson(), QStringLiteral("Ann"));
    QVERIFY(w.itemOf(1) >= 0);
    QCOMPARE(w.itemOf(4), -1);
    type(QStringLiteral("ann"));
    QCOMPARE(w.window->selectedPerson(), QStringLiteral("ANN"));
    QVERIFY(w.itemOf(4) >= 0);
    QCOMPARE(w.itemOf(1), -1);
    // Typed again while ANN is shown, so the box has to change between two ids that are equal but
    // for case.
    type(QStringLiteral("Ann"));
    QCOMPARE(w.window->selectedPerson(), QStringLiteral("Ann"));
    QVERIFY_PROMPTS(w.f.prompter);

    // The exception dialog of Ann's Monday, confirmed with Return in its person box: for Ann.
    w.grid().setSelectedItem(w.itemOf(1));
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmException *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QLineEdit *person = dialog->cboPerson->lineEdit();
        QCOMPARE(person->text(), QStringLiteral("Ann"));
        person->setFocus();
        // Return in the box must keep the exact "Ann" and not switch to ANN, the first match
        // without regard to case.
        QTest::keyClick(person, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    w.window->Createexceptioninworkperiod1->trigger();
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.exceptions().size(), 4);
    // The new exception is number 4, for Ann on Monday 6 May.
    QVERIFY(w.f.exceptions().last().startsWith(QLatin1String("4|Ann|1|2024-05-06|")));
}

void TestMainWindowEditing::editMenu()
{
    Window w;
    QMenu *edit = w.window->Edit1;
    QCOMPARE(edit->title(), QStringLiteral("&Edit"));
    const QList<QAction *> top = w.window->menuBar()->actions();
    QCOMPARE(top.indexOf(edit->menuAction()), 1); // between File and View
    // Compared as a full list, so an extra action or another order fails. The outer parentheses
    // keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(edit->actions(), (QList<QAction *>{w.window->Undo1, w.window->Redo1}));
    QCOMPARE(w.window->Undo1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(w.window->Redo1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Nothing has been edited in this new window, so there is nothing to undo or redo.
    QVERIFY(!w.window->Undo1->isEnabled());
    QVERIFY(!w.window->Redo1->isEnabled());
}

// The .moc include follows because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestMainWindowEditing)
#include "tst_mainwindow_editing.moc"

void TestMainWindowEditing::keyboardMovesWithTheChecksOfADrag()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Ann"));
    w.grid().setFocus(Qt::TabFocusReason);
    w.grid().setSelectedItem(w.itemOf(1)); // Ann's Monday
    const auto move = [&w](Qt::Key key) {
        QTest::keyClick(&w.grid(), key, Qt::ControlModifier | Qt::ShiftModifier);
    };
    // A day on: moved as a drag moves it, and still selected where it went.
    move(Qt::Key_Right);
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled().first(), QStringLiteral("1|1|Ann|3|"));
    QCOMPARE(w.grid().selectedItem(), w.itemOf(1));
    QCOMPARE(w.grid().item(w.itemOf(1)).position, 2);
    QCOMPARE(w.window->undoStack()->undoText(), QStringLiteral("Move Work Period"));

    // On to Wednesday, whose Prep is full: refused with the drag's message, and put back.
    const QStringList before = w.f.scheduled();
    w.f.prompter.expect(Icon::Information, QString(), Enough);
    move(Qt::Key_Right);
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled(), before);
    QCOMPARE(w.grid().item(w.itemOf(1)).position, 2);

    // A row later in its own column: back to its shift's times, nothing written.
    move(Qt::Key_Down);
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled(), before);
    QCOMPARE(w.grid().item(w.itemOf(1)).start, QTime(8, 0));
    QVERIFY(!w.window->moveInProgress());

    // An exception is never moved, by the mouse or the keys.
    w.show(GridState::Week, QStringLiteral("Bob"));
    int dayOff = -1;
    for (int i = 0; i < w.grid().itemCount(); ++i)
        if (w.grid().item(i).textLines.value(0) == QLatin1String("N"))
            dayOff = i;
    QVERIFY(dayOff >= 0);
    w.grid().setSelectedItem(dayOff);
    QSignalSpy moved(&w.grid(), &TimeGrid::itemMoved);
    move(Qt::Key_Right);
    QCOMPARE(moved.size(), 0);
    QCOMPARE(w.f.exceptions().size(), 3);
}

void TestMainWindowEditing::keyboardOpensAndDeletesAsTheMenusDo()
{
    Window w;
    w.f.config->AutomaticallyFillVacancies = false;
    w.show(GridState::Week, QStringLiteral("Eve"));
    TimeGrid &grid = w.grid();
    grid.setFocus(Qt::TabFocusReason);
    // Coming in by Tab, a cell is chosen to start from; the arrows reach Eve's Wednesday.
    QVERIFY(grid.selectedCell().isValid());
    grid.setSelectedCell({3, grid.rowOfTime(QTime(16, 0))});
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(grid.selectedItem(), w.itemOf(3));
    // Its accessible name says whose it is, which schedule, the day and the times.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Table);
    QAccessibleInterface *item = reader->child(grid.selectedItem());
    QVERIFY(item);
    QCOMPARE(item->text(QAccessible::Name),
             QStringLiteral("Eve, Prep, %1 08:00 to 16:00").arg(QLocale().dayName(3)));
    QCOMPARE(item->text(QAccessible::Description), QStringLiteral("Work period"));
    QVERIFY(item->state().selected);

    // Enter opens the exception dialog of "Create exception in work period"; Cancel writes
    // nothing.
    ModalDriver modal;
    modal.then([](QWidget *dialog) {
        auto *exception = qobject_cast<TfrmException *>(dialog);
        QVERIFY(exception);
        QCOMPARE(exception->cboPerson->currentText(), QStringLiteral("Eve"));
        QCOMPARE(exception->dtpFrom->date(), QDate(2024, 5, 8));
        exception->CancelBtn->click();
    });
    QTest::keyClick(&grid, Qt::Key_Return);
    QVERIFY(modal.done());
    QCOMPARE(w.f.exceptions().size(), 3);

    // Delete asks as the menu's command does; No keeps it, Yes deletes it.
    const QStringList before = w.f.scheduled();
    w.f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                            "Are you sure you want to delete this work period?", Prompter::No);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled(), before);
    // Where the menu offers no delete (a user below administrator), the key does nothing.
    w.window->Deleteworkperiod1->setEnabled(false);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QVERIFY_PROMPTS(w.f.prompter);
    w.window->Deleteworkperiod1->setEnabled(true);
    w.f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                            "Are you sure you want to delete this work period?", Prompter::Yes);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QVERIFY_PROMPTS(w.f.prompter);
    QCOMPARE(w.f.scheduled().size(), before.size() - 1);
    QCOMPARE(w.itemOf(3), -1);

    // On an empty cell Enter (and the Menu key) opens the cell's menu, for that cell.
    grid.setSelectedCell({4, grid.rowOfTime(QTime(10, 0))});
    QTest::keyClick(&grid, Qt::Key_Enter);
    QTRY_VERIFY(w.window->popGrid->isVisible());
    QCOMPARE(w.window->rememberedCell(), (GridCell{4, grid.rowOfTime(QTime(10, 0))}));
    w.window->popGrid->hide();
    grid.setSelectedCell({5, grid.rowOfTime(QTime(11, 0))});
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(&grid, &menuKey);
    QTRY_VERIFY(w.window->popGrid->isVisible());
    QCOMPARE(w.window->rememberedCell(), (GridCell{5, grid.rowOfTime(QTime(11, 0))}));
    w.window->popGrid->hide();

    // Tab leaves the grid.
    QTest::keyClick(&grid, Qt::Key_Tab);
    QVERIFY(!grid.hasFocus());
}

void TestMainWindowEditing::keyboardInTheMonth()
{
    Window w;
    w.show(GridState::Month, QStringLiteral("Eve"));
    MonthCalendar &month = *w.window->PlannerMonthView1;
    month.setFocus(Qt::TabFocusReason);
    QCOMPARE(month.date(), Today);
    // Right to Wednesday, Down into its bar: the day the keys are on counts as the day clicked.
    QTest::keyClick(&month, Qt::Key_Right);
    QTest::keyClick(&month, Qt::Key_Right);
    QCOMPARE(month.date(), QDate(2024, 5, 8));
    QTest::keyClick(&month, Qt::Key_Down);
    QVERIFY(month.selectedItem() >= 0);
    QCOMPARE(month.item(month.selectedItem()).textLines.value(0), QStringLiteral("S"));
    QCOMPARE(w.window->monthClickDate(), QDate(2024, 5, 8));
    // Its name gives the date: the month shows six of each weekday.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&month);
    QCOMPARE(reader->child(month.selectedItem())->text(QAccessible::Name),
             QStringLiteral("Eve, Prep, %1, 08:00 to 16:00")
                 .arg(QLocale().toString(QDate(2024, 5, 8), QLocale::LongFormat)));

    // Enter opens the exception dialog for that day.
    ModalDriver modal;
    modal.then([](QWidget *dialog) {
        auto *exception = qobject_cast<TfrmException *>(dialog);
        QVERIFY(exception);
        QCOMPARE(exception->dtpFrom->date(), QDate(2024, 5, 8));
        exception->CancelBtn->click();
    });
    QTest::keyClick(&month, Qt::Key_F2);
    QVERIFY(modal.done());
    QVERIFY_PROMPTS(w.f.prompter);

    // Down past the day's bars: the same weekday a week on, and the calendar refilled.
    QTest::keyClick(&month, Qt::Key_Down);
    QCOMPARE(month.date(), QDate(2024, 5, 15));
    QCOMPARE(month.selectedItem(), -1);
}
