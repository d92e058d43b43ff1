#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

class TDM;

// The rules that decide whether a person may be put to work at a time, each a question to the
// tables of the data module; none changes data. Day texts are anything DayNumber reads (a code,
// a day name, a column caption holding one). Values are bound as parameters.
//
// A shift whose end is earlier than its start runs past midnight: it counts end - start + 24
// hours, and availability windows may run past midnight the same way.

bool IsAvailable(TDM &dm, const QString &employee, const QString &dayText, const QTime &start,
                 const QTime &end);
// `leaveOut`, when not 0, is the ID of a ScheduledEmployees row that does not count: the row being
// moved, whose own hours and place are about to change.
int ScheduledHours(TDM &dm, const QString &employee, qint64 leaveOut = 0);
bool WouldExceedMaximumHours(TDM &dm, const QString &employee, int hours, qint64 leaveOut = 0);
bool IsScheduleFull(TDM &dm, int schedule, int day, qint64 leaveOut = 0);
// Callers that have no date pass day 0 of the date scale (QDate(1899, 12, 30)).
bool IsAlreadyScheduled(TDM &dm, const QString &employee, int schedule, int day, const QDate &date);
bool HasException(TDM &dm, const QString &employee, int schedule, bool working, const QDate &date);
bool IsWorkingOnDate(TDM &dm, const QString &employee, int schedule, const QDate &date);
// The schedule whose shift covers the slot, -1 when none; on success the slot times become the
// shift's times. Of several, `preferred` when it is one of them (a moved work period keeps its
// own schedule where that runs), else the lowest ScheduleID.
int FindCoveringSchedule(TDM &dm, const QString &dayText, const QString &employee, QTime &slotStart,
                         QTime &slotEnd, int preferred = -1);
// The schedule's shift times; false (and the values left alone) when there is none.
bool GetScheduleTimes(TDM &dm, int schedule, QTime &start, QTime &end);
QString GetEmployeeCategory(TDM &dm, const QString &employee);
QString GetEmployeeManager(TDM &dm, const QString &employee);
int GetEmployeeColor(TDM &dm, const QString &employee);
int GetCategoryColor(TDM &dm, const QString &category);
// A shift the weekly template gives an employee on a date, as date-times: one whose end is not
// after its start ends the next day.
struct ScheduledShift
{
    int schedule = -1;
    QDateTime start;
    QDateTime end;
};
// The employee's shifts of the weekly template that start on the dates from `first` to `last`,
// by start (then schedule).
QList<ScheduledShift> ScheduledShifts(TDM &dm, const QString &employee, const QDate &first,
                                      const QDate &last);
// Whether the logged-in user may punch in now, by the clock-in windows around the start of the
// shifts the template gives him (PlacementCore::inPunchInWindow). Yesterday's and tomorrow's
// shifts count too, where a window reaches across midnight.
bool MayClockInNow(TDM &dm);

struct Placement
{
    bool ok = false;
    QString message; // the refusal, when not ok
    int schedule = -1;
    QTime start, end;
    int day = 0;
};

// The rule applied when a user adds a person at a time: the schedule that covers the slot
// (FindCoveringSchedule), then the checks of CheckPlacementOn; the first refusal ends it.
Placement CheckPlacement(TDM &dm, const QString &employee, const QString &dayText,
                         const QTime &slotStart, const QTime &slotEnd, const QDate &date);
// Placing the employee by hand on the schedule on weekday `day` of the date (day 0 of the date
// scale when there is none): PlacementChecks::decide in its by-hand mode, each fact asked of the
// tables. `leaveOut`, when not 0, is a ScheduledEmployees row being moved there: its hours and
// its place in the head count do not count.
Placement CheckPlacementOn(TDM &dm, const QString &employee, int schedule, int day,
                           const QDate &date, qint64 leaveOut = 0);

// Placement rules' shared pieces.
namespace PlacementRules {
constexpr int White = 16777215;
QDate dayZero(); // 30 December 1899
} // namespace PlacementRules
