#include "scheduling/PlacementCore.h"

#include "common/TimeUnits.h"

#include <cmath>

namespace PlacementCore {

qint64 shiftLengthMs(const QTime &start, const QTime &end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    const qint64 s = msOf(start);
    const qint64 e = msOf(end);
    // Equal start and end give 0, not 24 hours.
    return e < s ? e - s + TimeUnits::MsPerDay : e - s;
}

bool shiftCoversSlot(const QTime &start, const QTime &end, const QTime &slotStart,
                     const QTime &slotEnd)
{
    const qint64 st = msOf(start), en = msOf(end);
    const qint64 s = msOf(slotStart), e = msOf(slotEnd);
    // For a shift 22:00-06:00 a slot starting at 23:00 is covered and one starting at 01:00 is
    // not.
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

AvailabilityRow AvailabilityRow::fromValues(const QVariant &day, const QVariant &timeFrom,
                                            const QVariant &timeTo)
{
    const auto time = [](const QVariant &v) {
        const QTime t = v.isNull() ? QTime() : v.toTime();
        return t.isValid() ? qint64(t.msecsSinceStartOfDay()) : Null;
    };
    AvailabilityRow r;
    r.day = (day.isValid() && !day.isNull()) ? day.toLongLong() : Null;
    r.timeFrom = time(timeFrom);
    r.timeTo = time(timeTo);
    return r;
}

static int compareNullable(qint64 a, qint64 b)
{
    const bool an = a == AvailabilityRow::Null, bn = b == AvailabilityRow::Null;
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool availabilityIndexLess(const AvailabilityRow &a, const AvailabilityRow &b)
{
    const int byDay = compareNullable(a.day, b.day);
    if (byDay != 0)
        return byDay < 0;
    return compareNullable(a.timeFrom, b.timeFrom) < 0;
}

bool windowCovers(qint64 timeFrom, qint64 timeTo, qint64 s, qint64 e)
{
    if (timeTo == AvailabilityRow::Null)
        return false;
    const qint64 from = timeFrom == AvailabilityRow::Null ? 0 : timeFrom;
    const qint64 to = timeTo < from ? timeTo + TimeUnits::MsPerDay : timeTo;
    if (e < s)
        e += TimeUnits::MsPerDay;
    return from <= s && to >= e;
}

bool isAvailable(const AvailabilityRow *rows, qsizetype n, int weekday, qint64 start, qint64 end)
{
    constexpr qint64 Null = AvailabilityRow::Null;
    for (qsizetype i = 0; i < n; ++i)
        if (rows[i].day == Null && rows[i].timeFrom == Null)
            return true;
    for (qsizetype i = 0; i < n; ++i)
        if (rows[i].day != Null && rows[i].day == weekday && rows[i].timeFrom == Null)
            return true;
    // The rows from key (employee, NULL) to key (employee, weekday), in index order.
    for (qsizetype i = 0; i < n; ++i) {
        const AvailabilityRow &r = rows[i];
        if (r.day != Null && r.day > weekday)
            break;
        const bool dayMatches = r.day == Null || r.day == 0 || r.day == weekday;
        if (dayMatches && windowCovers(r.timeFrom, r.timeTo, start, end))
            return true;
    }
    return false;
}

bool isAvailable(const QList<AvailabilityRow> &rows, int weekday, qint64 start, qint64 end)
{
    return isAvailable(rows.constData(), rows.size(), weekday, start, end);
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
