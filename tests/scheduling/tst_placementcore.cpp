#include "common/TimeUnits.h"
#include "scheduling/AutoScheduleCore.h"
#include "scheduling/PlacementCore.h"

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

// Days are two-letter codes run together, such as "MoTu". The schedule gets a shift; a test that
// needs one without clears hasShift afterwards.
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

// minH and maxH are weekly hours: the minimum pass fills up to the first, the maximum pass up to
// the second. Priority is a variant so that a test can pass a null one, which sorts before 1.
AutoScheduleCore::Employee emp(const char *id, int minH, int maxH, QVariant priority = 1,
                               const char *category = "")
{
    return {QString::fromLatin1(id), QString::fromLatin1(category), priority, minH, maxH};
}

// Prints each row as employee/schedule/day, while an Assignment is initialised as schedule,
// employee, day. The order of the rows is kept, so the comparisons also pin who was served first.
QStringList describe(const QList<Assignment> &rows)
{
    QStringList out;
    for (const Assignment &a : rows)
        out << QStringLiteral("%1/%2/%3").arg(a.employeeId).arg(a.scheduleId).arg(a.day);
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named with _data first, to fill the
// table for the slot of the same name.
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
    void overlappingSchedulesBothReceive();
};

void TestPlacementCore::hoursRoundHalfToEven_data()
{
    QTest::addColumn<double>("hours");
    QTest::addColumn<int>("rounded");
    // Exact halves go to the even neighbour, so 37.5 goes up to 38 but 36.5 goes down to 36. The
    // .49 and .51 rows make sure that other fractions still go to the nearest hour.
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
    // An end earlier than the start belongs to the next day: 22:00 to 06:00 is 2 + 6 = 8 hours.
    // Equal times give 0, not 24, and a missing time gives 0 as well.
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
    // The end lies before the start, so this window runs over midnight: it holds 22:00 to 06:00
    // but not 09:00 to 17:00.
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
    // With 18 of 20 hours the minimum is not met yet, so an 8-hour shift is still added although
    // it goes 6 hours past it. At 26 the pass stops, leaving Thursday and Friday open.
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
    // Two 8-hour days fill MinZero's maximum of 16, and Wednesday would make 24. A maximum of 0
    // means no work, not unlimited work.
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
    // In the minimum pass Ann finds Sunday taken by Bob and gets Monday; Bob's Sunday already
    // gives him his 8 hours. In the maximum pass Ann gets Tuesday, which brings her to 16, and Bob
    // gets Wednesday, the last open day.
    auto first = AutoScheduleCore::runPass(s, false);
    first += AutoScheduleCore::runPass(s, true);
    QCOMPARE(describe(first), (QStringList{QStringLiteral("Ann/1/2"), QStringLiteral("Ann/1/3"),
                                           QStringLiteral("Bob/1/4")}));
    // One kept row and three added ones. With each day now holding its one person, another run
    // finds no place, although Bob has 16 of 24 hours.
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
    // Nul and Bea fill Monday's two places, Tuesday needs nobody, and Zed takes Wednesday's one
    // place. Nothing is left for Amy, whose priority 2 puts her last in spite of her name.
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
    // Cook takes the one kitchen place and stays at 8 of 16 hours rather than being given schedule
    // 4, which has no category.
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

void TestPlacementCore::overlappingSchedulesBothReceive()
{
    Snapshot s;
    s.employees << emp("Ann", 16, 16);
    s.schedules << sched(1, "Mo", QTime(8, 0), QTime(16, 0), 1)
                << sched(2, "Mo", QTime(9, 0), QTime(17, 0), 1);
    s.availability[QStringLiteral("Ann")] << avail(2, QVariant(), QVariant());
    // The two Monday shifts share the hours from 09:00 to 16:00, yet Ann gets both. The pass
    // counts hours, 8 + 8 = 16, and does not compare the times of different schedules.
    QCOMPARE(describe(AutoScheduleCore::runPass(s, false)),
             (QStringList{QStringLiteral("Ann/1/2"), QStringLiteral("Ann/2/2")}));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below as well.
QTEST_GUILESS_MAIN(TestPlacementCore)
#include "tst_placementcore.moc"
