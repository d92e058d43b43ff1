#pragma once

#include "scheduling/PlacementChecks.h"
#include "scheduling/PlacementCore.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVariant>

// Automatic scheduling decided in memory. Everything one pass asks of the tables is loaded once
// into a Snapshot; the pass then takes exactly the decisions the rules take when they query the
// tables for each check (the scheduling tests compare the two on a generated business).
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
};

struct Assignment
{
    int scheduleId = 0;
    QString employeeId;
    int day = 0;
};

struct Snapshot
{
    QList<Employee> employees; // any order; sorted by the pass
    QList<Schedule> schedules; // any order; sorted by the pass
    QHash<QString, QList<PlacementCore::AvailabilityRow>> availability; // any order
    QList<Assignment> assignments;                                      // the template as it stands
    // Approved working exceptions that cover the day the pass asks about (day 0 of the date
    // scale): they count as already scheduled.
    QSet<QPair<QString, int>> workingExceptionsOnDayZero; // (employee, schedule)
};

// The weekly template as a pass sees it, and the pass's decision for one candidate. Automatic
// scheduling asks nothing else before it places someone, and the placement explanation asks the
// same, so the two cannot disagree.
class TemplateState
{
public:
    explicit TemplateState(const Snapshot &snapshot);

    const Employee *employee(const QString &id) const;
    const Schedule *schedule(int id) const;
    // Whole weekly hours of the employee's placements whose schedule and shift exist.
    int hours(const QString &employee) const;
    // Whether the employee has the limit's hours already: a pass gives him nothing more.
    bool hasReached(const Employee &employee, int limit) const;
    // Whether the schedule is offered to the employee at all: its shift exists and its category
    // is offered to his (PlacementChecks::categoryOffers; by default as a pass offers it).
    bool offers(const Employee &employee, const Schedule &schedule,
                PlacementChecks::Mode mode = PlacementChecks::Mode::Assign) const;
    // Whether the schedule's Days text names the weekday.
    bool runsOn(const Schedule &schedule, int day) const;
    // Whether the template has the employee on the schedule that weekday.
    bool isPlaced(const QString &employee, int schedule, int day) const;
    // Whether his availability covers the shift that weekday.
    bool available(const Employee &employee, int day, const QTime &start, const QTime &end) const;
    // Whether the schedule has its people that weekday.
    bool isFull(const Schedule &schedule, int day) const;
    // The first check that refuses placing the employee on the schedule on weekday `day` in a
    // pass that fills up to `limit` hours (PlacementChecks::decide, as the assign command asks).
    PlacementChecks::Verdict refusal(const Employee &employee, const Schedule &schedule, int day,
                                     int limit) const;

    void place(const Assignment &assignment);

private:
    struct Availability
    {
        QList<PlacementCore::AvailabilityRow> rows; // in index order
        QHash<quint64, bool> answers;               // (weekday, start, end) -> available
    };

    const Snapshot &m_snapshot;
    QHash<QString, const Employee *> m_employees;
    QHash<int, const Schedule *> m_schedules;
    QHash<int, int> m_dayMask; // schedule -> bit d set for each weekday d its Days text names
    QHash<QString, qint64> m_msByEmployee;
    QHash<qint64, int> m_headCount; // schedule * 8 + day
    QSet<QPair<QPair<int, int>, QString>> m_placed;
    mutable QHash<QString, Availability> m_availability;
};

// Runs one pass over the snapshot and returns the rows it adds, in the order it adds them. The
// snapshot's assignments grow by the same rows, so a second pass continues from there.
QList<Assignment> runPass(Snapshot &snapshot, bool useMaximum);

} // namespace AutoScheduleCore
