#pragma once

#include <QtGlobal>

// The lengths of the day, hour and minute that the time grid, the views and the placement rules
// count with, defined once.
namespace TimeUnits {

constexpr int MinutesPerHour = 60;
constexpr int MinutesPerDay = 24 * MinutesPerHour;
constexpr qint64 MsPerMinute = 60 * 1000;
constexpr qint64 MsPerHour = MinutesPerHour * MsPerMinute;
constexpr qint64 MsPerDay = MinutesPerDay * MsPerMinute;

} // namespace TimeUnits
