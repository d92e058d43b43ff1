#include "csv/CsvDates.h"

#include "common/LocaleFormats.h"

#include <QStringList>

namespace {

// A decimal digit of any script (the Arabic-Indic and Persian ones included): its value, else -1.
int digitOf(QChar c)
{
    return c.isDigit() ? c.digitValue() : -1;
}

// The order in which a date format names day, month and year ("dmy"); empty when it lacks one.
QString dateOrder(const QString &format)
{
    QString order;
    for (const QChar c : format.toLower()) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) &&
            !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QString();
}

// A year of two digits in 1950..2049, as a schedule's dates are.
int fullYear(int year, int digits)
{
    if (digits > 2)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

// The short date and long time format of the locale, as the export writes them there.
QString exportedDateFormat(const QLocale &locale)
{
    return locale == QLocale::system() ? LocaleFormats::shortDateFormat()
                                       : LocaleFormats::shortDateFormatOf(locale);
}

QString exportedTimeFormat(const QLocale &locale)
{
    return locale == QLocale::system() ? LocaleFormats::longTimeFormat()
                                       : LocaleFormats::longTimeFormatOf(locale);
}

// The pattern with each field of exactly two digits ("dd", "MM", "HH", "mm", "ss") made one that
// reads one or two, so that "5.3.2024" reads with "dd.MM.yyyy" as a user would expect. Letters in
// quotes are text and stay.
QString relaxed(const QString &pattern)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            continue;
        }
        qsizetype run = 1;
        while (!quoted && i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        const bool twoDigits = !quoted && run == 2 && QStringLiteral("dMHhms").contains(c);
        out += twoDigits ? QString(c) : pattern.mid(i, run);
        i += run - 1;
    }
    return out;
}

QDate byPattern(const QString &value, const QString &pattern, const QLocale &locale)
{
    QDate d = locale.toDate(value, pattern);
    if (!d.isValid())
        d = locale.toDate(value, relaxed(pattern));
    // Qt reads "yy" as 19xx; a two-digit year here is one of 1950..2049.
    if (d.isValid() && !pattern.contains(QLatin1String("yyyy")) && d.year() < 1950)
        d = d.addYears(100);
    return d;
}

QTime timeByPattern(const QString &value, const QString &pattern, const QLocale &locale)
{
    // As the export may have widened it for a value with seconds or milliseconds.
    for (const QString &p : {pattern, LocaleFormats::widenTimeFormat(pattern, true, false),
                             LocaleFormats::widenTimeFormat(pattern, true, true)}) {
        QTime t = locale.toTime(value, p);
        if (!t.isValid())
            t = locale.toTime(value, relaxed(p));
        if (t.isValid())
            return t;
    }
    return QTime();
}

// The wizard's date: three runs of digits in the format's order, anything else between them.
QDate wizardDate(const QString &value, const QString &order)
{
    QList<int> parts, widths;
    int i = 0;
    const int n = int(value.size());
    while (i < n) {
        if (digitOf(value.at(i)) >= 0) {
            int number = 0;
            const int from = i;
            while (i < n && digitOf(value.at(i)) >= 0)
                number = number * 10 + digitOf(value.at(i++));
            if (i - from > 4)
                return QDate();
            parts << number;
            widths << i - from;
        } else if (value.at(i).isLetterOrNumber()) {
            return QDate(); // month names and other words are not read here
        } else {
            ++i;
        }
    }
    if (parts.size() != 3)
        return QDate();
    const int yi = int(order.indexOf(QLatin1Char('y')));
    return QDate(fullYear(parts.at(yi), widths.at(yi)), parts.at(int(order.indexOf('m'))),
                 parts.at(int(order.indexOf('d'))));
}

// The wizard's time: hours and minutes, optional seconds and fraction, an optional marker.
QTime wizardTime(const QString &value, const QLocale &locale)
{
    const int n = int(value.size());
    int pos = 0;
    QList<int> numbers;
    // Hours, minutes and seconds, each 1 or 2 digits after a separator; then an optional fraction.
    while (pos < n && numbers.size() < 3) {
        const int from = pos;
        int number = 0;
        while (pos < n && digitOf(value.at(pos)) >= 0)
            number = number * 10 + digitOf(value.at(pos++));
        if (pos == from || pos - from > 2)
            return QTime();
        numbers << number;
        if (pos >= n || value.at(pos).isSpace() || value.at(pos).isLetter())
            break;
        if (numbers.size() == 3)
            break;
        ++pos; // separator
    }
    if (numbers.size() < 2)
        return QTime();
    int ms = 0;
    if (numbers.size() == 3 && pos < n && !value.at(pos).isSpace() && !value.at(pos).isLetter()) {
        ++pos; // separator before the fraction
        const int from = pos;
        QString fraction;
        while (pos < n && digitOf(value.at(pos)) >= 0)
            fraction += QChar(u'0' + digitOf(value.at(pos++)));
        if (pos == from || pos - from > 9)
            return QTime();
        ms = QString(fraction + QStringLiteral("00")).left(3).toInt();
    }
    while (pos < n && value.at(pos).isSpace())
        ++pos;
    const QString marker = value.mid(pos).trimmed().toLower();
    int h = numbers.at(0);
    const int m = numbers.at(1);
    const int s = numbers.size() > 2 ? numbers.at(2) : 0;
    if (!marker.isEmpty()) {
        const bool am = marker == QLatin1String("am") || marker == QLatin1String("a") ||
                        marker == locale.amText().toLower();
        const bool pm = marker == QLatin1String("pm") || marker == QLatin1String("p") ||
                        marker == locale.pmText().toLower();
        if ((!am && !pm) || h < 1 || h > 12)
            return QTime();
        if (pm && h < 12)
            h += 12;
        else if (am && h == 12)
            h = 0;
    }
    return QTime(h, m, s, ms);
}

} // namespace

bool IsWizardDateFormat(const QString &format)
{
    return !format.contains(QLatin1Char('M'));
}

bool IsWizardTimeFormat(const QString &format)
{
    QString rest = format;
    rest.remove(QLatin1String("ampm"), Qt::CaseInsensitive);
    for (const QChar c : std::as_const(rest)) {
        if (c.isLetter() && c != QLatin1Char('h') && c != QLatin1Char('m') &&
            c != QLatin1Char('s') && c != QLatin1Char('z'))
            return false;
        if (c == QLatin1Char('\''))
            return false;
    }
    return true;
}

QString FormatCsvDate(const QDate &date, const QString &format, const QLocale &locale)
{
    return locale.toString(date, format);
}

QString FormatCsvTime(const QTime &time, const QString &format, const QLocale &locale)
{
    const bool seconds = time.second() != 0 || time.msec() != 0;
    return locale.toString(time, LocaleFormats::widenTimeFormat(format, seconds, time.msec() != 0));
}

QString FormatCsvDateTime(const QDateTime &value, const QString &dateFormat,
                          const QString &timeFormat, const QLocale &locale)
{
    return FormatCsvDate(value.date(), dateFormat, locale) + QLatin1Char(' ') +
           FormatCsvTime(value.time(), timeFormat, locale);
}

QDate ParseCsvDate(const QString &text, const QString &format, const QLocale &locale)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return QDate();
    if (!IsWizardDateFormat(format)) {
        QDate d = byPattern(value, format, locale);
        // The system's own form with month names, as earlier builds wrote some dates.
        if (!d.isValid() && locale == QLocale::system() &&
            format == LocaleFormats::shortDateFormat())
            d = LocaleFormats::parseShortDate(value);
        return d;
    }
    const QString order = dateOrder(format);
    if (order.isEmpty())
        return QDate();
    // An export of this locale, read with the pattern that wrote it.
    const QString exported = exportedDateFormat(locale);
    if (dateOrder(exported) == order) {
        const QDate d = byPattern(value, exported, locale);
        if (d.isValid())
            return d;
    }
    return wizardDate(value, order);
}

QTime ParseCsvTime(const QString &text, const QString &format, const QLocale &locale)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return QTime();
    if (!IsWizardTimeFormat(format))
        return timeByPattern(value, format, locale);
    const QTime exported = timeByPattern(value, exportedTimeFormat(locale), locale);
    return exported.isValid() ? exported : wizardTime(value, locale);
}

QDateTime ParseCsvDateTime(const QString &text, const QString &dateFormat,
                           const QString &timeFormat, const QLocale &locale)
{
    // The date and the time are written with a blank between them, and either may hold blanks
    // of its own ("2024. 5. 6.", "15 h 04 min 05 s"): every place a blank stands is tried.
    const QString value = text.trimmed();
    for (qsizetype at = value.indexOf(QLatin1Char(' ')); at >= 0;
         at = value.indexOf(QLatin1Char(' '), at + 1)) {
        const QDate d = ParseCsvDate(value.left(at), dateFormat, locale);
        if (!d.isValid())
            continue;
        const QTime t = ParseCsvTime(value.mid(at + 1), timeFormat, locale);
        // No zone: the value is the text's day and time, never moved by a change of clocks.
        if (t.isValid())
            return QDateTime(d, t, Qt::UTC);
    }
    const QDate d = ParseCsvDate(value, dateFormat, locale);
    return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime();
}
