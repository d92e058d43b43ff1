// The placement explanation: each rule's verdict on a small business, the date's exceptions on
// top of the template, the cells of the grid, and agreement with automatic scheduling on a
// generated business (the assign command replayed from the explanation alone, and nothing left
// that it "would place" once the command has run).
//
//   Shifts     Day 08:00-16:00, Late 16:00-22:00, Night 22:00-06:00, Gone (no times)
//   Schedules  1 "Prep"   Day   Mo..Fr  1 person   Kitchen
//              2 "Wash"   Late  MoTu    1 person   Kitchen
//              3 "Bar"    Late  daily   2 people   Floor
//              4 "Watch"  Night Sa      1 person   (no category)
//              5 "Spare"  Gone  Mo      1 person   Kitchen
//   Employees  Cook  Kitchen, at most 40 h, always available; Prep on Monday
//              Sous  Kitchen, at most 40 h, always available; Prep on Tuesday
//              Temp  Kitchen, at most 8 h, available Mondays only; Prep on Wednesday (8 h)
//              Host  Floor, always available, at most 40 h
//              Any   no category, always available, at most 40 h
// The dates are in the week of Sunday 5 May 2024.

#include "ReferenceAssign.h"

#include "scheduling/AutoSchedule.h"
#include "scheduling/PlacementExplanation.h"
#include "scheduling/PlacementMessages.h"
#include "scheduling/PlacementRules.h"

#include <QtTest>

using PlacementExplanation::Verdict;

Q_DECLARE_METATYPE(Verdict)

namespace {

const QDate Sun(2024, 5, 5), Mon(2024, 5, 6), Tue(2024, 5, 7), Wed(2024, 5, 8), Sat(2024, 5, 11);

void business(DataFolder &f)
{
    f.shift(QStringLiteral("Day"), tv(8), tv(16));
    f.shift(QStringLiteral("Late"), tv(16), tv(22));
    f.shift(QStringLiteral("Night"), tv(22), tv(6));
    f.shift(QStringLiteral("Gone"), QVariant(), QVariant());
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTuWeThFr"), 1, QStringLiteral("Kitchen"),
               {}, QStringLiteral("Prep"));
    f.schedule(2, QStringLiteral("Late"), QStringLiteral("MoTu"), 1, QStringLiteral("Kitchen"), {},
               QStringLiteral("Wash"));
    f.schedule(3, QStringLiteral("Late"), QStringLiteral("SuMoTuWeThFrSa"), 2,
               QStringLiteral("Floor"), {}, QStringLiteral("Bar"));
    f.schedule(4, QStringLiteral("Night"), QStringLiteral("Sa"), 1, {}, {},
               QStringLiteral("Watch"));
    f.schedule(5, QStringLiteral("Missing"), QStringLiteral("Mo"), 1, QStringLiteral("Kitchen"), {},
               QStringLiteral("Spare"));
    for (const char *id : {"Cook", "Sous", "Temp"})
        f.employee(QString::fromLatin1(id), 0, QByteArray(id) == "Temp" ? 8 : 40, 1,
                   QStringLiteral("Kitchen"));
    f.employee(QStringLiteral("Host"), 0, 40, 1, QStringLiteral("Floor"));
    f.employee(QStringLiteral("Any"), 0, 40, 1);
    for (const char *id : {"Cook", "Sous", "Host", "Any"})
        f.available(QString::fromLatin1(id), QVariant(), QVariant(), QVariant());
    f.available(QStringLiteral("Temp"), 2, QVariant(), QVariant());
    f.place(1, QStringLiteral("Cook"), 2);
    f.place(1, QStringLiteral("Sous"), 3);
    f.place(1, QStringLiteral("Temp"), 4);
}

// Every (employee, schedule, weekday) the tables can ask about.
struct Universe
{
    QStringList employees;
    QList<int> schedules;
};

Universe universe(DataFolder &f)
{
    Universe u;
    for (const QString &row : f.rows(QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\"")))
        u.employees << row;
    for (const QString &row : f.rows(QStringLiteral("SELECT \"ScheduleID\" FROM \"Schedules\"")))
        u.schedules << row.toInt();
    u.schedules << 9999; // a schedule that does not exist
    return u;
}

// One pass of the assign command taken from the explanation alone: employees in the order of the
// "Priority" index, schedules by number, their days in the order written, and a row added exactly
// where the explanation says "would be placed".
int passByExplanation(DataFolder &f, bool useMaximum)
{
    PlacementExplanation::Explainer explainer(*f);
    Table employees((*f).DB, QStringLiteral("Employees"));
    employees.open();
    employees.setIndexName(QStringLiteral("Priority"));
    employees.first();
    QList<QPair<int, QString>> schedules; // ID, Days
    for (const QString &row : f.rows(QStringLiteral(
             "SELECT \"ScheduleID\", \"Days\" FROM \"Schedules\" ORDER BY \"ScheduleID\""))) {
        const QStringList cols = row.split(QLatin1Char('|'));
        schedules.append(
            {cols.at(0).toInt(), cols.at(1) == QLatin1String("NULL") ? QString() : cols.at(1)});
    }
    int added = 0;
    while (!employees.eof()) {
        const QString id = employees.asString(QStringLiteral("EmployeeID"));
        const int limit = employees.asInteger(useMaximum ? QStringLiteral("MaximumHours")
                                                         : QStringLiteral("MinimumHours"));
        for (const auto &[schedule, days] : schedules)
            for (int day : DaysOfText(days)) {
                if (explainer.templateVerdict(id, schedule, day, limit) != Verdict::WouldBePlaced)
                    continue;
                f.place(schedule, id, day);
                ++added;
                explainer.reload();
            }
        employees.next();
    }
    return added;
}

} // namespace

class TestExplanation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verdicts_data();
    void verdicts();
    void messagesAreThePlacementRules();
    void dayListsTheSchedulesOfTheCategory();
    void cellListsTheEmployeesOfEachCoveringSchedule_data();
    void cellListsTheEmployeesOfEachCoveringSchedule();
    void weekHasADayPerSection();
    void replayingTheExplanationGivesTheAssignCommandsRows_data();
    void replayingTheExplanationGivesTheAssignCommandsRows();
    void afterAssigningNothingWouldBePlaced();
    void explanationAgreesWithPlacingByHandAndTheAssignCommand_data();
    void explanationAgreesWithPlacingByHandAndTheAssignCommand();
    void workingExceptionOnAnOffDayIsPlacedWork();
    void explanationOfOneCountsAllHisWork();
};

void TestExplanation::verdicts_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<int>("schedule");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<Verdict>("verdict");

    QTest::newRow("would be placed") << "Cook" << 2 << Mon << Verdict::WouldBePlaced;
    QTest::newRow("already placed") << "Cook" << 1 << Mon << Verdict::AlreadyScheduled;
    QTest::newRow("full") << "Cook" << 1 << Tue << Verdict::ScheduleFull;
    QTest::newRow("not on that weekday") << "Cook" << 2 << Wed << Verdict::NoCoveringSchedule;
    QTest::newRow("no shift times") << "Cook" << 5 << Mon << Verdict::NoCoveringSchedule;
    QTest::newRow("another category") << "Cook" << 3 << Mon << Verdict::NoCoveringSchedule;
    QTest::newRow("no category: only for those without")
        << "Cook" << 4 << Sat << Verdict::NoCoveringSchedule;
    QTest::newRow("without category: every schedule")
        << "Any" << 3 << Mon << Verdict::WouldBePlaced;
    QTest::newRow("unknown schedule") << "Cook" << 9999 << Mon << Verdict::NoCoveringSchedule;
    QTest::newRow("unknown employee") << "Nobody" << 1 << Mon << Verdict::NoCoveringSchedule;
    QTest::newRow("not available") << "Temp" << 2 << Tue << Verdict::NotAvailable;
    // Temp has his 8 hours: available on Monday, but the assign command gives him nothing more.
    QTest::newRow("maximum hours reached") << "Temp" << 2 << Mon << Verdict::TooManyHours;
    QTest::newRow("past midnight") << "Any" << 4 << Sat << Verdict::WouldBePlaced;
}

void TestExplanation::verdicts()
{
    QFETCH(QString, employee);
    QFETCH(int, schedule);
    QFETCH(QDate, date);
    QFETCH(Verdict, verdict);
    DataFolder f;
    business(f);
    const PlacementExplanation::Explainer explainer(*f);
    QCOMPARE(explainer.templateVerdict(employee, schedule, DayOfWeek(date)), verdict);
    // No exceptions: the date says what the template says.
    QCOMPARE(explainer.verdictOn(employee, schedule, date), verdict);
}

void TestExplanation::messagesAreThePlacementRules()
{
    DataFolder f;
    business(f);
    // Exceptions are dated: Cook is off Prep on Monday 6 May only; Sous works Wash on Monday 6
    // May by an exception; one not yet approved changes nothing.
    f.exception(QStringLiteral("Cook"), 1, Mon, Mon, false);
    f.exception(QStringLiteral("Cook"), 2, Mon, Mon, false);
    f.exception(QStringLiteral("Sous"), 2, Mon, Mon, true);
    f.exception(QStringLiteral("Host"), 3, Mon, Mon, false, false);
    const PlacementExplanation::Explainer explainer(*f);
    QCOMPARE(explainer.verdictOn(QStringLiteral("Cook"), 1, Mon), Verdict::NonWorkingException);
    QCOMPARE(explainer.verdictOn(QStringLiteral("Cook"), 2, Mon), Verdict::NonWorkingException);
    QCOMPARE(explainer.verdictOn(QStringLiteral("Cook"), 1, Mon.addDays(7)),
             Verdict::AlreadyScheduled);
    QCOMPARE(explainer.verdictOn(QStringLiteral("Sous"), 2, Mon), Verdict::AlreadyScheduled);
    QCOMPARE(explainer.verdictOn(QStringLiteral("Sous"), 2, Mon.addDays(7)),
             Verdict::WouldBePlaced);
    QCOMPARE(explainer.verdictOn(QStringLiteral("Host"), 3, Mon), Verdict::WouldBePlaced);
    // The weekly template itself ignores dated exceptions, as the assign command does.
    QCOMPARE(explainer.templateVerdict(QStringLiteral("Cook"), 2, 2), Verdict::WouldBePlaced);

    // The texts are the placement rules' own, as a manual placement shows them.
    const QList<QPair<Verdict, QString>> texts{
        {Verdict::WouldBePlaced, QStringLiteral("would be placed")},
        {Verdict::NoCoveringSchedule,
         QStringLiteral("There is no work scheduled for this employee at this time.")},
        {Verdict::NonWorkingException,
         QStringLiteral("Person has a non-working exception at this time.")},
        {Verdict::AlreadyScheduled, QStringLiteral("Person cannot be scheduled due to time "
                                                   "conflict with work period in selected area.")},
        {Verdict::NotAvailable, QStringLiteral("Person is not available to work at this time.")},
        {Verdict::TooManyHours,
         QStringLiteral("Person is working too many hours already to work at this time.")},
        {Verdict::ScheduleFull,
         QStringLiteral("There are enough people already working at this time.")},
    };
    for (const auto &[verdict, text] : texts)
        QCOMPARE(PlacementExplanation::verdictText(verdict), text);
    const Placement manual = CheckPlacement(*f, QStringLiteral("Cook"), QStringLiteral("Mo"),
                                            QTime(9, 0), QTime(10, 0), Mon);
    QCOMPARE(manual.message, PlacementExplanation::verdictText(Verdict::NonWorkingException));
}

void TestExplanation::dayListsTheSchedulesOfTheCategory()
{
    DataFolder f;
    business(f);
    const PlacementExplanation::Explainer explainer(*f);
    QStringList lines;
    for (const auto &line : explainer.explainDay(QStringLiteral("Cook"), Tue))
        lines << line.scheduleText();
    QCOMPARE(lines, (QStringList{
                        "1 Prep: There are enough people already working at this time.",
                        "2 Wash: would be placed",
                        "4 Watch: There is no work scheduled for this employee at this time.",
                        "5 Spare: There is no work scheduled for this employee at this time.",
                    }));
    // Watch has no category: placing by hand offers it to Cook, the assign command does not.
    QCOMPARE(explainer.explainDay(QStringLiteral("Cook"), Sat).at(2).scheduleText(),
             QStringLiteral("4 Watch: by hand: would be placed; the assign command: There is no "
                            "work scheduled for this employee at this time."));
    QCOMPARE(explainer.explainDay(QStringLiteral("Any"), Sat).size(), 5);
    QVERIFY(explainer.explainDay(QStringLiteral("Nobody"), Sat).isEmpty());
}

void TestExplanation::cellListsTheEmployeesOfEachCoveringSchedule_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<QStringList>("text");
    QTest::newRow("Monday morning")
        << Mon << QTime(9, 0) << QTime(9, 30)
        << QStringList{"1 Prep", "  Any: There are enough people already working at this time.",
                       "  Cook: Person cannot be scheduled due to time conflict with work period "
                       "in selected area.",
                       "  Sous: There are enough people already working at this time.",
                       "  Temp: Person is working too many hours already to work at this time."};
    QTest::newRow("Saturday night, past midnight")
        << Sat << QTime(23, 0) << QTime(23, 30)
        << QStringList{"4 Watch",
                       "  Any: would be placed",
                       "  Cook: by hand: would be placed; the assign command: There is no work "
                       "scheduled for this employee at this time.",
                       "  Host: by hand: would be placed; the assign command: There is no work "
                       "scheduled for this employee at this time.",
                       "  Sous: by hand: would be placed; the assign command: There is no work "
                       "scheduled for this employee at this time.",
                       "  Temp: by hand: Person is not available to work at this time. The assign "
                       "command: There is no work scheduled for this employee at this time."};
    QTest::newRow("Tuesday evening: two schedules")
        << Tue << QTime(17, 0) << QTime(17, 30)
        << QStringList{"2 Wash",
                       "  Any: would be placed",
                       "  Cook: would be placed",
                       "  Sous: would be placed",
                       "  Temp: Person is not available to work at this time.",
                       "3 Bar",
                       "  Any: would be placed",
                       "  Host: would be placed"};
    QTest::newRow("Sunday morning: nothing runs")
        << Sun << QTime(9, 0) << QTime(9, 30) << QStringList{"No schedule runs at this time."};
}

void TestExplanation::cellListsTheEmployeesOfEachCoveringSchedule()
{
    QFETCH(QDate, date);
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    QFETCH(QStringList, text);
    DataFolder f;
    business(f);
    const PlacementExplanation::Explainer explainer(*f);
    QStringList got;
    for (const auto &section : PlacementExplanation::explainCell(explainer, date, from, to)) {
        got << section.title;
        for (const QString &line : section.lines)
            got << QStringLiteral("  ") + line;
    }
    QCOMPARE(got, text);
}

void TestExplanation::weekHasADayPerSection()
{
    DataFolder f;
    business(f);
    const PlacementExplanation::Explainer explainer(*f);
    const auto sections = PlacementExplanation::explainWeek(explainer, QStringLiteral("Cook"), Sun);
    QCOMPARE(sections.size(), 7);
    QVERIFY(sections.at(1).title.startsWith(QStringLiteral("Monday ")));
    QCOMPARE(sections.at(1).lines.value(0),
             QStringLiteral("1 Prep: ") +
                 PlacementExplanation::verdictText(Verdict::AlreadyScheduled));
    for (const auto &section : sections)
        QCOMPARE(section.lines.size(), 4); // Prep, Wash, Spare and Watch, which has no category
}

void TestExplanation::replayingTheExplanationGivesTheAssignCommandsRows_data()
{
    QTest::addColumn<int>("employees");
    QTest::addColumn<int>("schedules");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("prefilled");
    QTest::newRow("empty template") << 30 << 8 << 11u << false;
    QTest::newRow("template held, odd rows") << 40 << 10 << 5u << true;
}

void TestExplanation::replayingTheExplanationGivesTheAssignCommandsRows()
{
    QFETCH(int, employees);
    QFETCH(int, schedules);
    QFETCH(quint32, seed);
    QFETCH(bool, prefilled);
    const QList<SeedRow> rows = SeedData::generatedBusiness(employees, schedules, seed);
    DataFolder assigned, explained;
    assigned.write(rows);
    explained.write(rows);
    if (prefilled) {
        prefill(assigned, employees, schedules);
        prefill(explained, employees, schedules);
    }
    const int added = AssignEmployees(*assigned, false);
    QVERIFY2(added > employees, qPrintable(QString::number(added)));
    const int replayed = passByExplanation(explained, false) + passByExplanation(explained, true);
    QCOMPARE(replayed, added);
    QCOMPARE(explained.weeklyTemplate(), assigned.weeklyTemplate());
}

void TestExplanation::afterAssigningNothingWouldBePlaced()
{
    const int employees = 40, schedules = 10;
    DataFolder f;
    f.write(SeedData::generatedBusiness(employees, schedules, 9));
    prefill(f, employees, schedules);
    AssignEmployees(*f, false);

    QSet<QString> placed; // "schedule|employee|day"
    for (const QString &row : f.rows(QStringLiteral(
             "SELECT \"ScheduleID\", \"EmployeeID\", \"Day\" FROM \"ScheduledEmployees\"")))
        placed.insert(row);
    QSet<QString> workingOnDayZero; // "employee|schedule"
    for (const QString &row :
         f.rows(QStringLiteral("SELECT \"EmployeeID\", \"ScheduleID\" FROM \"Exceptions\" WHERE "
                               "\"Approved\" = TRUE AND "
                               "\"Working\" = TRUE AND \"DateFrom\" <= ? AND \"DateTo\" >= ?"),
                {QStringLiteral("1899-12-30"), QStringLiteral("1899-12-30")}))
        workingOnDayZero.insert(row);

    const Universe u = universe(f);
    const PlacementExplanation::Explainer explainer(*f);
    QHash<int, int> seen;
    for (const QString &e : u.employees)
        for (int s : u.schedules)
            for (int d = 1; d <= 7; ++d) {
                const Verdict v = explainer.templateVerdict(e, s, d);
                ++seen[int(v)];
                const QString where = QStringLiteral("%1|%2|%3").arg(s).arg(e).arg(d);
                // Running the command again would add nothing, so nobody "would be placed".
                QVERIFY2(v != Verdict::WouldBePlaced, qPrintable(where));
                if (v == Verdict::AlreadyScheduled)
                    QVERIFY2(placed.contains(where) ||
                                 workingOnDayZero.contains(QStringLiteral("%1|%2").arg(e).arg(s)),
                             qPrintable(where));
                // A placement stands for itself wherever the schedule is offered (the template
                // may hold rows the command would never make: other categories, other days).
                if (placed.contains(where) && v != Verdict::NoCoveringSchedule)
                    QVERIFY2(v == Verdict::AlreadyScheduled, qPrintable(where));
            }
    // The business exercises every rule the template knows.
    for (Verdict v : {Verdict::NoCoveringSchedule, Verdict::AlreadyScheduled, Verdict::NotAvailable,
                      Verdict::TooManyHours, Verdict::ScheduleFull})
        QVERIFY2(seen.value(int(v)) > 0, qPrintable(PlacementExplanation::verdictText(v)));
}

void TestExplanation::explanationAgreesWithPlacingByHandAndTheAssignCommand_data()
{
    QTest::addColumn<int>("employees");
    QTest::addColumn<int>("schedules");
    QTest::addColumn<quint32>("seed");
    // The business exercises every verdict, and the ways differ on some.
    QTest::addColumn<bool>("rich");
    QTest::newRow("small") << 24 << 8 << 3u << false;
    QTest::newRow("larger, tighter") << 32 << 10 << 17u << true;
}

void TestExplanation::explanationAgreesWithPlacingByHandAndTheAssignCommand()
{
    // A generated business, half planned by the assign command's first pass, with approved and
    // waiting exceptions (days off and extra days) and low hour limits: for every employee,
    // schedule and day of a week, the explanation's verdict by hand is what placing by hand says
    // (CheckPlacementOn, and CheckPlacement on the schedule's own times where that finds it), and
    // its verdict for the assign command is the command's own decision on the template wherever
    // no exception of that date touches the pair. The explanation of one person, which reads his
    // rows alone, gives the same lines.
    QFETCH(int, employees);
    QFETCH(int, schedules);
    QFETCH(quint32, seed);
    QFETCH(bool, rich);
    DataFolder f;
    f.write(SeedData::generatedBusiness(employees, schedules, seed));
    prefill(f, employees, schedules);
    AssignEmployees(*f, false); // the first pass: up to the minimum hours
    const Universe u = universe(f);
    QSet<QString> touched; // "employee|schedule|date" with an approved exception that day
    int n = 0;
    for (const QString &e : u.employees) {
        const int s = u.schedules.at(n % (u.schedules.size() - 1));
        const QDate day = Mon.addDays(n % 7);
        const bool working = n % 3 == 0, approved = n % 5 != 0;
        f.exception(e, s, day, day.addDays(n % 2), working, approved);
        if (approved)
            for (QDate d = day; d <= day.addDays(n % 2); d = d.addDays(1))
                touched.insert(QStringLiteral("%1|%2|%3").arg(e).arg(s).arg(d.toString()));
        ++n;
    }
    // Hour limits that bite by hand and in a pass.
    Query((*f).DB,
          QStringLiteral("UPDATE \"Employees\" SET \"MaximumHours\" = 12 WHERE "
                         "\"EmployeeID\" LIKE '%3'"),
          {})
        .execute();

    const PlacementExplanation::Explainer explainer(*f);
    QHash<int, int> seen;
    int differ = 0, slotChecked = 0;
    for (const QString &e : u.employees) {
        // The explanation that reads his rows alone says the same.
        const PlacementExplanation::Explainer own(*f, e);
        QVERIFY(own.hasEmployee(e));
        for (int i = 0; i < 7; ++i) {
            const QDate date = Sun.addDays(i);
            QStringList whole, alone;
            for (const PlacementExplanation::Line &line : explainer.explainDay(e, date))
                whole << line.scheduleText();
            for (const PlacementExplanation::Line &line : own.explainDay(e, date))
                alone << line.scheduleText();
            QCOMPARE(alone, whole);
            for (const PlacementExplanation::Line &line : explainer.explainDay(e, date)) {
                const QString where =
                    QStringLiteral("%1|%2|%3").arg(e).arg(line.scheduleId).arg(date.toString());
                ++seen[int(line.byHand)];
                differ += line.byHand != line.assign;
                // Placing by hand.
                const Placement hand =
                    CheckPlacementOn(*f, e, line.scheduleId, DayOfWeek(date), date);
                QCOMPARE(hand.ok, line.byHand == Verdict::WouldBePlaced);
                if (!hand.ok)
                    QVERIFY2(hand.message == PlacementExplanation::verdictText(line.byHand),
                             qPrintable(where + QStringLiteral(": ") + hand.message));
                QTime start, end;
                if (GetScheduleTimes(*f, line.scheduleId, start, end) && start.isValid() &&
                    end.isValid()) {
                    QTime a = start, b = end;
                    if (FindCoveringSchedule(*f, DayName(DayOfWeek(date)), e, a, b) ==
                        line.scheduleId) {
                        const Placement slot =
                            CheckPlacement(*f, e, DayName(DayOfWeek(date)), start, end, date);
                        QVERIFY2(slot.ok == hand.ok && slot.message == hand.message,
                                 qPrintable(where));
                        ++slotChecked;
                    }
                }
                // The assign command.
                if (!touched.contains(where))
                    QVERIFY2(line.assign ==
                                 explainer.templateVerdict(e, line.scheduleId, DayOfWeek(date)),
                             qPrintable(where));
            }
        }
    }
    QVERIFY(slotChecked > 0);
    if (!rich)
        return;
    QVERIFY(differ > 0);
    for (Verdict v : {Verdict::WouldBePlaced, Verdict::NoCoveringSchedule,
                      Verdict::NonWorkingException, Verdict::AlreadyScheduled,
                      Verdict::NotAvailable, Verdict::TooManyHours, Verdict::ScheduleFull})
        QVERIFY2(seen.value(int(v)) > 0, qPrintable(PlacementExplanation::verdictText(v)));
}

void TestExplanation::workingExceptionOnAnOffDayIsPlacedWork()
{
    // Prep does not run on Sundays; an approved extra Sunday on it is placed work, as the views
    // and the calendar show it, by hand and for the assign command alike.
    DataFolder f;
    business(f);
    f.exception(QStringLiteral("Sous"), 1, Sun, Sun, true);
    const PlacementExplanation::Explainer explainer(*f);
    QCOMPARE(
        explainer.verdictOn(QStringLiteral("Sous"), 1, Sun, PlacementExplanation::Mode::ByHand),
        Verdict::AlreadyScheduled);
    QCOMPARE(explainer.verdictOn(QStringLiteral("Sous"), 1, Sun), Verdict::AlreadyScheduled);
    QCOMPARE(CheckPlacementOn(*f, QStringLiteral("Sous"), 1, 1, Sun).message,
             PlacementExplanation::verdictText(Verdict::AlreadyScheduled));
    QCOMPARE(explainer.verdictOn(QStringLiteral("Cook"), 1, Sun), Verdict::NoCoveringSchedule);
}

void TestExplanation::explanationOfOneCountsAllHisWork()
{
    // Host (Floor) works Prep, a Kitchen schedule, every weekday: a work period moved to him
    // by hand, which asks no category, or his category changed since. Those 40 hours are his all
    // the same: by hand and for the assign command the Bar is too many hours, in the explanation
    // of him alone (rostavo-cli explain) as in the whole one.
    DataFolder f;
    business(f);
    const QString host = QStringLiteral("Host");
    for (int day = 2; day <= 6; ++day)
        f.place(1, host, day);
    const PlacementExplanation::Explainer whole(*f), alone(*f, host, {DayOfWeek(Mon)});
    for (const PlacementExplanation::Explainer *x : {&whole, &alone}) {
        QCOMPARE(x->verdictOn(host, 3, Mon, PlacementExplanation::Mode::ByHand),
                 Verdict::TooManyHours);
        QCOMPARE(x->verdictOn(host, 3, Mon), Verdict::TooManyHours);
    }
    QCOMPARE(CheckPlacementOn(*f, host, 3, DayOfWeek(Mon), Mon).message,
             PlacementExplanation::verdictText(Verdict::TooManyHours));
    QStringList wholeLines, aloneLines;
    for (const PlacementExplanation::Line &line : whole.explainDay(host, Mon))
        wholeLines << line.scheduleText();
    for (const PlacementExplanation::Line &line : alone.explainDay(host, Mon))
        aloneLines << line.scheduleText();
    QCOMPARE(aloneLines, wholeLines);
}

QTEST_GUILESS_MAIN(TestExplanation)
#include "tst_explanation.moc"
