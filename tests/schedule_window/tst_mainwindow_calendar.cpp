// The schedule window's calendar export and placement explanations, offscreen: File > Export
// calendar..., Person > Explain week and the empty cell's "Why is nobody placed here?". The
// business is EditingFixture's (today is Monday 6 May 2024).

#include "EditingFixture.h"

#include "calendar/ui/fExportCalendar.h"
#include "schedule_window/fMain.h"
#include "schedule_window/grid/TimeGrid.h"
#include "scheduling/ui/fExplanation.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace EditingFixture;
using Icon = Prompter::Icon;
using ViewLogic::GridState;

namespace {

// Drives a main window built on the fixture's config, data module and prompter, and checks what
// its explanation and export commands show and write. A test makes a Window, which loads the
// person list and waits until it is active, calls show() to choose view, person and date where it
// needs them, and then triggers an action. Checks on a window that the action opens are handed to
// a ModalDriver before the trigger, because trigger() does not return until that window has
// closed. Prompts are likewise queued with expect() first and settled with QVERIFY_PROMPTS
// afterwards.
const QString Already = QStringLiteral(
    "Person cannot be scheduled due to time conflict with work period in selected area.");
const QString Enough = QStringLiteral("There are enough people already working at this time.");

struct Window
{
    // Declared before the window so that it is destroyed after it: the window is built on this
    // fixture's config, data module and prompter.
    Fixture f;
    std::unique_ptr<TfrmMain> window;

    Window()
    {
        f.config->ReadSharedSettings();
        // Set after the shared settings are read, so that reading them cannot replace it.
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

    // The view is handed over through the config's LastGridState, so that is written before the
    // refreshing calls. FillSchedule() comes last because it has to draw with view, person and
    // date already in place.
    void show(GridState state, const QString &person, const QDate &date = Today)
    {
        f.config->LastGridState = ViewLogic::gridStateText(state);
        window->cboPerson->setEditText(person);
        window->setSelectedDate(date);
        window->UpdateViewChecks();
        window->ApplyDisplaySettings();
        window->FillSchedule();
    }

    void rightClickCell(int position, const QTime &time)
    {
        // Scrolling leaves two rows above the wanted one. The cell's rectangle is read after the
        // scroll, since the click is given in the viewport's coordinates.
        const int row = grid().rowOfTime(time);
        grid().setFirstVisibleRow(row - 2);
        QTest::mouseClick(grid().viewport(), Qt::RightButton, {},
                          grid().cellRect(position, row).center());
    }

    // Triggers the action and returns the caption and text of the explanation window it opens.
    QPair<QString, QStringList> explanationOf(QAction *action)
    {
        // Filled in by the step below while trigger() is still running. If some other widget
        // opens, both stay empty and the caller's comparison fails.
        QString caption;
        QStringList text;
        ModalDriver driver;
        driver.then([&](QWidget *w) {
            auto *dialog = qobject_cast<TfrmExplanation *>(w);
            if (dialog) {
                caption = dialog->windowTitle();
                text = dialog->text().split(QLatin1Char('\n'));
            }
            // Closed whatever its type, so that trigger() can return.
            w->close();
        });
        action->trigger();
        return {caption, text};
    }
};

} // namespace

// Each slot makes its own Window and with it its own fixture, so one test's changes do not reach
// the next.
class TestMainWindowCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandsAreInTheMenus();
    void whyNobodyIsPlacedOnAnEmptyCell();
    void explainWeekOfThePerson();
    void explainWeekNeedsAPerson();
    void exportCalendarChecksThenWrites();
};

void TestMainWindowCalendar::commandsAreInTheMenus()
{
    Window w;
    QCOMPARE(w.window->ExportCalendar1->text(), QStringLiteral("Export &calendar…"));
    QVERIFY(w.window->File1->actions().contains(w.window->ExportCalendar1));
    // Before Exit, which stays last.
    QCOMPARE(w.window->File1->actions().last(), w.window->Exit1);
    QCOMPARE(w.window->Person1->title(), QStringLiteral("&Person"));
    QVERIFY(w.window->menuBar()->actions().contains(w.window->Person1->menuAction()));
    QCOMPARE(w.window->Person1->actions(), QList<QAction *>{w.window->ExplainWeek1});
    QCOMPARE(w.window->ExplainWeek1->text(), QStringLiteral("&Explain week"));
    QVERIFY(w.window->popGrid->actions().contains(w.window->WhyNobodyPlaced1));
    QCOMPARE(w.window->WhyNobodyPlaced1->text(), QStringLiteral("Why is nobody placed here?"));
    // Nothing has been chosen through show() here, and the commands are enabled all the same: a
    // missing person is reported when the command runs, as explainWeekNeedsAPerson() checks.
    for (QAction *a :
         {w.window->ExportCalendar1, w.window->ExplainWeek1, w.window->WhyNobodyPlaced1})
        QVERIFY(a->isEnabled());
}

// The right click chooses the cell. The action is triggered after the menu has been hidden again,
// so the explanation has to come from the cell the window kept.
void TestMainWindowCalendar::whyNobodyIsPlacedOnAnEmptyCell()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Ann"));
    // Ann's Wednesday morning is empty: Prep runs then, and Bob and Eve fill it.
    w.rightClickCell(3, QTime(9, 0));
    QTRY_VERIFY(w.window->popGrid->isVisible());
    QVERIFY(w.window->popGrid->actions().contains(w.window->WhyNobodyPlaced1));
    w.window->popGrid->hide();
    const auto [caption, text] = w.explanationOf(w.window->WhyNobodyPlaced1);
    QCOMPARE(caption, QStringLiteral("Why is nobody placed here?"));
    // The week's columns start with Sunday at 0, so position 3 is 5 May plus three days, 8 May.
    // value() gives an empty string for a missing line, so a short text fails the check instead of
    // going out of range.
    QVERIFY2(text.value(0).startsWith(QStringLiteral("Wednesday 08/05/2024, ")),
             qPrintable(text.join('\n')));
    QCOMPARE(text.value(1), QStringLiteral("1 Prep"));
    // Matched as whole lines, in no set order. Bob and Eve are refused because they already work
    // this Prep, and Ann because those two fill it.
    const QStringList expected{
        QStringLiteral("  Ann: ") + Enough, QStringLiteral("  Bob: ") + Already,
        QStringLiteral("  Eve: ") + Already,
        QStringLiteral("  Cid: Person is not available to work at this time.")};
    for (const QString &line : expected)
        QVERIFY2(text.contains(line), qPrintable(line + "\n---\n" + text.join('\n')));
    QVERIFY_PROMPTS(w.f.prompter);
    // Nothing was changed.
    QCOMPARE(w.f.scheduled().size(), 3);
}

// The view shows a single day, yet the explanation covers the week from Sunday 5 May. Period lines
// are found by their offset from the day's heading, so their order under it is checked too.
void TestMainWindowCalendar::explainWeekOfThePerson()
{
    Window w;
    w.show(GridState::Day, QStringLiteral("Ann"));
    const auto [caption, text] = w.explanationOf(w.window->ExplainWeek1);
    QCOMPARE(caption, QStringLiteral("Explain Week"));
    QCOMPARE(text.value(0), QStringLiteral("Ann, week of 05/05/2024"));
    // The title is entry 0, so a heading that was found has an index above 0; a missing one gives
    // -1.
    const int monday = int(text.indexOf(QStringLiteral("Monday 06/05/2024")));
    QVERIFY2(monday > 0, qPrintable(text.join('\n')));
    QCOMPARE(text.value(monday + 1), "  1 Prep: " + Already);
    QCOMPARE(text.value(monday + 2), QStringLiteral("  2 Bar: would be placed"));
    // A missing heading gives -1 here, and value(0) is then the title, so the comparison below
    // still fails.
    const int tuesday = int(text.indexOf(QStringLiteral("Tuesday 07/05/2024")));
    QCOMPARE(text.value(tuesday + 1), QStringLiteral("  1 Prep: would be placed"));
    // One Prep line for each of the seven days, whether or not Ann could be placed.
    QCOMPARE(text.filter(QStringLiteral("1 Prep:")).size(), 7);
}

void TestMainWindowCalendar::explainWeekNeedsAPerson()
{
    Window w;
    w.show(GridState::People, QString());
    w.f.prompter.expect(Icon::Information, QString(),
                        QStringLiteral("Choose a person to explain the week of."));
    w.window->ExplainWeek1->trigger();
    QVERIFY_PROMPTS(w.f.prompter);
}

// OK is clicked twice in one step: first without a file, which has to leave the dialog open, then
// with one. The two prompts are expected in that order.
void TestMainWindowCalendar::exportCalendarChecksThenWrites()
{
    Window w;
    w.show(GridState::Week, QStringLiteral("Ann"));
    const QString file = w.f.folder.path() + QStringLiteral("ann.ics");
    // A failing QVERIFY in the step leaves just the lambda, so this flag tells the test itself
    // whether the right dialog was reached.
    bool opened = false;
    w.f.prompter.expect(Icon::Information, QString(), QStringLiteral("Choose a file to write."))
        .expect(Icon::Information, QString(), QStringLiteral("Wrote 4 events to *"));
    ModalDriver driver;
    driver.then([&](QWidget *widget) {
        // Whatever a failed check leaves, the dialog goes, so the test ends.
        struct CloseAfter
        {
            QWidget *w;
            ~CloseAfter()
            {
                if (w->isVisible())
                    w->close();
            }
        } closeAfter{widget};
        auto *dialog = qobject_cast<TfrmExportCalendar *>(widget);
        QVERIFY(dialog);
        opened = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Calendar"));
        // The selected person's month.
        QCOMPARE(dialog->cboEmployee->currentText(), QStringLiteral("Ann"));
        QCOMPARE(dialog->dtpFrom->date(), QDate(2024, 5, 1));
        QCOMPARE(dialog->dtpTo->date(), QDate(2024, 5, 31));
        QCOMPARE(dialog->cboEmployee->itemText(0), TfrmExportCalendar::allEmployeesText());
        // A fixed zone keeps the DTSTART text checked below independent of the machine's own time
        // zone.
        dialog->setZoneId("Europe/Berlin");
        // No file yet: refused, the dialog stays with the file box in focus.
        dialog->btnBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->focusWidget(), dialog->edtFile);
        dialog->edtFile->setText(file);
        dialog->btnBox->button(QDialogButtonBox::Ok)->click();
    });
    w.window->ExportCalendar1->trigger();
    QVERIFY(opened);
    QVERIFY_PROMPTS(w.f.prompter);
    // Ann works Prep on Mondays: four of them in May 2024.
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The Mondays are 6, 13, 20 and 27 May. The first event starts at Prep's 08:00, written as
    // local time with its zone.
    QCOMPARE(text.count("BEGIN:VEVENT"), 4);
    QVERIFY(text.contains("DTSTART;TZID=Europe/Berlin:20240506T080000"));
}

QTEST_MAIN(TestMainWindowCalendar)
#include "tst_mainwindow_calendar.moc"
