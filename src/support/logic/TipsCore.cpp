/*
 * Holds the texts of the main window's tips and the arithmetic for stepping through such a list.
 * FirstTip() turns a starting number into one that can be shown, and NextTip() moves on from
 * there, going back to 1 after the last. Both work on numbers alone and take the count from the
 * caller, so they are not tied to this list's length.
 */
#include "support/logic/TipsCore.h"

namespace TipsCore {

// Built on the first call and shared afterwards, so the reference stays valid. A tip's number is
// its place here: with 33 entries, tips 1 to 32 can be shown. A text added at the end keeps the
// other numbers, while one put in between shifts all after it. "True" has to stay first, so that
// no real tip lands on the skipped place 0.
const QStringList &MainWindowTips()
{
    // The texts are shown as they stand, trailing blanks included.
    static const QStringList tips{
        QStringLiteral("True"),
        QStringLiteral("Press the F1 key on any screen to get help."),
        QStringLiteral("Rostavo can be used to automatically schedule employees or to manually "
                       "schedule employees."),
        QStringLiteral("Employees and other data is entered in the Data Manager."),
        QStringLiteral(
            "Shifts are ways the work day can be divided up into specific time periods."),
        QStringLiteral("Schedules are different ways employees can be assigned to shifts."),
        QStringLiteral("Categories are used to group employees into different types."),
        QStringLiteral("To change your log in password choose FIle | Change Password from the main "
                       "menu."),
        QStringLiteral("The scheduler grid shows a list of times and any people that are scheduled "
                       "at those times. "),
        QStringLiteral("When changing the person, the schedule will update to show all shifts for "
                       "that person."),
        QStringLiteral("Click the down arrow to the right the Date field to bring up a small "
                       "calendar."),
        QStringLiteral("When changing the date, the schedule will show all shifts on the selected "
                       "date."),
        QStringLiteral("The Configuration screen allows global configuration settings to be "
                       "changed."),
        QStringLiteral("The Weekly view shows all the selected person's shifts for the week."),
        QStringLiteral("The People view shows the shifts of all people on the selected day."),
        QStringLiteral("The People Week view shows the shifts for all people in the current week."),
        QStringLiteral("The Schedule Report feature sends the current schedule to the chosen "
                       "printer."),
        QStringLiteral("When the Use Time Clock option is set the software can be used as an "
                       "employee time clock by ordinary employees."),
        QStringLiteral("Rostavo can be set to automatically rotate your shifts."),
        QStringLiteral("Add a new shift by right clicking the mouse at the desired time on the "
                       "schedule grid."),
        QStringLiteral("To delete a shift, click on the shift then right click and choose Delete "
                       "Work Period from the pop up menu. "),
        QStringLiteral("To move a shift just drag the entire shift to another location on the "
                       "schedule."),
        QStringLiteral("Set the Show Current Time option to show a yellow line in the schedule at "
                       "the current time."),
        QStringLiteral("Reports can be exported to different formats by previewing and then "
                       "saving."),
        QStringLiteral("With the report designer you can create your own unique reports or edit "
                       "existing ones."),
        QStringLiteral("Data can be imported and exported via CSV format in the Data Manager."),
        QStringLiteral("Data can be backed up and restored from the Data Manager."),
        QStringLiteral("The Data Manager can be used to run complex SQL queries."),
        QStringLiteral("Avoid data corruption problems by always shutting down normally."),
        QStringLiteral("Corrupted tables can easily be re-indexed in the Data Manager."),
        QStringLiteral("To accommodate schedule exceptions for vacations, leave and sick days you "
                       "can create exception records."),
        QStringLiteral("To put someone on the schedule where they are not ordinarily scheduled, "
                       "right click on the day and within the time range on the schedule and "
                       "choose Add Exception to Schedule from the pop up menu."),
        QStringLiteral("To take someone off the schedule when they would ordinarily be scheduled, "
                       "right click on the schedule item on the schedule grid and choose Delete "
                       "Exception From Schedule from the pop up menu."),
    };
    return tips;
}

// With the 33 entries above, 5 gives 6 and 32 gives 1, as 33 is not below the count. An index
// already past the end, such as 100, also returns to 1. For a count of 1 or less the answer is
// still 1, so a caller needs at least two entries before using it as an index.
quint16 NextTip(quint16 index, int count)
{
    // The sum is computed as int and cut back to 16 bits, so 65535 becomes 0, which the next line
    // turns into 1.
    const quint16 next = quint16(index + 1);
    return next == 0 || next >= count ? 1 : next;
}

// Of 33 entries, 32 is kept, while 33 and 0 become 1. As in NextTip(), the result is 1 even for an
// empty list.
quint16 FirstTip(quint16 startingTip, int count)
{
    return startingTip == 0 || startingTip >= count ? 1 : startingTip;
}

} // namespace TipsCore
