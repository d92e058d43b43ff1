#include "common/DateTimeConv.h"

#include "common/TimeUnits.h"

#include <cmath>

namespace {
constexpr double kMsPerDay = double(TimeUnits::MsPerDay);

// The stored forms read by hand, digit by digit: the general parser costs microseconds a value,
// and a large table holds hundreds of thousands. Anything but the exact layout, or a value out of
// range, is left to the general parser, so what is accepted stays exactly as before.
int digits(QStringView text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

// "yyyy-MM-dd" at `at`.
QDate storedDate(QStringView text, qsizetype at)
{
    if (text.size() < at + 10 || text[at + 4] != u'-' || text[at + 7] != u'-')
        return QDate();
    const int y = digits(text, at, 4), m = digits(text, at + 5, 2), d = digits(text, at + 8, 2);
    return (y < 0 || m < 0 || d < 0) ? QDate() : QDate(y, m, d);
}

// "HH:mm:ss" or "HH:mm:ss.zzz" at `at`, to the text's end.
QTime storedTime(QStringView text, qsizetype at)
{
    const qsizetype n = text.size() - at;
    if ((n != 8 && n != 12) || text[at + 2] != u':' || text[at + 5] != u':')
        return QTime();
    const int h = digits(text, at, 2), m = digits(text, at + 3, 2), s = digits(text, at + 6, 2);
    int ms = 0;
    if (n == 12 && (text[at + 8] != u'.' || (ms = digits(text, at + 9, 3)) < 0))
        return QTime();
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return QTime();
    return QTime(h, m, s, ms);
}

} // namespace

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
    if (text.size() == 10) {
        const QDate d = storedDate(text, 0);
        if (d.isValid())
            return d;
    }
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QTime parseTime(const QString &text)
{
    const QTime fast = storedTime(text, 0);
    if (fast.isValid())
        return fast;
    const QString t = text.trimmed();
    QTime r = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!r.isValid())
        r = QTime::fromString(t, QStringLiteral("HH:mm:ss.zzz"));
    return r;
}

QDateTime parseDateTime(const QString &text)
{
    if ((text.size() == 19 || text.size() == 23) && text[10] == u' ') {
        const QDate d = storedDate(text, 0);
        const QTime t = storedTime(text, 11);
        if (d.isValid() && t.isValid()) {
            const QDateTime fast(d, t);
            // A local time that does not exist (the hour the clocks skip) is invalid either way;
            // the general parser says so.
            if (fast.isValid())
                return fast;
        }
    }
    const QString t = text.trimmed();
    QDateTime r = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!r.isValid())
        r = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!r.isValid()) {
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
