#pragma once

#include "scheduling/WorkingTime.h"

#include <QDate>
#include <QList>
#include <QString>

class TDM;

// The working-time rules asked of the work that is already there, on real dates: the weekly
// template with the approved exceptions applied (WorkCalendar), so that exceptions, hand edits
// and rosters made before a rule was switched on show their breaches. Times are local
// date-times, so a night across a change of the clocks counts the hours really worked. Two
// shifts of one person that share time are always a breach.
namespace WorkingTimeCheck {

enum class Kind { Overlap, OneShiftPerDay, MinimumRest, DaysInRow, HoursIn7Days };

struct Breach
{
    QString employeeId;
    QDate first, last; // the dates it spans
    Kind kind = Kind::Overlap;
    QString text; // the rule and the figures
    // The work it is about: (schedule, date the shift starts) of each shift.
    QList<QPair<int, QDate>> shifts;
};

// Every breach that touches the dates `from` .. `to`, by employee, then by first date. The work
// of the days around them counts where a rule reaches across them (7 days running, a run of
// days in a row).
QList<Breach> breaches(TDM &dm, const WorkingTime::Rules &rules, const QDate &from,
                       const QDate &to);

// The same for one employee.
QList<Breach> breachesOf(TDM &dm, const WorkingTime::Rules &rules, const QString &employee,
                         const QDate &from, const QDate &to);

// "<employee> <first>[..<last>]: <text>", the dates written yyyy-MM-dd.
QString lineOf(const Breach &breach);
// The same without the employee: "<first>[..<last>]: <text>".
QString datedText(const Breach &breach);

// One employee's week, Monday to Sunday, on real dates: the figures the rules are about and the
// breaches, read from the same work and checked by the same code as breaches().
struct Week
{
    QString employeeId;
    QDate monday;
    int shifts = 0;
    qint64 workedMs = 0; // the shifts that start in the week, as really worked
    // The longest run of days on which a shift starts that has a day in the week, counted whole
    // (up to the reach of the check beyond the weeks asked about).
    int daysInRow = 0;
    // The shortest rest before one of the week's shifts, from the end of the shift before it
    // (which may be in the week before); 0 when two share time, -1 when there is none.
    qint64 shortestRestMs = -1;
    QList<Breach> breaches; // every breach that touches the week
};

// Every week from the one of `from` to the one of `to` in which the employee (empty: every
// employee) has a shift or a breach, by week and then employee.
QList<Week> weeks(TDM &dm, const WorkingTime::Rules &rules, const QString &employee,
                  const QDate &from, const QDate &to);

// Beside the understaffing check: each breach of the rules that are on in the coming week (today
// and the six days after it) goes to the employee's manager as a staff message, "Working time: "
// and its line, unless the same was posted since yesterday (PostStaffMessage). Nothing is read
// while every rule is off. Returns the number of messages posted.
int PostComingWeeksBreaches(TDM &dm);

} // namespace WorkingTimeCheck
