#pragma once

// The step-by-step procedure that automatic scheduling is compared with: every check asked of the
// tables, one row at a time. Shared by the quick comparison (tst_autoschedule) and the large one
// (tst_autoschedule_large).

#include "SchedulingFixture.h"

#include "common/DataFns.h"
#include "common/DateTimeConv.h"
#include "data/engine/Table.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/PlacementCore.h"
#include "scheduling/PlacementRules.h"

#include <QtTest>

// Whether the employee's rows on the template hold a shift that shares time with the shift from
// `start` to `end` on weekday `day`, asked of the tables row by row. Each week day is laid out
// on a line of days, and the other shift is tried in its own week and the weeks either side, so
// that a Saturday night meets the Sunday morning the template repeats into.
inline bool referenceOverlaps(TDM &dm, const QString &employee, int day, const QTime &start,
                              const QTime &end)
{
    constexpr qint64 Day = 24 * 3600 * 1000LL, Week = 7 * Day;
    const qint64 from = (day - 1) * Day + start.msecsSinceStartOfDay();
    const qint64 to = from + PlacementCore::shiftLengthMs(start, end);
    if (day < 1 || day > 7 || to == from)
        return false;
    bool found = false;
    Query(dm.DB,
          QStringLiteral(
              "SELECT RV.\"Day\", Sh.\"StartTime\", Sh.\"EndTime\" FROM "
              "\"ScheduledEmployees\" RV JOIN \"Schedules\" Sc ON (Sc.\"ScheduleID\" = "
              "RV.\"ScheduleID\") JOIN \"Shifts\" Sh ON (Sh.\"Shift\" = Sc.\"Shift\") WHERE "
              "RV.\"EmployeeID\" = ?"),
          {employee})
        .forEachRow([&](const QueryRow &v) {
            const int d = v(0).isNull() ? 0 : v(0).toInt();
            const QTime s = StorageText::timeOfValue(v(1)), e = StorageText::timeOfValue(v(2));
            if (d < 1 || d > 7 || !s.isValid())
                return;
            const qint64 length = PlacementCore::shiftLengthMs(s, e);
            for (qint64 week : {-Week, qint64(0), Week}) {
                const qint64 otherFrom = (d - 1) * Day + s.msecsSinceStartOfDay() + week;
                if (length > 0 && from < otherFrom + length && otherFrom < to)
                    found = true;
            }
        });
    return found;
}

// One pass as the text describes it, kept deliberately naive: employees in the order of the
// "Priority" index, candidate schedules by number, and for every listed day the production rules
// IsAvailable, IsScheduleFull and IsAlreadyScheduled asked of the tables, then whether another of
// his shifts shares the time and whether the shift would take his weekly hours past his maximum;
// each accepted placement appended as its own row and the hours summed again by ScheduledHours.
inline int referencePass(TDM &dm, bool deleteExisting, bool useMaximum)
{
    if (deleteExisting) {
        Query del(dm.DB);
        del.executeScript(QStringLiteral("DELETE FROM \"ScheduledEmployees\""));
    }
    Table employees(dm.DB, QStringLiteral("Employees"));
    employees.open();
    employees.setIndexName(QStringLiteral("Priority"));
    employees.first();
    Table weekly(dm.DB, QStringLiteral("ScheduledEmployees"));
    weekly.open();
    Query candidates(dm.DB);
    int added = 0;
    while (!employees.eof()) {
        const QString id = employees.asString(QStringLiteral("EmployeeID"));
        const QString category = employees.asString(QStringLiteral("Category"));
        const int limit = employees.asInteger(useMaximum ? QStringLiteral("MaximumHours")
                                                         : QStringLiteral("MinimumHours"));
        const int maximum = employees.asInteger(QStringLiteral("MaximumHours"));
        QString sql = QStringLiteral(
            "SELECT \"ScheduleID\", \"Days\", \"StartTime\", \"EndTime\" FROM \"Schedules\" "
            "Sc JOIN \"Shifts\" Sh ON (Sc.\"Shift\" = Sh.\"Shift\")");
        if (!category.isEmpty())
            sql += QStringLiteral(" WHERE \"Category\" = ?");
        sql += QStringLiteral(" ORDER BY \"ScheduleID\"");
        candidates.setSql(sql);
        if (!category.isEmpty())
            candidates.bindValue(0, category);
        candidates.open();
        int h = ScheduledHours(dm, id);
        while (!candidates.eof() && h < limit) {
            const int s = candidates.asInteger(QStringLiteral("ScheduleID"));
            const QString days = candidates.asString(QStringLiteral("Days"));
            const QTime start = candidates.asTime(QStringLiteral("StartTime"));
            const QTime end = candidates.asTime(QStringLiteral("EndTime"));
            for (int position = 1; position < days.size() && h < limit; position += 2) {
                const QString code = days.mid(position - 1, 2);
                const int d = DayNumber(code);
                if (!IsAvailable(dm, id, code, start, end))
                    continue;
                if (IsScheduleFull(dm, s, d))
                    continue;
                if (IsAlreadyScheduled(dm, id, s, d, PlacementRules::dayZero()))
                    continue;
                if (referenceOverlaps(dm, id, d, start, end))
                    continue;
                if (PlacementCore::roundedHours(ScheduledMs(dm, id) +
                                                PlacementCore::shiftLengthMs(start, end)) > maximum)
                    continue;
                weekly.append();
                weekly.setValue(QStringLiteral("ScheduleID"), s);
                weekly.setValue(QStringLiteral("EmployeeID"), id);
                weekly.setValue(QStringLiteral("Day"), d);
                weekly.post();
                ++added;
                h = ScheduledHours(dm, id);
            }
            candidates.next();
        }
        candidates.close();
        employees.next();
    }
    return added;
}

inline int referenceAssign(TDM &dm, bool deleteExisting)
{
    // One transaction only to keep the many single-row commits fast; it decides nothing.
    Transaction tx(dm.DB);
    const int added = referencePass(dm, deleteExisting, false) + referencePass(dm, false, true);
    tx.commit();
    return added;
}

// Rows a template already holds before the command runs, and the odd rows the tables allow:
// a placement on a schedule that does not exist, one without a schedule, one without a person, an
// approved working exception on day 0 of the date scale (which counts as already scheduled), time
// off (which automatic scheduling ignores), and NULLs in the fields the passes read. For a
// generated business of `employees` people (E001...) and `schedules` schedules (1...), at least
// 20 and 8.
inline void prefill(DataFolder &f, int employees, int schedules)
{
    const auto person = [](int n) { return QStringLiteral("E%1").arg(n, 3, 10, QLatin1Char('0')); };
    for (int i = 1; i <= employees; i += 9)
        f.place(1 + (i * 7) % schedules, person(i), 1 + i % 7);
    f.place(schedules + 47, person(2), 2);
    f.add("ScheduledEmployees", {{"EmployeeID", person(3)}, {"Day", 3}});
    for (int s = 1; s <= schedules; s += 4)
        f.exception(person(1 + (s + 9) % employees), s, PlacementRules::dayZero(),
                    PlacementRules::dayZero(), true);
    f.exception(person(20), 2, QDate(2024, 5, 1), QDate(2024, 5, 31), false);
    f.add("ScheduledEmployees", {{"ScheduleID", 5}, {"Day", 2}}); // nobody: not counted as staff
    // NULL where the tables allow it: priorities (served first), limits, head counts, shifts.
    f.exec(
        QStringLiteral("UPDATE \"Employees\" SET \"MinimumHours\" = NULL WHERE \"EmployeeID\" = ?"),
        {person(4)});
    f.exec(
        QStringLiteral("UPDATE \"Employees\" SET \"MaximumHours\" = NULL WHERE \"EmployeeID\" = ?"),
        {person(5)});
    f.exec(QStringLiteral(
               "UPDATE \"Employees\" SET \"Priority\" = NULL WHERE \"EmployeeID\" IN (?, ?, ?)"),
           {person(employees - 10), person(9), person(employees * 2 / 5 + 1)});
    f.exec(QStringLiteral(
        "UPDATE \"Schedules\" SET \"PeopleNeeded\" = NULL WHERE \"ScheduleID\" = 6"));
    f.exec(QStringLiteral("UPDATE \"Schedules\" SET \"Shift\" = 'Gone' WHERE \"ScheduleID\" = 7"));
    f.exec(QStringLiteral("UPDATE \"Schedules\" SET \"Shift\" = NULL WHERE \"ScheduleID\" = 8"));
}

// Automatic scheduling and the step-by-step procedure on two copies of one generated business
// give the same rows, on a business where the passes do real work, past midnight included. A
// helper of test functions: it reports through QTest, and the caller stops when it failed.
inline void compareWithStepByStep(int employees, int schedules, quint32 seed, bool prefilled,
                                  bool deleteExisting)
{
    const QList<SeedRow> business = SeedData::generatedBusiness(employees, schedules, seed);
    DataFolder fast, reference;
    fast.write(business);
    reference.write(business);
    if (prefilled) {
        prefill(fast, employees, schedules);
        prefill(reference, employees, schedules);
    }
    QCOMPARE(fast.weeklyTemplate(), reference.weeklyTemplate());

    const int added = AssignEmployees(*fast, deleteExisting);
    QCOMPARE(referenceAssign(*reference, deleteExisting), added);
    QCOMPARE(fast.weeklyTemplate(), reference.weeklyTemplate());
    QVERIFY2(added > employees, qPrintable(QString::number(added)));
    QVERIFY(
        fast.scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM \"ScheduledEmployees\" RV JOIN \"Schedules\" S ON "
                        "(S.\"ScheduleID\" = RV.\"ScheduleID\") WHERE S.\"Shift\" = 'Night'"))
            .toInt() > 0);
}
