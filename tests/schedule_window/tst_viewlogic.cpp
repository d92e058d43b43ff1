#include "common/Contrast.h"
#include "data/SeedData.h"
#include "schedule_window/logic/ViewLogic.h"

#include <QtTest>

using namespace ViewLogic;

// 3 to 9 March 2024 run Sunday to Saturday; the tests select Tuesday 5 March.
static const QDate kSun(2024, 3, 3);
// The names state the weekdays, and the expected positions and day numbers depend on them. Moving
// one date means moving the whole week and the literal dates in the expected texts.
static const QDate kMon(2024, 3, 4);
static const QDate kTue(2024, 3, 5);
static const QDate kWed(2024, 3, 6);
static const QDate kFri(2024, 3, 8);
static const QDate kSat(2024, 3, 9);
// A Wednesday of the following week: "today" when the shown week is not the current one.
static const QDate kNextWed(2024, 3, 13);

// Both row builders use these times, so a test that sets no times of its own expects 09:00 to
// 17:00.
static const QTime kShiftStart(9, 0);
static const QTime kShiftEnd(17, 0);

// Colours are ints with blue in the high byte and red in the low one: navy is 0x800000 and pure
// red 0x0000FF.
constexpr int kNavy = 0x800000;

namespace {

// Spells the markup out instead of calling todayHighlight(), so the layout tests compare against
// fixed text and not against the code they test.
QString highlighted(const QString &name)
{
    return QStringLiteral("<P align=\"center\"><FONT COLOR=\"clRed\">") + name +
           QStringLiteral("</FONT></P>");
}

// todayDay runs from 1 for Sunday to 7 for Saturday, and 0 leaves all names plain. shortDays(4)
// wraps "Wed", at index 3.
QStringList shortDays(int todayDay = 0)
{
    QStringList days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (todayDay > 0)
        days[todayDay - 1] = highlighted(days[todayDay - 1]);
    return days;
}

// By default Tuesday 5 March is selected and today is Wednesday 13 March, so the Wednesday column
// is marked although the shown week is not the current one. The grid is 1000 wide with columns of
// at least 40, so 25 columns fill it.
GridLayout layoutFor(GridState state, const QStringList &people, int sidebarPosition = 0,
                     const QDate &selected = kTue, const QDate &today = kNextWed)
{
    LayoutInput input;
    input.state = state;
    input.selectedDate = selected;
    input.today = today;
    input.people = people;
    input.sidebarPosition = sidebarPosition;
    input.gridWidth = 1000;
    input.minColWidth = 40;
    return LayoutGrid(input);
}

// day is a weekday number, not a date: 3 stands for Tuesday. The date comes later, from the layout
// or the month range that the row is placed on.
WorkPeriodRow period(int id, int day, const QString &employee, int schedule = 5)
{
    WorkPeriodRow row;
    row.id = id;
    row.startTime = kShiftStart;
    row.endTime = kShiftEnd;
    row.day = day;
    row.employeeId = employee;
    row.scheduleId = schedule;
    return row;
}

// Unlike a work period, an exception carries real dates, and both ends count. working picks the
// kind of item: true gives "E" and false gives "N".
ExceptionRow exception(int id, const QDate &from, const QDate &to, const QString &employee,
                       bool working, int schedule = 5)
{
    ExceptionRow row;
    row.id = id;
    row.dateFrom = from;
    row.dateTo = to;
    row.startTime = kShiftStart;
    row.endTime = kShiftEnd;
    row.employeeId = employee;
    row.scheduleId = schedule;
    row.working = working;
    return row;
}

// "S11@3": kind, source ID and position (or start date in the month view) of each item.
QStringList brief(const QList<PlannerItem> &items, bool month = false)
{
    QStringList out;
    for (const PlannerItem &item : items) {
        const QString where =
            month ? item.startDate.toString(Qt::ISODate) : QString::number(item.position);
        // The enumerator values are the letters themselves, so the kind prints as S, E or N. With
        // source 12 at position 3 a work period reads "S12@3".
        out << QString(QChar(char16_t(static_cast<char>(item.kind)))) +
                   QString::number(item.sourceId) + QLatin1Char('@') + where;
    }
    return out;
}

// Records every IsWorkingOnDate question and answers false for the listed dates.
struct WorkingCalls
{
    // A date listed here is off for everybody and for every schedule, as the answer does not look
    // at the other two arguments.
    QList<QDate> offOn;
    // Keeps the questions in order as "employee/schedule/date". Tests use it to show which rows
    // were asked about and which were dropped before the question.
    QStringList asked;

    // The returned function points back to this object, so the object must outlive every use of
    // it. Tests hold it in a local variable for that reason.
    IsWorkingOnDateFn fn()
    {
        return [this](const QString &employee, int schedule, const QDate &date) {
            asked << employee + QLatin1Char('/') + QString::number(schedule) + QLatin1Char('/') +
                         date.toString(Qt::ISODate);
            return !offOn.contains(date);
        };
    }
};

} // namespace

class TestViewLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void personForms_data();
    void personForms();
    void scheduleForms_data();
    void scheduleForms();
    void spokenNames();
    void storedGridState_data();
    void storedGridState();
    void viewCommands();
    void scheduleReportHeader_data();
    void scheduleReportHeader();

    void timeToSlot_data();
    void timeToSlot();
    void configureTimeAxis_data();
    void configureTimeAxis();
    void timeAxisRowStarts();

    void contrastTextColor_data();
    void contrastTextColor();
    void contrastTextColorIsAlwaysReadable();
    void demoColoursAreReadable();
    void workPeriodColorChain_data();
    void workPeriodColorChain();

    void todayHighlight();
    void layoutGrid_data();
    void layoutGrid();
    void layoutGridMonthAndEmpty();
    void positionWidth_data();
    void positionWidth();
    void datePickerHint();

    void gridFilter_data();
    void gridFilter();
    void monthFilters();

    void workPeriodItemTexts();
    void nonWorkingExceptionHidesWorkPeriod();
    void peopleWeekPositionWithSidebar_data();
    void peopleWeekPositionWithSidebar();
    void peopleViewPositions_data();
    void peopleViewPositions();
    void emptyPersonDayViewShowsEveryone();
    void workWeekPlacement();
    void exceptionDaysClippedToShownDates_data();
    void exceptionDaysClippedToShownDates();
    void exceptionItemTextsAndColours();
    void monthWorkPeriodsFirstRowPerDay();
    void monthExceptionsSpanTheirDates();

    void resolveCell_data();
    void resolveCell();
    void resolveCellOutsideColumns();
};

// --- Grid state and view commands ---

void TestViewLogic::storedGridState_data()
{
    // The state column is a char because the enum values are the stored letters. Text that names
    // no view falls back to the day view, so a damaged setting still gives a usable grid.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<char>("state");
    QTest::newRow("W") << "W" << 'W';
    QTest::newRow("only the first letter counts") << "WX" << 'W';
    QTest::newRow("P") << "P" << 'P';
    QTest::newRow("E") << "E" << 'E';
    QTest::newRow("M") << "M" << 'M';
    QTest::newRow("K") << "K" << 'K';
    QTest::newRow("N") << "N" << 'N';
    QTest::newRow("empty is the day view") << "" << 'N';
    QTest::newRow("unknown is the day view") << "x" << 'N';
    QTest::newRow("letters are case sensitive") << "w" << 'N';
}

void TestViewLogic::storedGridState()
{
    QFETCH(QString, stored);
    QFETCH(char, state);
    const GridState read = gridStateFromText(stored);
    QCOMPARE(static_cast<char>(read), state);
    // Writing the state back gives the normal form, not the text that was read: "WX" comes back as
    // "W", and an empty string as "N".
    QCOMPARE(gridStateText(read), QString(QLatin1Char(state)));
}

void TestViewLogic::viewCommands()
{
    // "&Weekly View" twice returns to the single-day view.
    GridState state = GridState::Day;
    // A view command works as a toggle. Given for the view already shown it leads back to the day
    // view; given for another one it leads to that view.
    state = viewCommandState(state, GridState::Week);
    QCOMPARE(state, GridState::Week);
    QVERIFY(viewChecks(state).weekly);
    state = viewCommandState(state, GridState::Week);
    QCOMPARE(state, GridState::Day);
    QVERIFY(!viewChecks(state).weekly);

    // Another view's command switches straight over.
    QCOMPARE(viewCommandState(GridState::People, GridState::Month), GridState::Month);
    // The toggle is not special to the weekly view: the month command in the month view leads to
    // the day view as well.
    QCOMPARE(viewCommandState(GridState::Month, GridState::Month), GridState::Day);
    QCOMPARE(viewCommandState(GridState::WorkWeek, GridState::PeopleWeek), GridState::PeopleWeek);

    const ViewChecks month = viewChecks(GridState::Month);
    QVERIFY(month.monthly && !month.people && !month.weekly && !month.peopleWeek);
    // The Monday to Friday view has no flag among the four, so all of them must be off.
    const ViewChecks workWeek = viewChecks(GridState::WorkWeek);
    QVERIFY(!workWeek.monthly && !workWeek.people && !workWeek.weekly && !workWeek.peopleWeek);
}

// --- Time axis ---

void TestViewLogic::scheduleReportHeader_data()
{
    QTest::addColumn<GridState>("state");
    QTest::addColumn<QString>("header");
    // Wednesday 8 May 2024 is the selected date; the header names the first day printed: the
    // week views' Sunday (the work week's Monday), the month's first day.
    QTest::newRow("day") << GridState::Day << "Date: Wednesday, May 8, 2024 Employee: Ann";
    QTest::newRow("week") << GridState::Week
                          << "For week starting: Sunday, May 5, 2024 Employee: Ann";
    QTest::newRow("people") << GridState::People << "Date: Wednesday, May 8, 2024 All People ";
    QTest::newRow("people week") << GridState::PeopleWeek
                                 << "For week starting: Sunday, May 5, 2024 All People this week ";
    QTest::newRow("month") << GridState::Month
                           << "For month starting: Wednesday, May 1, 2024 Employee: Ann";
    QTest::newRow("work week") << GridState::WorkWeek
                               << "For week starting: Monday, May 6, 2024 Employee: Ann";
}

void TestViewLogic::scheduleReportHeader()
{
    QFETCH(GridState, state);
    QFETCH(QString, header);
    // A fixed locale keeps the day and month names independent of the machine. The namespace is
    // written out because the test slot of the same name would hide the function.
    QCOMPARE(ViewLogic::scheduleReportHeader(state, QDate(2024, 5, 8), QStringLiteral("Ann"),
                                             QLocale(QLocale::English, QLocale::UnitedStates)),
             header);
}

void TestViewLogic::timeToSlot_data()
{
    // A slot is the number of whole intervals since midnight. 21:00 is 1260 minutes, so with 30
    // minutes it is slot 42; 08:10 is 490 minutes, and 490 / 20 is cut down to 24.
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("slot");
    QTest::newRow("08:00 / 30") << QTime(8, 0) << 30 << 16;
    QTest::newRow("21:00 / 30") << QTime(21, 0) << 30 << 42;
    QTest::newRow("seconds do not count") << QTime(8, 29, 59) << 30 << 16;
    QTest::newRow("08:10 / 20") << QTime(8, 10) << 20 << 24;
    QTest::newRow("23:59 / 45") << QTime(23, 59) << 45 << 31;
    QTest::newRow("midnight") << QTime(0, 0) << 15 << 0;
    // An interval of 0 must give slot 0 instead of dividing by zero. An invalid time is treated
    // the same way.
    QTest::newRow("interval 0") << QTime(8, 0) << 0 << 0;
    QTest::newRow("invalid time") << QTime() << 30 << 0;
}

void TestViewLogic::timeToSlot()
{
    QFETCH(QTime, time);
    QFETCH(int, interval);
    QFETCH(int, slot);
    QCOMPARE(TimeToSlot(time, interval), slot);
}

void TestViewLogic::configureTimeAxis_data()
{
    // Two kinds of axis are expected. A plain day axis numbers its rows from midnight and has no
    // row list and a sidebar width of 0; otherwise the rows start at the start time, are listed
    // one by one, count from 0 and come with a sidebar width of 60.
    QTest::addColumn<int>("interval");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<int>("minRowHeight");
    QTest::addColumn<int>("minutesPerRow");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QList<QTime>>("rowStarts");
    QTest::addColumn<int>("sidebarWidth");
    QTest::addColumn<int>("rowHeight");

    // 08:00 is row 480 / 30 = 16. The end is 1260 / 30 = 42, and the row starting there is left
    // out, so 41 is the last.
    QTest::newRow("30 minutes, 08:00-21:00: rows 16..41 on the day axis")
        << 30 << QTime(8, 0) << QTime(21, 0) << 30 << 30 << true << 16 << 41 << QList<QTime>() << 0
        << 30;
    // 08:15 is 495 minutes, exactly 33 rows of 15. The end at 17:00 is row 68, so the last one
    // shown is 67. The row height of 24 is passed on unchanged.
    QTest::newRow("15 minutes from 08:15 still fits the day axis")
        << 15 << QTime(8, 15) << QTime(17, 0) << 24 << 15 << true << 33 << 67 << QList<QTime>() << 0
        << 24;

    // Built by stepping from the start time: 17 steps of 45 minutes are 765 minutes, which leads
    // from 08:00 to 20:45. The two checks after the loop guard the expected list itself.
    QList<QTime> every45;
    for (QTime t(8, 0); t <= QTime(20, 45); t = t.addSecs(45 * 60))
        every45 << t;
    QCOMPARE(every45.size(), 18);
    QCOMPARE(every45.last(), QTime(20, 45));
    // The day view with rows of 45 minutes cannot start at 08:00, since 480 / 45 is not whole. The
    // last row may run past the end time: it starts at 20:45 and ends at 21:30.
    QTest::newRow("45 minutes: a row list up to 20:45, 21:30 is past the end")
        << 45 << QTime(8, 0) << QTime(21, 0) << 30 << 45 << false << 0 << 17 << every45 << 60 << 30;
    // 20 minutes divide the hour, but 08:10 is 490 minutes and not a multiple of 20, so the axis
    // becomes a list.
    QTest::newRow("20 minutes from 08:10 to 09:00")
        << 20 << QTime(8, 10) << QTime(9, 0) << 30 << 20 << false << 0 << 2
        << QList<QTime>{QTime(8, 10), QTime(8, 30), QTime(8, 50)} << 60 << 30;
    // Here the two axes differ. The list keeps a row that starts at the end time, 08:50, whereas
    // the day axis leaves such a row out.
    QTest::newRow("a row starting exactly at the end is kept")
        << 20 << QTime(8, 10) << QTime(8, 50) << 30 << 20 << false << 0 << 2
        << QList<QTime>{QTime(8, 10), QTime(8, 30), QTime(8, 50)} << 60 << 30;
    QTest::newRow("60 minutes from a half hour")
        << 60 << QTime(8, 30) << QTime(11, 0) << 30 << 60 << false << 0 << 2
        << QList<QTime>{QTime(8, 30), QTime(9, 30), QTime(10, 30)} << 60 << 30;
    // 22:30 is 1350 minutes, a whole 30 intervals of 45, and a list is still expected, so an
    // aligned start is not enough for the day axis. The next row would begin at 24:00, which is
    // why the list stops at 23:15.
    QTest::newRow("the list ends at midnight")
        << 45 << QTime(22, 30) << QTime(23, 59) << 30 << 45 << false << 0 << 1
        << QList<QTime>{QTime(22, 30), QTime(23, 15)} << 60 << 30;
    // Zero in either setting takes the value 30, so the expected axis equals that of the first
    // row.
    QTest::newRow("interval 0 and row height 0 read as 30")
        << 0 << QTime(8, 0) << QTime(21, 0) << 0 << 30 << true << 16 << 41 << QList<QTime>() << 0
        << 30;
}

void TestViewLogic::configureTimeAxis()
{
    QFETCH(int, interval);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(int, minRowHeight);
    QFETCH(int, minutesPerRow);
    QFETCH(bool, plain);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(QList<QTime>, rowStarts);
    QFETCH(int, sidebarWidth);
    QFETCH(int, rowHeight);

    // The clock format is passed along for display and must not change the rows, so each data row
    // runs with both settings.
    for (const bool use24 : {true, false}) {
        TimeAxisSettings settings;
        settings.interval = interval;
        settings.startTime = start;
        settings.endTime = end;
        settings.minRowHeight = minRowHeight;
        settings.use24HourClock = use24;
        const TimeAxis axis = ConfigureTimeAxis(settings);
        QCOMPARE(axis.minutesPerRow, minutesPerRow);
        QCOMPARE(axis.plainDayAxis, plain);
        QCOMPARE(axis.firstDisplayedRow, firstRow);
        QCOMPARE(axis.lastDisplayedRow, lastRow);
        // Active rows run from the top of the axis to the last displayed row.
        QCOMPARE(axis.firstActiveRow, 0);
        // Active rows start at 0 even where the displayed rows start later. For 08:00 to 21:00
        // with 30 minutes, rows 0 to 41 are active and 16 to 41 displayed.
        QCOMPARE(axis.lastActiveRow, lastRow);
        QCOMPARE(axis.rowStartTimes, rowStarts);
        QCOMPARE(axis.sidebarWidth, sidebarWidth);
        QCOMPARE(axis.rowHeight, rowHeight);
        QCOMPARE(axis.use24HourClock, use24);
    }
}

void TestViewLogic::timeAxisRowStarts()
{
    TimeAxisSettings settings;
    // Relies on the default settings, which give half-hour rows from 08:00 to 21:00. Changing
    // those defaults breaks the figures below.
    const TimeAxis day = ConfigureTimeAxis(settings);
    // The day axis counts the whole day, 1440 / 30 = 48 rows, not just the 26 displayed ones.
    QCOMPARE(day.rowCount(), 48);
    QCOMPARE(day.rowStartTime(day.firstDisplayedRow), QTime(8, 0));
    QCOMPARE(day.rowStartTime(day.lastDisplayedRow), QTime(20, 30));
    // One row past the last is a valid question because its start is the end of the row before.
    // This is how a selection reaching the last row gets its end time.
    QCOMPARE(day.rowStartTime(day.lastDisplayedRow + 1), QTime(21, 0));
    QCOMPARE(day.rowStartTime(48), QTime(0, 0)); // the end of the day's last row
    QVERIFY(!day.rowStartTime(49).isValid());
    QVERIFY(!day.rowStartTime(-1).isValid());

    settings.interval = 45;
    const TimeAxis list = ConfigureTimeAxis(settings);
    // A listed axis counts its own rows only, so 45 minutes give 18 and not the 32 that fit into a
    // day.
    QCOMPARE(list.rowCount(), 18);
    QCOMPARE(list.rowStartTime(list.firstDisplayedRow), QTime(8, 0));
    QCOMPARE(list.rowStartTime(1), QTime(8, 45));
    QCOMPARE(list.rowStartTime(list.lastDisplayedRow), QTime(20, 45));
    // The one extra row is allowed here too: 20:45 plus 45 minutes is 21:30, later than the end
    // setting. Index 19 is beyond it and gives an invalid time.
    QCOMPARE(list.rowStartTime(18), QTime(21, 30));
    QVERIFY(!list.rowStartTime(19).isValid());
}

// --- Colours ---

void TestViewLogic::contrastTextColor_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("text");
    QTest::newRow("white") << 0xFFFFFF << kBlack;
    QTest::newRow("black") << 0x000000 << kWhite;
    QTest::newRow("navy") << kNavy << kWhite;
    QTest::newRow("green 128") << 0x008000 << kWhite;
    // Colours on which a rule of thumb on the bytes gives text below 4.5:1.
    QTest::newRow("grey 128: black 5.3:1, white 3.9:1") << 0x808080 << kBlack;
    QTest::newRow("dark red 129: white 10.8:1, black 1.9:1") << 0x000081 << kWhite;
    QTest::newRow("light yellow: black 19:1") << 0x7FFFFF << kBlack;
    QTest::newRow("red: black 5.3:1, white 4:1") << 0x0000FF << kBlack;
    QTest::newRow("lime") << 0x00FF00 << kBlack;
    QTest::newRow("yellow") << 0x00FEFF << kBlack;
    QTest::newRow("the demo's night shift: black 4.7:1, white 4.48:1") << 0xB46E78 << kBlack;
}

void TestViewLogic::contrastTextColor()
{
    QFETCH(int, color);
    QFETCH(int, text);
    QCOMPARE(ContrastTextColor(color), text);
}

void TestViewLogic::contrastTextColorIsAlwaysReadable()
{
    // Over a sweep of the colour cube, the text chosen reaches 4.5:1 and the other would not
    // contrast more.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const int color = r | (g << 8) | (b << 16);
                const int text = ContrastTextColor(color);
                const int t = text == kWhite ? 255 : 0;
                const double chosen = Contrast::ratio(r, g, b, t, t, t);
                const double other = Contrast::ratio(r, g, b, 255 - t, 255 - t, 255 - t);
                QVERIFY2(chosen >= Contrast::Readable && chosen >= other,
                         qPrintable(QStringLiteral("%1,%2,%3: %4 against %5")
                                        .arg(r)
                                        .arg(g)
                                        .arg(b)
                                        .arg(chosen)
                                        .arg(other)));
            }
        }
    }
}

void TestViewLogic::demoColoursAreReadable()
{
    // Every colour an item of the demo café can take (its categories', employees' and shifts'),
    // and the work-period chain over them: the text on it reaches 4.5:1.
    QList<int> colours;
    QHash<QString, int> categories, shifts;
    for (const SeedRow &row : SeedData::demoBusiness(QDate(2024, 5, 8))) {
        const QVariant c = row.values.value(QStringLiteral("Color"));
        if (!c.isValid())
            continue;
        colours << c.toInt();
        if (row.table == QLatin1String("Categories"))
            categories.insert(row.values.value(QStringLiteral("Category")).toString(), c.toInt());
        if (row.table == QLatin1String("Shifts"))
            shifts.insert(row.values.value(QStringLiteral("Shift")).toString(), c.toInt());
    }
    QVERIFY(categories.size() >= 3);
    for (int category : categories)
        for (int shift : shifts)
            colours << workPeriodColor(kWhite, category, shift)
                    << workPeriodColor(kWhite, kWhite, shift);
    for (int colour : colours) {
        const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        const int text = ContrastTextColor(colour) == kWhite ? 255 : 0;
        const double ratio = Contrast::ratio(r, g, b, text, text, text);
        QVERIFY2(ratio >= Contrast::Readable,
                 qPrintable(QStringLiteral("%1,%2,%3: %4:1").arg(r).arg(g).arg(b).arg(ratio)));
    }
}

void TestViewLogic::workPeriodColorChain_data()
{
    // White stands for "no colour set". The first colour that is not white wins, in the order
    // employee, category, shift.
    QTest::addColumn<int>("employee");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("text");
    QTest::newRow("nothing set: stays white, black text")
        << kWhite << kWhite << 0 << kWhite << kBlack;
    QTest::newRow("navy employee: white text") << kNavy << 0x00FF00 << 0x0000FF << kNavy << kWhite;
    // Zero is black and counts as chosen. A test for a non-zero value instead of a comparison with
    // white would wrongly pass on to the category here.
    QTest::newRow("black employee colour is a colour") << 0 << 0x00FF00 << 0x0000FF << 0 << kWhite;
    // Only exact white means unset; one step below it is already a colour and hides the green
    // category.
    QTest::newRow("almost white is a colour") << 0xFFFFFE << 0x00FF00 << 0 << 0xFFFFFE << kBlack;
    QTest::newRow("category when the employee has none")
        << kWhite << 0x00FF00 << 0x0000FF << 0x00FF00 << kBlack;
    QTest::newRow("shift when neither has one") << kWhite << kWhite << kNavy << kNavy << kWhite;
}

void TestViewLogic::workPeriodColorChain()
{
    QFETCH(int, employee);
    QFETCH(int, category);
    QFETCH(int, shift);
    QFETCH(int, color);
    QFETCH(int, text);
    QCOMPARE(workPeriodColor(employee, category, shift), color);

    // The same chain colours the item the fill draws.
    WorkPeriodRow row = period(1, 3, "alice");
    row.employeeColor = employee;
    row.categoryColor = category;
    row.shiftColor = shift;
    WorkingCalls calls;
    // The row's weekday 3 matches the Tuesday of the layout. WorkingCalls has no dates off, so the
    // row must give exactly one item.
    const QList<PlannerItem> items =
        workPeriodItems(layoutFor(GridState::Day, {"alice"}), {row}, calls.fn());
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0).color, color);
    QCOMPARE(items.at(0).textColor, text);
    // Even when the chain ends in white, the item carries that colour itself and does not ask for
    // the default colours.
    QVERIFY(!items.at(0).defaultColors);
}

// --- Layout ---

void TestViewLogic::todayHighlight()
{
    // Inside the class the plain name means the test slot, so the namespace has to be written out
    // to reach the function.
    QCOMPARE(ViewLogic::todayHighlight("Wed"),
             QString("<P align=\"center\"><FONT COLOR=\"clRed\">Wed</FONT></P>"));
    QCOMPARE(stripTodayHighlight(ViewLogic::todayHighlight("Wed")), QString("Wed"));
    // A text without the markup passes through unchanged, so captions can be stripped without
    // first asking whether they are highlighted.
    QCOMPARE(stripTodayHighlight("Wed"), QString("Wed"));
    QCOMPARE(stripTodayHighlight(""), QString(""));
    // Only the whole markup is removed.
    QCOMPARE(stripTodayHighlight("<P align=\"center\">Wed"), QString("<P align=\"center\">Wed"));
}

void TestViewLogic::layoutGrid_data()
{
    // Sidebar settings are 0 left, 1 left and right, 2 right and 3 top. All but 2 add one empty
    // caption in front, counted in leading. The positions column never includes it, so the number
    // of captions is leading plus positions.
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("sidebar");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<int>("headerHeight");
    QTest::addColumn<int>("positions");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("groupCaptions");

    const QStringList two{"alice", "bob"};
    const QStringList none;

    QTest::newRow("day, sidebar left")
        << "N" << 0 << kNextWed << two << 1 << 0 << 18 << 1 << QStringList{"", "Tuesday"} << none;
    QTest::newRow("day, sidebar right: no leading caption")
        << "N" << 2 << kNextWed << two << 0 << 0 << 18 << 1 << QStringList{"Tuesday"} << none;
    // Today is Tuesday 12 March and the selected day Tuesday 5 March. The caption is still
    // highlighted, because the weekday decides and not the date.
    QTest::newRow("day on today's weekday of another week")
        << "N" << 3 << kNextWed.addDays(-1) << two << 1 << 0 << 18 << 1
        << QStringList{"", highlighted("Tuesday")} << none;
    QTest::newRow("unknown state lays out the day view")
        << "x" << 0 << kNextWed << two << 1 << 0 << 18 << 1 << QStringList{"", "Tuesday"} << none;

    QTest::newRow("week, today in another week") << "W" << 0 << kNextWed << two << 1 << 0 << 18 << 7
                                                 << QStringList{""} + shortDays(4) << none;
    // A null date stands for no today, and no caption is marked.
    QTest::newRow("week, sidebar right, no today in sight")
        << "W" << 2 << QDate() << two << 0 << 0 << 18 << 7 << shortDays() << none;

    QTest::newRow("people, sidebar left and right")
        << "P" << 1 << kNextWed << QStringList{"alice", "bob", "carol"} << 1 << 0 << 18 << 3
        << QStringList{"", "alice", "bob", "carol"} << none;
    QTest::newRow("people, sidebar right")
        << "P" << 2 << kNextWed << two << 0 << 0 << 18 << 2 << two << none;

    // Two people with seven days each make 14 positions in groups of 7. The header is 36 high
    // instead of 18 to hold a second line with the people's names.
    QTest::newRow("people week, sidebar left")
        << "E" << 0 << kNextWed << two << 1 << 7 << 36 << 14
        << QStringList{""} + shortDays(4) + shortDays(4) << two;
    // Today is a Sunday, so the first day is marked in both people's weeks.
    QTest::newRow("people week, sidebar right")
        << "E" << 2 << kSun << two << 0 << 7 << 36 << 14 << shortDays(1) + shortDays(1) << two;

    QTest::newRow("Monday to Friday")
        << "K" << 0 << kNextWed << two << 1 << 0 << 18 << 5
        << QStringList{"", "Mon", "Tue", highlighted("Wed"), "Thu", "Fri"} << none;
    // Saturday has no column in this view, so nothing is marked.
    QTest::newRow("Monday to Friday on a Saturday")
        << "K" << 2 << kSat << two << 0 << 0 << 18 << 5
        << QStringList{"Mon", "Tue", "Wed", "Thu", "Fri"} << none;
}

void TestViewLogic::layoutGrid()
{
    QFETCH(QString, state);
    QFETCH(int, sidebar);
    QFETCH(QDate, today);
    QFETCH(QStringList, people);
    QFETCH(int, leading);
    QFETCH(int, groupSize);
    QFETCH(int, headerHeight);
    QFETCH(int, positions);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, groupCaptions);

    // Tuesday stays selected for every row; the data rows vary the view, sidebar, people and
    // today.
    const GridLayout layout = layoutFor(gridStateFromText(state), people, sidebar, kTue, today);
    QVERIFY(layout.laidOut);
    QVERIFY(layout.timeGrid);
    QCOMPARE(layout.leading, leading);
    QCOMPARE(layout.groupSize, groupSize);
    QCOMPARE(layout.headerHeight, headerHeight);
    QCOMPARE(layout.positions, positions);
    QCOMPARE(layout.captions, captions);
    QCOMPARE(layout.groupCaptions, groupCaptions);
    // The day label names the selected day in full and without markup, even in rows where the
    // matching caption is highlighted.
    QCOMPARE(layout.dayLabel, QString("Tuesday"));
    QCOMPARE(layout.selectedDate, kTue);
}

void TestViewLogic::layoutGridMonthAndEmpty()
{
    // The month view counts as laid out but is a calendar and not a time grid, so it has no column
    // captions and hands over a date instead.
    const GridLayout month = layoutFor(GridState::Month, {"alice"});
    QVERIFY(month.laidOut);
    QVERIFY(!month.timeGrid);
    QCOMPARE(month.monthDate, kTue);
    QCOMPARE(month.dayLabel, QString("Tuesday"));
    QVERIFY(month.captions.isEmpty());

    // Nobody to show: the grid keeps what it has, lblDay included.
    const GridLayout empty = layoutFor(GridState::People, {});
    // laidOut tells the caller to leave the grid alone. The empty captions and label are therefore
    // not to be applied as new values.
    QVERIFY(!empty.laidOut);
    QVERIFY(empty.captions.isEmpty());
    QVERIFY(empty.dayLabel.isEmpty());
}

void TestViewLogic::positionWidth_data()
{
    // A width of 0 means that the columns share the grid evenly. The minimum width is returned as
    // soon as all the columns at that width fill the grid or exceed it.
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("people");
    QTest::addColumn<int>("minColWidth");
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("width");
    QTest::newRow("30 people at 40 on 1000 pixels scroll sideways")
        << "P" << 30 << 40 << 1000 << 40;
    // The limit itself counts as full: 25 x 40 = 1000. With 24 people it is 960, and the columns
    // share the width.
    QTest::newRow("25 people fill 1000 pixels exactly") << "P" << 25 << 40 << 1000 << 40;
    QTest::newRow("24 people share the width") << "P" << 24 << 40 << 1000 << 0;
    // Four people make 28 columns, which need 1120 pixels. Three make 21 and need 840, so they
    // fit.
    QTest::newRow("people week: 7 per person") << "E" << 4 << 40 << 1000 << 40;
    QTest::newRow("people week: 3 people share") << "E" << 3 << 40 << 1000 << 0;
    // Thirty people make no difference here, since the week view has seven columns for one person:
    // 7 x 40 = 280. The next row makes the grid exactly that narrow.
    QTest::newRow("week shares") << "W" << 30 << 40 << 1000 << 0;
    QTest::newRow("week on a narrow grid") << "W" << 1 << 40 << 280 << 40;
    QTest::newRow("day") << "N" << 30 << 40 << 1000 << 0;
}

void TestViewLogic::positionWidth()
{
    QFETCH(QString, state);
    QFETCH(int, people);
    QFETCH(int, minColWidth);
    QFETCH(int, gridWidth);
    QFETCH(int, width);
    LayoutInput input;
    input.state = gridStateFromText(state);
    input.selectedDate = kTue;
    input.today = kTue;
    // The names have no effect on the width; only their number counts, and only in the views with
    // people as columns.
    for (int i = 0; i < people; ++i)
        input.people << QStringLiteral("person%1").arg(i);
    input.minColWidth = minColWidth;
    input.gridWidth = gridWidth;
    QCOMPARE(LayoutGrid(input).positionWidth, width);
}

void TestViewLogic::datePickerHint()
{
    // A long format that names the weekday is used as it is.
    const QLocale withWeekday(QLocale::English, QLocale::UnitedStates);
    // Guards the test's own assumption about the locale data, so a change there fails here and not
    // in the comparison below.
    QVERIFY(withWeekday.dateFormat(QLocale::LongFormat).contains("dddd"));
    QCOMPARE(ViewLogic::datePickerHint(kTue, withWeekday), QString("Tuesday, March 5, 2024"));

    // Otherwise the weekday's name goes in front.
    // Malay of Brunei is the one locale of Qt's data whose long format leaves the weekday out.
    const QLocale withoutWeekday(QLocale::Malay, QLocale::Brunei);
    const QString format = withoutWeekday.dateFormat(QLocale::LongFormat);
    // Locale data differs between Qt versions. If this format names the weekday as well, there is
    // nothing left to test, so the case is skipped and not failed.
    if (format.contains("dddd"))
        QSKIP("this Qt's locale data has no long date format without the weekday");
    // QLocale counts weekdays from Monday as 1, so 2 is Tuesday here. The rows and filters of this
    // program call the same day 3.
    QCOMPARE(ViewLogic::datePickerHint(kTue, withoutWeekday),
             withoutWeekday.dayName(2, QLocale::LongFormat) + " " +
                 withoutWeekday.toString(kTue, format));
}

// --- Fill: filters ---

void TestViewLogic::gridFilter_data()
{
    // first and last give the shown dates, both included. The day is set where a single weekday is
    // shown and left open where the view spans a week.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<QString>("person");
    QTest::addColumn<bool>("personFilter");
    QTest::addColumn<int>("day"); // 0: every weekday
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    QTest::newRow("day: the person on that weekday")
        << "N" << kTue << "alice" << true << 3 << kTue << kTue;
    QTest::newRow("day, no person: everybody on that weekday")
        << "N" << kTue << "" << false << 3 << kTue << kTue;
    QTest::newRow("week: all the person's periods")
        << "W" << kTue << "alice" << true << 0 << kSun << kSat;
    // Saturday closes the week that began on Sunday 3 March, so selecting it gives the same range
    // as Tuesday.
    QTest::newRow("week from its Saturday") << "W" << kSat << "alice" << true << 0 << kSun << kSat;
    // A person is passed in but must be ignored, because this view shows everybody.
    QTest::newRow("people: everybody on that weekday")
        << "P" << kTue << "alice" << false << 3 << kTue << kTue;
    QTest::newRow("people week: everybody") << "E" << kTue << "alice" << false << 0 << kSun << kSat;
    QTest::newRow("Monday to Friday: the person's week")
        << "K" << kTue << "alice" << true << 0 << kMon << kFri;
    // A Sunday belongs to the Monday to Friday before it: 3 March gives 26 February to 1 March.
    // The week view, in contrast, starts a new week on that Sunday.
    QTest::newRow("Monday to Friday from a Sunday: the week before")
        << "K" << kSun << "alice" << true << 0 << kMon.addDays(-7) << kFri.addDays(-7);
}

void TestViewLogic::gridFilter()
{
    QFETCH(QString, state);
    QFETCH(QDate, selected);
    QFETCH(QString, person);
    QFETCH(bool, personFilter);
    QFETCH(int, day);
    QFETCH(QDate, first);
    QFETCH(QDate, last);

    const ScheduleFilter filter = ViewLogic::gridFilter(gridStateFromText(state), selected, person);
    QCOMPARE(filter.employeeId.has_value(), personFilter);
    // The value may be read only when there is one, so views without a person filter stop at the
    // check above.
    if (personFilter)
        QCOMPARE(*filter.employeeId, person);
    QCOMPARE(filter.day.value_or(0), day);
    QCOMPARE(filter.first, first);
    QCOMPARE(filter.last, last);
}

void TestViewLogic::monthFilters()
{
    const QDate first(2024, 2, 25);
    // 42 days, both ends included, are the six full weeks of the calendar: Sunday 25 February to
    // Saturday 6 April.
    const QDate last = first.addDays(41);

    ScheduleFilter exceptions = monthExceptionFilter("alice", first, last);
    QCOMPARE(exceptions.employeeId, std::optional<QString>("alice"));
    QVERIFY(!exceptions.day);
    QCOMPARE(exceptions.first, first);
    QCOMPARE(exceptions.last, last);
    // An empty person means everybody, so the filter must be left out. Filtering for an empty ID
    // would match no employee.
    QVERIFY(!monthExceptionFilter("", first, last).employeeId);

    // Work periods repeat weekly, so the month view filters them by the weekday of one date:
    // Monday gives 2 and Saturday 7.
    const ScheduleFilter monday = monthWorkPeriodFilter("alice", kMon);
    QCOMPARE(monday.employeeId, std::optional<QString>("alice"));
    QCOMPARE(monday.day, std::optional<int>(2));
    const ScheduleFilter anyone = monthWorkPeriodFilter("", kSat);
    QVERIFY(!anyone.employeeId);
    QCOMPARE(anyone.day, std::optional<int>(7));
}

// --- Fill: items ---

void TestViewLogic::workPeriodItemTexts()
{
    // The first line of an item is its kind letter. The comment line is added only when there is a
    // comment, so the second row has a single line.
    WorkPeriodRow withComment = period(11, 3, "alice");
    withComment.comment = "Bring keys";
    WorkPeriodRow plain = period(12, 3, "alice");
    plain.startTime = QTime(13, 30);
    plain.endTime = QTime(18, 0);

    WorkingCalls calls;
    const QList<PlannerItem> items =
        workPeriodItems(layoutFor(GridState::Day, {"alice"}), {withComment, plain}, calls.fn());
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).kind, ItemKind::WorkPeriod);
    QCOMPARE(items.at(0).sourceId, 11);
    QCOMPARE(items.at(0).lines, QStringList({"S", "Comment: Bring keys"}));
    QCOMPARE(items.at(0).start, kShiftStart);
    QCOMPARE(items.at(0).end, kShiftEnd);
    QCOMPARE(items.at(1).lines, QStringList({"S"}));
    QCOMPARE(items.at(1).start, QTime(13, 30));
    QCOMPARE(items.at(1).end, QTime(18, 0));
    // The day view asks about the selected date.
    QCOMPARE(calls.asked, QStringList({"alice/5/2024-03-05", "alice/5/2024-03-05"}));
}

void TestViewLogic::nonWorkingExceptionHidesWorkPeriod()
{
    // Alice works Mondays and Wednesdays; an approved day off covers the Monday of the week.
    const GridLayout layout = layoutFor(GridState::Week, {"alice", "bob"});
    // The lookup is told that Monday is off, as the real one would be by the exception.
    // workPeriodItems() itself sees no exceptions and relies on that answer alone.
    WorkingCalls calls;
    calls.offOn = {kMon};
    const QList<PlannerItem> periods =
        workPeriodItems(layout, {period(11, 2, "alice"), period(12, 4, "alice")}, calls.fn());
    // Wednesday is day 4 and lands at position 3, since the week view starts with Sunday at 0. The
    // Monday row was asked about and then dropped.
    QCOMPARE(brief(periods), QStringList({"S12@3"}));
    QCOMPARE(calls.asked, QStringList({"alice/5/2024-03-04", "alice/5/2024-03-06"}));

    ExceptionRow off = exception(21, kMon, kMon, "alice", false);
    off.reason = "Doctor";
    // Exceptions are placed by their own dates and without asking the lookup, so the day off
    // appears in the slot that the work period left free.
    const QList<PlannerItem> exceptions = exceptionItems(layout, {off});
    QCOMPARE(brief(exceptions), QStringList({"N21@1"}));
    const PlannerItem &item = exceptions.at(0);
    QCOMPARE(item.lines, QStringList({"N", "Reason: Doctor"}));
    QVERIFY(item.defaultColors);
    QCOMPARE(item.start, kShiftStart);
    QCOMPARE(item.end, kShiftEnd);
}

void TestViewLogic::peopleWeekPositionWithSidebar_data()
{
    // Every setting expects the same positions. A left sidebar adds a caption in front but must
    // not shift the items by one column.
    QTest::addColumn<int>("sidebar");
    QTest::newRow("sidebar left") << 0;
    QTest::newRow("sidebar right") << 2;
    QTest::newRow("sidebar left and right") << 1;
    QTest::newRow("sidebar top") << 3;
}

void TestViewLogic::peopleWeekPositionWithSidebar()
{
    QFETCH(int, sidebar);
    const GridLayout layout = layoutFor(GridState::PeopleWeek, {"alice", "bob"}, sidebar);

    // The position is the person's index times 7 plus the day number less 1. Bob on Saturday gives
    // 1 x 7 + 6 = 13, and Alice on Sunday gives 0.
    WorkingCalls calls;
    const QList<PlannerItem> periods = workPeriodItems(
        layout, {period(31, 7, "bob", 9), period(32, 1, "alice"), period(33, 7, "carol")},
        calls.fn());
    QCOMPARE(brief(periods), QStringList({"S31@13", "S32@0"}));
    // Bob's Saturday period is tested against that Saturday; carol has no column and is never
    // asked about.
    QCOMPARE(calls.asked, QStringList({"bob/9/2024-03-09", "alice/5/2024-03-03"}));

    // The exception reaches the same column from a date where the work period started from a
    // weekday number.
    const QList<PlannerItem> exceptions =
        exceptionItems(layout, {exception(41, kSat, kSat, "bob", true)});
    QCOMPARE(brief(exceptions), QStringList({"E41@13"}));
}

void TestViewLogic::peopleViewPositions_data()
{
    QTest::addColumn<int>("sidebar");
    QTest::newRow("sidebar left") << 0;
    QTest::newRow("sidebar right") << 2;
}

void TestViewLogic::peopleViewPositions()
{
    QFETCH(int, sidebar);
    const GridLayout layout = layoutFor(GridState::People, {"alice", "bob", "carol"}, sidebar);
    // Here a position is simply the person's index. People who are not in the list are dropped
    // before the lookup is asked.
    WorkingCalls calls;
    // An empty person never takes the empty caption above the sidebar.
    const QList<PlannerItem> items = workPeriodItems(
        layout,
        {period(1, 3, "carol"), period(2, 3, "alice"), period(3, 3, "dave"), period(4, 3, "")},
        calls.fn());
    // Items keep the order of the rows and are not sorted by position: Carol at 2 comes before
    // Alice at 0.
    QCOMPARE(brief(items), QStringList({"S1@2", "S2@0"}));
    QCOMPARE(calls.asked, QStringList({"carol/5/2024-03-05", "alice/5/2024-03-05"}));

    // This exception covers five days, but the view shows only Tuesday, so it gives one item in
    // Bob's column.
    const QList<PlannerItem> exceptions = exceptionItems(
        layout, {exception(7, kMon, kFri, "bob", false), exception(8, kTue, kTue, "dave", false)});
    QCOMPARE(brief(exceptions), QStringList({"N7@1"}));
}

void TestViewLogic::emptyPersonDayViewShowsEveryone()
{
    // Filter and placement have to agree on what an empty person means: the filter lets
    // everybody's rows through, and the day layout then accepts all of them.
    const ScheduleFilter filter = ViewLogic::gridFilter(GridState::Day, kTue, "");
    QVERIFY(!filter.employeeId);
    QCOMPARE(filter.day, std::optional<int>(3));

    const GridLayout layout = layoutFor(GridState::Day, {"alice", "bob", "carol"}, 0);
    WorkingCalls calls;
    const QList<PlannerItem> items = workPeriodItems(
        layout, {period(1, 3, "alice"), period(2, 3, "bob"), period(3, 3, "zoe")}, calls.fn());
    // Everybody in the one column, also a person missing from the person list.
    QCOMPARE(brief(items), QStringList({"S1@0", "S2@0", "S3@0"}));
}

void TestViewLogic::workWeekPlacement()
{
    // Saturday 9 March is selected, and the week shown is the one before it, 4 to 8 March.
    const GridLayout layout = layoutFor(GridState::WorkWeek, {"alice"}, 0, kSat);
    WorkingCalls calls;
    const QList<PlannerItem> items = workPeriodItems(layout,
                                                     {period(1, 1, "alice"), period(2, 2, "alice"),
                                                      period(3, 6, "alice"), period(4, 7, "alice")},
                                                     calls.fn());
    // Monday is day 2 and goes to position 0, Friday is day 6 and goes to 4. The Sunday and
    // Saturday rows have no column and are dropped without a question to the lookup.
    QCOMPARE(brief(items), QStringList({"S2@0", "S3@4"}));
    QCOMPARE(calls.asked, QStringList({"alice/5/2024-03-04", "alice/5/2024-03-08"}));

    // The exception runs from Sunday to Saturday but is cut to the five shown days, with one item
    // for each.
    const QList<PlannerItem> exceptions =
        exceptionItems(layout, {exception(9, kSun, kSat, "alice", true)});
    QCOMPARE(brief(exceptions), QStringList({"E9@0", "E9@1", "E9@2", "E9@3", "E9@4"}));
}

void TestViewLogic::exceptionDaysClippedToShownDates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<QStringList>("items");

    // The exception runs from Friday 8 to Tuesday 12 March.
    QTest::newRow("week: Friday and Saturday only") << "W" << kTue << QStringList{"N5@5", "N5@6"};
    // The same exception seen from the following week starts in the first column, as its Friday
    // and Saturday lie before the shown dates.
    QTest::newRow("next week: Sunday to Tuesday")
        << "W" << kNextWed << QStringList{"N5@0", "N5@1", "N5@2"};
    // Bob is the second person, so his columns start at 7: Friday is 7 + 5 = 12 and Saturday 13.
    QTest::newRow("people week, second person") << "E" << kTue << QStringList{"N5@12", "N5@13"};
    QTest::newRow("day view on the Friday") << "N" << kFri << QStringList{"N5@0"};
    QTest::newRow("day view on the Thursday before") << "N" << kFri.addDays(-1) << QStringList{};
    // Monday 11 March is neither the first nor the last day of the exception. It must still match,
    // so a test of the two end dates alone would not do.
    QTest::newRow("people view on the Monday between")
        << "P" << kFri.addDays(3) << QStringList{"N5@1"};
}

void TestViewLogic::exceptionDaysClippedToShownDates()
{
    QFETCH(QString, state);
    QFETCH(QDate, selected);
    QFETCH(QStringList, items);
    const GridLayout layout =
        layoutFor(gridStateFromText(state), {"alice", "bob"}, 0, selected, kNextWed);
    // Four days after Friday 8 March is Tuesday 12 March, so the exception crosses from one shown
    // week into the next.
    const ExceptionRow row = exception(5, kFri, kFri.addDays(4), "bob", false);
    QCOMPARE(brief(exceptionItems(layout, {row})), items);
}

void TestViewLogic::exceptionItemTextsAndColours()
{
    const GridLayout layout = layoutFor(GridState::Day, {"alice"});

    // The reason comes before the comments in the item's lines, and each is left out when empty.
    ExceptionRow extra = exception(1, kTue, kTue, "alice", true);
    extra.reason = "Extra";
    extra.comments = "Cover for bob";
    extra.employeeColor = kNavy;
    ExceptionRow plainExtra = exception(2, kTue, kTue, "alice", true);
    // A working exception takes the employee's colour only: white stays white.
    plainExtra.employeeColor = kWhite;
    // A day off ignores the employee's colour: navy is set here, yet the item must ask for the
    // default colours.
    ExceptionRow off = exception(3, kTue, kTue, "alice", false);
    off.comments = "Ill";
    off.employeeColor = kNavy;

    const QList<PlannerItem> items = exceptionItems(layout, {extra, plainExtra, off});
    QCOMPARE(items.size(), 3);

    QCOMPARE(items.at(0).kind, ItemKind::WorkingException);
    QCOMPARE(items.at(0).lines, QStringList({"E", "Reason: Extra", "Comments: Cover for bob"}));
    QVERIFY(!items.at(0).defaultColors);
    QCOMPARE(items.at(0).color, kNavy);
    QCOMPARE(items.at(0).textColor, kWhite);

    QCOMPARE(items.at(1).lines, QStringList({"E"}));
    QCOMPARE(items.at(1).color, kWhite);
    QCOMPARE(items.at(1).textColor, kBlack);

    QCOMPARE(items.at(2).kind, ItemKind::NonWorkingException);
    QCOMPARE(items.at(2).lines, QStringList({"N", "Comments: Ill"}));
    QVERIFY(items.at(2).defaultColors);
}

void TestViewLogic::monthWorkPeriodsFirstRowPerDay()
{
    // The calendar of March 2024 shows Sunday 25 February to Saturday 6 April.
    const QDate first(2024, 2, 25);
    const QDate last = first.addDays(41);
    // Alice has two Monday periods and one on Wednesdays, in the order the query returns them.
    WorkPeriodRow morning = period(1, 2, "alice");
    morning.comment = "Early";
    // The second Monday row has schedule 6, so a question about it can be told from one about the
    // first row.
    const QList<WorkPeriodRow> rows{morning, period(2, 2, "alice", 6), period(3, 4, "alice")};

    WorkingCalls calls;
    // On 11 March the first Monday row is off. The day then stays empty, because the second row
    // does not step in for it.
    calls.offOn = {QDate(2024, 3, 11)};
    const QList<PlannerItem> items = monthWorkPeriodItems(first, last, rows, calls.fn());

    QStringList expected;
    // The expected list is built day by day, so it also fixes the order by date. It holds five
    // Mondays without 11 March, and six Wednesdays.
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        // The Monday off shows nothing: the second Monday period is never tried.
        if (d.dayOfWeek() == Qt::Monday && d != QDate(2024, 3, 11))
            expected << "S1@" + d.toString(Qt::ISODate);
        if (d.dayOfWeek() == Qt::Wednesday)
            expected << "S3@" + d.toString(Qt::ISODate);
    }
    QCOMPARE(brief(items, true), expected);
    QCOMPARE(items.at(0).startDate, items.at(0).endDate);
    QCOMPARE(items.at(0).lines, QStringList({"S", "Comment: Early"}));
    // The lookup's record tells apart two reasons for an empty day: the second row was never
    // tried, not tried and refused. The next check shows that the first row was.
    QVERIFY(!calls.asked.contains("alice/6/2024-03-11"));
    QVERIFY(calls.asked.contains("alice/5/2024-03-11"));
}

void TestViewLogic::monthExceptionsSpanTheirDates()
{
    // The range starts on 20 February, before the first day of the March calendar. It keeps its
    // full length as one item, while the time grid cuts an exception to the shown days and makes
    // one item for each.
    ExceptionRow off = exception(4, QDate(2024, 2, 20), QDate(2024, 3, 2), "alice", false);
    off.reason = "Holiday";
    ExceptionRow extra = exception(5, kSat, kSat, "alice", true);
    // The colour rule is the same as in the grid: a working exception takes the employee's colour
    // with a contrasting text.
    extra.employeeColor = kNavy;
    const QList<PlannerItem> items = monthExceptionItems({off, extra});
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).startDate, QDate(2024, 2, 20));
    QCOMPARE(items.at(0).endDate, QDate(2024, 3, 2));
    QCOMPARE(items.at(0).lines, QStringList({"N", "Reason: Holiday"}));
    QVERIFY(items.at(0).defaultColors);
    QCOMPARE(items.at(1).startDate, kSat);
    QCOMPARE(items.at(1).endDate, kSat);
    QCOMPARE(items.at(1).kind, ItemKind::WorkingException);
    QCOMPARE(items.at(1).color, kNavy);
    QCOMPARE(items.at(1).textColor, kWhite);
}

// --- Cell resolution ---

void TestViewLogic::resolveCell_data()
{
    // In the people week a position splits into person and day: 7 / 7 = 1 is Bob and the remainder
    // 0 is Sunday. In the people view the position is the person and the day is the selected one;
    // elsewhere the person is the selected one.
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("sidebar");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("dayName");
    QTest::addColumn<QString>("dayCode");
    QTest::addColumn<int>("dayNumber");
    QTest::addColumn<QDate>("date");

    // Selected: alice, Tuesday 5 March; today: Wednesday of the next week.
    QTest::newRow("people week: Sunday of the second person, sidebar left")
        << "E" << 0 << 7 << "bob"
        << "Sun"
        << "Su" << 1 << kSun;
    QTest::newRow("people week: Sunday of the second person, sidebar right")
        << "E" << 2 << 7 << "bob"
        << "Sun"
        << "Su" << 1 << kSun;
    QTest::newRow("people week: highlighted Wednesday of the first person")
        << "E" << 0 << 3 << "alice"
        << "Wed"
        << "We" << 4 << kWed;
    // Today is 13 March, but the cell belongs to the shown week, so its date is 6 March. The day
    // name must come without the highlight markup.
    QTest::newRow("week: today's highlighted column gives today's code") << "W" << 0 << 3 << "alice"
                                                                         << "Wed"
                                                                         << "We" << 4 << kWed;
    QTest::newRow("week: Saturday, sidebar right") << "W" << 2 << 6 << "alice"
                                                   << "Sat"
                                                   << "Sa" << 7 << kSat;
    QTest::newRow("people: the second person on the selected day") << "P" << 0 << 1 << "bob"
                                                                   << "Tue"
                                                                   << "Tu" << 3 << kTue;
    QTest::newRow("people: sidebar right") << "P" << 2 << 1 << "bob"
                                           << "Tue"
                                           << "Tu" << 3 << kTue;
    // The single column takes both the person and the date from the selection.
    QTest::newRow("day") << "N" << 0 << 0 << "alice"
                         << "Tue"
                         << "Tu" << 3 << kTue;
    // This view starts on Monday, so position 4 is Friday. The day number still counts from Sunday
    // and is 6.
    QTest::newRow("Monday to Friday: Friday") << "K" << 0 << 4 << "alice"
                                              << "Fri"
                                              << "Fr" << 6 << kFri;
}

void TestViewLogic::resolveCell()
{
    QFETCH(QString, state);
    QFETCH(int, sidebar);
    QFETCH(int, position);
    QFETCH(QString, person);
    QFETCH(QString, dayName);
    QFETCH(QString, dayCode);
    QFETCH(int, dayNumber);
    QFETCH(QDate, date);

    const GridLayout layout = layoutFor(gridStateFromText(state), {"alice", "bob"}, sidebar);
    // "alice" is the selected person. Views with a column for each person must replace her by the
    // person of the column, as the rows expecting "bob" show.
    const std::optional<ResolvedCell> cell =
        ViewLogic::resolveCell(layout, "alice", position, QTime(9, 30), QTime(10, 0));
    QVERIFY(cell);
    QCOMPARE(cell->person, person);
    QCOMPARE(cell->dayName, dayName);
    QCOMPARE(cell->dayCode, dayCode);
    QCOMPARE(cell->dayNumber, dayNumber);
    QCOMPARE(cell->date, date);
    // The times pass through unchanged; the caller has already turned grid rows into times.
    QCOMPARE(cell->startTime, QTime(9, 30));
    QCOMPARE(cell->endTime, QTime(10, 0));
}

void TestViewLogic::resolveCellOutsideColumns()
{
    // Both sidebar sides are tried because an implementation that counts captions instead of
    // positions would be wrong by one on the left only.
    const QStringList two{"alice", "bob"};
    for (const int sidebar : {0, 2}) {
        const GridLayout people = layoutFor(GridState::People, two, sidebar);
        QVERIFY(ViewLogic::resolveCell(people, "alice", 1, QTime(9, 0), QTime(9, 30)));
        // With two people the valid positions are 0 and 1. A click beside the columns must give no
        // cell instead of reading outside the list.
        QVERIFY(!ViewLogic::resolveCell(people, "alice", 2, QTime(9, 0), QTime(9, 30)));
        QVERIFY(!ViewLogic::resolveCell(people, "alice", -1, QTime(9, 0), QTime(9, 30)));

        const GridLayout peopleWeek = layoutFor(GridState::PeopleWeek, two, sidebar);
        QVERIFY(ViewLogic::resolveCell(peopleWeek, "alice", 13, QTime(9, 0), QTime(9, 30)));
        // Two people with seven days end at position 13, so 14 is the first one outside.
        QVERIFY(!ViewLogic::resolveCell(peopleWeek, "alice", 14, QTime(9, 0), QTime(9, 30)));

        const GridLayout week = layoutFor(GridState::Week, two, sidebar);
        QVERIFY(!ViewLogic::resolveCell(week, "alice", 7, QTime(9, 0), QTime(9, 30)));
    }
    const GridLayout month = layoutFor(GridState::Month, two);
    // The month view has no columns, so even position 0 gives no cell.
    QVERIFY(!ViewLogic::resolveCell(month, "alice", 0, QTime(9, 0), QTime(9, 30)));
}

// --- Names on items ---

void TestViewLogic::personForms_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("forms");
    QTest::newRow("ID, first name, initials, a letter")
        << QStringLiteral("AnnaKowalski") << QStringList{"AnnaKowalski", "Anna", "AK", "A"};
    QTest::newRow("a first name two people share gets the last name's initial")
        << QStringLiteral("TomBaker") << QStringList{"TomBaker", "Tom B.", "Tom", "TB", "T"};
    QTest::newRow("no names stored: the ID's words")
        << QStringLiteral("GraceKim") << QStringList{"GraceKim", "Grace", "GK", "G"};
    QTest::newRow("a code of one word is its only form")
        << QStringLiteral("E001") << QStringList{"E001"};
    QTest::newRow("a first name as long as the ID adds nothing")
        << QStringLiteral("Isla") << QStringList{"Isla"};
}

void TestViewLogic::personForms()
{
    QFETCH(QString, id);
    QFETCH(QStringList, forms);
    const QList<PersonName> people{
        {QStringLiteral("AnnaKowalski"), QStringLiteral("Anna"), QStringLiteral("Kowalski")},
        {QStringLiteral("TomBaker"), QStringLiteral("Tom"), QStringLiteral("Baker")},
        {QStringLiteral("TomWhite"), QStringLiteral("Tom"), QStringLiteral("White")},
        {QStringLiteral("GraceKim"), QString(), QString()},
        {QStringLiteral("E001"), QString(), QString()},
        {QStringLiteral("Isla"), QStringLiteral("Isla"), QString()},
    };
    QCOMPARE(ViewLogic::personForms(people).value(id), forms);
    QCOMPARE(ViewLogic::spokenName(people[0]), QStringLiteral("Anna Kowalski"));
    QCOMPARE(ViewLogic::spokenName(people[3]), QStringLiteral("GraceKim"));
}

void TestViewLogic::scheduleForms_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("forms");
    QTest::newRow("the first word tells it apart")
        << QStringLiteral("Morning coffee bar") << QStringList{"Morning coffee bar", "Morning"};
    QTest::newRow("two words where the first is shared")
        << QStringLiteral("Weekend coffee bar")
        << QStringList{"Weekend coffee bar", "Weekend coffee"};
    QTest::newRow("one word only") << QStringLiteral("Till") << QStringList{"Till"};
    QTest::newRow("its whole text is needed")
        << QStringLiteral("Evening kitchen") << QStringList{"Evening kitchen"};
    QTest::newRow("a first word shared in another letter case")
        << QStringLiteral("Night baking") << QStringList{"Night baking"};
    QTest::newRow("the other of them")
        << QStringLiteral("NIGHT watch desk") << QStringList{"NIGHT watch desk", "NIGHT watch"};
}

void TestViewLogic::scheduleForms()
{
    QFETCH(QString, description);
    QFETCH(QStringList, forms);
    // The demo's schedules, and one more.
    const QStringList all{"Morning coffee bar",   "Weekend coffee bar", "Kitchen prep",
                          "Evening kitchen",      "Evening floor",      "Weekend brunch floor",
                          "Night baking",         "Till cover",         "Till",
                          "Evening kitchen late", "NIGHT watch desk"};
    QCOMPARE(ViewLogic::scheduleForms(all).value(description), forms);
}

void TestViewLogic::spokenNames()
{
    using ViewLogic::SpokenDay;
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QCOMPARE(itemSpokenName(QStringLiteral("Anna Kowalski"), QStringLiteral("Morning"), kMon, kMon,
                            QTime(8, 0), QTime(15, 0), SpokenDay::Weekday, true, english),
             QStringLiteral("Anna Kowalski, Morning, Monday 08:00 to 15:00"));
    QCOMPARE(itemSpokenName(QStringLiteral("Anna Kowalski"), QString(), kMon, kMon, QTime(8, 0),
                            QTime(15, 30), SpokenDay::Weekday, false, english),
             QStringLiteral("Anna Kowalski, Monday 8:00 AM to 3:30 PM"));
    // Where a weekday does not tell the day (a month shows six of each), the date does.
    QCOMPARE(itemSpokenName(QStringLiteral("Anna Kowalski"), QStringLiteral("Morning"), kMon, kMon,
                            QTime(8, 0), QTime(15, 0), SpokenDay::Date, true, english),
             QStringLiteral("Anna Kowalski, Morning, %1, 08:00 to 15:00")
                 .arg(english.toString(kMon, QLocale::LongFormat)));
    for (SpokenDay day : {SpokenDay::Weekday, SpokenDay::Date})
        QCOMPARE(itemSpokenName(QStringLiteral("Ben"), QStringLiteral("Holiday"), kMon, kWed,
                                QTime(), QTime(), day, true, english),
                 QStringLiteral("Ben, Holiday, %1 to %2")
                     .arg(english.toString(kMon, QLocale::LongFormat),
                          english.toString(kWed, QLocale::LongFormat)));
}

// The logic needs no windows or fonts, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestViewLogic)
#include "tst_viewlogic.moc"
