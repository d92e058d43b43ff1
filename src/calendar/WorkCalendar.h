#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

class TDM;

// An employee's work on real dates: the weekly template with the approved exceptions applied as
// the schedule views apply them. A work period shows on a date when IsWorkingOnDate says so (a
// non-working exception takes the day away); an approved working exception adds its schedule on
// every date it covers.
namespace WorkCalendar {

struct WorkEvent
{
    QString employeeId;
    int scheduleId = 0;
    QString summary;     // the schedule's Description
    QString description; // the work period's Comment, or the exception's Reason and Comments
    QDate date;          // the day the shift starts
    QTime start, end;    // the shift's times

    // Local date-times; a shift whose end is not after its start ends the next day (an equal
    // pair is a shift of no length, as the hours count it).
    QDateTime startsAt() const;
    QDateTime endsAt() const;
};

// The employee's work starting on first .. last, by date, start time and schedule. One event per
// date and schedule: a working exception on a day the template already works adds nothing.
// Schedules without a shift or shift times are left out, as the views leave them out.
QList<WorkEvent> workEvents(TDM &dm, const QString &employee, const QDate &first,
                            const QDate &last);

} // namespace WorkCalendar
