/*
 * Converts Qt dates and times to and from two forms: a count of days with the time of day as its
 * fraction, and fixed-format text. Invalid values go out as 0.0 or as empty text, and text that
 * cannot be read comes back as an invalid value. In the day count, 0.0 is also midnight of the
 * epoch day, so an invalid value does not survive the round trip.
 */
#include "common/DateTimeConv.h"

#include "common/TimeUnits.h"

#include <cmath>

namespace {
constexpr double kMsPerDay = double(TimeUnits::MsPerDay);
}

namespace DayCount {

QDate epoch()
{
    return QDate(1899, 12, 30);
}

double fromDate(const QDate &date)
{
    return date.isValid() ? double(epoch().daysTo(date)) : 0.0;
}

double fromTime(const QTime &time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / kMsPerDay : 0.0;
}

double fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double days = fromDate(dateTime.date());
    const double frac = fromTime(dateTime.time());
    // The fraction is a distance from zero on both sides of the epoch, as the readers truncate and
    // take the absolute remainder. 1899-12-29 06:00 is -1.25; adding instead would give -0.75,
    // which reads back as 18:00 on the 30th.
    return days < 0 ? days - frac : days + frac;
}

QDate toDate(double value)
{
    return epoch().addDays(qint64(std::trunc(value)));
}

QTime toTime(double value)
{
    double frac = std::fabs(value - std::trunc(value));
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    if (ms >= qint64(kMsPerDay))
        ms = qint64(kMsPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime toDateTime(double value)
{
    // Round to the millisecond first so 0.9999999999 does not become 23:59:59.999 of the wrong day.
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    qint64 days = qint64(whole);
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        // The carry moves away from zero, like the fraction: -1.9999999999 becomes -2, midnight of
        // 1899-12-28.
        days += value < 0 ? -1 : 1;
    }
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace DayCount

namespace StorageText {

QString date(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString time(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString dateTime(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QString();
}

QDate parseDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QTime parseTime(const QString &text)
{
    const QString t = text.trimmed();
    QTime r = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!r.isValid())
        r = QTime::fromString(t, QStringLiteral("HH:mm:ss.zzz"));
    return r;
}

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    QDateTime r = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!r.isValid())
        r = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!r.isValid()) {
        // A date alone counts as midnight of that day.
        const QDate d = parseDate(t);
        if (d.isValid())
            r = QDateTime(d, QTime(0, 0));
    }
    return r;
}

QTime timeOfValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QTime();
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    // Other types are read as text holding only a time; a date in front makes the result invalid.
    return parseTime(v.toString());
}

} // namespace StorageText
