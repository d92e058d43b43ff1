#include "csv/ImportGuess.h"

#include "common/DataFns.h"

namespace ImportGuess {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads a run of digits from pos; returns its length.
int digitRun(const QString &text, int &pos)
{
    // pos is left on the first character that is not a digit; with no digit there it does not move
    // and the result is 0.
    const int from = pos;
    while (pos < text.size() && isDigit(text.at(pos)))
        ++pos;
    return pos - from;
}

void removeAll(QStringList &list, std::initializer_list<const char *> items)
{
    // Items must match the candidates' spelling exactly; one that is already gone is no error.
    for (const char *item : items)
        list.removeAll(QString::fromLatin1(item));
}

} // namespace

Delimiter GuessDelimiter(const QString &text)
{
    // Presence alone decides, not frequency: "1,5;2,5" gives Semicolon, and a single tab anywhere
    // outranks any number of commas.
    if (text.contains(QLatin1Char('\t')))
        return Delimiter::Tab;
    if (text.contains(QLatin1Char(';')))
        return Delimiter::Semicolon;
    if (text.contains(QLatin1Char(',')))
        return Delimiter::Comma;
    if (text.contains(QLatin1Char(' ')))
        return Delimiter::Space;
    return Delimiter::Other;
}

QChar DelimiterChar(Delimiter choice, const QString &other)
{
    switch (choice) {
    case Delimiter::Tab:
        return QLatin1Char('\t');
    case Delimiter::Semicolon:
        return QLatin1Char(';');
    case Delimiter::Comma:
        return QLatin1Char(',');
    case Delimiter::Space:
        return QLatin1Char(' ');
    case Delimiter::Other:
        break;
    }
    return other.isEmpty() ? QChar() : other.at(0);
}

QStringList DateOrderCandidates()
{
    return {QStringLiteral("MDY"), QStringLiteral("YMD"), QStringLiteral("DMY"),
            QStringLiteral("DYM"), QStringLiteral("MYD"), QStringLiteral("YDM")};
}

QStringList TimeFormatCandidates()
{
    return {QStringLiteral("h:m:s.zzz ampm"), QStringLiteral("h:m:s ampm"),
            QStringLiteral("h:m ampm"),       QStringLiteral("h:m:s.zzz"),
            QStringLiteral("h:m:s"),          QStringLiteral("h:m")};
}

void DateTest(const QString &raw, QStringList &dateOrders, QString &dateSeparator)
{
    const QString text = raw.trimmed();
    const int n = int(text.size());
    int pos = 0;
    const int len1 = digitRun(text, pos);
    if (len1 < 1 || len1 > 4)
        return;
    // The separator must be there and must not end the text.
    if (pos >= n - 1)
        return;
    const QChar sep = text.at(pos++);
    // A time ("10:30:15") is no date: read as one, its minutes and seconds would rule out the
    // order the dates beside it are written in.
    if (sep == QLatin1Char(':'))
        return;
    const int from2 = pos;
    const int len2 = digitRun(text, pos);
    if (len2 < 1 || len2 > 4 || (len1 > 2 && len2 > 2))
        return;
    if (pos >= n - 1 || text.at(pos) != sep)
        return;
    dateSeparator = QString(sep);
    ++pos;
    const int from3 = pos;
    const int len3 = digitRun(text, pos);
    if (len3 < 1 || len3 > 4)
        return;
    if ((len1 > 2) + (len2 > 2) + (len3 > 2) > 1)
        return;
    const int a = text.left(len1).toInt();
    const int b = text.mid(from2, len2).toInt();
    const int c = text.mid(from3, len3).toInt();
    if (a > 12)
        removeAll(dateOrders, {"MDY", "MYD"});
    if (b > 12)
        removeAll(dateOrders, {"DMY", "YMD"});
    if (c > 12)
        removeAll(dateOrders, {"DYM", "YDM"});
    if (a > 31)
        removeAll(dateOrders, {"DMY", "DYM", "MDY", "MYD"});
    if (b > 31)
        removeAll(dateOrders, {"DMY", "MDY", "YDM", "YMD"});
    if (c > 31)
        removeAll(dateOrders, {"DYM", "MYD", "YDM", "YMD"});
}

void TimeTest(const QString &raw, QStringList &timeFormats)
{
    const QString text = raw.trimmed();
    const int n = int(text.size());
    int pos = 0;
    // A next character counts only when it stands before the text's last one.
    const auto present = [&]() { return pos < n - 1; };

    // The numbers kept here are digit counts, not values, so ":00" still counts as seconds that
    // are present.
    const int hours = digitRun(text, pos);
    if (hours < 1 || hours > 2)
        return;
    // A plain number such as "12" ends here and rules nothing out.
    if (!present())
        return;
    ++pos; // first separator
    const int minutes = digitRun(text, pos);
    if (minutes < 1 || minutes > 2)
        return;
    bool sep2 = false, sep3 = false, markerSep = false;
    // A blank is not taken as a separator before seconds or fraction; it is left for the marker
    // step.
    if (present() && text.at(pos) != QLatin1Char(' ')) {
        sep2 = true;
        ++pos;
    }
    const int seconds = digitRun(text, pos);
    if (seconds > 2)
        return;
    if (present() && text.at(pos) != QLatin1Char(' ')) {
        sep3 = true;
        ++pos;
    }
    const int fraction = digitRun(text, pos);
    if (fraction > 3)
        return;
    if (present()) {
        markerSep = true;
        ++pos;
    }
    const QString marker = WordAt(text, pos + 1);
    if (marker.size() > 2)
        return;
    const bool hasMarker = !marker.isEmpty();

    // A part is ruled out when both its separator and its content are missing, and required when
    // both are there; one without the other strikes nothing. "9:05:30" loses the fraction, marker
    // and plain "h:m" formats and leaves "h:m:s".
    if (!sep2 && seconds == 0)
        removeAll(timeFormats, {"h:m:s.zzz ampm", "h:m:s ampm", "h:m:s.zzz", "h:m:s"});
    if (!sep3 && fraction == 0)
        removeAll(timeFormats, {"h:m:s.zzz ampm", "h:m:s.zzz"});
    if (!markerSep && !hasMarker)
        removeAll(timeFormats, {"h:m:s.zzz ampm", "h:m:s ampm", "h:m ampm"});
    if (markerSep && hasMarker)
        removeAll(timeFormats, {"h:m:s.zzz", "h:m:s", "h:m"});
    if (sep3 && fraction > 0)
        removeAll(timeFormats, {"h:m:s ampm", "h:m ampm", "h:m:s", "h:m"});
    if (sep2 && seconds > 0)
        removeAll(timeFormats, {"h:m ampm", "h:m"});
}

Formats GuessFormats(const QList<Csv::Record> &records)
{
    Formats f;
    if (records.isEmpty())
        return f;
    const int fields = int(records.first().fields.size());
    const auto settled = [&f]() { return f.dateOrders.size() == 1 && f.timeFormats.size() == 1; };
    for (const Csv::Record &record : records) {
        for (int i = 0; i < fields && i < record.fields.size(); ++i) {
            if (settled())
                return f;
            const QString value = record.fields.at(i).text;
            const QString firstWord = value.trimmed().section(QLatin1Char(' '), 0, 0);
            const QString rest = DeleteFirst(value, firstWord + QLatin1Char(' '));
            DateTest(value, f.dateOrders, f.dateSeparator);
            TimeTest(value, f.timeFormats);
            DateTest(firstWord, f.dateOrders, f.dateSeparator);
            TimeTest(rest, f.timeFormats);
        }
    }
    return f;
}

QString DateOrderOfPattern(const QString &pattern)
{
    // Read as the wizard's patterns are written: month "m", so Qt's "M" is lowered first.
    QString p;
    for (const QChar c : pattern) {
        if (c.isLetter())
            p += c == QLatin1Char('M') ? QLatin1Char('m') : c;
    }
    // Replaces the first match only, and case matters: letters already turned into capitals are
    // not found again.
    const auto once = [&p](const char *from, const char *to) {
        const qsizetype at = p.indexOf(QLatin1String(from), 0, Qt::CaseSensitive);
        if (at >= 0)
            p.replace(at, qsizetype(qstrlen(from)), QLatin1String(to));
    };
    // Longer runs shrink before the capital is set: "ddmmyyyy" goes through "ddMyyyy" and "DMyyyy"
    // to "DMY". A month name pattern such as "d MMM yyyy" ends as "DMmY", which is no candidate,
    // so the result is empty.
    once("mm", "m");
    once("m", "M");
    once("dd", "d");
    once("d", "D");
    once("yyyy", "y");
    once("yy", "y");
    once("y", "Y");
    return DateOrderCandidates().contains(p) ? p : QString();
}

QChar SeparatorOfPattern(const QString &pattern)
{
    for (const QChar c : pattern) {
        // The apostrophe is passed over as well, since Qt patterns use it to quote literal text.
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    }
    return QChar();
}

QString BuildDateFormat(const QString &order, QChar delimiter, bool leadingZeros,
                        bool fourDigitYears)
{
    const QString o = order.toLower();
    // The slash is a placeholder until the letters have been widened; the real delimiter goes in
    // last.
    QString f =
        QString(o.left(1)) + QLatin1Char('/') + o.mid(1, 1) + QLatin1Char('/') + o.mid(2, 1);
    const auto first = [&f](QChar from, const QString &to) {
        const qsizetype at = f.indexOf(from);
        if (at >= 0)
            f.replace(at, 1, to);
    };
    if (leadingZeros) {
        first(QLatin1Char('d'), QStringLiteral("dd"));
        first(QLatin1Char('m'), QStringLiteral("mm"));
    }
    if (fourDigitYears)
        first(QLatin1Char('y'), QStringLiteral("yyyy"));
    // A null delimiter keeps the slashes. "YMD" with "." and both options off gives "y.m.d".
    f.replace(QLatin1Char('/'), delimiter.isNull() ? QLatin1Char('/') : delimiter);
    return f;
}

QString BuildTimeFormat(const QString &box, QChar delimiter)
{
    QString f = box;
    // Only colons change: "h:m:s.zzz" with "-" gives "h-m-s.zzz". A null delimiter keeps them.
    f.replace(QLatin1Char(':'), delimiter.isNull() ? QLatin1Char(':') : delimiter);
    return f;
}

} // namespace ImportGuess
