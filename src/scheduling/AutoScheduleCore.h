#pragma once

#include "scheduling/PlacementChecks.h"
#include "scheduling/PlacementCore.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>
#include <vector>

// Automatic scheduling decided in memory. Everything one pass asks of the tables is loaded once
// into a Snapshot; the pass then takes exactly the decisions the rules take when they query the
// tables for each check (the scheduling tests compare the two on generated businesses).
namespace AutoScheduleCore {

struct Employee
{
    QString id;
    QString category;
    QVariant priority; // null sorts first
    int minimumHours = 0;
    int maximumHours = 0;
};

struct Schedule
{
    int id = 0;
    QString days;
    QString category;      // empty or null: no category
    bool hasShift = false; // the schedule's shift exists
    QTime start, end;      // the shift's times
    int peopleNeeded = 0;
    QString description; // shown by the explanation
};

struct Assignment
{
    int scheduleId = 0;
    QString employeeId;
    int day = 0;
};

// The people (rows with an employee) on a schedule on a weekday.
struct HeadCount
{
    int scheduleId = 0;
    int day = 0;
    int people = 0;
};

// The business as read, keyed by the tables' own IDs.
struct Snapshot
{
    QList<Employee> employees; // any order; sorted by the pass
    QList<Schedule> schedules; // any order
    QHash<QString, QList<PlacementCore::AvailabilityRow>> availability; // any order
    QList<Assignment> assignments;                                      // the template as it stands
    // Approved working exceptions that cover the day the pass asks about (day 0 of the date
    // scale): they count as already scheduled.
    QSet<QPair<QString, int>> workingExceptionsOnDayZero; // (employee, schedule)
    // Set when only some employees are loaded (one person's explanation): `assignments` then
    // holds their rows alone, and these are the whole template's head counts.
    std::optional<QList<HeadCount>> headCounts;
};

// The weekly template as a pass sees it, made for the inner loop: employees, schedules and
// categories numbered once (IDs are kept only to read and write rows), each schedule's weekdays
// and full days as bit sets, head counts per schedule and weekday in arrays, hours as whole
// milliseconds, and each employee's availability worked out once per shift and weekday. The
// assign command, the explanation and their tests ask their questions here, and the answer is
// PlacementChecks::decide over these facts.
class TemplateState
{
public:
    using Mode = PlacementChecks::Mode;
    using Verdict = PlacementChecks::Verdict;

    explicit TemplateState(const Snapshot &snapshot);

    // The numbering: employees in the snapshot's order, schedules by ID; -1 for an ID that is
    // not there.
    int employeeIndex(const QString &id) const;
    int scheduleIndex(int id) const;
    int employeeCount() const { return int(m_employees.size()); }
    int scheduleCount() const { return int(m_schedules.size()); }
    const Employee &employee(int e) const { return *m_employees[size_t(e)].row; }
    const Schedule &schedule(int s) const { return *m_schedules[size_t(s)].row; }

    // Whether the schedule is offered at all: its shift exists (by hand, with both times) and
    // its category is offered to his (PlacementChecks::categoryOffers).
    bool offers(int e, int s, Mode mode = Mode::Assign) const;
    // Whether the schedule's category is offered to his (its shift aside).
    bool categoryOffers(int e, int s, Mode mode) const;
    // Whether the schedule's Days text names the weekday.
    bool runsOn(int s, int day) const;
    // Whether the template has the employee on the schedule that weekday.
    bool isPlaced(int e, int s, int day) const;
    // Whether an approved working exception on day 0 of the date scale has him on it.
    bool worksOnDayZero(int e, int s) const;
    // Whether his availability covers the schedule's shift that weekday.
    bool available(int e, int s, int day) const;
    // Whole weekly hours of his placements whose schedule and shift exist.
    int hours(int e) const { return m_employees[size_t(e)].hours; }
    // The shift's whole hours.
    int shiftHours(int s) const { return m_schedules[size_t(s)].hours; }
    // Whether the schedule has its people that weekday.
    bool isFull(int s, int day) const;
    // Whether he has the limit's hours already: a pass gives him nothing more.
    bool hasReached(int e, int limit) const;
    // The assign command's verdict on placing him there on weekday `day` in a pass that fills up
    // to `limit` hours: PlacementChecks::decide, asked as the command asks it (of day 0 of the
    // date scale: no day off, and the working exceptions that cover that day count as placed).
    Verdict refusal(int e, int s, int day, int limit) const;

    void place(int e, int s, int day);
    // One pass of the assign command over the state: every employee in the order of the
    // "Priority" index brought up to his minimum hours (`useMaximum`: maximum). Returns the rows
    // it adds, in the order it adds them.
    QList<Assignment> pass(bool useMaximum);

private:
    struct EmployeeState
    {
        const Employee *row = nullptr;
        int category = -1;
        qint64 ms = 0;                            // placed, whole milliseconds
        int hours = 0;                            // ms rounded as the rules round
        std::vector<quint64> placed;              // sorted keys of (schedule, day)
        std::vector<int> dayZero;                 // sorted schedules of working exceptions on day 0
        qsizetype availFirst = 0, availCount = 0; // his rows in m_availability, index order
        // Per distinct shift: bit d known, bit 8 + d available on weekday d (0..7).
        mutable std::vector<quint16> availCache;
    };
    struct ScheduleState
    {
        const Schedule *row = nullptr;
        int category = -1;
        bool offeredByHand = false; // a shift with both times
        int shift = -1;             // distinct shift times, -1 without a shift
        qint64 startMs = 0, endMs = 0, lengthMs = 0;
        int hours = 0;
        int needed = 0;
        quint16 runMask = 0;  // bit d: the Days text names weekday d
        quint16 fullMask = 0; // bit d: full on weekday d
        int headCount[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        std::vector<qint8> days; // the Days text's weekdays, in the order written
    };
    static quint64 placeKey(int s, int day) { return (quint64(quint32(s)) << 32) | quint32(day); }
    void count(int s, int day, int people);
    bool closed(int s) const;

    const Snapshot &m_snapshot;
    std::vector<EmployeeState> m_employees;
    std::vector<ScheduleState> m_schedules;
    std::vector<PlacementCore::AvailabilityRow> m_availability;
    std::vector<int> m_order; // employees in the order a pass serves them, once known
    QHash<QString, int> m_employeeIndex;
    QHash<int, int> m_scheduleIndex;
    int m_categories = 0;
    int m_shiftTimes = 0;
};

// Runs one pass over the snapshot and returns the rows it adds, in the order it adds them. The
// snapshot's assignments grow by the same rows, so a second pass continues from there.
QList<Assignment> runPass(Snapshot &snapshot, bool useMaximum);
// The assign command's two passes (minimum, then maximum) on one state, as runPass twice.
QList<Assignment> runBothPasses(Snapshot &snapshot);

} // namespace AutoScheduleCore
