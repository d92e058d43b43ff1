#include "scheduling/PlacementCore.h"

#include "common/TimeUnits.h"

#include <cmath>

namespace PlacementCore {

static qint64 msOf(const QTime &t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() : 0;
}

qint64 shiftLengthMs(const QTime &start, const QTime &end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    const qint64 s = msOf(start);
    const qint64 e = msOf(end);
    return e < s ? e - s + TimeUnits::MsPerDay : e - s;
}

bool shiftCoversSlot(const QTime &start, const QTime &end, const QTime &slotStart,
                     const QTime &slotEnd)
{
    const qint64 st = msOf(start), en = msOf(end);
    const qint64 s = msOf(slotStart), e = msOf(slotEnd);
    return en < st ? st <= s : (st <= s && en >= e);
}

int roundHalfEven(double value)
{
    const double fl = std::floor(value);
    const double diff = value - fl;
    if (diff > 0.5)
        return int(fl) + 1;
    if (diff < 0.5)
        return int(fl);
    return (qint64(fl) % 2 == 0) ? int(fl) : int(fl) + 1;
}

int roundedHours(qint64 totalMs)
{
    // Whole hours and the remainder in integers, so a half is exactly a half.
    const qint64 whole = totalMs / TimeUnits::MsPerHour;
    const qint64 rest = totalMs % TimeUnits::MsPerHour;
    if (rest * 2 > TimeUnits::MsPerHour)
        return int(whole + 1);
    if (rest * 2 < TimeUnits::MsPerHour)
        return int(whole);
    return (whole % 2 == 0) ? int(whole) : int(whole + 1);
}

static int compareNullable(const QVariant &a, const QVariant &b, bool asTime)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const qint64 x = asTime ? msOf(a.toTime()) : a.toLongLong();
    const qint64 y = asTime ? msOf(b.toTime()) : b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool availabilityIndexLess(const AvailabilityRow &a, const AvailabilityRow &b)
{
    const int byDay = compareNullable(a.day, b.day, false);
    if (byDay != 0)
        return byDay < 0;
    return compareNullable(a.timeFrom, b.timeFrom, true) < 0;
}

static bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool windowCovers(const QVariant &timeFrom, const QVariant &timeTo, const QTime &start,
                  const QTime &end)
{
    if (isNull(timeTo))
        return false;
    const qint64 from = isNull(timeFrom) ? 0 : msOf(timeFrom.toTime());
    qint64 to = msOf(timeTo.toTime());
    if (to < from)
        to += TimeUnits::MsPerDay;
    const qint64 s = msOf(start);
    qint64 e = msOf(end);
    if (e < s)
        e += TimeUnits::MsPerDay;
    return from <= s && to >= e;
}

bool isAvailable(const QList<AvailabilityRow> &rows, int weekday, const QTime &start,
                 const QTime &end)
{
    for (const AvailabilityRow &r : rows)
        if (isNull(r.day) && isNull(r.timeFrom))
            return true;
    for (const AvailabilityRow &r : rows)
        if (!isNull(r.day) && r.day.toInt() == weekday && isNull(r.timeFrom))
            return true;
    // The rows from key (employee, NULL) to key (employee, weekday), in index order.
    for (const AvailabilityRow &r : rows) {
        if (!isNull(r.day) && r.day.toInt() > weekday)
            break;
        const bool dayMatches = isNull(r.day) || r.day.toInt() == 0 || r.day.toInt() == weekday;
        if (dayMatches && windowCovers(r.timeFrom, r.timeTo, start, end))
            return true;
    }
    return false;
}

bool inPunchInWindow(const QDateTime &start, const QDateTime &at, int beforeMinutes,
                     int afterMinutes)
{
    const QDateTime from = beforeMinutes == 0 ? QDateTime(start.date(), QTime(0, 0))
                                              : start.addSecs(-qint64(beforeMinutes) * 60);
    const QDateTime to = afterMinutes == 0 ? QDateTime(start.date().addDays(1), QTime(0, 0))
                                           : start.addSecs(qint64(afterMinutes) * 60);
    // An open end stops before the next day begins; a limited one takes its last minute whole.
    return at >= from && (afterMinutes == 0 ? at < to : at <= to);
}

} // namespace PlacementCore
