#include "common/TimeUnits.h"
#include "scheduling/AutoScheduleCore.h"
#include "scheduling/PlacementCore.h"
#include "scheduling/WorkingTime.h"

#include <QtTest>

using namespace PlacementCore;
using AutoScheduleCore::Assignment;
using AutoScheduleCore::Snapshot;

namespace {

QVariant tv(int h, int m = 0)
{
    return QTime(h, m);
}

AvailabilityRow avail(QVariant day, QVariant from, QVariant to)
{
    return AvailabilityRow::fromValues(day, from, to);
}

AutoScheduleCore::Schedule sched(int id, const char *days, QTime start, QTime end, int needed,
                                 const char *category = "")
{
    AutoScheduleCore::Schedule s;
    s.id = id;
    s.days = QString::fromLatin1(days);
    s.category = QString::fromLatin1(category);
    s.hasShift = true;
    s.start = start;
    s.end = end;
    s.peopleNeeded = needed;
    return s;
}

AutoScheduleCore::Employee emp(const char *id, int minH, int maxH, QVariant priority = 1,
                               const char *category = "")
{
    return {QString::fromLatin1(id), QString::fromLatin1(category), priority, minH, maxH};
}

QStringList describe(const QList<Assignment> &rows)
{
    QStringList out;
    for (const Assignment &a : rows)
        out << QStringLiteral("%1/%2/%3").arg(a.employeeId).arg(a.scheduleId).arg(a.day);
    return out;
}

} // namespace

class TestPlacementCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hoursRoundHalfToEven_data();
    void hoursRoundHalfToEven();
    void shiftLength_data();
    void shiftLength();
    void availability_data();
    void availability();
    void minimumPassOvershootsToTwentySix();
    void zeroLimitsPlaceNothing();
    void noKeepsAndAddsAndSecondRunAddsNothing();
    void orderByPriorityThenIdAndFullSchedules();
    void categoryFilterAndMissingShift();
    void weekShiftsOverlap_data();
    void weekShiftsOverlap();
    void overlappingShiftsAreNeverBothGiven();
    void passesNeverGoPastTheMaximum_data();
    void passesNeverGoPastTheMaximum();
    void workingTimeRules_data();
    void workingTimeRules();
    void passesKeepTheWorkingTimeRules();
};

void TestPlacementCore::hoursRoundHalfToEven_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<int>("rounded");
    QTest::newRow("37.5 -> 38") << 37.5 << 38;
    QTest::newRow("36.5 -> 36") << 36.5 << 36;
    QTest::newRow("0.5 -> 0") << 0.5 << 0;
    QTest::newRow("1.5 -> 2") << 1.5 << 2;
    QTest::newRow("7.49 -> 7") << 7.49 << 7;
    QTest::newRow("7.51 -> 8") << 7.51 << 8;
    QTest::newRow("none") << 0.0 << 0;
}

void TestPlacementCore::hoursRoundHalfToEven()
{
    QFETCH(double, hours);
    QFETCH(int, rounded);
    QCOMPARE(roundedHours(qint64(hours * TimeUnits::MsPerHour)), rounded);
    QCOMPARE(roundHalfEven(hours), rounded);
}

void TestPlacementCore::shiftLength_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<double>("hours");
    QTest::newRow("day") << QTime(9, 0) << QTime(17, 0) << 8.0;
    QTest::newRow("past midnight") << QTime(22, 0) << QTime(6, 0) << 8.0;
    QTest::newRow("to midnight") << QTime(16, 0) << QTime(0, 0) << 8.0;
    QTest::newRow("half hour") << QTime(9, 0) << QTime(13, 30) << 4.5;
    QTest::newRow("empty") << QTime(9, 0) << QTime(9, 0) << 0.0;
    QTest::newRow("missing times") << QTime() << QTime() << 0.0;
    QTest::newRow("missing end") << QTime(9, 0) << QTime() << 0.0;
}

void TestPlacementCore::shiftLength()
{
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(double, hours);
    QCOMPARE(double(shiftLengthMs(start, end)) / TimeUnits::MsPerHour, hours);
}

void TestPlacementCore::availability_data()
{
    QTest::addColumn<QList<AvailabilityRow>>("rows");
    QTest::addColumn<int>("day");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<bool>("available");
    const QVariant none;
    const QList<AvailabilityRow> always{avail(none, none, none)};
    const QList<AvailabilityRow> mondayNineToFive{avail(2, tv(9), tv(17))};
    const QList<AvailabilityRow> wholeMonday{avail(2, none, none)};
    const QList<AvailabilityRow> nights{avail(none, tv(21), tv(7))};
    const QList<AvailabilityRow> fromOnly{avail(none, tv(6), none)};
    const QList<AvailabilityRow> dayZero{avail(0, tv(6), tv(20))};

    QTest::newRow("no rows") << QList<AvailabilityRow>() << 2 << QTime(9, 0) << QTime(17, 0)
                             << false;
    QTest::newRow("always, any shift") << always << 5 << QTime(22, 0) << QTime(6, 0) << true;
    QTest::newRow("window covers exactly")
        << mondayNineToFive << 2 << QTime(9, 0) << QTime(17, 0) << true;
    QTest::newRow("starts too early")
        << mondayNineToFive << 2 << QTime(8, 0) << QTime(16, 0) << false;
    QTest::newRow("other weekday")
        << mondayNineToFive << 3 << QTime(10, 0) << QTime(12, 0) << false;
    QTest::newRow("whole day") << wholeMonday << 2 << QTime(22, 0) << QTime(6, 0) << true;
    QTest::newRow("whole day, other day")
        << wholeMonday << 1 << QTime(9, 0) << QTime(10, 0) << false;
    QTest::newRow("night window, night shift")
        << nights << 4 << QTime(22, 0) << QTime(6, 0) << true;
    QTest::newRow("night window, late evening")
        << nights << 4 << QTime(21, 0) << QTime(23, 0) << true;
    QTest::newRow("night window, day shift") << nights << 4 << QTime(9, 0) << QTime(17, 0) << false;
    QTest::newRow("night shift outruns window")
        << QList<AvailabilityRow>{avail(none, tv(20), tv(2))} << 4 << QTime(22, 0) << QTime(6, 0)
        << false;
    QTest::newRow("day window, night shift")
        << QList<AvailabilityRow>{avail(none, tv(0), tv(23, 59))} << 4 << QTime(22, 0)
        << QTime(6, 0) << false;
    QTest::newRow("start without end covers nothing")
        << fromOnly << 2 << QTime(9, 0) << QTime(10, 0) << false;
    QTest::newRow("day 0 counts as any day") << dayZero << 6 << QTime(8, 0) << QTime(16, 0) << true;
    QTest::newRow("later row of the day")
        << QList<AvailabilityRow>{avail(2, tv(6), tv(10)), avail(2, tv(12), tv(20))} << 2
        << QTime(13, 0) << QTime(19, 0) << true;
}

void TestPlacementCore::availability()
{
    QFETCH(QList<AvailabilityRow>, rows);
    QFETCH(int, day);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(bool, available);
    std::sort(rows.begin(), rows.end(), availabilityIndexLess);
    QCOMPARE(isAvailable(rows, day, msOf(start), msOf(end)), available);
}

void TestPlacementCore::minimumPassOvershootsToTwentySix()
{
    // 18 hours placed (two 9-hour days), 20 wanted, only 8-hour shifts left: one more shift
    // makes 26.
    Snapshot s;
    s.employees << emp("Ann", 20, 40);
    s.schedules << sched(1, "MoTu", QTime(8, 0), QTime(17, 0), 1)
                << sched(2, "WeThFr", QTime(9, 0), QTime(17, 0), 1);
    s.availability[QStringLiteral("Ann")] << avail(QVariant(), QVariant(), QVariant());
    s.assignments << Assignment{1, QStringLiteral("Ann"), 2}
                  << Assignment{1, QStringLiteral("Ann"), 3};
    const auto added = AutoScheduleCore::runPass(s, false);
    QCOMPARE(describe(added), QStringList{QStringLiteral("Ann/2/4")});
}

void TestPlacementCore::zeroLimitsPlaceNothing()
{
    Snapshot s;
    s.employees << emp("MinZero", 0, 16) << emp("MaxZero", 0, 0);
    s.schedules << sched(1, "MoTuWe", QTime(8, 0), QTime(16, 0), 5);
    for (const char *id : {"MinZero", "MaxZero"})
        s.availability[QString::fromLatin1(id)] << avail(QVariant(), QVariant(), QVariant());
    QVERIFY(AutoScheduleCore::runPass(s, false).isEmpty());
    QCOMPARE(describe(AutoScheduleCore::runPass(s, true)),
             (QStringList{QStringLiteral("MinZero/1/2"), QStringLiteral("MinZero/1/3")}));
}

void TestPlacementCore::noKeepsAndAddsAndSecondRunAddsNothing()
{
    Snapshot s;
    s.employees << emp("Ann", 8, 16) << emp("Bob", 8, 24, 2);
    s.schedules << sched(1, "SuMoTuWe", QTime(8, 0), QTime(16, 0), 1);
    for (const char *id : {"Ann", "Bob"})
        s.availability[QString::fromLatin1(id)] << avail(QVariant(), QVariant(), QVariant());
    s.assignments << Assignment{1, QStringLiteral("Bob"), 1}; // kept
    auto first = AutoScheduleCore::runPass(s, false);
    first += AutoScheduleCore::runPass(s, true);
    QCOMPARE(describe(first), (QStringList{QStringLiteral("Ann/1/2"), QStringLiteral("Ann/1/3"),
                                           QStringLiteral("Bob/1/4")}));
    QCOMPARE(s.assignments.size(), 4);
    QVERIFY(AutoScheduleCore::runPass(s, false).isEmpty());
    QVERIFY(AutoScheduleCore::runPass(s, true).isEmpty());
}

void TestPlacementCore::orderByPriorityThenIdAndFullSchedules()
{
    // Priority 1 before 2; equal priorities by ID; a null priority comes first; a schedule that
    // needs nobody receives nobody.
    Snapshot s;
    s.employees << emp("Zed", 8, 8, 1) << emp("Amy", 8, 8, 2) << emp("Bea", 8, 8, 1)
                << emp("Nul", 8, 8, QVariant());
    s.schedules << sched(1, "Mo", QTime(8, 0), QTime(16, 0), 2)
                << sched(2, "Tu", QTime(8, 0), QTime(16, 0), 0)
                << sched(3, "We", QTime(8, 0), QTime(16, 0), 1);
    for (const char *id : {"Zed", "Amy", "Bea", "Nul"})
        s.availability[QString::fromLatin1(id)] << avail(QVariant(), QVariant(), QVariant());
    QCOMPARE(describe(AutoScheduleCore::runPass(s, false)),
             (QStringList{QStringLiteral("Nul/1/2"), QStringLiteral("Bea/1/2"),
                          QStringLiteral("Zed/3/4")}));
}

void TestPlacementCore::categoryFilterAndMissingShift()
{
    Snapshot s;
    s.employees << emp("Cook", 16, 16, 1, "Kitchen") << emp("Any", 16, 16, 2);
    auto noShift = sched(1, "Mo", QTime(8, 0), QTime(16, 0), 1);
    noShift.hasShift = false;
    s.schedules << noShift << sched(2, "Mo", QTime(8, 0), QTime(16, 0), 1, "Bar")
                << sched(3, "Tu", QTime(8, 0), QTime(16, 0), 1, "Kitchen")
                << sched(4, "We", QTime(8, 0), QTime(16, 0), 1);
    for (const char *id : {"Cook", "Any"})
        s.availability[QString::fromLatin1(id)] << avail(QVariant(), QVariant(), QVariant());
    // The cook sees only kitchen schedules; someone without a category sees every schedule
    // that has a shift, with or without category.
    QCOMPARE(describe(AutoScheduleCore::runPass(s, false)),
             (QStringList{QStringLiteral("Cook/3/3"), QStringLiteral("Any/2/2"),
                          QStringLiteral("Any/4/4")}));
}

void TestPlacementCore::weekShiftsOverlap_data()
{
    QTest::addColumn<int>("dayA");
    QTest::addColumn<QTime>("startA");
    QTest::addColumn<QTime>("endA");
    QTest::addColumn<int>("dayB");
    QTest::addColumn<QTime>("startB");
    QTest::addColumn<QTime>("endB");
    QTest::addColumn<bool>("overlap");
    const QTime t6(6, 0), t8(8, 0), t9(9, 0), t16(16, 0), t17(17, 0), t22(22, 0), t5(5, 0);
    QTest::newRow("same day, sharing an hour") << 2 << t8 << t16 << 2 << t9 << t17 << true;
    QTest::newRow("one ends as the other starts") << 2 << t8 << t16 << 2 << t16 << t22 << false;
    QTest::newRow("same times, other day") << 2 << t8 << t16 << 3 << t8 << t16 << false;
    QTest::newRow("night into the next morning") << 2 << t22 << t6 << 3 << t5 << t9 << true;
    QTest::newRow("night, then the next day's work") << 2 << t22 << t6 << 3 << t6 << t16 << false;
    QTest::newRow("Saturday night into the Sunday the week repeats")
        << 7 << t22 << t6 << 1 << t5 << t9 << true;
    QTest::newRow("the same, asked the other way") << 1 << t5 << t9 << 7 << t22 << t6 << true;
    QTest::newRow("Saturday night, Sunday evening") << 7 << t22 << t6 << 1 << t16 << t22 << false;
    QTest::newRow("a shift of no length") << 2 << t8 << t8 << 2 << t6 << t16 << false;
    QTest::newRow("no weekday (0)") << 0 << t8 << t16 << 1 << t8 << t16 << false;
}

void TestPlacementCore::weekShiftsOverlap()
{
    QFETCH(int, dayA);
    QFETCH(QTime, startA);
    QFETCH(QTime, endA);
    QFETCH(int, dayB);
    QFETCH(QTime, startB);
    QFETCH(QTime, endB);
    QFETCH(bool, overlap);
    QCOMPARE(PlacementCore::weekShiftsOverlap(
                 weekStartMs(dayA, msOf(startA)), shiftLengthMs(startA, endA),
                 weekStartMs(dayB, msOf(startB)), shiftLengthMs(startB, endB)),
             overlap);
}

void TestPlacementCore::overlappingShiftsAreNeverBothGiven()
{
    // 8-16 and 9-17 on Monday share time: only the first is given, and the pass goes on to a
    // later candidate that does not overlap; the Saturday night runs into Sunday morning.
    Snapshot s;
    s.employees << emp("Ann", 40, 40);
    s.schedules << sched(1, "Mo", QTime(8, 0), QTime(16, 0), 1)
                << sched(2, "Mo", QTime(9, 0), QTime(17, 0), 1)
                << sched(3, "Sa", QTime(22, 0), QTime(6, 0), 1)
                << sched(4, "Su", QTime(5, 0), QTime(13, 0), 1)
                << sched(5, "Tu", QTime(9, 0), QTime(17, 0), 1);
    s.availability[QStringLiteral("Ann")] << avail(QVariant(), QVariant(), QVariant());
    QCOMPARE(describe(AutoScheduleCore::runPass(s, false)),
             (QStringList{QStringLiteral("Ann/1/2"), QStringLiteral("Ann/3/7"),
                          QStringLiteral("Ann/5/3")}));
}

void TestPlacementCore::passesNeverGoPastTheMaximum_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<bool>("useMaximum");
    // Mo and Tu 8 hours, We 8 hours, Th 4 hours; his maximum is 20.
    QTest::newRow("maximum pass skips We for Th") << 0 << true;
    QTest::newRow("minimum pass, within the maximum") << 20 << false;
}

void TestPlacementCore::passesNeverGoPastTheMaximum()
{
    QFETCH(int, minimum);
    QFETCH(bool, useMaximum);
    Snapshot s;
    s.employees << emp("Ann", minimum, 20);
    s.schedules << sched(1, "MoTu", QTime(8, 0), QTime(16, 0), 1)
                << sched(2, "We", QTime(8, 0), QTime(16, 0), 1)
                << sched(3, "Th", QTime(8, 0), QTime(12, 0), 1);
    s.availability[QStringLiteral("Ann")] << avail(QVariant(), QVariant(), QVariant());
    QCOMPARE(describe(AutoScheduleCore::runPass(s, useMaximum)),
             (QStringList{QStringLiteral("Ann/1/2"), QStringLiteral("Ann/1/3"),
                          QStringLiteral("Ann/3/5")}));
}

void TestPlacementCore::workingTimeRules_data()
{
    // His other shifts "weekday hh[:mm]-hh[:mm],..." (each named "S" in the message), the new
    // shift, his weekly hours without it, the rules "rest minutes,days in a row,hours in 7
    // days,one shift a day" and the message ("" when none is broken).
    QTest::addColumn<QString>("others");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<int>("placedHours");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("message");
    QTest::newRow("every rule off") << "3 14-22"
                                    << "4 06-14" << 8 << "0,0,0,0"
                                    << "";
    QTest::newRow("8 hours' rest after the evening before")
        << "3 14-22"
        << "4 06-14" << 8 << "660,0,0,0"
        << "Only 8 h rest after the S shift on Tuesday (11 h required).";
    QTest::newRow("rest before the next morning")
        << "3 06-14"
        << "2 14-22" << 8 << "660,0,0,0"
        << "Only 8 h rest before the S shift on Tuesday (11 h required).";
    QTest::newRow("exactly the rest required") << "3 14-22"
                                               << "4 09-17" << 8 << "660,0,0,0"
                                               << "";
    QTest::newRow("half hours") << "3 14-22"
                                << "4 07:30-15" << 8 << "690,0,0,0"
                                << "Only 9 h 30 min rest after the S shift on Tuesday (11 h 30 "
                                   "min required).";
    QTest::newRow("Saturday night, then Sunday afternoon: the week repeats")
        << "7 22-06"
        << "1 14-22" << 8 << "660,0,0,0"
        << "Only 8 h rest after the S shift on Saturday (11 h required).";
    QTest::newRow("the shortest rest of several")
        << "2 06-14,3 19-23"
        << "3 06-12" << 12 << "660,0,0,0"
        << "Only 7 h rest before the S shift on Tuesday (11 h required).";
    QTest::newRow("a second shift the same day, before the rest")
        << "2 06-10"
        << "2 18-22" << 4 << "660,0,0,1"
        << "Already works the S shift on Monday (at most one shift a day).";
    QTest::newRow("a night shift belongs to the day it starts") << "2 22-06"
                                                                << "3 14-20" << 8 << "0,0,0,1"
                                                                << "";
    QTest::newRow("six days in a row, at most five") << "2 09-17,3 09-17,4 09-17,5 09-17,6 09-17"
                                                     << "7 09-17" << 40 << "0,5,0,0"
                                                     << "Would work 6 days in a row (at most 5).";
    QTest::newRow("six days in a row, at most six") << "2 09-17,3 09-17,4 09-17,5 09-17,6 09-17"
                                                    << "7 09-17" << 40 << "0,6,0,0"
                                                    << "";
    QTest::newRow("Friday to Sunday round the week end")
        << "6 09-17,7 09-17"
        << "1 09-17" << 16 << "0,2,0,0"
        << "Would work 3 days in a row (at most 2).";
    QTest::newRow("every day of the week never ends")
        << "1 09-12,2 09-12,3 09-12,4 09-12,5 09-12,6 09-12"
        << "7 09-12" << 18 << "0,10,0,0"
        << "Would work every day of the week (at most 10 days in a row).";
    QTest::newRow("48 hours in 7 days, at most 48") << "2 09-17"
                                                    << "3 09-17" << 40 << "0,0,48,0"
                                                    << "";
    QTest::newRow("49 hours in 7 days, at most 48") << "2 09-17"
                                                    << "3 09-17" << 41 << "0,0,48,0"
                                                    << "Would work 49 h in 7 days (at most 48 h).";
}

void TestPlacementCore::workingTimeRules()
{
    QFETCH(QString, others);
    QFETCH(QString, shift);
    QFETCH(int, placedHours);
    QFETCH(QString, rules);
    QFETCH(QString, message);
    const auto parse = [](const QString &text) {
        // "d hh[:mm]-hh[:mm]"
        const int day = text.section(QLatin1Char(' '), 0, 0).toInt();
        const QString span = text.section(QLatin1Char(' '), 1);
        const auto time = [](const QString &t) {
            return t.contains(QLatin1Char(':')) ? QTime::fromString(t, QStringLiteral("H:mm"))
                                                : QTime(t.toInt(), 0);
        };
        const QTime from = time(span.section(QLatin1Char('-'), 0, 0));
        const QTime to = time(span.section(QLatin1Char('-'), 1));
        return std::make_pair(weekStartMs(day, msOf(from)), shiftLengthMs(from, to));
    };
    std::vector<WorkingTime::Shift> shifts;
    for (const QString &o : others.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto [start, length] = parse(o);
        shifts.push_back({start, length, o.section(QLatin1Char(' '), 0, 0).toInt()});
    }
    const QStringList r = rules.split(QLatin1Char(','));
    WorkingTime::Rules on;
    on.minimumRestMinutes = r[0].toInt();
    on.maximumDaysInRow = r[1].toInt();
    on.maximumHoursIn7Days = r[2].toInt();
    on.oneShiftPerDay = r[3] == QLatin1String("1");
    const auto [start, length] = parse(shift);
    const WorkingTime::Breach b =
        WorkingTime::check(on, shifts, qint64(placedHours) * TimeUnits::MsPerHour, start, length);
    // The tag is the other shift's weekday here.
    QCOMPARE(WorkingTime::message(b, on, QStringLiteral("S"), b.other), message);
    QCOMPARE(b.rule == WorkingTime::Rule::None, message.isEmpty());
}

void TestPlacementCore::passesKeepTheWorkingTimeRules()
{
    // 11 hours' rest and one shift a day: Ann takes Monday's late shift, not Tuesday's early one
    // after it, and Tuesday's late one; Bob, later in line, takes the early one.
    Snapshot s;
    s.employees << emp("Ann", 40, 40, 1) << emp("Bob", 8, 8, 2);
    s.schedules << sched(1, "Mo", QTime(14, 0), QTime(22, 0), 1)
                << sched(2, "Tu", QTime(6, 0), QTime(14, 0), 1)
                << sched(3, "MoTu", QTime(15, 0), QTime(23, 0), 2);
    for (const char *id : {"Ann", "Bob"})
        s.availability[QString::fromLatin1(id)] << avail(QVariant(), QVariant(), QVariant());
    s.rules.minimumRestMinutes = 11 * 60;
    s.rules.oneShiftPerDay = true;
    QCOMPARE(describe(AutoScheduleCore::runPass(s, false)),
             (QStringList{QStringLiteral("Ann/1/2"), QStringLiteral("Ann/3/3"),
                          QStringLiteral("Bob/2/3")}));
}

QTEST_GUILESS_MAIN(TestPlacementCore)
#include "tst_placementcore.moc"
