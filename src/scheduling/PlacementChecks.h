#pragma once

#include "scheduling/PlacementCore.h"
#include "scheduling/WorkingTime.h"

#include <QString>

// The placement checks, in their one order, for every place that decides whether a person may
// work a schedule on a day: placing by hand (CheckPlacementOn, over the tables), the assign
// command (AutoScheduleCore::TemplateState, in memory) and the explanation of both. Each caller
// supplies the facts its own way; the order of the questions and what each answer means is
// written here alone.
namespace PlacementChecks {

// In the order the checks are made; the first that applies is the answer.
enum class Verdict {
    WouldBePlaced,
    NoCoveringSchedule,  // not a schedule the employee is offered, no shift, or not on that day
    NonWorkingException, // an approved day off from the schedule on the date
    AlreadyScheduled,    // placed there already (the weekly template or a working exception)
    NotAvailable,
    OverlapsShift, // another shift he has on the template shares some of its time
    // The working-time rules that are on (WorkingTime), in their order.
    SecondShiftOfDay,
    RestTooShort,
    TooManyDaysInRow,
    TooManyHoursIn7Days,
    TooManyHours,
    ScheduleFull,
};

// Where the two ways of placing differ.
enum class Mode {
    // By hand: every schedule of the employee's category and those without one; refused when
    // the shift would take him past his maximum hours.
    ByHand,
    // The assign command: schedules without a category go only to employees without one; a pass
    // gives nothing more once he has its limit of hours (the last shift may carry him past it,
    // never past his maximum).
    Assign,
};

// Whether a schedule of category `scheduleCategory` is offered to an employee of
// `employeeCategory`, the categories numbered (-1: none).
inline bool categoryOffers(Mode mode, int employeeCategory, int scheduleCategory)
{
    if (employeeCategory < 0 || scheduleCategory == employeeCategory)
        return true;
    return mode == Mode::ByHand && scheduleCategory < 0;
}

// The same for the categories' names (empty: none).
inline bool categoryOffers(Mode mode, const QString &employeeCategory,
                           const QString &scheduleCategory)
{
    return categoryOffers(
        mode, employeeCategory.isEmpty() ? -1 : 0,
        scheduleCategory.isEmpty() ? -1 : (scheduleCategory == employeeCategory ? 0 : 1));
}

// Whether a pass of the assign command that fills up to `limit` hours has given him enough.
inline bool passReached(qint64 placedMs, int limit)
{
    return PlacementCore::roundedHours(placedMs) >= limit;
}

// Whether the hours refuse another shift: his weekly hours with it would pass his maximum (the
// whole sum rounded, as his weekly hours always read), or, assigning, the pass has given him
// its limit already.
inline bool hoursRefuse(Mode mode, qint64 placedMs, qint64 shiftMs, int limit, int maximum)
{
    if (maximum < PlacementCore::roundedHours(placedMs + shiftMs))
        return true;
    return mode == Mode::Assign && passReached(placedMs, limit);
}

// The checks over `facts`, which answers, each asked only when the one before let it through:
//   bool offered()       the schedule has a shift (by hand: with both its times) and is offered
//                        to the employee's category
//   bool dayOff()        an approved time-off exception from it covers the date
//   bool alreadyPlaced() the template has him there that weekday, or a working exception does
//   bool runsOn()        the schedule's days name the weekday
//   bool available()     his availability covers the shift that weekday
//   bool overlaps()      another shift he has on the template shares some of this one's time
//                        (real times on the repeating week, past midnight too)
//   WorkingTime::Rule workingTime()
//                        the first working-time rule the shift would break beside his other
//                        shifts on the template (WorkingTime::check), or None
//   qint64 placedMs()    his weekly hours on the template, in milliseconds
//   qint64 shiftMs()     the shift's length
//   int limit()          the pass's limit of hours when assigning (unused by hand)
//   int maximum()        his maximum hours
//   bool full()          the schedule has its people that weekday
// An approved working exception on a day the schedule does not run is placed work all the same,
// as the views show it.
//
// Each fact is a question the caller answers its own way: over the tables one query at a time
// (placing by hand), or over numbered arrays in memory (AutoScheduleCore::TemplateState, for the
// assign command's inner loop and the explanation). Nothing here builds a text; the refusal's
// message (PlacementMessages) is made only by whoever shows it. A verdict places only when every
// fact lets it through, so a caller may pass over candidates that a fact refuses whatever the
// others say (a schedule full on every day it runs, a category not offered).
template <class Facts> Verdict decide(Mode mode, const Facts &facts)
{
    if (!facts.offered())
        return Verdict::NoCoveringSchedule;
    if (facts.dayOff())
        return Verdict::NonWorkingException;
    if (facts.alreadyPlaced())
        return Verdict::AlreadyScheduled;
    if (!facts.runsOn())
        return Verdict::NoCoveringSchedule;
    if (!facts.available())
        return Verdict::NotAvailable;
    if (facts.overlaps())
        return Verdict::OverlapsShift;
    switch (facts.workingTime()) {
    case WorkingTime::Rule::None:
        break;
    case WorkingTime::Rule::OneShiftPerDay:
        return Verdict::SecondShiftOfDay;
    case WorkingTime::Rule::MinimumRest:
        return Verdict::RestTooShort;
    case WorkingTime::Rule::DaysInRow:
        return Verdict::TooManyDaysInRow;
    case WorkingTime::Rule::HoursIn7Days:
        return Verdict::TooManyHoursIn7Days;
    }
    if (hoursRefuse(mode, facts.placedMs(), facts.shiftMs(), facts.limit(), facts.maximum()))
        return Verdict::TooManyHours;
    if (facts.full())
        return Verdict::ScheduleFull;
    return Verdict::WouldBePlaced;
}

} // namespace PlacementChecks
