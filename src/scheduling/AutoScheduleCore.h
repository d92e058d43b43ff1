#pragma once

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

// Runs one pass over the snapshot and returns the rows it adds, in the order it adds them. The
// snapshot's assignments grow by the same rows, so a second pass continues from there.
QList<Assignment> runPass(Snapshot &snapshot, bool useMaximum);

} // namespace AutoScheduleCore
