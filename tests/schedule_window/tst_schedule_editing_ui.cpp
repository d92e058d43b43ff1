// The "Add Schedule Exception" dialog and the schedule window's undo stack, offscreen, over a
// real data folder (see EditingFixture.h).

#include "EditingFixture.h"

#include "schedule_window/ScheduleUndo.h"
#include "schedule_window/fException.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/ShiftRotation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace EditingFixture;
using namespace ScheduleEditing;
using Icon = Prompter::Icon;
using ViewLogic::GridState;
using ViewLogic::ItemKind;

namespace {

// The Administrator exists already, so listing the people writes nothing.
void addAdministrator(Fixture &f)
{
    f.exec(QStringLiteral("INSERT INTO Employees (EmployeeID, Level) VALUES ('Administrator', "
                          "'A')"));
}

// Runs `act` on the exception dialog once it is showing modally.
void whenDialogShows(const std::function<void(TfrmException &)> &act)
{
    // The zero timer fires only when an event loop runs, so this must be called before exec(),
    // whose own loop then delivers it with the dialog already up. The lambda copies `act`, since
    // the parameter is a reference that may be gone by then. Locals that the caller's lambda
    // captures by reference must live until exec() returns.
    QTimer::singleShot(0, [act]() {
        // The active modal widget is null, or the cast fails, when some other window or none is
        // up. QVERIFY then records the failure but returns only from this lambda, not from the
        // test.
        auto *dialog = qobject_cast<TfrmException *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(*dialog);
        // An `act` that ended in a successful OK or a Cancel has already hidden the dialog, so
        // this applies only to one still open.
        if (dialog->isVisible())
            dialog->reject(); // a failed step above must not leave exec() waiting
    });
}

QStringList items(const QComboBox *combo)
{
    // Items keep the combo's own order, so comparing the result with a literal list checks the
    // sorting as well as the contents.
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

} // namespace

// Each slot builds its own Fixture and the class has no members, so no test relies on what another
// left behind. The first four drive the exception dialog, directly or through ExecExceptionDialog;
// the other three push edits on a QUndoStack and compare snapshots of the schedule rows.
class TestScheduleEditingUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exceptionDialogControls();
    void exceptionDialogStaysOpenUntilStored();
    void execFillsVacanciesWithTheException();
    void execAfterCancelFillsVacanciesAlone();
    void undoStackTakesEditsBackAndRefills();
    void undoStackDropsAnEditThatCannotBeTakenBack();
    void unrecordedWritesEndOlderEdits();
};

void TestScheduleEditingUi::exceptionDialogControls()
{
    Fixture f;
    addAdministrator(f);
    // The dialog is never shown here. Its initial state and its reactions to set text, key events
    // and clicks can be checked without exec().
    TfrmException dialog(*f.dm);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Schedule Exception"));
    QCOMPARE(dialog.lblPerson->text(), QStringLiteral("Person:"));
    QCOMPARE(dialog.lblSchedule->text(), QStringLiteral("Schedule:"));
    QCOMPARE(dialog.lblFrom->text(), QStringLiteral("Date from:"));
    QCOMPARE(dialog.lblTo->text(), QStringLiteral("Date to:"));
    QCOMPARE(dialog.lblReason->text(), QStringLiteral("Reason:"));
    QCOMPARE(dialog.lblComments->text(), QStringLiteral("Comments:"));
    QCOMPARE(dialog.chkWorking->text(), QStringLiteral("Working"));
    QCOMPARE(dialog.OKBtn->text(), QStringLiteral("OK"));
    QVERIFY(dialog.OKBtn->isDefault());
    QCOMPARE(dialog.CancelBtn->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog.HelpBtn->text(), QStringLiteral("&Help"));

    QCOMPARE(items(dialog.cboPerson),
             QStringList({"Administrator", "Ann", "Bob", "Cid", "Dan", "Eve", "Mia"}));
    QCOMPARE(items(dialog.cboSchedule), QStringList({"1", "2"}));
    QVERIFY(dialog.cboPerson->isEditable());
    QCOMPARE(dialog.dtpFrom->date(), Today);
    QCOMPARE(dialog.dtpTo->date(), Today);
    QCOMPARE(dialog.dtpFrom->displayFormat(), QStringLiteral("dd/MM/yyyy"));

    // The memos hold what their fields hold, typed or pasted.
    dialog.memReason->setPlainText(QString(120, QLatin1Char('r')));
    QCOMPARE(dialog.memReason->toPlainText().size(), TfrmException::MaxReason);
    dialog.memComments->setPlainText(QString(300, QLatin1Char('c')));
    QCOMPARE(dialog.memComments->toPlainText().size(), TfrmException::MaxComments);
    dialog.memReason->clear();
    // Typing reaches the memo as key events, a different route from setPlainText above, so the
    // limit is tried again: of 101 keys the last is dropped and 100 remain.
    QTest::keyClicks(dialog.memReason, QString(101, QLatin1Char('k')));
    QCOMPARE(dialog.memReason->toPlainText(), QString(100, QLatin1Char('k')));

    // The spy has to exist before the click, as it records only later emissions. One click must
    // give exactly one signal, with the help number as its first argument.
    QSignalSpy help(&dialog, &TfrmException::helpRequested);
    dialog.HelpBtn->click();
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.first().first().toInt(), 240);
    QVERIFY_PROMPTS(f.prompter);
}

void TestScheduleEditingUi::exceptionDialogStaysOpenUntilStored()
{
    Fixture f;
    addAdministrator(f);
    const QStringList before = f.exceptions();
    bool refusedStayedOpen = false;
    // Queued before the dialog below is even constructed; the steps run inside exec(). They make
    // two attempts in one showing: an unknown person, which is refused, then a valid one, which
    // closes the dialog.
    whenDialogShows([&](TfrmException &d) {
        d.cboPerson->setEditText(QStringLiteral("Zed"));
        d.cboSchedule->setEditText(QStringLiteral("1"));
        d.OKBtn->click();
        // click() returns after the slot has finished, refusal prompt included, so visibility read
        // here already reflects the outcome of the first OK.
        refusedStayedOpen = d.isVisible();
        // Eve's Wednesday off, with a reason typed in.
        d.cboPerson->setEditText(QStringLiteral("eve"));
        d.dtpFrom->setDate(QDate(2024, 5, 8));
        d.dtpTo->setDate(QDate(2024, 5, 8));
        QTest::keyClicks(d.memReason, QStringLiteral("Moving house"));
        d.OKBtn->click();
    });
    f.prompter.expect(Icon::Information, QString(), "Zed is not a valid employee.");
    TfrmException dialog(*f.dm);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(refusedStayedOpen);
    QVERIFY_PROMPTS(f.prompter);
    // The typed "eve" is stored as "Eve", the spelling in the people list. Schedule 1 was entered
    // only for the refused attempt, so its presence here shows that a refusal keeps the other
    // fields.
    QCOMPARE(f.exceptions(),
             before + QStringList{"4|Eve|1|2024-05-08|2024-05-08|||false|Moving house||true"});
    QCOMPARE(dialog.stored().id, qint64(4));

    // Cancel stores nothing.
    whenDialogShows([](TfrmException &d) { d.CancelBtn->click(); });
    TfrmException cancelled(*f.dm);
    QCOMPARE(cancelled.exec(), int(QDialog::Rejected));
    // The one extra row is Eve's from the first dialog; the cancelled one added none.
    QCOMPARE(f.exceptions().size(), before.size() + 1);
}

void TestScheduleEditingUi::execFillsVacanciesWithTheException()
{
    Fixture f;
    addAdministrator(f);
    f.config->AutomaticallyFillVacancies = true;
    const QStringList scheduled = f.scheduled();
    const Outcome out =
        addDayOff(*f.dm, f.view(GridState::Week), Item{ItemKind::WorkPeriod, 3, 3}, {});
    // openException is dereferenced below, so the test must stop here when it is not set.
    QVERIFY(out.openException);
    bool filledIn = false;
    whenDialogShows([&](TfrmException &d) {
        // The result is kept in a flag and verified after exec(), where a failed check ends the
        // test itself. All fields are read before OK is clicked, while they still hold what the
        // request put there.
        filledIn = d.cboPerson->currentText() == QLatin1String("Eve") &&
                   d.cboSchedule->currentText() == QLatin1String("1") &&
                   d.dtpFrom->date() == QDate(2024, 5, 8) && d.dtpTo->date() == QDate(2024, 5, 8) &&
                   !d.chkWorking->isChecked();
        d.OKBtn->click();
    });
    const EditRecord edit =
        ExecExceptionDialog(*f.dm, *out.openException, EditText::CreateException, nullptr);
    QVERIFY(filledIn);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(edit.text, EditText::CreateException);
    QCOMPARE(edit.changes.first().table, QStringLiteral("Exceptions"));
    QVERIFY(edit.changes.size() > 1); // Mia's hours, filled in the same write
    // The exception comes first in the record and every other change must be one added schedule
    // row. With three changes, for example, the schedule grows by two.
    QCOMPARE(f.scheduled().size(), scheduled.size() + edit.changes.size() - 1);
}

void TestScheduleEditingUi::execAfterCancelFillsVacanciesAlone()
{
    Fixture f;
    addAdministrator(f);
    const QStringList exceptions = f.exceptions();
    ExceptionRequest request{QStringLiteral("Eve"),
                             QStringLiteral("1"),
                             QDate(2024, 5, 8),
                             QDate(2024, 5, 8),
                             false,
                             true};
    whenDialogShows([](TfrmException &d) { d.CancelBtn->click(); });
    const EditRecord edit = ExecExceptionDialog(*f.dm, request, EditText::CreateException, nullptr);
    QCOMPARE(f.exceptions(), exceptions);
    // Without this check an empty record would pass the loop below without testing anything.
    QVERIFY(!edit.isEmpty());
    for (const RowChange &c : edit.changes)
        QCOMPARE(c.table, QStringLiteral("ScheduledEmployees"));

    request.fillVacancies = false;
    whenDialogShows([](TfrmException &d) { d.CancelBtn->click(); });
    QVERIFY(ExecExceptionDialog(*f.dm, request, EditText::AddException, nullptr).isEmpty());
    QVERIFY_PROMPTS(f.prompter);
}

void TestScheduleEditingUi::undoStackTakesEditsBackAndRefills()
{
    Fixture f;
    QUndoStack stack;
    int refills = 0;
    auto refill = [&refills]() { ++refills; };
    const QStringList original = f.scheduled();

    // The command writes to the database itself and returns a record of what it changed. Pushing
    // that record afterwards only makes the edit undoable.
    const Outcome add = addWorkPeriod(*f.dm, f.view(GridState::Week, Today, QStringLiteral("Eve")),
                                      cell(1, QTime(8, 0)), false);
    pushScheduleEdit(stack, *f.dm, add.edit, refill);
    const QStringList added = f.scheduled();
    const Outcome move = moveWorkPeriod(*f.dm, f.view(GridState::Week),
                                        {ItemKind::WorkPeriod, 1, QTime(8, 0), QTime(16, 0), 1, 2});
    pushScheduleEdit(stack, *f.dm, move.edit, refill);
    const QStringList moved = f.scheduled();
    // A refused command writes nothing and leaves the stack alone.
    f.prompter.expect(Icon::Information, QString(),
                      "There is no work scheduled for this employee at this time.");
    pushScheduleEdit(
        stack, *f.dm,
        addWorkPeriod(*f.dm, f.view(GridState::Week), cell(6, QTime(8, 0)), false).edit, refill);
    QCOMPARE(stack.count(), 2);
    // QUndoStack::push() calls the command's redo() at once, although the edit is already stored.
    // That first call must therefore neither write nor refill, and the count of 0 shows it.
    QCOMPARE(refills, 0); // pushing does not write again
    QCOMPARE(stack.undoText(), EditText::Move);

    stack.undo();
    QCOMPARE(f.scheduled(), added);
    stack.undo();
    QCOMPARE(f.scheduled(), original);
    // One refill for each undo; the two redos below bring the total to 4.
    QCOMPARE(refills, 2);
    QVERIFY(!stack.canUndo());
    stack.redo();
    stack.redo();
    QCOMPARE(f.scheduled(), moved);
    QCOMPARE(refills, 4);
    // Undo and redo only move the stack's index, so both commands are still there.
    QCOMPARE(stack.count(), 2);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.cursor.depth, 0);
}

void TestScheduleEditingUi::undoStackDropsAnEditThatCannotBeTakenBack()
{
    Fixture f;
    QUndoStack stack;
    int refills = 0;
    const Outcome add = addWorkPeriod(*f.dm, f.view(GridState::Week, Today, QStringLiteral("Eve")),
                                      cell(1, QTime(8, 0)), false);
    pushScheduleEdit(stack, *f.dm, add.edit, [&refills]() { ++refills; });
    // Another copy of the program moves the new row meanwhile.
    f.exec(QStringLiteral("UPDATE ScheduledEmployees SET Day = 3 WHERE ID = 4"));
    // Taken after the outside update, so the comparison below proves that the refused undo left
    // that change in place.
    const QStringList changed = f.scheduled();
    f.prompter.expect(Icon::Information, QString(), EditRecords::conflictMessage());
    stack.undo();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.scheduled(), changed);
    // The refused command is removed instead of moving to the redo side, where redo could have
    // tried to apply it again.
    QCOMPARE(stack.count(), 0);
    QVERIFY(!stack.canRedo());
    // The refill runs even though the undo wrote nothing.
    QCOMPARE(refills, 1);
}

void TestScheduleEditingUi::unrecordedWritesEndOlderEdits()
{
    Fixture f;
    f.config->AutomaticallyFillVacancies = false;
    QUndoStack stack;
    QSignalSpy rewrites(f.dm.get(), &TDM::scheduleRewritten);
    int refills = 0;
    auto refill = [&refills]() { ++refills; };
    const QString confirm = QStringLiteral("Are you sure you want to delete this work period?");
    // The row ID is left open as `\d+` because a row that is deleted and assigned again need not
    // get its old ID.
    const QString bobWednesday = QStringLiteral("^\\d+\\|1\\|Bob\\|4\\|$");

    // Bob's Wednesday Prep deleted; then the assign command, answered No, places him there again
    // (nobody else may take work).
    f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period", confirm,
                          Prompter::Yes);
    const Outcome del =
        deleteWorkPeriod(*f.dm, f.view(GridState::Week), Item{ItemKind::WorkPeriod, 2, 3});
    pushScheduleEdit(stack, *f.dm, del.edit, refill);
    QVERIFY(f.scheduled().filter(QRegularExpression(bobWednesday)).isEmpty());
    f.exec(QStringLiteral("UPDATE Employees SET MaximumHours = 0 WHERE EmployeeID <> 'Bob'"));
    QVERIFY(AssignEmployees(*f.dm, false) > 0);
    // Dan is left out and keeps the 0 set above, so he still takes no work. Everyone else, Bob
    // included, gets 40.
    f.exec(QStringLiteral("UPDATE Employees SET MaximumHours = 40 WHERE EmployeeID <> 'Dan'"));
    // Only the assign command has emitted the signal; the recorded delete before it did not.
    QCOMPARE(rewrites.size(), 1);
    const QStringList assigned = f.scheduled();
    QCOMPARE(assigned.filter(QRegularExpression(bobWednesday)).size(), 1);

    // A stack that does not listen: its undo refuses, and makes no second Bob on Wednesday.
    f.prompter.expect(Icon::Information, QString(), EditRecords::conflictMessage());
    stack.undo();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.scheduled(), assigned);
    QCOMPARE(stack.count(), 0);
    QCOMPARE(refills, 1);

    // A stack that listens is emptied by the command itself, and by a rotation tick.
    clearOnScheduleRewrite(stack, *f.dm);
    const Outcome add = addWorkPeriod(*f.dm, f.view(GridState::Week, Today, QStringLiteral("Eve")),
                                      cell(1, QTime(16, 0)), false);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(add.written);
    pushScheduleEdit(stack, *f.dm, add.edit, refill);
    QCOMPARE(stack.count(), 1);
    QVERIFY(AssignEmployees(*f.dm, true) > 0);
    QCOMPARE(stack.count(), 0);
    // The same record is pushed again just to give the stack an entry to lose. This is harmless
    // because pushing writes nothing.
    pushScheduleEdit(stack, *f.dm, add.edit, refill);
    QVERIFY(RotateShiftSchedules(*f.dm));
    QCOMPARE(stack.count(), 0);
    // One from the first assign, one from the assign that keeps the schedule, and one from the
    // rotation.
    QCOMPARE(rewrites.size(), 3);

    // An assign command that finds nothing to add and keeps the schedule ends nothing, nor do
    // the writes the stack records (the vacancy fill of a delete, say).
    AssignEmployees(*f.dm, false);
    // Read after the call above, which may itself have added rows and emitted the signal. With
    // those vacancies taken, the next call has nothing to add.
    const qsizetype noted = rewrites.size();
    QCOMPARE(AssignEmployees(*f.dm, false), 0);
    QCOMPARE(rewrites.size(), noted);
    f.config->AutomaticallyFillVacancies = true;
    f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period", confirm,
                          Prompter::Yes);
    // The ID is the text before the first bar. It is read from the current rows because the
    // assigns above have changed the schedule since the fixture was built.
    const int first = f.scheduled().first().section(QLatin1Char('|'), 0, 0).toInt();
    const Outcome filled =
        deleteWorkPeriod(*f.dm, f.view(GridState::Week), Item{ItemKind::WorkPeriod, first, 0});
    QVERIFY(filled.written);
    pushScheduleEdit(stack, *f.dm, filled.edit, refill);
    // The delete and its vacancy fill are both in the record, so no signal is sent and the
    // listening stack keeps the entry.
    QCOMPARE(rewrites.size(), noted);
    const QStringList before = f.scheduled();
    stack.undo();
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(f.scheduled() != before);
    // Unlike the refused undo earlier, a successful one leaves its command on the stack, ready for
    // redo.
    QCOMPARE(stack.count(), 1);
    QVERIFY(stack.canRedo());
}

// Widgets need a QApplication, which QTEST_MAIN creates before running the slots. The moc include
// below is required because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestScheduleEditingUi)
#include "tst_schedule_editing_ui.moc"
