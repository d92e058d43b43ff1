// The placement rules over a real data folder: each test writes the rows it needs into a fresh
// database and asks the rules as the schedule window, automatic scheduling and the time clock do.

#include "SchedulingFixture.h"

#include "common/DataFns.h"
#include "scheduling/PlacementRules.h"

#include <QtTest>

namespace {

// Dates in the tests are offsets from this one: addDays(1) is Tuesday, day number 3, and
// addDays(4) Friday, day number 6.
const QDate Monday(2024, 5, 6); // the fixture's clock stands on this Monday

// Turns one token of an availability text into a column value: "-" becomes a null variant and so
// NULL, a time is read as HH:mm, and a day as its number, with Sunday as 1.
QVariant cell(const QString &token, bool time)
{
    if (token == QLatin1String("-"))
        return QVariant();
    return time ? QVariant(QTime::fromString(token, QStringLiteral("HH:mm")))
                : QVariant(token.toInt());
}

// Availability rows written "day from to; ..." with "-" for NULL, e.g. "2 09:00 17:00".
void writeAvailability(DataFolder &f, const QString &who, const QString &spec)
{
    // An empty text has no parts left after the split, so the "no rows" case writes nothing.
    for (const QString &row : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // simplified removes the blank that follows a semicolon, which would otherwise give an
        // empty first token and a count of four.
        const QStringList t = row.simplified().split(QLatin1Char(' '));
        // On a wrong count the macro records the failure and returns from this helper, so t[2] is
        // not read out of range; the calling test itself goes on.
        QVERIFY2(t.size() == 3, qPrintable(row));
        f.available(who, cell(t[0], false), cell(t[1], true), cell(t[2], true));
    }
}

} // namespace

class TestRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void availability_data();
    void availability();
    void scheduledHoursRoundAndCountPastMidnight();
    void maximumHours_data();
    void maximumHours();
    void scheduleFull_data();
    void scheduleFull();
    void alreadyScheduledAndExceptions();
    void coveringSchedule_data();
    void coveringSchedule();
    void scheduleTimesAndLookups();
    void clockIn_data();
    void clockIn();
    void checkPlacement_data();
    void checkPlacement();
    void workingTimeRefusalsNameTheRule_data();
    void workingTimeRefusalsNameTheRule();
};

void TestRules::availability_data()
{
    // rows uses the form that writeAvailability reads. Two-letter codes and full day names are
    // both accepted as the day asked for.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<bool>("available");

    const QString always = QStringLiteral("- - -");
    const QString mondayNineToFive = QStringLiteral("2 09:00 17:00");
    QTest::newRow("no rows: nowhere") << QString() << "Mo" << QTime(9, 0) << QTime(17, 0) << false;
    QTest::newRow("no day, no time: any shift")
        << always << "Mo" << QTime(8, 0) << QTime(16, 0) << true;
    QTest::newRow("no day, no time: night shift")
        << always << "Sa" << QTime(22, 0) << QTime(6, 0) << true;
    QTest::newRow("Monday 09-17 vs Monday 08-16")
        << mondayNineToFive << "Mo" << QTime(8, 0) << QTime(16, 0) << false;
    QTest::newRow("Monday 09-17 vs Monday 09-17")
        << mondayNineToFive << "Mo" << QTime(9, 0) << QTime(17, 0) << true;
    QTest::newRow("Monday 09-17 vs Tuesday 10-12")
        << mondayNineToFive << "Tu" << QTime(10, 0) << QTime(12, 0) << false;
    QTest::newRow("Monday 09-17 read from a day name")
        << mondayNineToFive << "Monday" << QTime(10, 0) << QTime(12, 0) << true;
    QTest::newRow("Monday 09-17 vs Sunday (earlier day)")
        << mondayNineToFive << "Su" << QTime(10, 0) << QTime(12, 0) << false;
    QTest::newRow("whole Monday covers a Monday night shift")
        << "2 - -"
        << "Mo" << QTime(22, 0) << QTime(6, 0) << true;
    QTest::newRow("whole Monday, Tuesday asked") << "2 - -"
                                                 << "Tu" << QTime(9, 0) << QTime(10, 0) << false;
    QTest::newRow("start without end covers nothing")
        << "2 09:00 -"
        << "Mo" << QTime(10, 0) << QTime(12, 0) << false;
    QTest::newRow("every day 08-16") << "- 08:00 16:00"
                                     << "Sa" << QTime(9, 0) << QTime(15, 0) << true;
    QTest::newRow("day 0 counts as any day") << "0 08:00 16:00"
                                             << "Th" << QTime(9, 0) << QTime(15, 0) << true;
    // One row has to cover the shift by itself: 08:00 to 16:00 is not covered by 06:00 to 10:00
    // and 10:00 to 18:00, although they meet at 10:00.
    QTest::newRow("two windows do not add up") << "2 06:00 10:00; 2 10:00 18:00"
                                               << "Mo" << QTime(8, 0) << QTime(16, 0) << false;
    QTest::newRow("second window of the day covers")
        << "2 06:00 10:00; 2 12:00 18:00"
        << "Mo" << QTime(13, 0) << QTime(17, 0) << true;
    QTest::newRow("a later day's row does not help")
        << "4 08:00 16:00"
        << "Mo" << QTime(9, 0) << QTime(15, 0) << false;
    QTest::newRow("night window covers night shift") << "- 21:00 07:00"
                                                     << "We" << QTime(22, 0) << QTime(6, 0) << true;
    QTest::newRow("night window, evening shift") << "- 21:00 07:00"
                                                 << "We" << QTime(21, 0) << QTime(23, 0) << true;
    // 06:00 lies in the morning part of the window, but the shift goes on until 14:00, long after
    // the window closes at 07:00.
    QTest::newRow("night window, early shift") << "- 21:00 07:00"
                                               << "We" << QTime(6, 0) << QTime(14, 0) << false;
    QTest::newRow("day window, night shift") << "- 08:00 23:00"
                                             << "We" << QTime(22, 0) << QTime(6, 0) << false;
    // The window closes at 05:00, one hour before the shift ends.
    QTest::newRow("night window shorter than the shift")
        << "2 22:00 05:00"
        << "Mo" << QTime(22, 0) << QTime(6, 0) << false;
    // The narrow row fails for 06:00 to 20:00, but that does not rule out the day: the second row
    // covers all of it.
    QTest::newRow("whole day row wins over a narrow window")
        << "2 10:00 11:00; 2 - -"
        << "Mo" << QTime(6, 0) << QTime(20, 0) << true;
}

void TestRules::availability()
{
    QFETCH(QString, rows);
    QFETCH(QString, dayText);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(bool, available);
    DataFolder f;
    writeAvailability(f, QStringLiteral("ann"), rows);
    // Another person's rows must not leak into the answer.
    f.available(QStringLiteral("bob"), QVariant(), QVariant(), QVariant());
    QCOMPARE(IsAvailable(*f, QStringLiteral("ann"), dayText, start, end), available);
}

// The total of the week is rounded once, to the even neighbour when it ends in a half. Rounding
// each shift instead would give a 5 times 8 = 40 hours and not 38.
void TestRules::scheduledHoursRoundAndCountPastMidnight()
{
    DataFolder f;
    f.shift(QStringLiteral("Long"), tv(8), tv(15, 30));  // 7.5 h
    f.shift(QStringLiteral("Eight"), tv(9), tv(17));     // 8 h
    f.shift(QStringLiteral("Short"), tv(9), tv(13, 30)); // 4.5 h
    f.shift(QStringLiteral("Night"), tv(22), tv(6));     // 8 h, past midnight
    f.shift(QStringLiteral("Blank"), QVariant(), QVariant());
    f.schedule(1, QStringLiteral("Long"), QStringLiteral("MoTuWeThFr"), 5);
    f.schedule(2, QStringLiteral("Eight"), QStringLiteral("MoTuWeThFr"), 5);
    f.schedule(3, QStringLiteral("Short"), QStringLiteral("Sa"), 5);
    f.schedule(4, QStringLiteral("Night"), QStringLiteral("Mo"), 5);
    f.schedule(5, QStringLiteral("Gone"), QStringLiteral("Mo"), 5); // its shift does not exist
    f.schedule(6, QStringLiteral("Blank"), QStringLiteral("Mo"), 5);

    // The order of these calls matters: a's five rows take the numbers 1 to 5, b's four weekdays 6
    // to 9, and b's Saturday becomes row 10, which the checks below leave out.
    for (int d = 2; d <= 6; ++d)
        f.place(1, QStringLiteral("a"), d); // 5 x 7.5 = 37.5
    for (int d = 2; d <= 5; ++d)
        f.place(2, QStringLiteral("b"), d); // 4 x 8
    f.place(3, QStringLiteral("b"), 7);     // + 4.5 = 36.5
    f.place(4, QStringLiteral("c"), 2);     // 8
    f.place(5, QStringLiteral("c"), 2);     // shift missing: nothing
    f.place(6, QStringLiteral("c"), 2);     // no times: nothing
    f.place(99, QStringLiteral("c"), 2);    // schedule missing: nothing

    QCOMPARE(ScheduledHours(*f, QStringLiteral("a")), 38);
    QCOMPARE(ScheduledHours(*f, QStringLiteral("b")), 36);
    QCOMPARE(ScheduledHours(*f, QStringLiteral("c")), 8);
    QCOMPARE(ScheduledHours(*f, QStringLiteral("nobody")), 0);
    // Leaving out a row being moved: b's Saturday (row 10) does not count, nor for anybody else.
    QCOMPARE(ScheduledHours(*f, QStringLiteral("b"), 10), 32);
    QCOMPARE(ScheduledHours(*f, QStringLiteral("a"), 10), 38);
    // With a maximum of 36, b's 36 placed hours leave no room for 1 more. Leaving out row 10 drops
    // the total to 32, and 32 + 4 = 36 just fits.
    f.employee(QStringLiteral("b"), 0, 36);
    QVERIFY(WouldExceedMaximumHours(*f, QStringLiteral("b"), 1));
    QVERIFY(!WouldExceedMaximumHours(*f, QStringLiteral("b"), 4, 10));
}

void TestRules::maximumHours_data()
{
    QTest::addColumn<QVariant>("maximum");
    QTest::addColumn<int>("adding");
    QTest::addColumn<bool>("exceeds");
    // The limit itself is allowed: 36 + 4 = 40 does not exceed 40, but 36 + 5 = 41 does.
    QTest::newRow("40 with 36 placed, 4 more") << QVariant(40) << 4 << false;
    QTest::newRow("40 with 36 placed, 5 more") << QVariant(40) << 5 << true;
    QTest::newRow("36 with 36 placed, nothing more") << QVariant(36) << 0 << false;
    // A missing maximum is treated like 0 and not as no limit.
    QTest::newRow("NULL maximum takes no work") << QVariant() << 1 << true;
    QTest::newRow("0 maximum takes no work") << QVariant(0) << 1 << true;
}

void TestRules::maximumHours()
{
    QFETCH(QVariant, maximum);
    QFETCH(int, adding);
    QFETCH(bool, exceeds);
    DataFolder f;
    f.shift(QStringLiteral("Nine"), tv(8), tv(17));
    f.schedule(1, QStringLiteral("Nine"), QStringLiteral("MoTuWeTh"), 4);
    f.employee(QStringLiteral("e"), 0, maximum);
    for (int d = 2; d <= 5; ++d)
        f.place(1, QStringLiteral("e"), d); // 36 hours
    QCOMPARE(WouldExceedMaximumHours(*f, QStringLiteral("e"), adding), exceeds);
}

void TestRules::scheduleFull_data()
{
    QTest::addColumn<int>("schedule");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("full");
    // leaveOut is the row number of a placement that is being moved and must not count against its
    // own target; 0 leaves out nothing.
    QTest::addColumn<qint64>("leaveOut");
    QTest::newRow("needs 0: full with nobody") << 1 << 2 << true << qint64(0);
    QTest::newRow("needs NULL: full with nobody") << 2 << 2 << true << qint64(0);
    QTest::newRow("needs 2, 1 placed Monday") << 3 << 2 << false << qint64(0);
    QTest::newRow("needs 2, 2 placed Tuesday") << 3 << 3 << true << qint64(0);
    QTest::newRow("needs 2, 2 placed Tuesday, one of them moving") << 3 << 3 << false << qint64(3);
    QTest::newRow("needs 2, 2 placed Tuesday, Monday's moving") << 3 << 3 << true << qint64(1);
    QTest::newRow("needs 2, Wednesday empty") << 3 << 4 << false << qint64(0);
    // A schedule that cannot be found counts as full, so nobody can be put on it.
    QTest::newRow("no such schedule") << 42 << 2 << true << qint64(0);
    // Schedule 4 needs 1 and has 2 placements, but its shift is missing, so they do not count and
    // it is not full.
    QTest::newRow("shift gone: placements not counted") << 4 << 2 << false << qint64(0);
}

void TestRules::scheduleFull()
{
    QFETCH(int, schedule);
    QFETCH(int, day);
    QFETCH(bool, full);
    QFETCH(qint64, leaveOut);
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 0);
    f.schedule(2, QStringLiteral("Day"), QStringLiteral("Mo"), QVariant());
    f.schedule(3, QStringLiteral("Day"), QStringLiteral("MoTuWe"), 2);
    f.schedule(4, QStringLiteral("Gone"), QStringLiteral("Mo"), 1);
    // The rows are numbered as written: 1 is a's Monday, 2 a's Tuesday and 3 b's Tuesday. Leaving
    // out 3 leaves one of two places taken on Tuesday, while leaving out 1 changes nothing there.
    f.place(3, QStringLiteral("a"), 2);
    f.place(3, QStringLiteral("a"), 3);
    f.place(3, QStringLiteral("b"), 3);
    f.place(4, QStringLiteral("a"), 2);
    f.place(4, QStringLiteral("b"), 2);
    QCOMPARE(IsScheduleFull(*f, schedule, day, leaveOut), full);
}

void TestRules::alreadyScheduledAndExceptions()
{
    DataFolder f;
    const QString e = QStringLiteral("e");
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTuWeThFr"), 3);
    f.schedule(2, QStringLiteral("Day"), QStringLiteral("MoTuWeThFr"), 3);
    f.place(1, e, 2);
    // Time off from schedule 1, Tuesday to Thursday of the week.
    f.exception(e, 1, Monday.addDays(1), Monday.addDays(3), false);
    // Extra work on schedule 2 on Friday; an unapproved one on Monday counts for nothing.
    f.exception(e, 2, Monday.addDays(4), Monday.addDays(4), true);
    f.exception(e, 2, Monday, Monday, true, false);
    // The null variant goes into Approved as NULL, and this Wednesday row counts as little as the
    // unapproved one before it.
    f.exception(e, 2, Monday.addDays(2), Monday.addDays(2), false, QVariant());

    // Asked with day zero, the question is about the weekly placements: none of the exceptions
    // written above covers 30 December 1899.
    const QDate zero = PlacementRules::dayZero();
    QCOMPARE(zero, QDate(1899, 12, 30));
    QVERIFY(IsAlreadyScheduled(*f, e, 1, 2, zero));
    QVERIFY(!IsAlreadyScheduled(*f, e, 1, 3, zero));
    QVERIFY(!IsAlreadyScheduled(*f, e, 2, 2, zero));
    QVERIFY(!IsAlreadyScheduled(*f, QStringLiteral("other"), 1, 2, zero));
    // A working exception on the date counts as already working there.
    QVERIFY(IsAlreadyScheduled(*f, e, 2, 6, Monday.addDays(4)));
    // Day 6 is a Friday again, but a week later, where the exception for 10 May does not reach.
    QVERIFY(!IsAlreadyScheduled(*f, e, 2, 6, Monday.addDays(11)));
    QVERIFY(!IsAlreadyScheduled(*f, e, 2, 2, Monday)); // not approved

    // Time off blocks its own dates, both ends included, and its own schedule only.
    QVERIFY(!HasException(*f, e, 1, false, Monday));
    QVERIFY(HasException(*f, e, 1, false, Monday.addDays(1)));
    QVERIFY(HasException(*f, e, 1, false, Monday.addDays(3)));
    QVERIFY(!HasException(*f, e, 1, false, Monday.addDays(4)));
    QVERIFY(!HasException(*f, e, 2, false, Monday.addDays(2))); // Approved NULL
    // The flag must match the kind of exception: asking for work does not find time off, while the
    // Friday row is found as work.
    QVERIFY(!HasException(*f, e, 1, true, Monday.addDays(2)));
    QVERIFY(HasException(*f, e, 2, true, Monday.addDays(4)));

    // The weekly placement is not what decides here: e is not placed on Wednesday on either
    // schedule, yet schedule 2 gives true and schedule 1 false. The difference is the approved
    // time off from schedule 1; on schedule 2 the time off has Approved NULL and does not count.
    QVERIFY(IsWorkingOnDate(*f, e, 1, Monday));
    QVERIFY(!IsWorkingOnDate(*f, e, 1, Monday.addDays(2)));
    QVERIFY(IsWorkingOnDate(*f, e, 2, Monday.addDays(4)));
    QVERIFY(IsWorkingOnDate(*f, e, 2, Monday.addDays(2)));
}

void TestRules::coveringSchedule_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QTime>("slotStart");
    QTest::addColumn<QTime>("slotEnd");
    QTest::addColumn<int>("schedule");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<int>("preferred"); // a moved work period's own schedule; -1 none

    // Schedules: 1 Kitchen 07-15 MoTuWe; 2 no category 09-14 every day; 3 Barista 22-06 Mo.
    const QTime s0730(7, 30), s0800(8, 0), s1000(10, 0), s1030(10, 30);
    QTest::newRow("kitchen, early slot")
        << "kit"
        << "Mo" << s0730 << s0800 << 1 << QTime(7, 0) << QTime(15, 0) << -1;
    QTest::newRow("kitchen, both cover: lowest number")
        << "kit"
        << "Mo" << s1000 << s1030 << 1 << QTime(7, 0) << QTime(15, 0) << -1;
    QTest::newRow("barista does not see kitchen")
        << "bar"
        << "Mo" << s1000 << s1030 << 2 << QTime(9, 0) << QTime(14, 0) << -1;
    QTest::newRow("barista, early slot: none")
        << "bar"
        << "Mo" << s0730 << s0800 << -1 << s0730 << s0800 << -1;
    QTest::newRow("no category sees kitchen")
        << "free"
        << "Mo" << s0730 << s0800 << 1 << QTime(7, 0) << QTime(15, 0) << -1;
    QTest::newRow("unknown person sees everything")
        << "ghost"
        << "Tu" << s0730 << s0800 << 1 << QTime(7, 0) << QTime(15, 0) << -1;
    QTest::newRow("day filter: Thursday has only 2")
        << "kit"
        << "Thursday" << s1000 << s1030 << 2 << QTime(9, 0) << QTime(14, 0) << -1;
    QTest::newRow("day filter: Thursday early: none")
        << "kit"
        << "Th" << s0730 << s0800 << -1 << s0730 << s0800 << -1;
    QTest::newRow("slot past the shift's end")
        << "kit"
        << "Mo" << QTime(14, 30) << QTime(15, 30) << -1 << QTime(14, 30) << QTime(15, 30) << -1;
    QTest::newRow("night shift covers 23:00-23:30")
        << "bar"
        << "Mo" << QTime(23, 0) << QTime(23, 30) << 3 << QTime(22, 0) << QTime(6, 0) << -1;
    QTest::newRow("night shift covers 22:00-22:30")
        << "bar"
        << "Mo" << QTime(22, 0) << QTime(22, 30) << 3 << QTime(22, 0) << QTime(6, 0) << -1;
    QTest::newRow("night shift does not cover 02:00-02:30")
        << "bar"
        << "Mo" << QTime(2, 0) << QTime(2, 30) << -1 << QTime(2, 0) << QTime(2, 30) << -1;
    QTest::newRow("night shift not on Tuesday")
        << "bar"
        << "Tu" << QTime(23, 0) << QTime(23, 30) << -1 << QTime(23, 0) << QTime(23, 30) << -1;
    QTest::newRow("kitchen does not see the barista night")
        << "kit"
        << "Mo" << QTime(23, 0) << QTime(23, 30) << -1 << QTime(23, 0) << QTime(23, 30) << -1;
    QTest::newRow("no day text: any day")
        << "bar"
        << "" << s1000 << s1030 << 2 << QTime(9, 0) << QTime(14, 0) << -1;
    QTest::newRow("both cover: the preferred one")
        << "kit"
        << "Mo" << s1000 << s1030 << 2 << QTime(9, 0) << QTime(14, 0) << 2;
    QTest::newRow("preferred does not cover the slot: the lowest number")
        << "kit"
        << "Mo" << s0730 << s0800 << 1 << QTime(7, 0) << QTime(15, 0) << 2;
    QTest::newRow("preferred not on that day: the one that is")
        << "kit"
        << "Th" << s1000 << s1030 << 2 << QTime(9, 0) << QTime(14, 0) << 1;
    // Days typed in another letter case count alike, on the file and on the server.
    QTest::newRow("days in lower case")
        << "bar"
        << "Fr" << QTime(23, 0) << QTime(23, 30) << 4 << QTime(22, 0) << QTime(6, 0) << -1;
}

void TestRules::coveringSchedule()
{
    QFETCH(QString, employee);
    QFETCH(QString, dayText);
    QFETCH(QTime, slotStart);
    QFETCH(QTime, slotEnd);
    QFETCH(int, schedule);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(int, preferred);
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(7), tv(15));
    f.shift(QStringLiteral("Brunch"), tv(9), tv(14));
    f.shift(QStringLiteral("Night"), tv(22), tv(6));
    f.schedule(3, QStringLiteral("Night"), QStringLiteral("Mo"), 1, QStringLiteral("Barista"));
    f.schedule(2, QStringLiteral("Brunch"), QStringLiteral("SuMoTuWeThFrSa"), 1);
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTuWe"), 1, QStringLiteral("Kitchen"));
    f.schedule(4, QStringLiteral("Night"), QStringLiteral("fr"), 1, QStringLiteral("Barista"));
    f.employee(QStringLiteral("kit"), 0, 40, 1, QStringLiteral("Kitchen"));
    f.employee(QStringLiteral("bar"), 0, 40, 1, QStringLiteral("Barista"));
    f.employee(QStringLiteral("free"), 0, 40, 1);

    QTime s = slotStart, e = slotEnd;
    QCOMPARE(FindCoveringSchedule(*f, dayText, employee, s, e, preferred), schedule);
    QCOMPARE(s, start);
    QCOMPARE(e, end);
}

void TestRules::scheduleTimesAndLookups()
{
    DataFolder f;
    f.add("Categories", {{"Category", "Kitchen"}, {"Color", 255}});
    f.add("Employees",
          {{"EmployeeID", "kit"}, {"Category", "Kitchen"}, {"Manager", "boss"}, {"Color", 65280}});
    f.add("Employees", {{"EmployeeID", "plain"}, {"Color", QVariant()}});
    f.shift(QStringLiteral("Night"), tv(22), tv(6));
    f.schedule(1, QStringLiteral("Night"), QStringLiteral("Mo"), 1);
    f.schedule(2, QStringLiteral("Gone"), QStringLiteral("Mo"), 1);

    // Odd starting values show whether the arguments were written. The first call must replace
    // them; the two failing calls, one for a missing shift and one for a missing schedule, must
    // leave them alone.
    QTime start(1, 2), end(3, 4);
    QVERIFY(GetScheduleTimes(*f, 1, start, end));
    QCOMPARE(start, QTime(22, 0));
    QCOMPARE(end, QTime(6, 0));
    start = QTime(1, 2);
    end = QTime(3, 4);
    QVERIFY(!GetScheduleTimes(*f, 2, start, end));
    QVERIFY(!GetScheduleTimes(*f, 7, start, end));
    QCOMPARE(start, QTime(1, 2));
    QCOMPARE(end, QTime(3, 4));

    QCOMPARE(GetEmployeeCategory(*f, QStringLiteral("kit")), QStringLiteral("Kitchen"));
    QCOMPARE(GetEmployeeManager(*f, QStringLiteral("kit")), QStringLiteral("boss"));
    QCOMPARE(GetEmployeeCategory(*f, QStringLiteral("plain")), QString());
    QCOMPARE(GetEmployeeManager(*f, QStringLiteral("nobody")), QString());
    QCOMPARE(GetEmployeeColor(*f, QStringLiteral("kit")), 65280);
    // White is the answer when the colour is NULL and also when the row does not exist, so callers
    // get a colour in both cases.
    QCOMPARE(GetEmployeeColor(*f, QStringLiteral("plain")), PlacementRules::White);
    QCOMPARE(GetEmployeeColor(*f, QStringLiteral("nobody")), PlacementRules::White);
    QCOMPARE(GetCategoryColor(*f, QStringLiteral("Kitchen")), 255);
    QCOMPARE(GetCategoryColor(*f, QStringLiteral("None")), PlacementRules::White);
    QCOMPARE(PlacementRules::White, 16777215);
}

void TestRules::clockIn_data()
{
    // Minutes allowed before and after the start of the user's shift; 0 leaves that side open.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("allowed");

    // "worker" is placed on schedule 1 (09:00) on Mondays; "idle" on nothing; "lost" on a
    // schedule that no longer exists.
    auto at = [](int h, int m, int dayOffset = 0) {
        return QDateTime(Monday.addDays(dayOffset), QTime(h, m));
    };
    // With both windows 0 no placement is needed at all, so idle may clock in at 03:00.
    QTest::newRow("both 0: anyone, no work today") << 0 << 0 << "idle" << at(3, 0) << true;
    QTest::newRow("both 0: Tuesday night") << 0 << 0 << "worker" << at(23, 0, 1) << true;
    // Both ends belong to the window: 09:00 less 30 minutes is 08:30, which is allowed, and 08:29
    // is not. In the same way 09:15 is allowed with 15 after, and 09:16 is not.
    QTest::newRow("30 before: 08:30") << 30 << 0 << "worker" << at(8, 30) << true;
    QTest::newRow("30 before: 08:29") << 30 << 0 << "worker" << at(8, 29) << false;
    QTest::newRow("30 before, after open: 16:00") << 30 << 0 << "worker" << at(16, 0) << true;
    QTest::newRow("15 after: 09:15") << 0 << 15 << "worker" << at(9, 15) << true;
    QTest::newRow("15 after: 09:16") << 0 << 15 << "worker" << at(9, 16) << false;
    QTest::newRow("15 after, before open: 05:00") << 0 << 15 << "worker" << at(5, 0) << true;
    QTest::newRow("both: 08:29") << 30 << 15 << "worker" << at(8, 29) << false;
    QTest::newRow("both: 08:30") << 30 << 15 << "worker" << at(8, 30) << true;
    QTest::newRow("both: 09:15") << 30 << 15 << "worker" << at(9, 15) << true;
    QTest::newRow("both: 09:16") << 30 << 15 << "worker" << at(9, 16) << false;
    QTest::newRow("not placed today (Tuesday)") << 30 << 15 << "worker" << at(9, 0, 1) << false;
    // worker has a 09:00 shift on this day, so the refusal shows that the placements of the user
    // who is logged in are the ones that count.
    QTest::newRow("not placed at all") << 30 << 15 << "idle" << at(9, 0) << false;
    // lost is placed on schedule 9, which has no row, so there is no start time to measure from.
    QTest::newRow("schedule gone") << 30 << 15 << "lost" << at(9, 0) << false;
}

void TestRules::clockIn()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, user);
    QFETCH(QDateTime, now);
    QFETCH(bool, allowed);
    DataFolder f(now);
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.shift(QStringLiteral("Late"), tv(18), tv(22));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 2);
    f.schedule(2, QStringLiteral("Late"), QStringLiteral("Mo"), 2);
    f.place(1, QStringLiteral("worker"), 2);
    f.place(2, QStringLiteral("other"), 2);
    f.place(9, QStringLiteral("lost"), 2);
    f.config->BeforeClockInWindow = quint16(before);
    f.config->AfterClockInWindow = quint16(after);
    f.config->CurrentLoginID = user;
    QCOMPARE(MayClockInNow(*f), allowed);
}

void TestRules::checkPlacement_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QTime>("slotStart");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("message"); // empty: placed
    QTest::addColumn<int>("schedule");

    const QString none =
        QStringLiteral("There is no work scheduled for this employee at this time.");
    const QString timeOff = QStringLiteral("Person has a non-working exception at this time.");
    const QString conflict = QStringLiteral(
        "Person cannot be scheduled due to time conflict with work period in selected area.");
    const QString unavailable = QStringLiteral("Person is not available to work at this time.");
    const QString tooMany =
        QStringLiteral("Person is working too many hours already to work at this time.");
    const QString enough = QStringLiteral("There are enough people already working at this time.");
    const QString overlap = QStringLiteral("Person already works another shift at this time.");
    const QDate mon = Monday, tue = Monday.addDays(1);
    const QTime ten(10, 0), late(23, 0), five(5, 0);

    // Schedule 1: Day 09-17 MoTu needs 2 (Monday already has "x" and "y": full); schedule 2:
    // Night 22-06 MoTuSa needs 1; schedule 3: Early 05-09 WeSu needs 2. Everyone but "away" and
    // "capped" is always available. "nights" works Tuesday's night, "weekend" Saturday's.
    QTest::newRow("placed") << "ok"
                            << "Tu" << ten << tue << QString() << 1;
    QTest::newRow("nothing covers") << "ok"
                                    << "We" << ten << tue << none << -1;
    QTest::newRow("time off on the date, before every other refusal")
        << "off"
        << "Mo" << ten << mon << timeOff << -1;
    QTest::newRow("time off not on this date") << "off"
                                               << "Tu" << ten << tue << QString() << 1;
    QTest::newRow("time off only for its own schedule") << "off"
                                                        << "Mo" << late << mon << QString() << 2;
    QTest::newRow("already placed, before availability") << "placed"
                                                         << "Mo" << ten << mon << conflict << -1;
    QTest::newRow("working exception on the date") << "extra"
                                                   << "Tu" << ten << tue << conflict << -1;
    QTest::newRow("not available, before hours and head count")
        << "away"
        << "Mo" << ten << mon << unavailable << -1;
    QTest::newRow("too many hours, before head count") << "capped"
                                                       << "Mo" << ten << mon << tooMany << -1;
    QTest::newRow("schedule full") << "ok"
                                   << "Mo" << ten << mon << enough << -1;
    QTest::newRow("night shift counts 8 hours: max 8 fits")
        << "eight"
        << "Mo" << late << mon << QString() << 2;
    QTest::newRow("night shift counts 8 hours: max 7 does not")
        << "seven"
        << "Mo" << late << mon << tooMany << -1;
    QTest::newRow("the night before runs into the early shift")
        << "nights"
        << "We" << five << tue.addDays(1) << overlap << -1;
    QTest::newRow("Saturday night runs into Sunday's early shift")
        << "weekend"
        << "Su" << five << mon.addDays(-1) << overlap << -1;
    QTest::newRow("the same day's work before a night") << "nights"
                                                        << "Tu" << ten << tue << QString() << 1;
    QTest::newRow("early shift, nothing before it")
        << "ok"
        << "We" << five << tue.addDays(1) << QString() << 3;
}

void TestRules::checkPlacement()
{
    QFETCH(QString, employee);
    QFETCH(QString, dayText);
    QFETCH(QTime, slotStart);
    QFETCH(QDate, date);
    QFETCH(QString, message);
    QFETCH(int, schedule);
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.shift(QStringLiteral("Night"), tv(22), tv(6));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTu"), 2);
    f.shift(QStringLiteral("Early"), tv(5), tv(9));
    f.schedule(2, QStringLiteral("Night"), QStringLiteral("MoTuSa"), 1);
    f.schedule(3, QStringLiteral("Early"), QStringLiteral("WeSu"), 2);
    for (const char *id : {"ok", "off", "placed", "extra", "x", "y", "nights", "weekend"}) {
        f.employee(QString::fromLatin1(id), 0, 40);
        f.available(QString::fromLatin1(id), QVariant(), QVariant(), QVariant());
    }
    f.employee(QStringLiteral("away"), 0, 40);
    f.available(QStringLiteral("away"), 3, QVariant(), QVariant()); // Tuesdays only
    f.employee(QStringLiteral("capped"), 0, 4);
    f.available(QStringLiteral("capped"), QVariant(), QVariant(), QVariant());
    f.employee(QStringLiteral("eight"), 0, 8);
    f.available(QStringLiteral("eight"), QVariant(), tv(21), tv(7));
    f.employee(QStringLiteral("seven"), 0, 7);
    f.available(QStringLiteral("seven"), QVariant(), tv(21), tv(7));
    f.place(1, QStringLiteral("x"), 2);
    f.place(1, QStringLiteral("y"), 2);
    f.place(1, QStringLiteral("placed"), 2);
    f.place(2, QStringLiteral("nights"), 3);
    f.place(2, QStringLiteral("weekend"), 7);
    // "off" has time off from schedule 1 on Monday, where the schedule is full as well.
    f.exception(QStringLiteral("off"), 1, Monday, Monday, false);
    f.exception(QStringLiteral("extra"), 1, Monday.addDays(1), Monday.addDays(1), true);

    const Placement p =
        CheckPlacement(*f, employee, dayText, slotStart, slotStart.addSecs(1800), date);
    QCOMPARE(p.message, message);
    QCOMPARE(p.ok, message.isEmpty());
    if (p.ok) {
        QCOMPARE(p.schedule, schedule);
        QCOMPARE(p.day, DayNumber(dayText));
        QTime start, end;
        QVERIFY(GetScheduleTimes(*f, schedule, start, end));
        QCOMPARE(p.start, start);
        QCOMPARE(p.end, end);
    }
    // Nothing is written by a rule.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM \"ScheduledEmployees\"")).toInt(), 5);
}

void TestRules::workingTimeRefusalsNameTheRule_data()
{
    // "p" works the Late shift (14:00-22:30) on Tuesday and asks for Wednesday's Early shift
    // (08:00-16:00) or Tuesday's Night shift (23:00-07:00).
    QTest::addColumn<int>("minimumRest");
    QTest::addColumn<bool>("oneShiftPerDay");
    QTest::addColumn<int>("maximumHoursIn7Days");
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QTime>("slot");
    QTest::addColumn<QString>("message"); // empty: placed
    QTest::newRow("rules off") << 0 << false << 0 << "We" << QTime(8, 0) << QString();
    QTest::newRow("11 hours' rest")
        << 660 << false << 0 << "We" << QTime(8, 0)
        << "Only 9 h 30 min rest after the Late shift on Tuesday (11 h required).";
    QTest::newRow("9 hours' rest is kept") << 540 << false << 0 << "We" << QTime(8, 0) << QString();
    QTest::newRow("one shift a day") << 0 << true << 0 << "Tu" << QTime(23, 0)
                                     << "Already works the Late shift on Tuesday (at most one "
                                        "shift a day).";
    QTest::newRow("hours in 7 days") << 0 << false << 16 << "We" << QTime(8, 0)
                                     << "Would work 16 h 30 min in 7 days (at most 16 h).";
}

void TestRules::workingTimeRefusalsNameTheRule()
{
    QFETCH(int, minimumRest);
    QFETCH(bool, oneShiftPerDay);
    QFETCH(int, maximumHoursIn7Days);
    QFETCH(QString, dayText);
    QFETCH(QTime, slot);
    QFETCH(QString, message);
    DataFolder f;
    f.shift(QStringLiteral("Late"), tv(14), tv(22, 30));
    f.shift(QStringLiteral("Early"), tv(8), tv(16));
    f.shift(QStringLiteral("Night"), tv(23), tv(7));
    f.schedule(1, QStringLiteral("Late"), QStringLiteral("Tu"), 2);
    f.schedule(2, QStringLiteral("Early"), QStringLiteral("We"), 2);
    f.schedule(3, QStringLiteral("Night"), QStringLiteral("Tu"), 2);
    f.employee(QStringLiteral("p"), 0, 40);
    f.available(QStringLiteral("p"), QVariant(), QVariant(), QVariant());
    f.place(1, QStringLiteral("p"), 3);
    const qint64 row =
        f.scalar(QStringLiteral("SELECT MAX(\"ID\") FROM \"ScheduledEmployees\"")).toLongLong();
    f.config->MinimumRest = quint16(minimumRest);
    f.config->OneShiftPerDay = oneShiftPerDay;
    f.config->MaximumHoursIn7Days = quint16(maximumHoursIn7Days);

    const Placement p = CheckPlacement(*f, QStringLiteral("p"), dayText, slot, slot.addSecs(1800),
                                       Monday.addDays(DayNumber(dayText) - 2));
    QCOMPARE(p.message, message);
    QCOMPARE(p.ok, message.isEmpty());
    QCOMPARE(p.workingTime, !message.isEmpty());
    // The Late shift itself, being moved there, stands in nobody's way.
    const int schedule = dayText == QLatin1String("We") ? 2 : 3;
    QVERIFY(
        CheckPlacementOn(*f, QStringLiteral("p"), schedule, DayNumber(dayText), QDate(), row).ok);
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
