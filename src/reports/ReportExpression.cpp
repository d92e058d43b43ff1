#include "reports/ReportExpression.h"

#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "reports/ReportTemplate.h"

#include <QDateTime>
#include <QLocale>
#include <QtMath>

#include <cmath>

namespace ReportExpr {

// kind decides which other members hold something. <frxDBDataset1."Hours"> * 2 becomes a Binary
// node named "*" whose args are a Field and a Number. evaluate counts on two args for Binary and
// one for Negate.
struct Node
{
    enum Kind { Number, Text, Name, Field, Call, Binary, Negate };
    Kind kind = Number;
    QVariant value;  // Number, Text
    QString name;    // Name, Field (the field), Call (the function), Binary (the operator)
    QString dataSet; // Field
    QList<NodePtr> args;
};

namespace {

// Recursive descent with one method per level of binding: expression takes + - and &, term takes *
// and /, factor the minus sign, primary the rest. 2 + 3 * 4 becomes 2 + (3 * 4), because
// expression gets 3 * 4 whole from term. Each method leaves m_pos past what it has read.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) {}

    // The whole text has to be used up: in "1 2" expression stops after the 1, and the 2 left over
    // is an error instead of being ignored.
    NodePtr parseAll()
    {
        NodePtr n = expression();
        skipBlanks();
        if (m_pos < m_text.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos, 10)));
        return n;
    }

private:
    // The position is shown counted from 1. Being noreturn, it lets quoted end in a call to fail
    // without returning a value.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(QStringLiteral("The expression \"%1\" cannot be read at position %2: %3.")
                              .arg(m_text)
                              .arg(m_pos + 1)
                              .arg(what));
    }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    // Skips blanks even when c does not follow, so it suits places between tokens but not the
    // inside of a quoted text.
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    static NodePtr binary(const QString &op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Binary;
        n->name = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }
    // Folds to the left, so 10 - 4 - 3 is (10 - 4) - 3 = 3. & binds as strongly as + and -.
    // Another character, such as ")" or ",", ends the loop and is left for the caller.
    NodePtr expression()
    {
        NodePtr left = term();
        for (;;) {
            skipBlanks();
            if (m_pos >= m_text.size())
                return left;
            const QChar c = m_text.at(m_pos);
            if (c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('&'))
                return left;
            ++m_pos;
            left = binary(QString(c), left, term());
        }
    }
    // The same left fold one level tighter: 12 / 2 * 3 is (12 / 2) * 3 = 18.
    NodePtr term()
    {
        NodePtr left = factor();
        for (;;) {
            skipBlanks();
            if (m_pos >= m_text.size())
                return left;
            const QChar c = m_text.at(m_pos);
            if (c != QLatin1Char('*') && c != QLatin1Char('/'))
                return left;
            ++m_pos;
            left = binary(QString(c), left, factor());
        }
    }
    // Calls itself, so signs can follow one another: --5 is 5. The sign binds before the
    // operators, so -2 * 3 is (-2) * 3. A leading + is not accepted.
    NodePtr factor()
    {
        if (take(QLatin1Char('-'))) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Negate;
            n->args = {factor()};
            return n;
        }
        return primary();
    }
    // Returns the text without its quotes and leaves m_pos after the closing one: 'it''s' gives
    // it's.
    QString quoted(QChar quote)
    {
        // At the opening quote; a doubled quote inside is one quote.
        ++m_pos;
        QString s;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == quote) {
                if (m_pos < m_text.size() && m_text.at(m_pos) == quote) {
                    s += quote;
                    ++m_pos;
                    continue;
                }
                return s;
            }
            s += c;
        }
        fail(QStringLiteral("a text has no closing quote"));
    }
    QString identifier()
    {
        skipBlanks();
        const int start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
            ++m_pos;
        if (m_pos == start)
            fail(QStringLiteral("a name is missing"));
        return m_text.mid(start, m_pos - start);
    }
    // Quotes allow a field name with blanks or signs at which identifier would stop, as in
    // frxDBDataset1."Start Time".
    NodePtr fieldOf(const QString &dataSet)
    {
        skipBlanks();
        auto n = std::make_shared<Node>();
        n->kind = Node::Field;
        n->dataSet = dataSet;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('"'))
            n->name = quoted(QLatin1Char('"'));
        else
            n->name = identifier();
        return n;
    }
    NodePtr primary()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("the expression ends too early"));
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('(')) {
            ++m_pos;
            NodePtr n = expression();
            if (!take(QLatin1Char(')')))
                fail(QStringLiteral("\")\" is missing"));
            return n;
        }
        // In this place double quotes make a constant text like single ones; only after the dot of
        // a data set, in fieldOf, do they hold a field name.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Text;
            n->value = quoted(c);
            return n;
        }
        if (c == QLatin1Char('<')) {
            // <frxDBDataset1."Field">
            ++m_pos;
            const QString dataSet = identifier();
            if (!take(QLatin1Char('.')))
                fail(QStringLiteral("\".\" is missing after the data set"));
            NodePtr n = fieldOf(dataSet);
            if (!take(QLatin1Char('>')))
                fail(QStringLiteral("\">\" is missing"));
            return n;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            const int start = m_pos;
            while (m_pos < m_text.size() &&
                   (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const double v = m_text.mid(start, m_pos - start).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("a number is written wrongly"));
            auto n = std::make_shared<Node>();
            n->kind = Node::Number;
            n->value = v;
            return n;
        }
        // What follows the name decides: "(" makes it a function, "." a data set, anything else a
        // plain name for evaluate to look up. A character that cannot belong to a name, such as
        // "*", fails in identifier.
        const QString name = identifier();
        skipBlanks();
        if (take(QLatin1Char('('))) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Call;
            n->name = name;
            // The empty list is tested first, so Count() gets no arguments; after that an
            // expression has to follow each comma.
            if (!take(QLatin1Char(')'))) {
                do {
                    n->args << expression();
                } while (take(QLatin1Char(',')));
                if (!take(QLatin1Char(')')))
                    fail(QStringLiteral("\")\" is missing after the arguments"));
            }
            return n;
        }
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            return fieldOf(name);
        }
        auto n = std::make_shared<Node>();
        n->kind = Node::Name;
        n->name = name;
        return n;
    }

    // A reference and not a copy, so the text has to outlive the parser. parse keeps to this by
    // using its parser within a single statement.
    const QString &m_text;
    int m_pos = 0;
};

// Lets function names be written in any letter case, sum as well as Sum.
bool is(const QString &name, const char *what)
{
    return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
}

// Keeps the default locale's decimal sign but drops thousands separators, so 1234.5 shows as
// 1234.50 or 1234,50.
QLocale plainLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// roundTo(2.34567, 4) is round(23456.7) / 10000 = 2.3457. Halves are rounded away from zero.
double roundTo(double v, int places)
{
    const double f = std::pow(10.0, places);
    return std::round(v * f) / f;
}

// Declared ahead because evaluate and call use each other.
QVariant call(const Node &n, const Context &context);

} // namespace

NodePtr parse(const QString &expression)
{
    return Parser(expression).parseAll();
}

// Goes by the stored type and not by the content: the text "5" is no number here, although
// toNumber reads it as 5.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Text is read with a dot as decimal sign first and in the default locale second, so 1.5 means the
// same everywhere and 1,5 is understood where the comma is the decimal sign. Text that fails both
// gives 0 with ok set to false; ok may be null.
double toNumber(const QVariant &value, bool *ok)
{
    bool good = true;
    double v = 0;
    if (isNumber(value)) {
        v = value.toDouble();
    } else if (value.typeId() == QMetaType::Bool) {
        v = value.toBool() ? 1 : 0;
    } else {
        const QString text = displayText(value).trimmed();
        v = text.toDouble(&good);
        if (!good)
            v = QLocale().toDouble(text, &good);
        if (!good)
            v = 0;
    }
    if (ok)
        *ok = good;
    return v;
}

// Text is tried in the fixed year-first forms, then as a time, and last as the locale's short
// date, so the fixed forms do not depend on the locale. A date alone gets midnight, a time alone
// the day 1899-12-30. What cannot be read gives an invalid QDateTime, which callers have to check.
QDateTime toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    default:
        break;
    }
    const QString s = value.toString().trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    for (const char *format : {"HH:mm:ss", "HH:mm"}) {
        const QTime t = QTime::fromString(s, QLatin1String(format));
        if (t.isValid())
            return QDateTime(QDate(1899, 12, 30), t);
    }
    const QDate local = LocaleFormats::parseShortDate(s);
    if (local.isValid())
        return QDateTime(local, QTime(0, 0));
    return QDateTime();
}

QString displayText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return LocaleFormats::formatShortDate(value.toDate());
    case QMetaType::QTime:
        return QLocale().toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return LocaleFormats::formatShortDate(dt.date()) + QLatin1Char(' ') +
               QLocale().toString(dt.time(), QLocale::ShortFormat);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // A whole number, give or take rounding noise, prints without decimals: 8.0 gives 8, while
        // 7.5 gets two. The limits keep infinities, NaN and values too large for qint64 away from
        // the cast.
        if (std::isfinite(v) && std::fabs(v - std::round(v)) < 1e-9 && std::fabs(v) < 1e15)
            return QString::number(qint64(std::round(v)));
        // Computed figures (hours from time differences) show as money does: two decimals.
        return plainLocale().toString(v, 'f', 2);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// An unreadable value gives an empty text, as in FormatTime and FormatDate below.
QString WeekDayName(const QVariant &date)
{
    const QDateTime dt = toDateTime(date);
    return dt.isValid() ? DayName(DayOfWeek(dt.date())) : QString();
}

QString FormatTime(const QVariant &time)
{
    const QDateTime dt = toDateTime(time);
    return dt.isValid() ? QLocale().toString(dt.time(), QLocale::ShortFormat) : QString();
}

QString FormatDate(const QVariant &date)
{
    const QDateTime dt = toDateTime(date);
    return dt.isValid() ? LocaleFormats::formatShortDate(dt.date()) : QString();
}

// The amount is rounded to four decimals before it is shown with two, and the currency symbol goes
// in front in every locale.
QString FormatCurr(const QVariant &amount)
{
    // A value that reads as no number is 0.
    const double v = roundTo(toNumber(amount), 4);
    return QLocale().currencySymbol() + QLocale().toString(v, 'f', 2);
}

QString FormatDec(const QVariant &number)
{
    return QLocale().toString(toNumber(number), 'f', 2);
}

QString FormatTimeRange(const QVariant &from, const QVariant &to)
{
    const QString a = FormatTime(from), b = FormatTime(to);
    return a.isEmpty() && b.isEmpty() ? QString() : a + QLatin1Char('-') + b;
}

bool totalKindOf(const QString &name, TotalKind &kind)
{
    static const QList<QPair<const char *, TotalKind>> names{{"Sum", TotalKind::Sum},
                                                             {"Count", TotalKind::Count},
                                                             {"Avg", TotalKind::Avg},
                                                             {"Min", TotalKind::Min},
                                                             {"Max", TotalKind::Max}};
    for (const auto &n : names) {
        if (is(name, n.first)) {
            kind = n.second;
            return true;
        }
    }
    return false;
}

QVariant total(TotalKind kind, const QList<QVariant> &values)
{
    // Neumaier's compensated sum: the error of each addition is kept and added back at the end,
    // so the sum is the exact sum of the values rounded once.
    double sum = 0, compensation = 0;
    int counted = 0;
    QVariant best;
    for (const QVariant &v : values) {
        if (!v.isValid() || v.isNull())
            continue;
        ++counted;
        if (kind == TotalKind::Min || kind == TotalKind::Max) {
            bool better = !best.isValid();
            if (!better) {
                const bool numeric = isNumber(v) || isNumber(best);
                const bool less =
                    numeric ? toNumber(v) < toNumber(best) : displayText(v) < displayText(best);
                const bool more =
                    numeric ? toNumber(v) > toNumber(best) : displayText(v) > displayText(best);
                better = kind == TotalKind::Min ? less : more;
            }
            if (better)
                best = v;
            continue;
        }
        const double x = toNumber(v);
        const double t = sum + x;
        compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
    switch (kind) {
    case TotalKind::Count:
        return counted;
    case TotalKind::Min:
    case TotalKind::Max:
        return best;
    case TotalKind::Avg:
        return counted ? QVariant((sum + compensation) / counted) : QVariant();
    case TotalKind::Sum:
        break;
    }
    return sum + compensation;
}

// Format names match in any letter case; an unknown or empty one falls back to displayText. Null
// is caught first, because FormatCurr and FormatDec would print it as zero.
QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString f = format.toLower();
    if (f == QLatin1String("date"))
        return FormatDate(value);
    if (f == QLatin1String("time"))
        return FormatTime(value);
    if (f == QLatin1String("datetime")) {
        // Checked here because both parts would come back empty and leave just the blank between
        // them; the value's own text is shown instead.
        const QDateTime dt = toDateTime(value);
        return dt.isValid() ? FormatDate(value) + QLatin1Char(' ') + FormatTime(value)
                            : displayText(value);
    }
    if (f == QLatin1String("weekday"))
        return WeekDayName(value);
    if (f == QLatin1String("decimal"))
        return FormatDec(value);
    if (f == QLatin1String("currency"))
        return FormatCurr(value);
    return displayText(value);
}

// Computes the operands first and then the node itself. The tree is not changed, so one tree can
// be evaluated again with another context, as the aggregates in call do for each row. node must
// not be null.
QVariant evaluate(const NodePtr &node, const Context &context)
{
    const Node &n = *node;
    switch (n.kind) {
    case Node::Number:
    case Node::Text:
        return n.value;
    case Node::Name: {
        QVariant v;
        // The variable is asked for only when no field has the name, so a field hides a variable
        // of the same name.
        if (context.field(QString(), n.name, v) || context.variable(n.name, v))
            return v;
        throw ReportError(QStringLiteral("Unknown field or variable \"%1\".").arg(n.name));
    }
    case Node::Field: {
        QVariant v;
        if (context.field(n.dataSet, n.name, v))
            return v;
        throw ReportError(
            QStringLiteral("Unknown field \"%1\" of the data set \"%2\".").arg(n.name, n.dataSet));
    }
    case Node::Negate:
        return -toNumber(evaluate(n.args.at(0), context));
    case Node::Binary: {
        const QVariant a = evaluate(n.args.at(0), context);
        const QVariant b = evaluate(n.args.at(1), context);
        // & joins as text whatever the types: 1 & 2 is 12, where 1 + 2 is 3.
        if (n.name == QLatin1String("&"))
            return QString(displayText(a) + displayText(b));
        bool okA = false, okB = false;
        const double x = toNumber(a, &okA);
        const double y = toNumber(b, &okB);
        if (n.name == QLatin1String("+")) {
            // + adds only when each side reads as a number or is null, and joins texts otherwise:
            // '2' + 3 is 5, 'Room ' + 5 is Room 5, and null + 4 is 4.
            if (!(okA || a.isNull()) || !(okB || b.isNull()))
                return QString(displayText(a) + displayText(b));
            return x + y;
        }
        if (n.name == QLatin1String("-"))
            return x - y;
        if (n.name == QLatin1String("*"))
            return x * y;
        // Division by zero gives a null value, which prints as an empty text, instead of infinity
        // or an error.
        return y == 0 ? QVariant() : QVariant(x / y);
    }
    case Node::Call:
        return call(n, context);
    }
    return QVariant();
}

namespace {

QVariant call(const Node &n, const Context &context)
{
    const auto arg = [&n, &context](int i) {
        if (i >= n.args.size()) {
            throw ReportError(
                QStringLiteral("The function \"%1\" needs %2 argument(s).").arg(n.name).arg(i + 1));
        }
        return evaluate(n.args.at(i), context);
    };
    if (is(n.name, "WeekDayName"))
        return WeekDayName(arg(0));
    if (is(n.name, "FormatTime"))
        return FormatTime(arg(0));
    if (is(n.name, "FormatDate"))
        return FormatDate(arg(0));
    if (is(n.name, "FormatCurr"))
        return FormatCurr(arg(0));
    if (is(n.name, "FormatDec"))
        return FormatDec(arg(0));
    if (is(n.name, "FormatTimeRange"))
        return FormatTimeRange(arg(0), arg(1));
    TotalKind kind;
    if (totalKindOf(n.name, kind)) {
        const int rows = context.scopeRowCount();
        if (kind == TotalKind::Count && n.args.isEmpty())
            return rows;
        if (n.args.isEmpty())
            throw ReportError(
                QStringLiteral("The function \"%1\" needs 1 argument(s).").arg(n.name));
        QList<QVariant> values;
        values.reserve(rows);
        for (int r = 0; r < rows; ++r)
            values << evaluate(n.args.at(0), context.scopeRow(r));
        return total(kind, values);
    }
    throw ReportError(QStringLiteral("Unknown function \"%1\".").arg(n.name));
}

} // namespace

// Copies plain text and puts the value in place of each bracketed expression; "[[" stands for one
// "[". An error throws, so a line is never returned half filled in.
QString expandLine(const QString &line, const Context &context)
{
    QString out;
    int i = 0;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('[') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('[')) {
            out += QLatin1Char('[');
            i += 2;
            continue;
        }
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        // The expression runs to the matching "]", quotes honoured.
        int j = i + 1;
        int depth = 1;
        QChar quote;
        for (; j < line.size(); ++j) {
            const QChar d = line.at(j);
            // Inside quotes brackets are plain characters, so ['a]b'] ends at the second "]". A
            // doubled quote closes and reopens the text at once, which comes to the same.
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"'))
                quote = d;
            else if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= line.size())
            throw ReportError(QStringLiteral("\"]\" is missing in \"%1\".").arg(line));
        // i is at the opening and j at the closing bracket. In "Total [Sum(Hours)] h" they are 6
        // and 17, so 17 - 6 - 1 = 10 characters, Sum(Hours), are parsed.
        out += displayText(evaluate(parse(line.mid(i + 1, j - i - 1)), context));
        i = j + 1;
    }
    return out;
}

// Returns the expression texts without their brackets and does not parse them: "[A] and [[B] [C]"
// gives A and C, as "[[" is skipped. An opening bracket that is never closed ends the search
// quietly, where expandLine throws.
QStringList expressionsOf(const QString &line)
{
    QStringList list;
    int i = 0;
    while ((i = line.indexOf(QLatin1Char('['), i)) >= 0) {
        if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('[')) {
            i += 2;
            continue;
        }
        const int j = line.indexOf(QLatin1Char(']'), i);
        if (j < 0)
            break;
        list << line.mid(i + 1, j - i - 1);
        i = j + 1;
    }
    return list;
}

} // namespace ReportExpr
