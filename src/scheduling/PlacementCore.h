#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

// The arithmetic under the placement rules, shared by the rules that read the tables one question
// at a time and by automatic scheduling, which loads what it needs once and decides in memory.
// Sharing these functions is what keeps the two in step. Times of day are whole milliseconds
// since midnight, so every comparison and sum is exact.
namespace PlacementCore {

// A time of day in milliseconds; an unset time counts as midnight, as the rules have always
// read one.
inline qint64 msOf(const QTime &t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}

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

// One availability row in integers: the weekday and the two times may be NULL.
struct AvailabilityRow
{
    static constexpr qint64 Null = -1;
    qint64 day = Null;      // as written (1..7, 0 for any day), or Null
    qint64 timeFrom = Null; // ms since midnight, or Null
    qint64 timeTo = Null;   // ms since midnight, or Null

    // From the values of a row as the engine gives them: Day an integer, the times QTime (or
    // anything invalid for NULL).
    static AvailabilityRow fromValues(const QVariant &day, const QVariant &timeFrom,
                                      const QVariant &timeTo);
};

// Primary-index order of availability rows: Day, then TimeFrom, NULL first.
bool availabilityIndexLess(const AvailabilityRow &a, const AvailabilityRow &b);

// Whether the window covers the shift on a time line that runs on past midnight: a value that
// crosses midnight (end before start) has 24 hours added. A window without an end covers nothing.
bool windowCovers(qint64 timeFrom, qint64 timeTo, qint64 startMs, qint64 endMs);

// The availability rule over one employee's rows, given in primary-index order: a row without day
// and start time covers everything; a row for the weekday without start time covers the whole
// day; otherwise a row without day (or day 0) or for the weekday whose window covers the shift.
bool isAvailable(const QList<AvailabilityRow> &rowsInIndexOrder, int weekday, qint64 startMs,
                 qint64 endMs);
bool isAvailable(const AvailabilityRow *rowsInIndexOrder, qsizetype count, int weekday,
                 qint64 startMs, qint64 endMs);

// Whether `at` lies in the punch-in window of a shift that starts at `start`: from `beforeMinutes`
// before the start to `afterMinutes` after it, as real date-times, so a window reaches across
// midnight (a 23:55 shift with 10 minutes after takes 00:04 of the next day). A side of 0 is open
// as far as the start of the shift's day (before) or its end (after).
bool inPunchInWindow(const QDateTime &start, const QDateTime &at, int beforeMinutes,
                     int afterMinutes);

} // namespace PlacementCore
