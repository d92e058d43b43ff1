#include "scheduling/AutoSchedule.h"

#include "common/DateTimeConv.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/fDM.h"
#include "scheduling/AutoScheduleCore.h"
#include "scheduling/PlacementRules.h"

#include <optional>

namespace {

QVariant nullableTime(const QVariant &v)
{
    const QTime t = StorageText::timeOfValue(v);
    return t.isValid() ? QVariant(t) : QVariant();
}

// Reads every row of a SELECT into a callback, by position.
template <typename Fn>
void forEachRow(Query &q, const QString &sql, const QVariantList &values, Fn fn)
{
    q.close();
    q.setSql(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    q.open();
    const int n = q.recordCount();
    for (int r = 0; r < n; ++r)
        fn([&q, r](int c) { return q.valueAt(r, c); });
    q.close();
}

AutoScheduleCore::Snapshot loadSnapshot(TDM &dm)
{
    AutoScheduleCore::Snapshot s;
    forEachRow(dm.qry3,
               QStringLiteral("SELECT EmployeeID, Category, Priority, MinimumHours, MaximumHours "
                              "FROM Employees"),
               {}, [&s](auto v) {
                   s.employees.append({v(0).toString(), v(1).toString(),
                                       v(2).isNull() ? QVariant() : QVariant(v(2).toLongLong()),
                                       v(3).toInt(), v(4).toInt()});
               });
    forEachRow(dm.qry3,
               QStringLiteral("SELECT Sc.ScheduleID, Sc.Days, Sc.Category, Sc.PeopleNeeded, "
                              "Sh.Shift, Sh.StartTime, Sh.EndTime FROM Schedules Sc LEFT JOIN "
                              "Shifts Sh ON (Sc.Shift = Sh.Shift)"),
               {}, [&s](auto v) {
                   AutoScheduleCore::Schedule sc;
                   sc.id = v(0).toInt();
                   sc.days = v(1).toString();
                   sc.category = v(2).toString();
                   sc.peopleNeeded = v(3).toInt();
                   sc.hasShift = !v(4).isNull();
                   sc.start = StorageText::timeOfValue(v(5));
                   sc.end = StorageText::timeOfValue(v(6));
                   s.schedules.append(sc);
               });
    forEachRow(dm.qry3,
               QStringLiteral("SELECT EmployeeID, Day, TimeFrom, TimeTo FROM EmployeesAvailable"),
               {}, [&s](auto v) {
                   s.availability[v(0).toString()].append(
                       {v(1).isNull() ? QVariant() : QVariant(v(1).toInt()), nullableTime(v(2)),
                        nullableTime(v(3))});
               });
    forEachRow(dm.qry3,
               QStringLiteral("SELECT ScheduleID, EmployeeID, Day FROM ScheduledEmployees"), {},
               [&s](auto v) {
                   // A NULL schedule or day matches no key a pass asks about.
                   s.assignments.append({v(0).isNull() ? -1 : v(0).toInt(),
                                         v(1).isNull() ? QString() : v(1).toString(),
                                         v(2).isNull() ? -1 : v(2).toInt()});
               });
    const QString zero = StorageText::date(PlacementRules::dayZero());
    forEachRow(dm.qry3,
               QStringLiteral("SELECT EmployeeID, ScheduleID FROM Exceptions WHERE Approved = 1 "
                              "AND Working = 1 AND DateFrom <= ? AND DateTo >= ?"),
               {zero, zero}, [&s](auto v) {
                   s.workingExceptionsOnDayZero.insert({v(0).toString(), v(1).toInt()});
               });
    return s;
}

void insertAssignments(TDM &dm, const QList<AutoScheduleCore::Assignment> &rows)
{
    Query &q = dm.qry2;
    q.close();
    q.setSql(QStringLiteral("INSERT INTO ScheduledEmployees (ScheduleID, EmployeeID, Day) VALUES "
                            "(?, ?, ?)"));
    for (const auto &a : rows) {
        q.bindValue(0, a.scheduleId);
        q.bindValue(1, a.employeeId);
        q.bindValue(2, a.day);
        q.execute();
    }
    q.close();
}

void clearTemplate(TDM &dm)
{
    dm.qry2.close();
    dm.qry2.setSql(QStringLiteral("DELETE FROM ScheduledEmployees"));
    dm.qry2.execute();
    dm.qry2.close();
}

// Runs `work` in a transaction of its own, or in the caller's when one is open.
template <typename Fn> auto inTransaction(TDM &dm, Fn work)
{
    if (dm.DB.inTransaction())
        return work();
    Transaction tx(dm.DB);
    auto result = work();
    tx.commit();
    return result;
}

} // namespace

int AutoSchedule(TDM &dm, bool deleteExisting, bool useMaximum)
{
    return inTransaction(dm, [&]() {
        if (deleteExisting)
            clearTemplate(dm);
        AutoScheduleCore::Snapshot snapshot = loadSnapshot(dm);
        const auto added = AutoScheduleCore::runPass(snapshot, useMaximum);
        insertAssignments(dm, added);
        return int(added.size());
    });
}

int AssignEmployees(TDM &dm, bool deleteExisting)
{
    const int count = inTransaction(dm, [&]() {
        if (deleteExisting)
            clearTemplate(dm);
        AutoScheduleCore::Snapshot snapshot = loadSnapshot(dm);
        auto added = AutoScheduleCore::runPass(snapshot, false);
        added += AutoScheduleCore::runPass(snapshot, true);
        insertAssignments(dm, added);
        return int(added.size());
    });
    // No undo stack records the command's rows.
    if (deleteExisting || count > 0)
        dm.noteScheduleRewritten();
    return count;
}

bool AssignEmployeesToSchedule1Click(TDM &dm, const std::function<void()> &refreshDisplay)
{
    const Prompter::Answer a = dm.prompter().askYesNoCancel(
        QStringLiteral("Delete existing schedule?"), TranslateText(QStringLiteral("Confirmation")));
    if (a == Prompter::Cancel)
        return false;
    WaitCursorGuard wait(dm.cursor());
    AssignEmployees(dm, a == Prompter::Yes);
    if (refreshDisplay)
        refreshDisplay();
    dm.prompter().information(QStringLiteral("Scheduling is complete. Please check the schedule "
                                             "and make any adjustments manually."));
    return true;
}

AutoScheduleCore::Snapshot LoadAutoScheduleSnapshot(TDM &dm)
{
    return loadSnapshot(dm);
}
