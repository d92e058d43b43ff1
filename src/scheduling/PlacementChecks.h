#pragma once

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
    TooManyHours,
    ScheduleFull,
};

// Where the two ways of placing differ.
enum class Mode {
    // By hand: every schedule of the employee's category and those without one; refused when
    // the shift would take him past his maximum hours.
    ByHand,
    // The assign command: schedules without a category go only to employees without one; a pass
    // gives nothing more once he has its limit of hours (the last shift may carry him past it).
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

// Whether the hours refuse another shift.
inline bool hoursRefuse(Mode mode, int hoursPlaced, int shiftHours, int limit)
{
    return mode == Mode::ByHand ? limit < hoursPlaced + shiftHours : hoursPlaced >= limit;
}

// The checks over `facts`, which answers, each asked only when the one before let it through:
//   bool offered()       the schedule has a shift (by hand: with both its times) and is offered
//                        to the employee's category
//   bool dayOff()        an approved time-off exception from it covers the date
//   bool alreadyPlaced() the template has him there that weekday, or a working exception does
//   bool runsOn()        the schedule's days name the weekday
//   bool available()     his availability covers the shift that weekday
//   int hoursPlaced()    his whole weekly hours on the template
//   int shiftHours()     the shift's whole hours
//   int limit()          the hours limit (his maximum by hand; the pass's limit when assigning)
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
    if (hoursRefuse(mode, facts.hoursPlaced(), facts.shiftHours(), facts.limit()))
        return Verdict::TooManyHours;
    if (facts.full())
        return Verdict::ScheduleFull;
    return Verdict::WouldBePlaced;
}

} // namespace PlacementChecks
