#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

// The arithmetic under the placement rules, shared by the rules that read the tables one question
// at a time and by automatic scheduling, which loads what it needs once and decides in memory.
// Sharing these functions is what keeps the two in step.
namespace PlacementCore {

// Length of a shift. One whose end is earlier than its start runs past midnight (22:00-06:00 is
// 8 hours). A shift without both times counts nothing, as a sum over NULL does.
qint64 shiftLengthMs(const QTime &start, const QTime &end);

// Whole hours of a sum of shift lengths: the nearest whole number, a half going to the even one
// (37.5 -> 38, 36.5 -> 36).
int roundedHours(qint64 totalMs);
int roundHalfEven(double value);

// Whether a shift covers a slot of the grid (times of day). A shift past midnight covers the slots
// from its start to midnight.
bool shiftCoversSlot(const QTime &start, const QTime &end, const QTime &slotStart,
                     const QTime &slotEnd);

// One availability row: Day and the two times may be NULL (invalid QVariant).
struct AvailabilityRow
{
    QVariant day;      // int 1..7 (0 is kept as written), or null
    QVariant timeFrom; // QTime or null
    QVariant timeTo;   // QTime or null
};

// Primary-index order of availability rows: Day, then TimeFrom, NULL first.
bool availabilityIndexLess(const AvailabilityRow &a, const AvailabilityRow &b);

// Whether the window covers the shift on a time line that runs on past midnight: a value that
// crosses midnight (end before start) has 24 hours added. A window without an end covers nothing.
bool windowCovers(const QVariant &timeFrom, const QVariant &timeTo, const QTime &start,
                  const QTime &end);

// The availability rule over one employee's rows, given in primary-index order: a row without day
// and start time covers everything; a row for the weekday without start time covers the whole
// day; otherwise a row without day (or day 0) or for the weekday whose window covers the shift.
bool isAvailable(const QList<AvailabilityRow> &rowsInIndexOrder, int weekday, const QTime &start,
                 const QTime &end);

// Whether `at` lies in the punch-in window of a shift that starts at `start`: from `beforeMinutes`
// before the start to `afterMinutes` after it, as real date-times, so a window reaches across
// midnight (a 23:55 shift with 10 minutes after takes 00:04 of the next day). A side of 0 is open
// as far as the start of the shift's day (before) or its end (after).
bool inPunchInWindow(const QDateTime &start, const QDateTime &at, int beforeMinutes,
                     int afterMinutes);

} // namespace PlacementCore
