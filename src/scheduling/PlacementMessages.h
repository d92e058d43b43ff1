#pragma once

#include "common/Translate.h"

#include <QString>

// The refusals of the placement rules, as the user reads them: when a person is added by hand
// (CheckPlacement) and when the program explains why someone is not placed. One text per rule.
namespace PlacementMessages {

inline QString noCoveringSchedule()
{
    return QStringLiteral("There is no work scheduled for this employee at this time.");
}
inline QString nonWorkingException()
{
    return QStringLiteral("Person has a non-working exception at this time.");
}
// The one refusal that passes through the translation point.
inline QString alreadyScheduled()
{
    return TranslateText(QStringLiteral("Person cannot be scheduled due to time conflict with "
                                        "work period in selected area."));
}
inline QString notAvailable()
{
    return QStringLiteral("Person is not available to work at this time.");
}
inline QString overlapsShift()
{
    return QStringLiteral("Person already works another shift at this time.");
}
// The working-time rules, as the explanation names them; placing by hand and dragging say more
// (WorkingTime::message).
inline QString secondShiftOfDay()
{
    return QStringLiteral("Person already works a shift that day (at most one shift a day).");
}
inline QString restTooShort()
{
    return QStringLiteral("Person would not have the minimum rest between shifts.");
}
inline QString tooManyDaysInRow()
{
    return QStringLiteral("Person would work more days in a row than allowed.");
}
inline QString tooManyHoursIn7Days()
{
    return QStringLiteral("Person would work more hours in 7 days than allowed.");
}
inline QString tooManyHours()
{
    return QStringLiteral("Person is working too many hours already to work at this time.");
}
inline QString scheduleFull()
{
    return QStringLiteral("There are enough people already working at this time.");
}

} // namespace PlacementMessages
