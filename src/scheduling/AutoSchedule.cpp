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

AutoScheduleCore::Employee employeeOf(const QueryRow &v)
{
    return {v(0).toString(), v(1).toString(),
            v(2).isNull() ? QVariant() : QVariant(v(2).toLongLong()), v(3).toInt(), v(4).toInt()};
}

PlacementCore::AvailabilityRow availabilityOf(const QueryRow &v)
{
    return PlacementCore::AvailabilityRow::fromValues(
        v(1), QVariant(StorageText::timeOfValue(v(2))), QVariant(StorageText::timeOfValue(v(3))));
}

// What a one-person explanation reads: his own rows, the schedules offered to him and those he
// works, and the head counts of the given weekdays (all when none are given).
struct Scope
{
    QString employee;
    QList<int> weekdays;
};

// Everything a pass reads; with a scope, only what explaining that employee takes.
AutoScheduleCore::Snapshot loadSnapshot(TDM &dm, const Scope *scope = nullptr)
{
    AutoScheduleCore::Snapshot s;
    const QString onlyHim = scope ? QStringLiteral(" WHERE \"EmployeeID\" = ?") : QString();
    const QVariantList him = scope ? QVariantList{scope->employee} : QVariantList{};
    Query(dm.DB,
          QStringLiteral("SELECT \"EmployeeID\", \"Category\", \"Priority\", \"MinimumHours\", "
                         "\"MaximumHours\" FROM \"Employees\"") +
              onlyHim,
          him)
        .forEachRow([&s](const QueryRow &v) { s.employees.append(employeeOf(v)); });
    if (scope && s.employees.isEmpty())
        return s; // nobody to explain
    // Placing by hand offers his category's schedules and those without one (every schedule to
    // someone without a category), and the assign command no more than that. The schedules he
    // works come too, whatever their category (a work period moved to him, a category changed
    // since): their hours are his.
    QString offered;
    QVariantList category;
    if (scope && !s.employees.first().category.isEmpty()) {
        offered = QStringLiteral(" WHERE Sc.\"Category\" = ? OR Sc.\"Category\" IS NULL OR "
                                 "Sc.\"Category\" = '' OR Sc.\"ScheduleID\" IN (SELECT "
                                 "\"ScheduleID\" FROM \"ScheduledEmployees\" WHERE "
                                 "\"EmployeeID\" = ?)");
        category << s.employees.first().category << scope->employee;
    }
    Query(dm.DB,
          QStringLiteral(
              "SELECT Sc.\"ScheduleID\", Sc.\"Days\", Sc.\"Category\", Sc.\"PeopleNeeded\", "
              "Sh.\"Shift\", Sh.\"StartTime\", Sh.\"EndTime\", Sc.\"Description\" FROM "
              "\"Schedules\" Sc LEFT JOIN \"Shifts\" Sh ON (Sc.\"Shift\" = Sh.\"Shift\")") +
              offered,
          category)
        .forEachRow([&s](const QueryRow &v) {
            AutoScheduleCore::Schedule sc;
            sc.id = v(0).toInt();
            sc.days = v(1).toString();
            sc.category = v(2).toString();
            sc.peopleNeeded = v(3).toInt();
            sc.hasShift = !v(4).isNull();
            sc.start = StorageText::timeOfValue(v(5));
            sc.end = StorageText::timeOfValue(v(6));
            sc.description = v(7).toString();
            s.schedules.append(sc);
        });
    Query(dm.DB,
          QStringLiteral("SELECT \"EmployeeID\", \"Day\", \"TimeFrom\", \"TimeTo\" FROM "
                         "\"EmployeesAvailable\"") +
              onlyHim,
          him)
        .forEachRow(
            [&s](const QueryRow &v) { s.availability[v(0).toString()].append(availabilityOf(v)); });
    Query(dm.DB,
          QStringLiteral(
              "SELECT \"ScheduleID\", \"EmployeeID\", \"Day\" FROM \"ScheduledEmployees\"") +
              onlyHim,
          him)
        .forEachRow([&s](const QueryRow &v) {
            // A NULL schedule or day matches no key a pass asks about.
            s.assignments.append({v(0).isNull() ? -1 : v(0).toInt(),
                                  v(1).isNull() ? QString() : v(1).toString(),
                                  v(2).isNull() ? -1 : v(2).toInt()});
        });
    if (scope) {
        // One weekday's counts come from the covering index alone.
        QString days = QStringLiteral(" AND \"Day\" IS NOT NULL");
        QVariantList values;
        if (!scope->weekdays.isEmpty()) {
            QStringList marks;
            for (int d : scope->weekdays) {
                marks << QStringLiteral("?");
                values << d;
            }
            days = QStringLiteral(" AND \"Day\" IN (") + marks.join(QStringLiteral(", ")) +
                   QLatin1Char(')');
        }
        QList<AutoScheduleCore::HeadCount> counts;
        Query(dm.DB,
              QStringLiteral("SELECT \"ScheduleID\", \"Day\", COUNT(\"EmployeeID\") FROM "
                             "\"ScheduledEmployees\" WHERE \"ScheduleID\" IS NOT NULL") +
                  days + QStringLiteral(" GROUP BY \"ScheduleID\", \"Day\""),
              values)
            .forEachRow([&counts](const QueryRow &v) {
                counts.append({v(0).toInt(), v(1).toInt(), v(2).toInt()});
            });
        s.headCounts = counts;
    }
    const QString zero = StorageText::date(PlacementRules::dayZero());
    Query(dm.DB,
          QStringLiteral("SELECT \"EmployeeID\", \"ScheduleID\" FROM \"Exceptions\" WHERE "
                         "\"Approved\" = TRUE AND \"Working\" = TRUE AND \"DateFrom\" <= ? AND "
                         "\"DateTo\" >= ?") +
              (scope ? QStringLiteral(" AND \"EmployeeID\" = ?") : QString()),
          QVariantList{zero, zero} + him)
        .forEachRow([&s](const QueryRow &v) {
            s.workingExceptionsOnDayZero.insert({v(0).toString(), v(1).toInt()});
        });
    return s;
}

void insertAssignments(TDM &dm, const QList<AutoScheduleCore::Assignment> &rows)
{
    // Many rows a statement, in their order (which gives their IDs): on a server each statement
    // is a round trip. Each statement is prepared once and run for chunk after chunk; 100 rows
    // stay far below either engine's limit of bound values.
    constexpr qsizetype RowsPerStatement = 100;
    const auto statement = [](qsizetype n) -> QString {
        QStringList marks;
        for (qsizetype i = 0; i < n; ++i)
            marks << QStringLiteral("(?, ?, ?)");
        return QStringLiteral("INSERT INTO \"ScheduledEmployees\" (\"ScheduleID\", \"EmployeeID\", "
                              "\"Day\") VALUES ") +
               marks.join(QStringLiteral(", "));
    };
    const auto values = [&rows](qsizetype first, qsizetype n) {
        QVariantList v;
        v.reserve(3 * n);
        for (qsizetype i = first; i < first + n; ++i) {
            const auto &a = rows.at(i);
            v << a.scheduleId << a.employeeId << a.day;
        }
        return v;
    };
    const qsizetype whole = rows.size() / RowsPerStatement * RowsPerStatement;
    QList<QVariantList> chunks;
    for (qsizetype first = 0; first < whole; first += RowsPerStatement)
        chunks << values(first, RowsPerStatement);
    Query(dm.DB, statement(RowsPerStatement), {}).executeForEach(chunks);
    if (whole < rows.size())
        Query(dm.DB, statement(rows.size() - whole), {})
            .executeForEach({values(whole, rows.size() - whole)});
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
    const int count = inTransaction(dm, [&]() {
        if (deleteExisting)
            clearTemplate(dm);
        AutoScheduleCore::Snapshot snapshot = loadSnapshot(dm);
        const auto added = AutoScheduleCore::runBothPasses(snapshot);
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

AutoScheduleCore::Snapshot LoadAutoScheduleSnapshotOf(TDM &dm, const QString &employee,
                                                      const QList<int> &weekdays)
{
    const Scope scope{employee, weekdays};
    return loadSnapshot(dm, &scope);
}
