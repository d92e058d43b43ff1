// The schedule window over a real data folder, offscreen: what each view shows, where and in
// which colours, the navigation, the person box, the menus at each user level and the log-in.
#include "accounts/ui/fLogin.h"
#include "common/Clock.h"
#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/WaitCursor.h"
#include "common/ui/MessageBoxPrompter.h"
#include "common/ui/OverrideWaitCursor.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/SeedWriter.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "schedule_window/fMain.h"
#include "schedule_window/grid/GridTheme.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "schedule_window/logic/ScheduleFill.h"
#include "scheduling/PlacementRules.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/ui/SplitDateTimePicker.h"
#include "settings/ui/fConfig.h"
#include "support/Help.h"
#include "support/HelpWindow.h"
#include "support/ModalDriver.h"
#include "support/PdfText.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEngine.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using ViewLogic::GridState;
using Icon = Prompter::Icon;

namespace {

SeedRow r(const char *table, QVariantMap v)
{
    return {QString::fromLatin1(table), std::move(v)};
}

constexpr int kNavy = SeedData::rgb(0, 0, 0x80);
constexpr int kBarColor = SeedData::rgb(0xff, 0xc0, 0x80);
constexpr int kGreen = SeedData::rgb(0x40, 0xa0, 0x40);
constexpr int kWhite = 0xFFFFFF;

// Today is Wednesday 8 May 2024; its week runs from Sunday the 5th to Saturday the 11th.
const QDate kToday(2024, 5, 8);
const QDate kSunday(2024, 5, 5);

// A small business. The person list reads: Administrator (made by the list itself), Ann, Bob,
// Cid, Dee.
//
//   Ann  navy                Prep (Day 8-16)   Mon, Wed ("Inventory")   off Monday 6 May (Dentist)
//                            Floor (Day)       Sat                      off Saturday 18 May
//   Bob  -, category Bar     Bar (Late 16-22)  Wed, Sat                 extra work Fri 10 - Tue 14
//   Cid  -, no category      Bar (Late, green) Wed                      unapproved day off Wed 8
//   Dee  -, no category      Floor (Day, 0)    Wed
QList<SeedRow> business()
{
    QList<SeedRow> rows;
    rows << r("Categories", {{"Category", "Kitchen"}, {"Color", kWhite}})
         << r("Categories", {{"Category", "Bar"}, {"Color", kBarColor}});
    rows << r("Employees", {{"EmployeeID", "Ann"}, {"Category", "Kitchen"}, {"Color", kNavy}})
         << r("Employees", {{"EmployeeID", "Bob"}, {"Category", "Bar"}})
         << r("Employees", {{"EmployeeID", "Cid"}}) << r("Employees", {{"EmployeeID", "Dee"}});
    rows << r("Shifts", {{"Shift", "Day"},
                         {"StartTime", QTime(8, 0)},
                         {"EndTime", QTime(16, 0)},
                         {"Sequence", 0},
                         {"Color", 0}})
         << r("Shifts", {{"Shift", "Late"},
                         {"StartTime", QTime(16, 0)},
                         {"EndTime", QTime(22, 0)},
                         {"Sequence", 0},
                         {"Color", kGreen}});
    rows << r("Schedules", {{"ScheduleID", 1},
                            {"Description", "Prep"},
                            {"Shift", "Day"},
                            {"Category", "Kitchen"},
                            {"PeopleNeeded", 2},
                            {"Days", "MoWe"}})
         << r("Schedules", {{"ScheduleID", 2},
                            {"Description", "Bar"},
                            {"Shift", "Late"},
                            {"Category", "Bar"},
                            {"PeopleNeeded", 2},
                            {"Days", "WeSa"}})
         << r("Schedules", {{"ScheduleID", 3},
                            {"Description", "Floor"},
                            {"Shift", "Day"},
                            {"PeopleNeeded", 2},
                            {"Days", "WeSa"}});
    const auto period = [&rows](int schedule, const char *who, int day, const char *comment = "") {
        rows << r(
            "ScheduledEmployees",
            {{"ScheduleID", schedule}, {"EmployeeID", who}, {"Day", day}, {"Comment", comment}});
    };
    period(1, "Ann", 2);
    period(1, "Ann", 4, "Inventory");
    period(3, "Ann", 7);
    period(2, "Bob", 4);
    period(2, "Bob", 7);
    period(2, "Cid", 4);
    period(3, "Dee", 4);
    const auto exception = [&rows](const char *who, int schedule, QDate from, QDate to,
                                   bool working, const char *reason, bool approved = true) {
        rows << r("Exceptions", {{"EmployeeID", who},
                                 {"ScheduleID", schedule},
                                 {"DateFrom", from},
                                 {"DateTo", to},
                                 {"Working", working},
                                 {"Reason", reason},
                                 {"Approved", approved}});
    };
    exception("Ann", 1, QDate(2024, 5, 6), QDate(2024, 5, 6), false, "Dentist");
    exception("Ann", 3, QDate(2024, 5, 18), QDate(2024, 5, 18), false, "");
    exception("Bob", 2, QDate(2024, 5, 10), QDate(2024, 5, 14), true, "Festival");
    exception("Cid", 2, kToday, kToday, false, "Asked", false);
    return rows;
}

// A data folder with the business, its data module and the window over it.
struct Fixture
{
    TestFolder folder;
    QString data;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(kToday, QTime(14, 0))};
    CountingCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmMain> window;

    explicit Fixture(const QList<SeedRow> &extra = {}, bool open = true)
    {
        data = folder.makeDir(QStringLiteral("data"));
        config = std::make_unique<TConfig>(&prompter, folder.makeDir(QStringLiteral("program")),
                                           folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        config->DataPath = data;
        config->ReadSharedSettings();
        config->Use24HourClock = true;
        TestEngine::createTables(data);
        {
            Database db;
            TestEngine::attach(db, data);
            db.connect();
            SeedWriter::write(db, business() + extra);
        }
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        if (open) {
            TestEngine::attach(dm->DB, data);
            dm->DB.connect();
        }
        window = std::make_unique<TfrmMain>(*config, *dm, &prompter);
        window->resize(1200, 800);
        if (open)
            window->ReloadPersonList();
    }
    ~Fixture()
    {
        window.reset();
        dm.reset();
    }

    // Shows a view for a person and date as the user would find it at start-up.
    void show(GridState state, const QString &person, const QDate &date = kToday)
    {
        config->LastGridState = ViewLogic::gridStateText(state);
        window->cboPerson->setEditText(person);
        window->setSelectedDate(date);
        window->UpdateViewChecks();
        window->ApplyDisplaySettings();
        window->FillSchedule();
    }

    QList<TimeGridItem> items() const
    {
        QList<TimeGridItem> list;
        for (int i = 0; i < window->Planner1->itemCount(); ++i)
            list << window->Planner1->item(i);
        return list;
    }
    QList<MonthCalendarItem> monthItems() const
    {
        QList<MonthCalendarItem> list;
        for (int i = 0; i < window->PlannerMonthView1->itemCount(); ++i)
            list << window->PlannerMonthView1->item(i);
        return list;
    }
    // "S@3" style summary of every item: kind marker, then the position.
    QStringList placed() const
    {
        QStringList out;
        for (const TimeGridItem &i : items())
            out << i.textLines.value(0) + QLatin1Char('@') + QString::number(i.position);
        return out;
    }
};

QColor win(int rgb)
{
    return colorFromWindowsRgb(rgb);
}

std::optional<TimeGridItem> findItem(const QList<TimeGridItem> &items, const QString &kind,
                                     int position)
{
    for (const TimeGridItem &i : items)
        if (i.textLines.value(0) == kind && i.position == position)
            return i;
    return std::nullopt;
}

std::unique_ptr<QPrinter> pdfPrinter(const QString &file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

// Runs `act` on the next modal dialog of type T once the event loop shows it.
template <typename T> void onNextModal(QObject *context, std::function<void(T *)> act)
{
    QTimer::singleShot(0, context, [act]() {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(dialog);
    });
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizeShortDateFormat_data();
    void normalizeShortDateFormat();

    void weekViewHidesWorkPeriodOnDayOff();
    void dayViewWithoutPersonShowsEveryone();
    void colourChain();
    void peopleViewColumnsFollowTheList();
    void peopleWeekPosition13_data();
    void peopleWeekPosition13();
    void exceptionFridayToTuesdayInWeekView();
    void fillMatchesPerRowRules_data();
    void fillMatchesPerRowRules();
    void timeAxis_data();
    void timeAxis();
    void viewCommands();
    void minColWidth_data();
    void minColWidth();
    void peopleViewsFillThePeopleInSight_data();
    void peopleViewsFillThePeopleInSight();
    void monthViewOneItemPerMonday();
    void monthViewRefillsWhenCalendarMoves();
    void nextAndPrevious_data();
    void nextAndPrevious();
    void dropDownBrowsingRefillsOnce();
    void personBox();
    void personBoxFollowsAnotherCopy();
    void todayHighlightAndLeadingCaption();
    void moveToCurrentTime();

    void menusWithLoginOff();
    void scheduleReportPrintsTheView();
    void scheduleReportRunsOverPages();
    void scheduleReportSetupCancelled();
    void loginPerLevel_data();
    void loginPerLevel();
    // Before any test that closes the main window: closing it ends the event loops that follow
    // until the next QApplication::exec(), and the Options dialog is modal.
    void optionsCommand();
    void cancelledLogoutClosesWindow();
    void helpCommandsFollowServices();
    void assignEmployeesRefillsAndReports();
    void sessionStartAndEnd();

    void exitWithHelpOpenEndsTheProgram();
    void promptsShowTheNormalCursor();
    void peopleViewsReadThePeopleAnew();
    void itemToolTipsHoldTheFullText();
    void itemsNameFirstAtEveryWidth();
    void zoomIsRememberedPerView();
};

// ---- formats ----------------------------------------------------------------------------------

void TestMainWindow::normalizeShortDateFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short month name") << "dd-MMM-yyyy"
                                      << "dd-MM-yyyy";
    QTest::newRow("full month name") << "MMMM d, yyyy"
                                     << "MM d, yyyy";
    QTest::newRow("numbers stay") << "M/d/yyyy"
                                  << "M/d/yyyy";
    QTest::newRow("two-digit month stays") << "dd.MM.yyyy"
                                           << "dd.MM.yyyy";
}

void TestMainWindow::normalizeShortDateFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(NormaliseShortDateFormat(format), expected);
}

// ---- what the views show ----------------------------------------------------------------------

void TestMainWindow::weekViewHidesWorkPeriodOnDayOff()
{
    Fixture f;
    f.show(GridState::Week, QStringLiteral("Ann"));
    // Monday's period gives way to the day off; Wednesday and Saturday stay.
    QCOMPARE(f.placed(), (QStringList{"S@3", "S@6", "N@1"}));
    const QList<TimeGridItem> items = f.items();
    const std::optional<TimeGridItem> off = findItem(items, QStringLiteral("N"), 1);
    QVERIFY(off);
    QCOMPARE(off->textLines, (QStringList{"N", "Ann", "Prep", "Reason: Dentist"}));
    QCOMPARE(off->start, QTime(8, 0));
    QCOMPARE(off->end, QTime(16, 0));
    QCOMPARE(off->color, f.window->Planner1->defaultItem().color);
    QVERIFY(off->offDuty); // in the theme's off-duty colour, light or dark
    const std::optional<TimeGridItem> wednesday = findItem(items, QStringLiteral("S"), 3);
    QCOMPARE(wednesday->textLines, (QStringList{"S", "Ann", "Prep", "Comment: Inventory"}));
    QCOMPARE(wednesday->color, win(kNavy));
    QCOMPARE(wednesday->fontColor, QColor(Qt::white));
    QVERIFY(wednesday->movable); // work periods may be dragged, exceptions not
    QVERIFY(!off->movable);
    QVERIFY(f.prompter.done());
    QCOMPARE(f.cursor.depth, 0);
}

void TestMainWindow::dayViewWithoutPersonShowsEveryone()
{
    Fixture f;
    f.show(GridState::Day, QString());
    // Every Wednesday period in the one column; Cid's day off is not approved.
    QCOMPARE(f.placed(), (QStringList{"S@0", "S@0", "S@0", "S@0"}));
    QStringList who;
    for (const TimeGridItem &i : f.items())
        who << i.textLines.value(1);
    QCOMPARE(who, (QStringList{"Ann", "Bob", "Cid", "Dee"}));
    QCOMPARE(f.window->Planner1->positionCount(), 1);
    QCOMPARE(f.window->Planner1->headerCaptions(),
             (QStringList{QString(), ViewLogic::todayHighlight(QStringLiteral("Wednesday"))}));
}

void TestMainWindow::colourChain()
{
    Fixture f;
    f.show(GridState::Day, QString());
    const QList<TimeGridItem> items = f.items();
    QCOMPARE(items.size(), 4);
    // Ann: her own navy, white text.
    QCOMPARE(items[0].color, win(kNavy));
    QCOMPARE(items[0].fontColor, QColor(Qt::white));
    // Bob: no colour, his category's.
    QCOMPARE(items[1].color, win(kBarColor));
    QCOMPARE(items[1].fontColor, QColor(Qt::black));
    // Cid: no colour, no category: the shift's green.
    QCOMPARE(items[2].color, win(kGreen));
    // Dee: nothing anywhere and a shift colour of 0: white with black text.
    QCOMPARE(items[3].color, QColor(Qt::white));
    QCOMPARE(items[3].fontColor, QColor(Qt::black));
}

void TestMainWindow::peopleViewColumnsFollowTheList()
{
    Fixture f;
    f.show(GridState::People, QStringLiteral("Ann"));
    QCOMPARE(f.window->Planner1->headerCaptions(),
             (QStringList{"", "Administrator", "Ann", "Bob", "Cid", "Dee"}));
    // The person box does not filter this view; the columns name the people.
    QCOMPARE(f.placed(), (QStringList{"S@1", "S@2", "S@3", "S@4"}));
    QCOMPARE(f.items().at(0).textLines, (QStringList{"S", "Prep", "Comment: Inventory"}));
    QCOMPARE(f.items().at(1).textLines, (QStringList{"S", "Bar"}));
}

void TestMainWindow::peopleWeekPosition13_data()
{
    QTest::addColumn<int>("sidebar");
    QTest::newRow("sidebar left") << 0;
    QTest::newRow("sidebar right") << 2;
}

void TestMainWindow::peopleWeekPosition13()
{
    QFETCH(int, sidebar);
    Fixture f;
    f.config->SidebarPosition = quint16(sidebar);
    f.show(GridState::PeopleWeek, QString());
    QCOMPARE(f.window->Planner1->positionCount(), 35);
    QCOMPARE(f.window->Planner1->groupSize(), 7);
    QCOMPARE(f.window->Planner1->groupCaptions(),
             (QStringList{"Administrator", "Ann", "Bob", "Cid", "Dee"}));
    QCOMPARE(f.window->Planner1->headerCaptions().size(), 35 + (sidebar == 2 ? 0 : 1));
    // Ann, the second person, works Saturday: position 13.
    const std::optional<TimeGridItem> saturday = findItem(f.items(), QStringLiteral("S"), 13);
    QVERIFY(saturday);
    QCOMPARE(saturday->textLines, (QStringList{"S", "Floor"}));
    QVERIFY(findItem(f.items(), QStringLiteral("N"), 8)); // her Monday off
    QVERIFY(!findItem(f.items(), QStringLiteral("S"), 8));

    // The next Saturday (the 18th) she has off: the rule is asked about that Saturday's date.
    f.window->btnNextDateClick();
    QCOMPARE(f.window->selectedDate(), kToday.addDays(7));
    QVERIFY(!findItem(f.items(), QStringLiteral("S"), 13));
    QVERIFY(findItem(f.items(), QStringLiteral("N"), 13));
}

void TestMainWindow::exceptionFridayToTuesdayInWeekView()
{
    Fixture f;
    f.show(GridState::Week, QStringLiteral("Bob"));
    // Wednesday and Saturday periods, and the extra work on Friday and Saturday only.
    QCOMPARE(f.placed(), (QStringList{"S@3", "S@6", "E@5", "E@6"}));
    const std::optional<TimeGridItem> friday = findItem(f.items(), QStringLiteral("E"), 5);
    QCOMPARE(friday->textLines, (QStringList{"E", "Bob", "Bar", "Reason: Festival"}));
    // A working exception takes only the employee's own colour: Bob has none.
    QCOMPARE(friday->color, QColor(Qt::white));
    QCOMPARE(friday->start, QTime(16, 0));
    QCOMPARE(friday->end, QTime(22, 0));

    // The following week shows the Sunday to Tuesday part.
    f.window->btnNextDateClick();
    QCOMPARE(f.placed(), (QStringList{"S@3", "S@6", "E@0", "E@1", "E@2"}));
}

void TestMainWindow::fillMatchesPerRowRules_data()
{
    QTest::addColumn<QDate>("from");
    QTest::newRow("week of the 5th") << kSunday;
    QTest::newRow("week of the 12th") << kSunday.addDays(7);
    QTest::newRow("week of the 19th") << kSunday.addDays(14);
}

void TestMainWindow::fillMatchesPerRowRules()
{
    // The fill's in-memory answers against the placement rules' own queries, for every person,
    // schedule and day, over overlapping exceptions of both kinds.
    QFETCH(QDate, from);
    const QList<SeedRow> overlapping{
        r("Exceptions", {{"EmployeeID", "Dee"},
                         {"ScheduleID", 3},
                         {"DateFrom", QDate(2024, 5, 9)},
                         {"DateTo", QDate(2024, 5, 20)},
                         {"Working", true}}),
        r("Exceptions", {{"EmployeeID", "Dee"},
                         {"ScheduleID", 3},
                         {"DateFrom", QDate(2024, 5, 7)},
                         {"DateTo", QDate(2024, 5, 12)},
                         {"Working", false}}),
        r("Exceptions", {{"EmployeeID", "Dee"},
                         {"ScheduleID", 3},
                         {"DateFrom", QDate(2024, 5, 14)},
                         {"DateTo", QDate(2024, 5, 14)},
                         {"Working", false}}),
    };
    // A work period and an exception of someone who is no employee: white, and so for people
    // without a category even beside a category named "".
    Fixture f(QList<SeedRow>(overlapping)
              << r("ScheduledEmployees", {{"ScheduleID", 2}, {"EmployeeID", "Nobody"}, {"Day", 3}})
              << r("Exceptions", {{"EmployeeID", "Nobody"},
                                  {"ScheduleID", 1},
                                  {"DateFrom", from},
                                  {"DateTo", from.addDays(3)},
                                  {"Working", true}})
              << r("Categories", {{"Category", ""}, {"Color", 4242}}));
    const QDate to = from.addDays(6);
    const auto working = ScheduleFill::WorkingDays::load(*f.dm, from, to);
    // The colours joined to the rows are the look-ups' own.
    ViewLogic::ScheduleFilter all;
    all.first = from;
    all.last = to;
    QSet<QString> colored;
    for (const ViewLogic::WorkPeriodRow &row : ScheduleFill::loadWorkPeriods(*f.dm, all)) {
        QCOMPARE(row.employeeColor, GetEmployeeColor(*f.dm, row.employeeId));
        QCOMPARE(row.categoryColor,
                 GetCategoryColor(*f.dm, GetEmployeeCategory(*f.dm, row.employeeId)));
        colored.insert(row.employeeId);
    }
    for (const ViewLogic::ExceptionRow &row : ScheduleFill::loadExceptions(*f.dm, all))
        QCOMPARE(row.employeeColor, GetEmployeeColor(*f.dm, row.employeeId));
    QVERIFY(colored.contains(QStringLiteral("Nobody")) && colored.contains(QStringLiteral("Ann")));
    for (const char *who : {"Ann", "Bob", "Cid", "Dee", "Nobody"}) {
        const QString id = QString::fromLatin1(who);
        for (int schedule = 1; schedule <= 3; ++schedule) {
            for (QDate d = from.addDays(-1); d <= to.addDays(1); d = d.addDays(1)) {
                QVERIFY2(working.isWorkingOnDate(id, schedule, d) ==
                             IsWorkingOnDate(*f.dm, id, schedule, d),
                         qPrintable(QStringLiteral("%1 %2 %3")
                                        .arg(id)
                                        .arg(schedule)
                                        .arg(d.toString(Qt::ISODate))));
            }
        }
    }
}

void TestMainWindow::timeAxis_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QList<QTime>>("rowTimes");
    QTest::newRow("30 minutes: the plain day axis") << 30 << 16 << 41 << QList<QTime>();
    QList<QTime> every45;
    for (QTime t(8, 0); t <= QTime(21, 0) && every45.size() < 30; t = t.addSecs(45 * 60))
        every45 << t;
    QTest::newRow("45 minutes: a list of rows") << 45 << 0 << 17 << every45;
}

void TestMainWindow::timeAxis()
{
    QFETCH(int, interval);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(QList<QTime>, rowTimes);
    Fixture f;
    f.config->Interval = quint16(interval);
    f.config->StartTime = QTime(8, 0);
    f.config->EndTime = QTime(21, 0);
    f.show(GridState::Day, QStringLiteral("Ann"));
    TimeGrid *grid = f.window->Planner1;
    QCOMPARE(grid->minutesPerRow(), interval);
    QCOMPARE(grid->rowTimes(), rowTimes);
    if (rowTimes.isEmpty()) {
        QCOMPARE(grid->firstDisplayRow(), firstRow);
        QCOMPARE(grid->lastDisplayRow(), lastRow);
    } else {
        QCOMPARE(rowTimes.last(), QTime(20, 45)); // 21:30 would be past the end
        QVERIFY(grid->sidebarWidth() >= 60);
    }
    QVERIFY(grid->isRowActive(lastRow));
    QVERIFY(!grid->isRowActive(lastRow + 1));
}

void TestMainWindow::viewCommands()
{
    Fixture f;
    f.show(GridState::Day, QStringLiteral("Ann"));
    TfrmMain &w = *f.window;
    w.WeeklyView1->trigger();
    QCOMPARE(w.gridState(), GridState::Week);
    QCOMPARE(f.config->LastGridState, QStringLiteral("W"));
    QVERIFY(w.WeeklyView1->isChecked());
    QVERIFY(w.btnWeekView->isChecked());
    QCOMPARE(w.Planner1->positionCount(), 7);
    // The same command again: back to the single day.
    w.WeeklyView1->trigger();
    QCOMPARE(w.gridState(), GridState::Day);
    QVERIFY(!w.WeeklyView1->isChecked());
    QVERIFY(!w.btnWeekView->isChecked());
    QCOMPARE(w.Planner1->positionCount(), 1);

    // Tool buttons run the same commands; only one view is checked at a time.
    w.btnPeopleView->click();
    QCOMPARE(w.gridState(), GridState::People);
    w.btnMonthlyView->click();
    QCOMPARE(w.gridState(), GridState::Month);
    QVERIFY(w.MonthlyView1->isChecked() && w.btnMonthlyView->isChecked());
    QVERIFY(!w.PeopleView1->isChecked() && !w.btnPeopleView->isChecked());
    QCOMPARE(w.GridStack->currentWidget(), w.PlannerMonthView1);
    w.btnPeopleThisWeek->click();
    QCOMPARE(w.gridState(), GridState::PeopleWeek);
    QCOMPARE(w.GridStack->currentWidget(), w.Planner1);
    QVERIFY(w.PeopleThisWeekView1->isChecked());
}

void TestMainWindow::minColWidth_data()
{
    QTest::addColumn<int>("extraPeople");
    QTest::addColumn<int>("positionWidth");
    // The list holds five people before the extra ones.
    QTest::newRow("30 people scroll") << 25 << 40;
    QTest::newRow("25 people exactly fill 1000 pixels") << 20 << 40;
    QTest::newRow("5 people share the width") << 0 << 0;
}

void TestMainWindow::minColWidth()
{
    QFETCH(int, extraPeople);
    QFETCH(int, positionWidth);
    QList<SeedRow> extra;
    for (int i = 0; i < extraPeople; ++i)
        extra << r("Employees", {{"EmployeeID", QStringLiteral("P%1").arg(i, 2, 10, QChar('0'))}});
    Fixture f(extra);
    f.config->MinColWidth = 40;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // A grid exactly 1000 pixels wide.
    f.window->resize(f.window->width() + 1000 - f.window->Planner1->width(), 700);
    QTRY_COMPARE(f.window->Planner1->width(), 1000);
    f.show(GridState::People, QString());
    QCOMPARE(f.window->Planner1->positionCount(), 5 + extraPeople);
    QCOMPARE(f.window->Planner1->positionWidth(), positionWidth);
    // Fixed widths leave the sidebar no room: the grid scrolls sideways.
    QCOMPARE(f.window->Planner1->horizontalScrollBar()->maximum() > 0, positionWidth > 0);

    // A wider window gives the columns room again.
    if (positionWidth > 0) {
        f.window->resize(f.window->width() + 400, 700);
        QTRY_COMPARE(f.window->Planner1->positionWidth(), 0);
    }
}

void TestMainWindow::peopleViewsFillThePeopleInSight_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("people view") << QStringLiteral("P");
    QTest::newRow("people this week") << QStringLiteral("E");
}

void TestMainWindow::peopleViewsFillThePeopleInSight()
{
    // 120 more people, each with a work period on the shown day: the columns run far beyond
    // the grid, and only the people in sight (and a margin) are read at first.
    QFETCH(QString, view);
    const GridState state = ViewLogic::gridStateFromText(view);
    QList<SeedRow> many;
    for (int i = 0; i < 120; ++i) {
        const QString id = QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'));
        many << r("Employees", {{"EmployeeID", id}})
             << r("ScheduledEmployees",
                  {{"ScheduleID", 1}, {"EmployeeID", id}, {"Day", DayOfWeek(kToday)}});
    }
    Fixture f(many);
    f.config->MinColWidth = 40;
    TfrmMain &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.show(state, QString());
    const QStringList people = w.gridLayout().people;
    QCOMPARE(people.size(), 125);
    const int perPerson = state == GridState::PeopleWeek ? 7 : 1;
    const auto workOf = [&](const QString &id) {
        int n = 0;
        const int person = int(people.indexOf(id));
        for (const TimeGridItem &i : f.items())
            n += i.textLines.value(0) == QLatin1String("S") && i.position / perPerson == person;
        return n;
    };
    QCOMPARE(workOf(QStringLiteral("Q000")), 1);
    QCOMPARE(workOf(QStringLiteral("Q119")), 0);
    QVERIFY(w.Planner1->horizontalScrollBar()->maximum() > 0);

    // Scrolled to the end, the last people's items come.
    w.Planner1->horizontalScrollBar()->setValue(w.Planner1->horizontalScrollBar()->maximum());
    QCOMPARE(workOf(QStringLiteral("Q119")), 1);
    QCOMPARE(workOf(QStringLiteral("Q000")), 1); // still there, once

    // A print shows everybody.
    if (state == GridState::People) {
        TestFolder out;
        w.printScheduleReport(pdfPrinter(out.file(QStringLiteral("people.pdf"))).get());
        for (int i = 0; i < 120; ++i)
            QCOMPARE(workOf(QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'))), 1);
    }
}

void TestMainWindow::monthViewOneItemPerMonday()
{
    // Eve works two schedules every Monday.
    const QList<SeedRow> eve{
        r("Employees", {{"EmployeeID", "Eve"}}),
        r("ScheduledEmployees", {{"ScheduleID", 1}, {"EmployeeID", "Eve"}, {"Day", 2}}),
        r("ScheduledEmployees", {{"ScheduleID", 3}, {"EmployeeID", "Eve"}, {"Day", 2}}),
    };
    Fixture f(eve);
    f.show(GridState::Month, QStringLiteral("Eve"));
    MonthCalendar *month = f.window->PlannerMonthView1;
    QCOMPARE(month->date(), kToday);
    QCOMPARE(month->lastDay(), month->firstDay().addDays(41));
    int mondays = 0;
    for (QDate d = month->firstDay(); d <= month->lastDay(); d = d.addDays(1))
        mondays += d.dayOfWeek() == Qt::Monday;
    const QList<MonthCalendarItem> items = f.monthItems();
    QCOMPARE(items.size(), mondays);
    for (const MonthCalendarItem &i : items) {
        QCOMPARE(i.startDate.dayOfWeek(), int(Qt::Monday));
        QCOMPARE(i.startDate, i.endDate);
        QCOMPARE(i.textLines, (QStringList{"S", "Eve", "Prep"})); // the first by ID
    }

    // Ann's month: her day off spans its days as one item, and hides that Monday's period.
    f.window->cboPerson->setEditText(QStringLiteral("Ann"));
    f.window->FillSchedule();
    const QList<MonthCalendarItem> ann = f.monthItems();
    QCOMPARE(ann.first().textLines, (QStringList{"N", "Ann", "Prep", "Reason: Dentist"}));
    QCOMPARE(ann.first().startDate, QDate(2024, 5, 6));
    bool periodOnDayOff = false;
    for (const MonthCalendarItem &i : ann)
        periodOnDayOff = periodOnDayOff || (i.textLines.first() == QLatin1String("S") &&
                                            i.startDate == QDate(2024, 5, 6));
    QVERIFY(!periodOnDayOff);
}

void TestMainWindow::monthViewRefillsWhenCalendarMoves()
{
    Fixture f;
    f.show(GridState::Month, QStringLiteral("Bob"));
    MonthCalendar *month = f.window->PlannerMonthView1;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QSignalSpy fills(f.window.get(), &TfrmMain::scheduleFilled);
    QTest::mouseClick(month->viewport(), Qt::LeftButton, {}, month->nextButtonRect().center());
    QCOMPARE(fills.size(), 1);
    QCOMPARE(f.window->selectedDate().month(), 6);
    QCOMPARE(f.window->lblDay->text(), DayName(DayOfWeek(f.window->selectedDate())));
    // Every item lies on the days the calendar now shows.
    const QList<MonthCalendarItem> items = f.monthItems();
    QVERIFY(!items.isEmpty());
    for (const MonthCalendarItem &i : items) {
        QVERIFY(i.endDate >= month->firstDay());
        QVERIFY(i.startDate <= month->lastDay());
    }
}

void TestMainWindow::nextAndPrevious_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("step");
    QTest::newRow("day") << "N" << 1;
    QTest::newRow("week") << "W" << 7;
    QTest::newRow("people") << "P" << 1;
    QTest::newRow("people week") << "E" << 7;
    QTest::newRow("month") << "M" << 1;
}

void TestMainWindow::nextAndPrevious()
{
    QFETCH(QString, state);
    QFETCH(int, step);
    Fixture f;
    f.show(ViewLogic::gridStateFromText(state), QStringLiteral("Ann"));
    QSignalSpy fills(f.window.get(), &TfrmMain::scheduleFilled);
    f.window->btnNextDate->click();
    QCOMPARE(f.window->selectedDate(), kToday.addDays(step));
    QCOMPARE(f.window->lblDay->text(), DayName(DayOfWeek(kToday.addDays(step))));
    f.window->btnPrevDate->click();
    f.window->btnPrevDate->click();
    QCOMPARE(f.window->selectedDate(), kToday.addDays(-step));
    // One fill per click: setting the date from the program does not run the change handler.
    QCOMPARE(fills.size(), 3);
}

void TestMainWindow::dropDownBrowsingRefillsOnce()
{
    Fixture f;
    f.show(GridState::Day, QStringLiteral("Ann"));
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QSignalSpy fills(f.window.get(), &TfrmMain::scheduleFilled);

    QDateEdit *edit = f.window->DateEdit1;
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2));
    QCalendarWidget *calendar = edit->calendarWidget();
    QTRY_VERIFY(calendar->window()->isVisible());
    // Browse: a few days on, a month on, a month back.
    QWidget *days = calendar->focusWidget() ? calendar->focusWidget() : calendar;
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_PageDown);
    QTest::keyClick(days, Qt::Key_PageUp);
    QCOMPARE(fills.size(), 0);
    QTest::keyClick(days, Qt::Key_Return);
    QTRY_VERIFY(!calendar->window()->isVisible());
    QCOMPARE(fills.size(), 1);
    QCOMPARE(f.window->selectedDate(), kToday.addDays(3));
    QCOMPARE(f.window->lblDay->text(), QStringLiteral("Saturday"));

    // Typing in the edit is a change of its own.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(fills.size(), 2);
}

void TestMainWindow::personBox()
{
    Fixture f;
    f.show(GridState::Week, QStringLiteral("Ann"));
    TfrmMain &w = *f.window;
    QSignalSpy fills(&w, &TfrmMain::scheduleFilled);
    QLineEdit *line = w.cboPerson->lineEdit();

    // An unknown person is refused; the box names again the person the grid still shows, and
    // the grid is not refilled.
    f.prompter.expect(Icon::Information, QString(),
                      QStringLiteral("That person is not listed.  Contact your admin to add new "
                                     "people."));
    line->setText(QStringLiteral("Nobody"));
    Q_EMIT line->editingFinished();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w.cboPerson->currentText(), QStringLiteral("Ann"));
    QCOMPARE(fills.size(), 0);
    QCOMPARE(f.placed(), (QStringList{"S@3", "S@6", "N@1"}));
    // Finishing the edit again is no new choice: no second message, no fill.
    Q_EMIT line->editingFinished();
    QCOMPARE(fills.size(), 0);

    // Letter case does not matter; the schedule is the listed person's.
    line->setText(QStringLiteral("bob"));
    Q_EMIT line->editingFinished();
    QCOMPARE(w.cboPerson->currentText(), QStringLiteral("Bob"));
    QCOMPARE(fills.size(), 1);
    QCOMPARE(f.placed(), (QStringList{"S@3", "S@6", "E@5", "E@6"}));
    // The same choice reported again changes nothing.
    Q_EMIT line->editingFinished();
    QCOMPARE(fills.size(), 1);
    // Refused after a choice of the box's own: that choice comes back.
    f.prompter.expect(Icon::Information, QString(), QStringLiteral("That person is not listed.*"));
    line->setText(QStringLiteral("Bobby"));
    Q_EMIT line->editingFinished();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(w.cboPerson->currentText(), QStringLiteral("Bob"));
    QCOMPARE(fills.size(), 1);

    // Picking from the list.
    w.cboPerson->setCurrentIndex(w.cboPerson->findText(QStringLiteral("Ann")));
    Q_EMIT w.cboPerson->activated(w.cboPerson->currentIndex());
    QCOMPARE(fills.size(), 2);
    QCOMPARE(f.placed(), (QStringList{"S@3", "S@6", "N@1"}));

    // The completer offers the people whatever the case typed.
    QCompleter *completer = w.cboPerson->completer();
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    completer->setCompletionPrefix(QStringLiteral("CI"));
    QCOMPARE(completer->currentCompletion(), QStringLiteral("Cid"));
}

void TestMainWindow::personBoxFollowsAnotherCopy()
{
    Fixture f;
    f.show(GridState::Week, QStringLiteral("Ann"));
    TfrmMain &w = *f.window;
    QCOMPARE(w.cboPerson->findText(QStringLiteral("Eve")), -1);

    // Another running copy adds Eve and removes Dee; the next view offers what the file holds.
    {
        Database other;
        TestEngine::attach(other, f.data);
        other.connect();
        SeedWriter::write(other, {r("Employees", {{"EmployeeID", "Eve"}})});
        Query(other, QStringLiteral("DELETE FROM \"Employees\" WHERE \"EmployeeID\" = ?"),
              {QStringLiteral("Dee")})
            .execute();
    }
    w.PeopleView1->trigger();
    QVERIFY(w.cboPerson->findText(QStringLiteral("Eve")) >= 0);
    QCOMPARE(w.cboPerson->findText(QStringLiteral("Dee")), -1);
    QVERIFY_PROMPTS(f.prompter);
}

void TestMainWindow::todayHighlightAndLeadingCaption()
{
    Fixture f;
    f.config->SidebarPosition = 2;
    f.show(GridState::Week, QStringLiteral("Ann"));
    QStringList captions = f.window->Planner1->headerCaptions();
    QCOMPARE(captions.size(), 7);
    QCOMPARE(captions.at(0), QStringLiteral("Sun"));
    QCOMPARE(captions.at(3), ViewLogic::todayHighlight(QStringLiteral("Wed")));
    // The same weekday is marked in another week too.
    f.window->btnNextDateClick();
    QCOMPARE(f.window->Planner1->headerCaptions().at(3),
             ViewLogic::todayHighlight(QStringLiteral("Wed")));
    f.config->SidebarPosition = 0;
    f.window->ApplyDisplaySettings();
    captions = f.window->Planner1->headerCaptions();
    QCOMPARE(captions.size(), 8);
    QCOMPARE(captions.at(0), QString());
    QCOMPARE(f.window->Planner1->sidebarPosition(), SidebarPosition::Left);
}

void TestMainWindow::moveToCurrentTime()
{
    Fixture f;
    f.config->MoveToCurrentTime = true;
    f.config->Interval = 30;
    f.config->StartTime = QTime(0, 0);
    f.config->EndTime = QTime(23, 59);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.show(GridState::Day, QStringLiteral("Ann"));
    TimeGrid *grid = f.window->Planner1;
    QVERIFY(f.window->TimerMoveToCurrentTime.isActive());
    QCOMPARE(f.window->TimerMoveToCurrentTime.interval(), 60000);
    const int middle = grid->rowOfTime(QTime(14, 0)) - grid->visibleRowCount() / 2;
    QCOMPARE(grid->firstVisibleRow(), middle);

    // An hour later the tick follows the clock.
    f.clock.advanceMSecs(3600 * 1000);
    f.window->TimerMoveToCurrentTimeTimer();
    QCOMPARE(grid->firstVisibleRow(), middle + 2);

    f.config->MoveToCurrentTime = false;
    f.window->ApplyDisplaySettings();
    QVERIFY(!f.window->TimerMoveToCurrentTime.isActive());
}

// ---- menus and log-in -------------------------------------------------------------------------

void TestMainWindow::menusWithLoginOff()
{
    Fixture f;
    f.show(GridState::Day, QStringLiteral("Ann"));
    TfrmMain &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Rostavo"));
    // Everybody may do everything that is there.
    for (QObject *o : std::initializer_list<QObject *>{
             w.cboPerson, w.btnAutoSchedule, w.AssignEmployeesToSchedule1, w.Options1, w.btnOptions,
             w.WeeklyView1, w.RefreshSchedule1, w.Exit1, w.DataManager1, w.btnDataManager,
             w.Addday1, w.Addexceptiontoschedule1, w.Removeexceptionfromschedule1,
             w.Deleteworkperiod1, w.Createexceptioninworkperiod1})
        QVERIFY2(o->property("enabled").toBool(), qPrintable(o->objectName()));
    QVERIFY(w.gridPopupEnabled());
    QVERIFY(!w.File1->actions().contains(w.Login1)); // a hidden item
    QVERIFY(!w.Login1->isEnabled() && !w.Logout1->isEnabled() && !w.ChangePassword1->isEnabled());
    // Windows that are not part of the program yet stay disabled.
    for (const QString &name : TfrmMain::notBuiltYet()) {
        QObject *o = w.findChild<QObject *>(name);
        QVERIFY2(o, qPrintable(name));
        QVERIFY2(!o->property("enabled").toBool(), qPrintable(name));
    }
    QCOMPARE(w.AssignEmployeesToSchedule1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(w.DataManager1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(w.Reports1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(w.btnMonthlyView->toolTip(), QStringLiteral("Monthly view"));
    QCOMPARE(w.btnPrevDate->toolTip(), QStringLiteral("Previous"));
    QCOMPARE(w.btnNextDate->toolTip(), QStringLiteral("Next"));
}

namespace {

QString squeezed(const QString &text)
{
    return text.simplified();
}

} // namespace

void TestMainWindow::scheduleReportPrintsTheView()
{
    if (!PdfText::available())
        QSKIP("pdftotext is not installed (scripts/install-deps installs it)");
    Fixture f;
    f.show(GridState::Week, QStringLiteral("Ann"));
    TfrmMain &w = *f.window;
    QVERIFY(w.ScheduleReport1->isEnabled());
    TestFolder out;

    // The week view: one page, its header line naming the selected Wednesday and the person.
    const QString week = out.file(QStringLiteral("week.pdf"));
    QCOMPARE(w.printScheduleReport(pdfPrinter(week).get()), 1);
    const QString weekHeader = ViewLogic::scheduleReportHeader(GridState::Week, kToday, "Ann");
    QCOMPARE(w.scheduleReportHeader(), weekHeader);
    const QString weekText = squeezed(PdfText::text(week));
    QCOMPARE(weekText.count(squeezed(weekHeader)), 1);
    QVERIFY2(weekText.contains(QStringLiteral("Prep")), qPrintable(weekText));

    // The month view printed twice carries exactly one header line each time.
    f.show(GridState::Month, QStringLiteral("Ann"));
    const QString monthHeader = ViewLogic::scheduleReportHeader(GridState::Month, kToday, "Ann");
    for (const QString &name : {QStringLiteral("month1.pdf"), QStringLiteral("month2.pdf")}) {
        const QString file = out.file(name);
        QCOMPARE(w.printScheduleReport(pdfPrinter(file).get()), 1);
        QCOMPARE(w.PlannerMonthView1->printHeader(), QStringList{monthHeader});
        QCOMPARE(squeezed(PdfText::text(file)).count(squeezed(monthHeader)), 1);
    }
}

void TestMainWindow::scheduleReportRunsOverPages()
{
    if (!PdfText::available())
        QSKIP("pdftotext is not installed (scripts/install-deps installs it)");
    // Forty more people: the people view is far too wide for one legible page.
    QList<SeedRow> many;
    for (int i = 1; i <= 40; ++i)
        many << r("Employees",
                  {{"EmployeeID", QStringLiteral("Person%1").arg(i, 2, 10, QLatin1Char('0'))}});
    Fixture f(many);
    f.show(GridState::People, QStringLiteral("Ann"));
    TfrmMain &w = *f.window;
    TestFolder out;
    const QString file = out.file(QStringLiteral("people.pdf"));
    const int pages = w.printScheduleReport(pdfPrinter(file).get());
    QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    const QStringList texts = PdfText::pages(file);
    QCOMPARE(texts.size(), pages);
    const QString header = squeezed(w.scheduleReportHeader());
    QCOMPARE(header,
             squeezed(QStringLiteral("Date: ") + QLocale().toString(kToday, QLocale::LongFormat) +
                      QStringLiteral(" All People ")));
    QHash<QString, int> seen; // person -> pages naming him
    for (const QString &page : texts) {
        // Every page has the header line once, and the time labels beside its own columns.
        QVERIFY2(squeezed(page).count(header) == 1, qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("12:00")), qPrintable(page));
        for (int i = 1; i <= 40; ++i) {
            const QString who = QStringLiteral("Person%1").arg(i, 2, 10, QLatin1Char('0'));
            if (page.contains(who, Qt::CaseInsensitive))
                ++seen[who];
        }
    }
    // Every person's column is on some page, and on as many pages as every other: the pages of
    // its own columns, one for each piece of the day. No page draws the columns of another
    // beside its own, over its time labels.
    QCOMPARE(seen.size(), 40);
    const int each = seen.value(QStringLiteral("Person01"));
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() == each, qPrintable(it.key()));
    QVERIFY(each < pages);
}

void TestMainWindow::scheduleReportSetupCancelled()
{
    Fixture f;
    f.show(GridState::Week, QStringLiteral("Ann"));
    ModalDriver driver;
    bool sawSetup = false;
    driver.then([&sawSetup](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        sawSetup = dialog != nullptr;
        // The set-up offers a preview beside printing.
        if (dialog)
            QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("btnPreview")));
        static_cast<QDialog *>(w)->reject();
    });
    f.window->ScheduleReport1Click();
    QVERIFY(sawSetup);
    QVERIFY(f.window->Planner1->printHeader().isEmpty()); // nothing was printed
}

void TestMainWindow::loginPerLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator") << "A"
                                   << "Rostavo - Administrator" << true << true;
    QTest::newRow("manager") << "M"
                             << "Rostavo - Eve" << true << false;
    QTest::newRow("user") << "U"
                          << "Rostavo - Eve" << false << false;
}

void TestMainWindow::loginPerLevel()
{
    QFETCH(QString, level);
    QFETCH(QString, caption);
    QFETCH(bool, manager);
    QFETCH(bool, admin);
    Fixture f({r("Employees", {{"EmployeeID", "Eve"}, {"Level", level}, {"Password", "pw1"}})});
    // Eve signs in at the level of the row.
    f.config->Secure.Enabled = true;
    f.config->Secure.CreateSecurityFile(f.data, f.prompter);
    TfrmMain &w = *f.window;
    f.config->LastGridState = QStringLiteral("W");
    w.UpdateViewChecks();
    w.ApplyDisplaySettings();
    QVERIFY(w.Login1->isEnabled());
    QVERIFY(!w.Logout1->isEnabled());

    onNextModal<TfrmLogin>(this, [](TfrmLogin *dialog) {
        dialog->LoginID->setEditText(QStringLiteral("Eve"));
        dialog->edtPassword->setText(QStringLiteral("pw1"));
        dialog->btnOK->click();
    });
    QSignalSpy fills(&w, &TfrmMain::scheduleFilled);
    w.Login1Click();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(fills.size(), 1);
    QCOMPARE(f.config->CurrentLoginID, QStringLiteral("Eve"));
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.cboPerson->currentText(), QStringLiteral("Eve"));
    QVERIFY(!w.Login1->isEnabled());
    QVERIFY(w.Logout1->isEnabled());
    QVERIFY(w.ChangePassword1->isEnabled());
    QCOMPARE(w.cboPerson->isEnabled(), manager);
    QCOMPARE(w.btnAutoSchedule->isEnabled(), manager);
    QCOMPARE(w.AssignEmployeesToSchedule1->isEnabled(), manager);
    QCOMPARE(w.gridPopupEnabled(), admin);
    QCOMPARE(w.Options1->isEnabled(), admin);
    QCOMPARE(w.btnOptions->isEnabled(), admin);
    // The Data Manager is for managers and administrators.
    QCOMPARE(w.DataManager1->isEnabled(), manager);
    QCOMPARE(w.btnDataManager->isEnabled(), manager);
    QCOMPARE(w.Deleteworkperiod1->isEnabled(), admin);
    // The view, date and refresh stay for everyone.
    QVERIFY(w.WeeklyView1->isEnabled() && w.btnNextDate->isEnabled() &&
            w.RefreshSchedule1->isEnabled());

    // Re-applying the settings keeps the three log-in items as they are now.
    w.ApplyDisplaySettings();
    QVERIFY(!w.Login1->isEnabled());
    QVERIFY(w.Logout1->isEnabled());
}

void TestMainWindow::cancelledLogoutClosesWindow()
{
    Fixture f;
    f.config->Secure.Enabled = true;
    f.config->Secure.CreateSecurityFile(f.data, f.prompter);
    f.config->CurrentLoginID = QStringLiteral("Ann");
    f.config->CurrentLevel = QLatin1Char('A');
    f.show(GridState::Day, QStringLiteral("Ann"));
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QVERIFY(f.window->Logout1->isEnabled());
    onNextModal<TfrmLogin>(this, [](TfrmLogin *dialog) {
        // The menus wait while the dialog is up.
        auto *main = qobject_cast<TfrmMain *>(dialog->parentWidget());
        QVERIFY(main && !main->File1->menuAction()->isEnabled());
        dialog->btnCancel->click();
    });
    f.window->Logout1Click();
    QCOMPARE(f.config->CurrentLoginID, QString());
    QVERIFY(f.window->wasClosed());
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.window->File1->menuAction()->isEnabled());
}

void TestMainWindow::optionsCommand()
{
    Fixture f;
    f.show(GridState::Day, QStringLiteral("Ann"));
    TfrmMain &w = *f.window;
    const QString shared = f.data + TConfig::settingsFileName();
    const QStringList shown = f.placed();
    QVERIFY(!shown.isEmpty());
    QSignalSpy fills(&w, &TfrmMain::scheduleFilled);
    QList<int> topics;
    TfrmMain::Services services;
    services.showHelpTopic = [&topics](int topic) { topics << topic; };
    w.setServices(services);

    // Cancel: nothing changes, nothing is refilled or written.
    int opened = 0;
    onNextModal<TfrmConfig>(this, [&opened](TfrmConfig *dialog) {
        ++opened;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Rostavo Options"));
        dialog->edtInterval->setText(QStringLiteral("60"));
        dialog->btnHelp->click();
        dialog->btnCancel->click();
    });
    w.btnOptions->click();
    QCOMPARE(opened, 1);
    QCOMPARE(fills.size(), 0);
    QCOMPARE(topics, QList<int>{260});
    QCOMPARE(f.config->Interval, quint16(30));
    QCOMPARE(w.Planner1->minutesPerRow(), 30);
    QVERIFY(!TestFolder::readFile(shared).contains("Interval"));

    // OK: the grid takes the new hours, interval and row height, and is refilled once.
    onNextModal<TfrmConfig>(this, [&opened](TfrmConfig *dialog) {
        ++opened;
        dialog->dtpStartTime->setTime(QTime(6, 0));
        dialog->dtpEndTime->setTime(QTime(22, 0));
        dialog->edtInterval->setText(QStringLiteral("60"));
        dialog->edtMinRowHeight->setText(QStringLiteral("36"));
        dialog->chkEnableSecurity->click();
        dialog->btnOK->click();
    });
    w.Options1->trigger();
    QCOMPARE(opened, 2);
    QCOMPARE(fills.size(), 1);
    QCOMPARE(f.config->Interval, quint16(60));
    QCOMPARE(f.config->StartTime, QTime(6, 0));
    QCOMPARE(w.Planner1->minutesPerRow(), 60);
    QCOMPARE(w.Planner1->firstDisplayRow(), 6);
    QCOMPARE(w.Planner1->lastDisplayRow(), 21);
    QCOMPARE(w.Planner1->rowHeight(), 36);
    QVERIFY(QFileInfo::exists(shared));
    QCOMPARE(f.placed(), shown); // the same work, on the new grid
    // Log-in is on from the next log-in command; the hidden "Log&in" item follows at once.
    QVERIFY(f.config->Secure.Enabled);
    QVERIFY(w.Login1->isEnabled());
    QVERIFY(!w.Logout1->isEnabled());
    TSecure flag;
    flag.LoadSecurity(f.data, f.prompter);
    QVERIFY(flag.Enabled);
    QVERIFY_PROMPTS(f.prompter);
}

void TestMainWindow::helpCommandsFollowServices()
{
    Fixture f;
    TfrmMain &w = *f.window;
    for (QAction *a : {w.HowtouseRostavo1, w.Keywordsearch1, w.Commonquestions1, w.Rostavoontheweb1,
                       w.Emailfeedback1, w.OtherOrvantasoftware1, w.Orvantawebsite1,
                       w.CheckforNewVersion1, w.About1})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(!w.btnHelp->isEnabled());

    QList<int> topics;
    QStringList opened;
    TfrmMain::Services services;
    services.showHelpTopic = [&topics](int topic) { topics << topic; };
    services.showHelpSearch = [&opened]() { opened << QStringLiteral("search"); };
    services.openProductPage = [&opened]() { opened << QStringLiteral("product"); };
    services.sendFeedbackMail = [&opened]() { opened << QStringLiteral("mail"); };
    services.openOtherSoftware = [&opened]() { opened << QStringLiteral("other"); };
    services.showAbout = [&opened]() { opened << QStringLiteral("about"); };
    // The second check finds a newer version and the user goes to fetch it.
    services.checkForNewVersion = [&opened]() {
        opened << QStringLiteral("version");
        return opened.count(QStringLiteral("version")) == 2;
    };
    w.setServices(services);
    QVERIFY(w.btnHelp->isEnabled());
    QVERIFY(!w.Orvantawebsite1->isEnabled()); // it has no command

    w.btnHelp->click();
    w.Commonquestions1->trigger();
    QCOMPARE(topics, (QList<int>{0, 300}));
    w.Keywordsearch1->trigger();
    w.Rostavoontheweb1->trigger();
    w.OtherOrvantasoftware1->trigger();
    // Feedback only after the user says the help was searched.
    f.prompter.expectTask(Icon::Question, QStringLiteral("Email Feedback"),
                          QStringLiteral("Have you searched for help"),
                          QStringLiteral("Have you searched the help and web site before "
                                         "requesting support?"),
                          Prompter::No);
    f.prompter.expectTask(Icon::Question, QStringLiteral("Email Feedback"),
                          QStringLiteral("Have you searched for help"), QStringLiteral("Have*"),
                          Prompter::Yes);
    w.Emailfeedback1->trigger();
    w.Emailfeedback1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(opened, (QStringList{"search", "product", "other", "mail"}));

    w.About1->trigger();
    w.CheckforNewVersion1->trigger();
    QVERIFY(!w.wasClosed());
    w.CheckforNewVersion1->trigger();
    QVERIFY(w.wasClosed()); // the program ends for the installer
    QCOMPARE(opened.mid(4), (QStringList{"about", "version", "version"}));
}

void TestMainWindow::assignEmployeesRefillsAndReports()
{
    Fixture f;
    f.show(GridState::Day, QString());
    QSignalSpy fills(f.window.get(), &TfrmMain::scheduleFilled);
    f.prompter.expect(Icon::Question, QStringLiteral("Confirmation"),
                      QStringLiteral("Delete existing schedule?"), Prompter::Cancel);
    f.window->btnAutoSchedule->click();
    QCOMPARE(fills.size(), 0);
    QCOMPARE(f.window->Planner1->itemCount(), 4);

    // Yes clears the template first; nobody here has availability, so nothing comes back.
    f.prompter
        .expect(Icon::Question, QStringLiteral("Confirmation"),
                QStringLiteral("Delete existing schedule?"), Prompter::Yes)
        .expect(Icon::Information, QString(),
                QStringLiteral("Scheduling is complete. Please check the schedule and make any "
                               "adjustments manually."));
    f.window->AssignEmployeesToSchedule1->trigger();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(fills.size(), 1);
    QCOMPARE(f.window->Planner1->itemCount(), 0);
    QCOMPARE(f.cursor.depth, 0);
}

void TestMainWindow::sessionStartAndEnd()
{
    Fixture f({}, false);
    f.config->LastGridState = QStringLiteral("W");
    f.config->LastPerson = QStringLiteral("Bob");
    // The data module's opening ends with the person list and the session; the person box
    // takes the names once the window is on the screen, so that they never hold up its first
    // paint.
    QVERIFY(f.dm->DataModuleCreate());
    TfrmMain &w = *f.window;
    QCOMPARE(w.cboPerson->count(), 0);
    QCOMPARE(w.cboPerson->currentText(), QStringLiteral("Bob"));
    w.show();
    QTRY_COMPARE(w.cboPerson->count(), 5);
    QCOMPARE(w.cboPerson->currentText(), QStringLiteral("Bob"));
    QVERIFY(w.WeeklyView1->isChecked());
    QCOMPARE(f.placed(), (QStringList{"S@3", "S@6", "E@5", "E@6"}));
    QVERIFY(w.File1->menuAction()->isEnabled());

    // Shutdown: the timers stop, the person and the view are kept for the next start.
    f.config->RotateShifts = true;
    f.config->RotationPeriod = 7;
    w.ApplyDisplaySettings();
    QVERIFY(f.dm->TimerRotateShifts.isActive());
    w.cboPerson->setEditText(QStringLiteral("Cid"));
    w.close();
    QVERIFY(!f.dm->TimerRotateShifts.isActive());
    QVERIFY(!w.TimerMoveToCurrentTime.isActive());
    f.window.reset();
    QCOMPARE(f.config->LastPerson, QStringLiteral("Cid"));
    f.config->LastPerson.clear();
    f.config->LastGridState.clear();
    f.config->ReadLocalSettings();
    QCOMPARE(f.config->LastPerson, QStringLiteral("Cid"));
    QCOMPARE(f.config->LastGridState, QStringLiteral("W"));
}

// ---- closing, cursor, people, tool tips -------------------------------------------------------

void TestMainWindow::exitWithHelpOpenEndsTheProgram()
{
    Fixture f;
    TfrmMain::Services services;
    services.showHelpTopic = [](int topic) {
        if (topic == 0)
            ShowHelpContents();
        else
            ShowHelpTopic(topic);
    };
    services.closeHelpWindows = []() { CloseHelpWindows(); };
    f.window->setServices(services);
    f.show(GridState::Day, QStringLiteral("Ann"));
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->btnHelp->click();
    QVERIFY(HelpWindow() && HelpWindow()->isVisible());

    // The program's own loop: File > Exit with the help window still open must end it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    connect(&watchdog, &QTimer::timeout, this, [&timedOut]() {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(10000);
    QTimer::singleShot(0, f.window.get(), [&f]() { f.window->Exit1->trigger(); });
    const int rc = QApplication::exec();
    watchdog.stop();
    QVERIFY2(!timedOut, "the program went on running after Exit");
    QCOMPARE(rc, 0);
    QVERIFY(f.window->wasClosed());

    // What the program does next: the window goes (help closed, the user's settings written).
    f.config->LastPerson.clear();
    f.window.reset();
    QVERIFY(!HelpWindow() || !HelpWindow()->isVisible());
    f.config->ReadLocalSettings();
    QCOMPARE(f.config->LastPerson, QStringLiteral("Ann"));
}

void TestMainWindow::promptsShowTheNormalCursor()
{
    // The window as the program makes it: message boxes and the application's wait cursor.
    Fixture f;
    MessageBoxPrompter boxes;
    OverrideWaitCursor waitCursor;
    TDM dm(*f.config, Ports{&boxes, &f.clock, &waitCursor});
    TestEngine::attach(dm.DB, f.data);
    dm.DB.connect();
    TfrmMain window(*f.config, dm, &boxes);
    window.ReloadPersonList();
    window.UpdateViewChecks();
    window.ApplyDisplaySettings();
    window.FillSchedule();

    // The cursor each box is shown with: -1 when no override cursor is set.
    QList<int> shapes;
    const auto answer = [&shapes](QMessageBox::StandardButton button) {
        return [&shapes, button](QWidget *w) {
            const QCursor *cursor = QApplication::overrideCursor();
            shapes << (cursor ? int(cursor->shape()) : -1);
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            box->button(button)->click();
        };
    };
    ModalDriver driver;
    // "Delete existing schedule?", then "Scheduling is complete..." while the work's cursor is
    // still held.
    driver.then(answer(QMessageBox::No)).then(answer(QMessageBox::Ok));
    window.AssignEmployeesToSchedule1Click();
    QVERIFY(driver.done());
    QCOMPARE(shapes.size(), 2);
    QVERIFY(shapes.at(0) == -1 || shapes.at(0) == int(Qt::ArrowCursor));
    QCOMPARE(shapes.at(1), int(Qt::ArrowCursor));
    QVERIFY(!QApplication::overrideCursor());
}

void TestMainWindow::peopleViewsReadThePeopleAnew()
{
    Fixture f;
    f.show(GridState::Day, QStringLiteral("Ann"));
    // Another running copy adds Eve, who works the floor on Wednesdays.
    {
        Database other;
        TestEngine::attach(other, f.data);
        other.connect();
        SeedWriter::write(other, {r("Employees", {{"EmployeeID", "Eve"}}),
                                  r("ScheduledEmployees",
                                    {{"ScheduleID", 3}, {"EmployeeID", "Eve"}, {"Day", 4}})});
    }
    TfrmMain &w = *f.window;
    w.PeopleView1->trigger();
    QCOMPARE(w.Planner1->headerCaptions(),
             (QStringList{"", "Administrator", "Ann", "Bob", "Cid", "Dee", "Eve"}));
    QVERIFY(findItem(f.items(), QStringLiteral("S"), 5));
    // The person box offers her too and still names the person it did.
    QCOMPARE(w.cboPerson->currentText(), QStringLiteral("Ann"));
    QVERIFY(w.cboPerson->findText(QStringLiteral("Eve"), Qt::MatchExactly) >= 0);

    w.PeopleThisWeekView1->trigger();
    QCOMPARE(w.Planner1->groupCaptions().last(), QStringLiteral("Eve"));
    QVERIFY(findItem(f.items(), QStringLiteral("S"), 5 * 7 + 3));

    // Picking her is no longer refused.
    QSignalSpy fills(&w, &TfrmMain::scheduleFilled);
    w.cboPerson->lineEdit()->setText(QStringLiteral("Eve"));
    Q_EMIT w.cboPerson->lineEdit()->editingFinished();
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(fills.size(), 1);
}

void TestMainWindow::itemToolTipsHoldTheFullText()
{
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // What hovering shows: the tool tip the widget puts up for a point of its viewport.
    const auto hover = [](QAbstractScrollArea *area, const QRect &itemRect) {
        const QPoint pos = itemRect.center();
        QHelpEvent help(QEvent::ToolTip, pos, area->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(area->viewport(), &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    };
    // Scrolled to the item first, where the grid is larger than the window; the point is in the
    // part of the item on screen.
    const auto hoverItem = [&hover](TimeGrid *grid, int index) {
        grid->setFirstVisibleRow(grid->itemBeginRow(index));
        QScrollBar *bar = grid->horizontalScrollBar();
        bar->setValue(bar->value() + grid->itemRect(index).center().x() -
                      grid->viewport()->width() / 2);
        const QRect rect = grid->itemRect(index).intersected(grid->viewport()->rect());
        return grid->itemAt(rect.center()) == index ? hover(grid, rect) : QString();
    };
    const auto indexOf = [](TimeGrid *grid, const QString &kind, int position) {
        for (int i = 0; i < grid->itemCount(); ++i)
            if (grid->item(i).textLines.value(0) == kind && grid->item(i).position == position)
                return i;
        return -1;
    };
    const QString dash = QStringLiteral(" \u2013 ");

    // The people-week view: columns a seventh of a person wide, the person only in the group
    // caption; the tool tip says whose item it is.
    f.show(GridState::PeopleWeek, QString());
    TimeGrid *grid = f.window->Planner1;
    const int annWednesday = indexOf(grid, QStringLiteral("S"), 7 + 3);
    QVERIFY(annWednesday >= 0);
    QCOMPARE(hoverItem(grid, annWednesday),
             QStringLiteral("Work period\nAnn\nPrep\nComment: Inventory\n08:00") + dash +
                 QStringLiteral("16:00"));
    const int bobFriday = indexOf(grid, QStringLiteral("E"), 2 * 7 + 5);
    QVERIFY(bobFriday >= 0);
    QCOMPARE(hoverItem(grid, bobFriday),
             QStringLiteral("Exception: working\nBob\nBar\nReason: Festival\n16:00") + dash +
                 QStringLiteral("22:00"));

    // The week view names the person on the item as well.
    f.show(GridState::Week, QStringLiteral("Ann"));
    const int annMonday = indexOf(grid, QStringLiteral("N"), 1);
    QVERIFY(annMonday >= 0);
    QCOMPARE(hoverItem(grid, annMonday),
             QStringLiteral("Exception: not working\nAnn\nPrep\nReason: Dentist\n08:00") + dash +
                 QStringLiteral("16:00"));

    // The month calendar.
    f.show(GridState::Month, QStringLiteral("Ann"));
    MonthCalendar *month = f.window->PlannerMonthView1;
    int dentist = -1;
    for (int i = 0; i < month->itemCount(); ++i)
        if (month->item(i).textLines.value(0) == QLatin1String("N") &&
            month->item(i).startDate == QDate(2024, 5, 6))
            dentist = i;
    QVERIFY(dentist >= 0);
    QCOMPARE(hover(month, month->itemRect(dentist)),
             QStringLiteral("Exception: not working\nAnn\nPrep\nReason: Dentist"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

void TestMainWindow::itemsNameFirstAtEveryWidth()
{
    // Six people on Wednesday's day shift; two of them share a first name.
    QList<SeedRow> extra;
    const char *people[][3] = {
        {"AnnaKowalski", "Anna", "Kowalski"}, {"AnnaNowak", "Anna", "Nowak"},
        {"ChloeNguyen", "Chloe", "Nguyen"},   {"DavidOkafor", "David", "Okafor"},
        {"EmmaSchulz", "Emma", "Schulz"},     {"FinnMurphy", "Finn", "Murphy"}};
    for (const auto &p : people) {
        extra << r("Employees", {{"EmployeeID", p[0]}, {"FirstName", p[1]}, {"LastName", p[2]}});
        extra << r("ScheduledEmployees", {{"ScheduleID", 3}, {"EmployeeID", p[0]}, {"Day", 4}});
    }
    Fixture f(extra);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    TimeGrid *grid = f.window->Planner1;
    // What each of Wednesday's items shows first, as the index of the form among its title's.
    const auto shown = [&]() {
        QMap<QString, int> forms;
        for (int i = 0; i < grid->itemCount(); ++i) {
            const TimeGridItem &item = grid->item(i);
            if (item.position != 3 || item.label.title.size() < 2)
                continue; // Ann, Bob, Cid and Dee have no names stored: their IDs only
            const FittedText text = GridPaint::fittedItemText(grid->itemRect(i), grid->itemFont(),
                                                              item.label, false, grid);
            // The name comes first, in one of its forms (past the last: no room for any).
            const QString title = text.lines.value(0);
            const int form = title.isEmpty() ? int(item.label.title.size())
                                             : int(item.label.title.indexOf(title));
            if (form < 0)
                return QMap<QString, int>{{QStringLiteral("not a form: ") + title, 0}};
            forms.insert(item.label.title.first(), form);
        }
        return forms;
    };
    f.show(GridState::Week, QString());
    const TimeGridItem anna = f.items().at([&]() {
        for (int i = 0; i < grid->itemCount(); ++i)
            if (grid->item(i).label.title.value(0) == QLatin1String("AnnaKowalski"))
                return i;
        return 0;
    }());
    QCOMPARE(anna.label.title, (QStringList{"AnnaKowalski", "Anna K.", "Anna", "AK", "A"}));
    QCOMPARE(anna.label.subtitle, (QStringList{"Floor"}));
    QCOMPARE(anna.textLines.value(0), QStringLiteral("S")); // the kind marker stays the first line

    QList<QMap<QString, int>> atWidths;
    for (int width : {6000, 2400, 1200, 700}) {
        f.window->resize(width, 800);
        QApplication::processEvents();
        atWidths << shown();
        QCOMPARE(atWidths.last().size(), 6);
        QVERIFY2(!atWidths.last().firstKey().startsWith(QLatin1String("not a form")),
                 qPrintable(atWidths.last().firstKey()));
    }
    // Wide: the whole ID; narrower, a shorter form, never a longer one.
    for (auto it = atWidths[0].cbegin(); it != atWidths[0].cend(); ++it) {
        QCOMPARE(it.value(), 0);
        for (int w = 1; w < atWidths.size(); ++w)
            QVERIFY(atWidths[w].value(it.key()) >= atWidths[w - 1].value(it.key()));
    }
    QVERIFY(atWidths[2].value(QStringLiteral("AnnaKowalski")) > 0);

    // In the people view the column names the person: the schedule comes first.
    f.show(GridState::People, QString());
    for (int i = 0; i < grid->itemCount(); ++i) {
        const TimeGridItem &item = grid->item(i);
        if (item.textLines.value(0) == QLatin1String("S") && item.sourceId > 7)
            QCOMPARE(item.label.title, (QStringList{"Floor"}));
    }
    // And so does the week of one person.
    f.show(GridState::Week, QStringLiteral("AnnaKowalski"));
    QCOMPARE(grid->item(0).label.title, (QStringList{"Floor"}));
    QVERIFY_PROMPTS(f.prompter);
}

void TestMainWindow::zoomIsRememberedPerView()
{
    auto f = std::make_unique<Fixture>();
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
    TimeGrid *grid = f->window->Planner1;
    f->show(GridState::Week, QStringLiteral("Ann"));
    QCOMPARE(f->window->viewZoom(), 100);
    QVERIFY(!f->window->ZoomOut1->isEnabled()); // never below the size that fits
    const int width = grid->cellRect(1, 20).width();
    const int height = grid->cellRect(1, 20).height();
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);

    f->window->ZoomIn1->trigger();
    f->window->ZoomIn1->trigger();
    QCOMPARE(f->window->viewZoom(), 150);
    QVERIFY(qAbs(grid->cellRect(1, 20).width() - width * 3 / 2) <= 2);
    QVERIFY(grid->cellRect(1, 20).height() >= height * 3 / 2 - 1);
    // The week no longer fits: it scrolls.
    QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
    QVERIFY(grid->verticalScrollBar()->maximum() > 0);
    // Ctrl with the wheel over the grid steps too.
    QWheelEvent wheel(QPointF(200, 200), grid->viewport()->mapToGlobal(QPointF(200, 200)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    QCOMPARE(f->window->viewZoom(), 125);

    // Each view has its own: the month starts at 100, and the week keeps its 125.
    f->window->MonthlyView1->trigger();
    QCOMPARE(f->window->viewZoom(), 100);
    f->window->ZoomIn1->trigger();
    QCOMPARE(f->window->PlannerMonthView1->zoom(), 125);
    f->window->WeeklyView1->trigger();
    QCOMPARE(grid->zoom(), 125);

    // The people-week view scrolls at the minimum column width of the options already; zoomed
    // out it never goes below it, zoomed in it goes beyond.
    f->config->MinColWidth = 60;
    f->show(GridState::PeopleWeek, QString());
    QCOMPARE(grid->cellRect(3, 20).width(), 60);
    f->window->ZoomOut1->trigger();
    QCOMPARE(grid->cellRect(3, 20).width(), 60);
    f->window->ZoomIn1->trigger();
    QCOMPARE(grid->cellRect(3, 20).width(), 75);
    for (int i = 0; i < 10; ++i)
        f->window->ZoomIn1->trigger();
    QCOMPARE(f->window->viewZoom(), 400);
    QVERIFY(!f->window->ZoomIn1->isEnabled());
    f->window->ZoomReset1->trigger();
    QCOMPARE(f->window->viewZoom(), 100);

    // Remembered in the user settings, and read back at the next start; a value out of range
    // or unreadable is brought back within the limits.
    const QString userIni = f->config->LocalIniPath;
    f->window.reset();
    IniFile ini(userIni);
    QVERIFY(ini.load());
    QCOMPARE(ini.readInteger(QStringLiteral("Zoom"), QStringLiteral("Week"), 0), 125);
    QCOMPARE(ini.readInteger(QStringLiteral("Zoom"), QStringLiteral("Month"), 0), 125);
    QCOMPARE(ini.readInteger(QStringLiteral("Zoom"), QStringLiteral("PeopleWeek"), 0), 100);
    QVERIFY(!ini.contains(QStringLiteral("Zoom"), QStringLiteral("People")));
    ini.writeString(QStringLiteral("Zoom"), QStringLiteral("Day"), QStringLiteral("9000"));
    ini.writeString(QStringLiteral("Zoom"), QStringLiteral("People"), QStringLiteral("big"));
    QVERIFY(ini.save());
    f->config->ReadLocalSettings();
    QCOMPARE(f->config->Zoom.percent(QLatin1Char('W')), 125);
    f->window = std::make_unique<TfrmMain>(*f->config, *f->dm, &f->prompter);
    f->window->ReloadPersonList();
    f->show(GridState::Week, QStringLiteral("Ann"));
    QCOMPARE(f->window->Planner1->zoom(), 125);
    f->show(GridState::Day, QStringLiteral("Ann"));
    QCOMPARE(f->window->viewZoom(), 400);
    f->show(GridState::People, QString());
    QCOMPARE(f->window->viewZoom(), 100);
    QVERIFY_PROMPTS(f->prompter);
}
