/*
 * Runs automatic scheduling against the database: it loads the tables into a Snapshot, lets
 * AutoScheduleCore::runPass decide in memory, and inserts the rows that come back. Clearing the
 * template, loading, deciding and inserting have to happen in that order, because the passes see
 * only what the snapshot holds. The assign command runs both passes on one snapshot and tells the
 * data module afterwards; a wrapper adds the question, wait cursor and completion message. The
 * loader is also exposed, so that the placement explanation judges data read the same way.
 */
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

// Turns a value without a valid time into an empty QVariant, so that the availability rules see a
// missing start or end. An invalid QTime could pass for midnight, since msOf gives 0 for it.
QVariant nullableTime(const QVariant &v)
{
    const QTime t = StorageText::timeOfValue(v);
    return t.isValid() ? QVariant(t) : QVariant();
}

AutoScheduleCore::Snapshot loadSnapshot(TDM &dm)
{
    AutoScheduleCore::Snapshot s;
    Query(
        dm.DB,
        QStringLiteral(
            "SELECT \"EmployeeID\", \"Category\", \"Priority\", \"MinimumHours\", \"MaximumHours\" "
            "FROM \"Employees\""),
        {})
        .forEachRow([&s](auto v) {
            s.employees.append({v(0).toString(), v(1).toString(),
                                v(2).isNull() ? QVariant() : QVariant(v(2).toLongLong()),
                                v(3).toInt(), v(4).toInt()});
        });
    // The LEFT JOIN keeps a schedule whose shift does not exist. Its Shift column comes back NULL
    // and hasShift becomes false, so the passes skip it but it can still be looked up by ID.
    Query(dm.DB,
          QStringLiteral(
              "SELECT Sc.\"ScheduleID\", Sc.\"Days\", Sc.\"Category\", Sc.\"PeopleNeeded\", "
              "Sh.\"Shift\", Sh.\"StartTime\", Sh.\"EndTime\" FROM \"Schedules\" Sc LEFT JOIN "
              "\"Shifts\" Sh ON (Sc.\"Shift\" = Sh.\"Shift\")"),
          {})
        .forEachRow([&s](auto v) {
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
    Query(
        dm.DB,
        QStringLiteral(
            "SELECT \"EmployeeID\", \"Day\", \"TimeFrom\", \"TimeTo\" FROM \"EmployeesAvailable\""),
        {})
        .forEachRow([&s](auto v) {
            s.availability[v(0).toString()].append(
                {v(1).isNull() ? QVariant() : QVariant(v(1).toInt()), nullableTime(v(2)),
                 nullableTime(v(3))});
        });
    Query(dm.DB,
          QStringLiteral(
              "SELECT \"ScheduleID\", \"EmployeeID\", \"Day\" FROM \"ScheduledEmployees\""),
          {})
        .forEachRow([&s](auto v) {
            // A NULL schedule or day matches no key a pass asks about.
            s.assignments.append({v(0).isNull() ? -1 : v(0).toInt(),
                                  v(1).isNull() ? QString() : v(1).toString(),
                                  v(2).isNull() ? -1 : v(2).toInt()});
        });
    const QString zero = StorageText::date(PlacementRules::dayZero());
    Query(dm.DB,
          QStringLiteral(
              "SELECT \"EmployeeID\", \"ScheduleID\" FROM \"Exceptions\" WHERE \"Approved\" = TRUE "
              "AND \"Working\" = TRUE AND \"DateFrom\" <= ? AND \"DateTo\" >= ?"),
          {zero, zero})
        .forEachRow([&s](auto v) {
            s.workingExceptionsOnDayZero.insert({v(0).toString(), v(1).toInt()});
        });
    return s;
}

// An empty list sends no statement. With 250 rows the loop sends 100, 100 and 50; qMin keeps the
// last batch from running past the end.
void insertAssignments(TDM &dm, const QList<AutoScheduleCore::Assignment> &rows)
{
    // Many rows a statement, in their order (which gives their IDs): on a server each statement
    // is a round trip. 100 rows stay far below either engine's limit of bound values.
    constexpr qsizetype RowsPerStatement = 100;
    for (qsizetype first = 0; first < rows.size(); first += RowsPerStatement) {
        const qsizetype n = qMin(RowsPerStatement, rows.size() - first);
        QStringList marks;
        QVariantList values;
        for (qsizetype i = first; i < first + n; ++i) {
            const auto &a = rows.at(i);
            marks << QStringLiteral("(?, ?, ?)");
            values << a.scheduleId << a.employeeId << a.day;
        }
        Query(dm.DB,
              QStringLiteral("INSERT INTO \"ScheduledEmployees\" (\"ScheduleID\", \"EmployeeID\", "
                             "\"Day\") VALUES ") +
                  marks.join(QStringLiteral(", ")),
              values)
            .execute();
    }
}

// Removes every row of the template. Callers do this before loadSnapshot, otherwise the passes
// would count the hours and heads of rows that are gone.
void clearTemplate(TDM &dm)
{
    Query(dm.DB, QStringLiteral("DELETE FROM \"ScheduledEmployees\""), {}).execute();
}

// Runs `work` in a transaction of its own, or in the caller's when one is open.
template <typename Fn> auto inTransaction(TDM &dm, Fn work)
{
    if (dm.DB.inTransaction())
        return work();
    Transaction tx(dm.DB);
    auto result = work();
    // Reached only when work returns normally; an exception leaves the function before the commit.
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
    // The note to the data module waits until the transaction helper has returned, so a pass or
    // insert that throws reports nothing. Deleting counts as a change even when no row is added.
    const int count = inTransaction(dm, [&]() {
        if (deleteExisting)
            clearTemplate(dm);
        // One snapshot serves both passes: the first appends its rows to it, so the second counts
        // them. With 8-hour shifts, a minimum of 20 and a maximum of 40, the first pass stops at
        // 24 hours and the second can carry on to 40.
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

bool askAndAssignEmployees(TDM &dm, const std::function<void()> &refreshDisplay)
{
    // Yes clears the template first, No keeps its rows and fills around them, and Cancel leaves
    // before anything is touched.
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
