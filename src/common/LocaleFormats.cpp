/*
 * Works out the date and time patterns and passes them to the system locale, which does the
 * formatting and parsing. Formatting and parsing fetch the pattern on every call, so a newly set
 * format takes effect at once. A set format is used exactly as given; normalising, widening and
 * zone removal apply only to the system's own patterns. The two set values are plain globals
 * without a lock.
 */
#include "common/LocaleFormats.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
QString g_shortDate;
QString g_longTime;

QString widenYear(QString f)
{
    // A pattern that already has four is left alone; "d/M/yy" becomes "d/M/yyyy".
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return f;
}

QString withoutZone(QString f)
{
    // "HH:mm:ss t" becomes "HH:mm:ss"; the trim after it matters when the zone came first and
    // leaves a leading blank.
    f.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return f.trimmed();
}
} // namespace

QString NormaliseShortDateFormat(const QString &format)
{
    QString result = format;
    // Four must go before three: "d MMMM yyyy" becomes "d MM yyyy" here, whereas the other order
    // would cut it to "MMM" and stop there, still a name.
    const qsizetype four = result.indexOf(QLatin1String("MMMM"));
    if (four >= 0)
        result.remove(four + 1, 2);
    const qsizetype three = result.indexOf(QLatin1String("MMM"));
    if (three >= 0)
        result.remove(three + 1, 1);
    return result;
}

namespace LocaleFormats {

QString shortDateFormat()
{
    if (!g_shortDate.isEmpty())
        return g_shortDate;
    return NormaliseShortDateFormat(systemShortDateFormat());
}

QString systemShortDateFormat()
{
    return widenYear(QLocale::system().dateFormat(QLocale::ShortFormat));
}

void setShortDateFormat(const QString &format)
{
    g_shortDate = format;
}

QString longTimeFormat()
{
    if (!g_longTime.isEmpty())
        return g_longTime;
    return withoutZone(QLocale::system().timeFormat(QLocale::LongFormat));
}

void setLongTimeFormat(const QString &format)
{
    g_longTime = format;
}

QString formatShortDate(const QDate &date)
{
    return QLocale::system().toString(date, shortDateFormat());
}

QString formatLongTime(const QTime &time)
{
    return QLocale::system().toString(time, longTimeFormat());
}

QDate parseShortDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QLocale locale = QLocale::system();
    QDate date = locale.toDate(trimmed, shortDateFormat());
    // With the system form "dd-MMM-yyyy", "05-03-2024" is read by the first attempt and an English
    // "05-Mar-2024" by this one. When both forms are equal a second attempt could only fail again.
    if (!date.isValid() && systemShortDateFormat() != shortDateFormat())
        date = locale.toDate(trimmed, systemShortDateFormat());
    return date;
}

QTime parseLongTime(const QString &text)
{
    return QLocale::system().toTime(text.trimmed(), longTimeFormat());
}

} // namespace LocaleFormats
