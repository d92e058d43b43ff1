#pragma once

#include "schedule_window/logic/ViewLogic.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class TDM;

// The data side of a schedule fill: the rows a view shows, read from the tables, turned into the
// items ViewLogic lays out. No widget is involved, so the same code serves the window, the tests
// and the benchmark.
//
// A fill reads each thing once: one work-period query and one exception query, each with the
// colours of its rows' people and their categories joined to it (GetEmployeeColor and
// GetCategoryColor of GetEmployeeCategory, with exactly the answers of the look-ups), and the
// approved exceptions that decide who is off on the shown dates (IsWorkingOnDate, answered from
// that read in memory). It reads nothing of people it shows nothing of. Every value reaches the
// SQL as a bound parameter.
namespace ScheduleFill {

// What the items of a fill and the columns of a people view call their people and schedules:
// every employee's ID and stored names and every schedule's description, read once, with their
// forms (ViewLogic::personForms, scheduleForms) worked out once.
class PeopleNames
{
public:
    static PeopleNames load(TDM &dm);
    const QHash<QString, QStringList> &personForms() const { return m_personForms; }
    const QHash<QString, QStringList> &scheduleForms() const { return m_scheduleForms; }
    // EmployeeID -> the person's name in words ("Anna Kowalski"), for a screen reader.
    const QHash<QString, QString> &spoken() const { return m_spoken; }

private:
    QHash<QString, QStringList> m_personForms;
    QHash<QString, QStringList> m_scheduleForms;
    QHash<QString, QString> m_spoken;
};

// IsWorkingOnDate for the dates of one fill: the Working value of the first (by ID) approved
// exception of the person and schedule that covers the date, true when there is none.
class WorkingDays
{
public:
    // Reads the approved exceptions touching first .. last, of one person when `employeeId` is
    // not empty, of those `people` when that is not empty. A date outside that range, or someone
    // else, is asked of the table directly.
    static WorkingDays load(TDM &dm, const QDate &first, const QDate &last,
                            const QString &employeeId = QString(), const QStringList &people = {});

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
    QSet<QString> m_people;
    // (EmployeeID, ScheduleID) -> that pair's exceptions in ID order.
    QHash<QPair<QString, qint64>, QList<Exception>> m_exceptions;
};

// EmployeeID -> the person's name in words ("Anna Kowalski"), for a screen reader.
QHash<QString, QString> spokenNames(TDM &dm);

// Row ID -> the description of the row's schedule, shown on its items.
using ScheduleNames = QHash<int, QString>;

// The work periods (ScheduledEmployees with their schedule's shift) that match the filter's
// person or people and day, in ID order, with the colours of their people.
QList<ViewLogic::WorkPeriodRow> loadWorkPeriods(TDM &dm, const ViewLogic::ScheduleFilter &filter,
                                                ScheduleNames *names = nullptr);

// The approved exceptions of the filter's person or people that touch first .. last, with their
// schedule's shift times and their people's colours, in ID order.
QList<ViewLogic::ExceptionRow> loadExceptions(TDM &dm, const ViewLogic::ScheduleFilter &filter,
                                              ScheduleNames *names = nullptr);

// Whether a view's columns leave the person unnamed (one day, one week, the month), so that each
// item says whose it is.
bool itemsNamePerson(ViewLogic::GridState state);

// Every item of a time-grid view (not the month view): the work periods, then the exceptions.
// `person` is the person box's text (empty: nobody in particular); `people`, when not empty,
// keeps to those people's items (the columns in sight of a people view); `names`, when given, is
// the fill's read of the people's names (else it is read here). Below the kind marker, which
// stays the first line, an item names its person (where the view's columns do not) and its
// schedule. Its title, what it shows first when narrow, is what tells it from its neighbours:
// the person where the view shows everybody's days, else the schedule.
QList<ViewLogic::PlannerItem> gridItems(TDM &dm, const ViewLogic::GridLayout &layout,
                                        const QString &person, const QStringList &people = {},
                                        const PeopleNames *names = nullptr);

// Every item of the month view over the calendar's days first .. last: the exceptions, then the
// work periods day by day.
QList<ViewLogic::PlannerItem> monthItems(TDM &dm, const QDate &first, const QDate &last,
                                         const QString &person);

} // namespace ScheduleFill
