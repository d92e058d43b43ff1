#include "common/DataFns.h"

#include "common/DateTimeConv.h"
#include "common/LocaleFormats.h"

#include <limits>

namespace {

const QChar kQuote = QLatin1Char('"');

// Day codes in the order DayNumber tests them, which is also weekday order.
const char *const kDayCodes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
const char *const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

bool isBlankChar(QChar c)
{
    return c.unicode() < 33;
}

QChar asciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}

// Blanks off both ends, the way the CSV reader has always trimmed (QString::trimmed would also
// take no-break spaces and leave control characters).
QString trimmedOfBlanks(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size() - 1;
    while (first <= last && isBlankChar(s.at(first)))
        ++first;
    while (last >= first && isBlankChar(s.at(last)))
        --last;
    return s.mid(first, last - first + 1);
}

} // namespace

// --- Weekdays and Days texts ---

int DayOfWeek(const QDate &date)
{
    // Qt counts Monday = 1 .. Sunday = 7; ours starts the week on Sunday.
    return date.isValid() ? date.dayOfWeek() % 7 + 1 : 0;
}

int DayOfWeek(const QDateTime &dateTime)
{
    return DayOfWeek(dateTime.date());
}

int DayNumber(const QString &text)
{
    for (int i = 0; i < 7; ++i) {
        if (text.contains(QLatin1String(kDayCodes[i]), Qt::CaseSensitive))
            return i + 1;
    }
    return 0;
}

QString DayName(int day)
{
    if (day < 1 || day > 7)
        return QString();
    return QLatin1String(kDayNames[day - 1]);
}

QString DayAbbrev(int day, int count)
{
    if (day > 7)
        day %= 7;
    if (count <= 0)
        return QString();
    return DayName(day).left(count);
}

QList<int> DaysOfText(const QString &days)
{
    QList<int> result;
    // 1-based positions 1, 3, 5 ... while smaller than the length: index i = position - 1.
    for (qsizetype i = 0; i + 1 < days.size(); i += 2)
        result.append(DayNumber(days.mid(i, 2)));
    return result;
}

bool DaysHoldDay(const QString &days, int day)
{
    if (day < 1 || day > 7)
        return false;
    return days.contains(QLatin1String(kDayCodes[day - 1]), Qt::CaseSensitive);
}

// --- Dates and times ---

QString SqlDateText(const QDate &date)
{
    return StorageText::date(date);
}

QString SqlDateText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? StorageText::date(dateTime.date()) : QString();
}

QString SqlTimeText(const QTime &time)
{
    return StorageText::time(time);
}

QString SqlTimeText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? StorageText::time(dateTime.time()) : QString();
}

QDate WeekStart(int first, const QDate &date)
{
    if (!date.isValid())
        return date;
    const int w = DayOfWeek(date);
    if (first > w)
        return date.addDays(-(7 - (first - w)));
    return date.addDays(-(w - first));
}

QDateTime WeekStart(int first, const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return dateTime;
    // addDays keeps the time of day.
    const QDate date = dateTime.date();
    return dateTime.addDays(date.daysTo(WeekStart(first, date)));
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

namespace {

bool hasNoAmPm(const QString &format)
{
    // In a Qt time format every "a"/"A" outside single quotes belongs to an AM/PM marker ("AP",
    // "ap", "A", "a" ...); quoted text is literal ("''" toggles twice and so stays literal too).
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            return false;
    }
    return true;
}

} // namespace

// By the time format the program writes and reads (LocaleFormats), so that a day period ("B",
// Taiwan's 上午/下午) counts as the AM/PM marker it is written as.
bool Uses24HourClock()
{
    return hasNoAmPm(LocaleFormats::longTimeFormat());
}

bool Uses24HourClock(const QLocale &locale)
{
    return hasNoAmPm(LocaleFormats::longTimeFormatOf(locale));
}

// --- CSV lines ---

QString CsvField(const QString &line, QChar delimiter, int index)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    bool quoted = false;

    // Pass the first index delimiters that stand outside quotes.
    int passed = 0;
    while (passed < index && i < n) {
        const QChar c = line.at(i);
        if (c == kQuote) {
            if (quoted && i + 1 < n && line.at(i + 1) == kQuote) {
                i += 2; // a literal quote inside quotes
                continue;
            }
            quoted = !quoted;
        } else if (c == delimiter && !quoted) {
            ++passed;
        }
        ++i;
    }
    if (passed < index)
        return QString();

    // Take the field up to the next delimiter outside quotes. The enclosing quotes are taken
    // with it and dropped below, so a field that only partly stands in quotes keeps them.
    QString field;
    while (i < n) {
        const QChar c = line.at(i);
        if (c == kQuote) {
            if (quoted && i + 1 < n && line.at(i + 1) == kQuote) {
                field += kQuote;
                i += 2;
                continue;
            }
            quoted = !quoted;
            field += c;
        } else if (c == delimiter && !quoted) {
            break;
        } else {
            field += c;
        }
        ++i;
    }

    if (!field.isEmpty() && field.startsWith(kQuote) && field.endsWith(kQuote))
        field = field.size() >= 2 ? field.mid(1, field.size() - 2) : QString();
    return trimmedOfBlanks(field);
}

int CsvFieldCount(const QString &line, QChar delimiter)
{
    if (line.isEmpty())
        return 0;
    int count = 1;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == kQuote)
            quoted = !quoted;
        else if (c == delimiter && !quoted)
            ++count;
    }
    return count;
}

QString ReplaceCsvField(const QString &line, const QString &newValue, QChar delimiter, int index)
{
    const qsizetype n = line.size();
    qsizetype i = 0;

    // Up to and including the index-th delimiter; quotes play no part here.
    int passed = 0;
    while (passed < index && i < n) {
        if (line.at(i) == delimiter)
            ++passed;
        ++i;
    }
    if (passed < index)
        return line + newValue;

    qsizetype end = line.indexOf(delimiter, i);
    if (end < 0)
        end = n;
    return line.left(i) + newValue + line.mid(end);
}

// --- Text ---

QString JoinNonEmpty(const QString &first, const QString &separator, const QString &second)
{
    if (!first.isEmpty() && !second.isEmpty())
        return first + separator + second;
    return first + second;
}

int FirstInteger(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !IsDigitChar(text.at(i)) && text.at(i) != QLatin1Char('-'))
        ++i;

    // "-" counts only in front; a lone "-" followed by a blank is dropped and the run starts
    // again ("- 5" is 5); anything else ends the number ("a-b 7" gives 0, the run ended at "b").
    QString run;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (IsDigitChar(c) || (c == QLatin1Char('-') && run.isEmpty()))
            run += c;
        else if (run == QLatin1String("-") && isBlankChar(c))
            run.clear();
        else
            break;
    }
    if (run.isEmpty() || run == QLatin1String("-"))
        return 0;

    // A run too long for an int saturates rather than failing the command that asked.
    bool ok = false;
    const qlonglong value = run.toLongLong(&ok);
    const bool negative = run.startsWith(QLatin1Char('-'));
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return int(value);
}

bool IsAllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!IsDigitChar(c))
            return false;
    }
    return true;
}

bool IsDigitChar(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

int PosFrom(const QString &sought, const QString &text, int start)
{
    if (sought.isEmpty())
        return 0;
    if (start < 1)
        start = 1;
    if (start > text.size())
        return 0;
    const qsizetype at = text.indexOf(sought, start - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : int(at + 1);
}

QString ReplaceFirstNoCase(const QString &text, const QString &oldText, const QString &newText,
                           int start)
{
    if (oldText.isEmpty())
        return text;
    if (start < 1)
        start = 1;
    const qsizetype n = text.size();
    const qsizetype m = oldText.size();
    for (qsizetype at = start - 1; at + m <= n; ++at) {
        qsizetype k = 0;
        while (k < m && asciiUpper(text.at(at + k)) == asciiUpper(oldText.at(k)))
            ++k;
        if (k == m)
            return text.left(at) + newText + text.mid(at + m);
    }
    return text;
}

QString DeleteFirst(const QString &text, const QString &sought)
{
    if (sought.isEmpty())
        return text;
    const qsizetype at = text.indexOf(sought, 0, Qt::CaseSensitive);
    if (at < 0)
        return text;
    QString result = text;
    result.remove(at, sought.size());
    return result;
}

QString TrimBlanks(const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return QString();
    qsizetype first = 0;
    while (first < n - 1 && (isBlankChar(text.at(first)) || text.at(first).unicode() == 160))
        ++first;
    qsizetype last = n - 1;
    while (last >= first && isBlankChar(text.at(last)))
        --last;
    return text.mid(first, last - first + 1);
}

bool IsBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!isBlankChar(c))
            return false;
    }
    return true;
}

int IndexOfEmployeeId(const QStringList &ids, const QString &text)
{
    const int exact = int(ids.indexOf(text));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < ids.size(); ++i) {
        if (ids.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString WordAt(const QString &text, int start)
{
    if (start < 1)
        start = 1;
    const qsizetype n = text.size();
    if (start >= n)
        return QString();
    qsizetype i = start - 1;
    while (i < n && isBlankChar(text.at(i)))
        ++i;
    const qsizetype from = i;
    while (i < n && !isBlankChar(text.at(i)))
        ++i;
    return text.mid(from, i - from);
}
