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

// The zone field goes, and brackets that held nothing else with it, and the comma that set it
// apart ("h:mm:ss a, zzzz"): left behind, it would end every time written, and Qt reads no time
// back where a comma follows some AM/PM markers.
QString withoutZone(QString f)
{
    f.remove(QRegularExpression(QStringLiteral("\\s*[(\\[]\\s*t+\\s*[)\\]]")));
    f.remove(QRegularExpression(QStringLiteral("\\s*,?\\s*\\bt+\\b")));
    return f.trimmed();
}

// The zone field as earlier builds removed it, its brackets left behind.
QString withoutZoneOnly(QString f)
{
    f.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return f.trimmed();
}

// Where the last run of `letter` outside quotes ends (the index after it); -1 when none.
qsizetype endOfLastField(const QString &pattern, QChar letter)
{
    qsizetype end = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted; // a doubled quote toggles twice: a literal quote, still outside
        } else if (!quoted && c == letter) {
            while (i + 1 < pattern.size() && pattern.at(i + 1) == letter)
                ++i;
            end = i + 1;
        }
    }
    return end;
}

// The day-period fields "B" and "b" of newer locale data (Taiwan's "Bh:mm:ss": 下午3:04:05) as
// the AM/PM field Qt writes and reads; Qt would write the letter itself before a 24-hour time.
QString withDayPeriodAsAmPm(const QString &f)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char('B') || c == QLatin1Char('b'))) {
            while (i + 1 < f.size() && f.at(i + 1) == c)
                ++i;
            out += QLatin1String("AP");
        } else {
            out += c;
        }
    }
    return out;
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

QString shortDateFormatOf(const QLocale &locale)
{
    return NormaliseShortDateFormat(widenYear(locale.dateFormat(QLocale::ShortFormat)));
}

QString longTimeFormatOf(const QLocale &locale)
{
    return withDayPeriodAsAmPm(withoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QString widenTimeFormat(const QString &pattern, bool seconds, bool milliseconds)
{
    QString p = pattern;
    if ((seconds || milliseconds) && endOfLastField(p, QLatin1Char('s')) < 0) {
        const qsizetype at = endOfLastField(p, QLatin1Char('m'));
        if (at >= 0)
            p.insert(at, QLatin1String(":ss"));
    }
    if (milliseconds && endOfLastField(p, QLatin1Char('z')) < 0) {
        const qsizetype at = endOfLastField(p, QLatin1Char('s'));
        if (at >= 0)
            p.insert(at, QLatin1String(".zzz"));
    }
    return p;
}

QString shortDateFormat()
{
    if (!g_shortDate.isEmpty())
        return g_shortDate;
    return shortDateFormatOf(QLocale::system());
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
    return longTimeFormatOf(QLocale::system());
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
    const QLocale locale = QLocale::system();
    QTime time = locale.toTime(text.trimmed(), longTimeFormat());
    if (!time.isValid() && g_longTime.isEmpty()) {
        const QString earlier = withoutZoneOnly(locale.timeFormat(QLocale::LongFormat));
        if (earlier != longTimeFormat())
            time = locale.toTime(text.trimmed(), earlier);
    }
    return time;
}

} // namespace LocaleFormats
