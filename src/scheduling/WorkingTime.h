#pragma once

#include <QString>

#include <vector>

class TConfig;

// The working-time rules of the business (shared settings, section "WorkingTime"), as placing a
// shift on the weekly template asks them. The template repeats every week: a shift starts on
// its weekday at its start time and runs its length (PlacementCore::weekStartMs), and a shift
// belongs to the day it starts on. Each rule is off at 0.
namespace WorkingTime {

struct Rules
{
    int minimumRestMinutes = 0; // from the end of one shift to the start of the next
    int maximumDaysInRow = 0;   // days on which a shift starts, one after the other
    int maximumHoursIn7Days = 0;
    bool oneShiftPerDay = false;

    bool any() const
    {
        return minimumRestMinutes > 0 || maximumDaysInRow > 0 || maximumHoursIn7Days > 0 ||
               oneShiftPerDay;
    }
    static Rules of(const TConfig &config);
};

// In the order they are asked; the first one broken is the answer.
enum class Rule { None, OneShiftPerDay, MinimumRest, DaysInRow, HoursIn7Days };

// One of his other shifts on the repeating week.
struct Shift
{
    qint64 startMs = 0; // from the start of Sunday
    qint64 lengthMs = 0;
    int tag = -1; // the caller's own number for it, handed back in a breach
};

struct Breach
{
    Rule rule = Rule::None;
    int other = -1;           // the tag of the other shift the breach is with; -1 for none
    bool otherBefore = false; // the rest: the other shift ends before the new one starts
    qint64 figure = 0;        // the rest or the hours in milliseconds, or the days in a row
};

// The first rule that placing a shift from `startMs` for `lengthMs` on the repeating week
// breaks, beside `others` (none of which overlaps it) and `placedMs`, his weekly hours on the
// template. On a week that repeats, every 7 days running hold his whole weekly hours, and
// working all seven days is an unending run of days (figure 7).
Breach check(const Rules &rules, const std::vector<Shift> &others, qint64 placedMs, qint64 startMs,
             qint64 lengthMs);

// What placing by hand and dragging say, naming the rule, the other shift (its name and weekday,
// as DayName gives them) and the figures: "Only 9 h 30 min rest after the Late shift on Tuesday
// (11 h required)."
QString message(const Breach &breach, const Rules &rules, const QString &otherShift,
                int otherWeekday);

// A length as the messages give it: "9 h 30 min", "11 h", "45 min".
QString durationText(qint64 ms);

} // namespace WorkingTime
