#pragma once

#include "schedule_window/logic/ViewLogic.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class TDM;

// The data side of a schedule fill: the rows a view shows, read from the tables, turned into the
// items ViewLogic lays out. No widget is involved, so the same code serves the window, the tests
// and the benchmark.
//
// A fill reads each thing once: one work-period query, one exception query, the colours of every
// employee and category, and the approved exceptions that decide who is off on the shown dates.
// Everything the rules ask per row (GetEmployeeColor, GetCategoryColor of GetEmployeeCategory,
// IsWorkingOnDate) is then answered from those reads in memory, with exactly the answers the
// per-row queries give. Every value reaches the SQL as a bound parameter.
namespace ScheduleFill {

// The colour look-ups of the placement rules over one read of Employees and Categories, and the
// people's names from the same read.
class ColorBook
{
public:
    static ColorBook load(TDM &dm);

    // GetEmployeeColor: white for an unknown employee or an empty colour.
    int employeeColor(const QString &employeeId) const;
    // GetCategoryColor(GetEmployeeCategory(employeeId)).
    int categoryColorOf(const QString &employeeId) const;
    // Every employee's ID and stored names.
    QList<ViewLogic::PersonName> names() const;

private:
    struct Employee
    {
        QString category;
        int color = ViewLogic::kWhite;
        QString firstName;
        QString lastName;
    };
    QHash<QString, Employee> m_employees;
    QHash<QString, int> m_categories;
};

// IsWorkingOnDate for the dates of one fill: the Working value of the first (by ID) approved
// exception of the person and schedule that covers the date, true when there is none.
class WorkingDays
{
public:
    // Reads the approved exceptions touching first .. last, of one person when `employeeId` is
    // not empty. A date outside that range is asked of the table directly.
    static WorkingDays load(TDM &dm, const QDate &first, const QDate &last,
                            const QString &employeeId = QString());

    bool isWorkingOnDate(const QString &employeeId, int scheduleId, const QDate &date) const;

private:
    struct Exception
    {
        QString dateFrom; // stored texts, compared as the SQL compares them
        QString dateTo;
        bool working = false;
    };
    TDM *m_dm = nullptr;
    QDate m_first;
    QDate m_last;
    QString m_employeeId;
    // (EmployeeID, ScheduleID) -> that pair's exceptions in ID order.
    QHash<QPair<QString, qint64>, QList<Exception>> m_exceptions;
};

// EmployeeID -> the person's name in words ("Anna Kowalski"), for a screen reader.
QHash<QString, QString> spokenNames(TDM &dm);

// Row ID -> the description of the row's schedule, shown on its items.
using ScheduleNames = QHash<int, QString>;

// The work periods (ScheduledEmployees with their schedule's shift) that match the filter's
// person and day, in ID order, with the colours of their people.
QList<ViewLogic::WorkPeriodRow> loadWorkPeriods(TDM &dm, const ViewLogic::ScheduleFilter &filter,
                                                const ColorBook &colors,
                                                ScheduleNames *names = nullptr);

// The approved exceptions of the filter's person that touch first .. last, with their schedule's
// shift times, in ID order.
QList<ViewLogic::ExceptionRow> loadExceptions(TDM &dm, const ViewLogic::ScheduleFilter &filter,
                                              const ColorBook &colors,
                                              ScheduleNames *names = nullptr);

// Whether a view's columns leave the person unnamed (one day, one week, the month), so that each
// item says whose it is.
bool itemsNamePerson(ViewLogic::GridState state);

// Every item of a time-grid view (not the month view): the work periods, then the exceptions.
// `person` is the person box's text (empty: nobody in particular). Below the kind marker, which
// stays the first line, an item names its person (where the view's columns do not) and its
// schedule. Its title, what it shows first when narrow, is what tells it from its neighbours:
// the person where the view shows everybody's days, else the schedule.
QList<ViewLogic::PlannerItem> gridItems(TDM &dm, const ViewLogic::GridLayout &layout,
                                        const QString &person);

// Every item of the month view over the calendar's days first .. last: the exceptions, then the
// work periods day by day.
QList<ViewLogic::PlannerItem> monthItems(TDM &dm, const QDate &first, const QDate &last,
                                         const QString &person);

} // namespace ScheduleFill
