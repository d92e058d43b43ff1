#include "data/engine/FieldValue.h"

#include "common/DateTimeConv.h"
#include "data/engine/EngineError.h"

#include <cmath>
#include <limits>

namespace FieldValue {

namespace {

// Thrown by convert and caught within this file. It holds only the end of the sentence, such as
// "takes True or False, not ...", because convert does not know the table; toStored puts field and
// table in front.
struct Invalid
{
    QString why;
};

// A QVariant can hold an invalid date or time without being null itself, so the content is checked
// too. An empty string does not count as null here; convert decides that by field type.
bool isNullish(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}

// Bool counts as a number, so code that treats booleans differently must test for Bool before
// calling this.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant &v)
{
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

QString shown(const QVariant &v)
{
    QString s = v.toString();
    // Keeps error messages short: a text of 41 characters is cut to 37 plus three dots, which
    // makes 40.
    if (s.size() > 40)
        s = s.left(37) + QStringLiteral("...");
    return s;
}

// Reads a whole number from a number or a text. When ok comes back false the result is 0 and means
// nothing, so callers must test ok first.
qlonglong wholeNumber(const QVariant &v, bool *ok)
{
    *ok = true;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isIntegral(v)) {
        // An unsigned value above the signed maximum would turn negative in toLongLong.
        if (v.typeId() == QMetaType::ULongLong &&
            v.toULongLong() > quint64(std::numeric_limits<qlonglong>::max())) {
            *ok = false;
            return 0;
        }
        return v.toLongLong();
    }
    double d = 0;
    if (isNumber(v)) {
        d = v.toDouble();
    } else {
        const QString s = v.toString().trimmed();
        bool intOk = false;
        // Integer text is parsed directly, because a double is exact only up to 2^53:
        // "9007199254740993" would lose its last digit. The double is the second try, for text
        // such as "12.0" or "1e3".
        const qlonglong n = s.toLongLong(&intOk);
        if (intOk)
            return n;
        d = s.toDouble(ok);
        if (!*ok)
            return 0;
    }
    // Refuses fractions, infinities and NaN. The limit of 9.0e18 stays below 2^63, about 9.22e18,
    // beyond which the cast to qlonglong would be undefined.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e18) {
        *ok = false;
        return 0;
    }
    return qlonglong(d);
}

// Gives the text form of a value for a Text field. A boolean becomes "True" or "False" here,
// whereas bindable makes it 1 or 0.
QVariant storedText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return StorageText::date(v.toDate());
    case QMetaType::QTime:
        return StorageText::time(v.toTime());
    case QMetaType::QDateTime:
        return StorageText::dateTime(v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// Tries the storage format first, then looser ones, so "9:05" is read as well. The result is
// invalid if none fits.
QTime parseTimeText(const QString &s)
{
    QTime t = StorageText::parseTime(s);
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("H:mm"));
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
    if (!t.isValid()) {
        const QDateTime dt = StorageText::parseDateTime(s);
        // Accepts a full date and time and keeps the time. The colon is required so that a text
        // with only a date is not taken for midnight.
        if (dt.isValid() && s.contains(QLatin1Char(':')))
            t = dt.time();
    }
    return t;
}

// Converts; throws Invalid with the reason.
QVariant convert(const FieldDef &f, const QVariant &v)
{
    // Null passes for a required field too; convert does not look at f.required.
    if (isNullish(v))
        return QVariant();
    // A blank string means null for number, boolean, date and time fields. Text fields ignore this
    // flag and store the string as it is, spaces included.
    const bool emptyText = (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
    switch (f.type) {
    case FieldType::Text: {
        const QString s = storedText(v).toString();
        // A size of 0 means no limit. The length is counted in UTF-16 units, so a character above
        // 0xFFFF counts as two.
        if (f.size > 0 && s.size() > f.size) {
            throw Invalid{QStringLiteral("holds at most %1 characters; the value has %2")
                              .arg(f.size)
                              .arg(s.size())};
        }
        return s;
    }
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (emptyText)
            return QVariant();
        bool ok = false;
        const qlonglong n = wholeNumber(v, &ok);
        // Word takes 0 to 65535, the other two the signed 32-bit range. So 70000 is refused for a
        // Word but fits an Integer, and -1 is refused only for a Word.
        const qlonglong lo = f.type == FieldType::Word ? 0 : std::numeric_limits<qint32>::min();
        const qlonglong hi = f.type == FieldType::Word ? 65535 : std::numeric_limits<qint32>::max();
        if (!ok || n < lo || n > hi) {
            throw Invalid{QStringLiteral("takes a whole number from %1 to %2, not \"%3\"")
                              .arg(lo)
                              .arg(hi)
                              .arg(shown(v))};
        }
        return n;
    }
    case FieldType::Boolean: {
        if (emptyText)
            return QVariant();
        if (v.typeId() == QMetaType::Bool)
            return qlonglong(v.toBool() ? 1 : 0);
        // Any number other than zero is true, so 2 is stored as 1.
        if (isNumber(v))
            return qlonglong(v.toDouble() != 0 ? 1 : 0);
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes"))
            return qlonglong(1);
        if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no"))
            return qlonglong(0);
        throw Invalid{QStringLiteral("takes True or False, not \"%1\"").arg(shown(v))};
    }
    case FieldType::Date: {
        QDate d;
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (emptyText)
            return QVariant();
        else if (v.typeId() == QMetaType::QString) {
            // A text with date and time is accepted as well, and its time part is dropped.
            const QString s = v.toString().trimmed();
            d = StorageText::parseDate(s);
            if (!d.isValid())
                d = StorageText::parseDateTime(s).date();
        }
        // Also catches values of other kinds: a number matches no branch above and leaves d
        // invalid.
        if (!d.isValid())
            throw Invalid{QStringLiteral("takes a date (yyyy-MM-dd), not \"%1\"").arg(shown(v))};
        return StorageText::date(d);
    }
    case FieldType::Time: {
        QTime t;
        if (v.typeId() == QMetaType::QTime)
            t = v.toTime();
        else if (v.typeId() == QMetaType::QDateTime)
            t = v.toDateTime().time();
        else if (emptyText)
            return QVariant();
        else if (v.typeId() == QMetaType::QString)
            t = parseTimeText(v.toString().trimmed());
        if (!t.isValid()) {
            throw Invalid{
                QStringLiteral("takes a time of day (hh:mm:ss), not \"%1\"").arg(shown(v))};
        }
        return StorageText::time(t);
    }
    case FieldType::DateTime: {
        // A plain date becomes midnight of that day. A plain time matches no branch, so dt stays
        // invalid and the value is refused.
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (emptyText)
            return QVariant();
        else if (v.typeId() == QMetaType::QString)
            dt = StorageText::parseDateTime(v.toString().trimmed());
        if (!dt.isValid()) {
            throw Invalid{QStringLiteral("takes a date and time (yyyy-MM-dd hh:mm:ss.zzz), "
                                         "not \"%1\"")
                              .arg(shown(v))};
        }
        return StorageText::dateTime(dt);
    }
    case FieldType::Any:
        return bindable(v);
    }
    return bindable(v);
}

// Follows SQLite's order of storage classes: null, numbers, text, blobs. Dates and times not yet
// converted to text rank as text.
int rank(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (isNumber(v))
        return 1;
    if (v.typeId() == QMetaType::QByteArray)
        return 3;
    return 2;
}

// UTF-16 compared as code points, which is SQLite's binary (UTF-8 byte) order.
int compareText(const QString &a, const QString &b)
{
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Surrogates (0xD800-0xDFFF) stand for code points above 0xFFFF: above 0xE000-0xFFFF.
        const auto key = [](char16_t c) {
            // Moves surrogates to 0xF800-0xFFFF and 0xE000-0xFFFF down to 0xD800-0xF7FF. U+FF21
            // gets 0xF721 and U+1F600, whose first unit is 0xD83D, gets 0xF83D, so the higher code
            // point sorts later; the raw units would give the opposite.
            return (c >= 0xD800 && c <= 0xDFFF) ? int(c) + 0x2000
                                                : (c >= 0xE000 ? int(c) - 0x800 : int(c));
        };
        return key(x) < key(y) ? -1 : 1;
    }
    // With an equal beginning the shorter text comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

QVariant toStored(const FieldDef &field, const QString &table, const QVariant &value)
{
    try {
        return convert(field, value);
    } catch (const Invalid &e) {
        throw EngineError(
            EngineCode::InvalidValue,
            QStringLiteral("Field \"%1\" of table \"%2\" %3.").arg(field.name, table, e.why),
            field.name);
    }
}

// Like toStored, but a value that does not fit is passed on instead of refused: "abc" for an
// Integer field comes back as the text "abc".
QVariant toStoredLoose(const FieldDef &field, const QVariant &value)
{
    try {
        return convert(field, value);
    } catch (const Invalid &) {
        return bindable(value);
    }
}

// Brings a value into a form to bind without knowing its field: dates and times become storage
// text, booleans 1 or 0, and invalid dates null. Other values are returned unchanged.
QVariant bindable(const QVariant &value)
{
    if (isNullish(value))
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return storedText(value);
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

// Turns a stored value back into the field's type without ever throwing.
QVariant typed(const FieldDef &field, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::Text:
        return stored.toString();
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return stored.toLongLong();
    case FieldType::Boolean:
        if (isNumber(stored))
            return stored.toDouble() != 0;
        return stored.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) ==
                   0 ||
               stored.toString().trimmed() == QLatin1String("1");
    case FieldType::Date: {
        const QDate d = StorageText::parseDate(stored.toString());
        // Text that is not a date is returned as stored, so its content still shows instead of
        // becoming null. Time and DateTime below do the same.
        return d.isValid() ? QVariant(d) : stored;
    }
    case FieldType::Time: {
        const QTime t = parseTimeText(stored.toString());
        return t.isValid() ? QVariant(t) : stored;
    }
    case FieldType::DateTime: {
        const QDateTime dt = StorageText::parseDateTime(stored.toString());
        return dt.isValid() ? QVariant(dt) : stored;
    }
    case FieldType::Any:
        break;
    }
    return stored;
}

QString text(const FieldDef &field, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QString();
    // Goes through typed, so a stored 1 is shown as "True".
    if (field.type == FieldType::Boolean)
        return typed(field, stored).toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (stored.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(stored.toByteArray());
    return stored.toString();
}

int compare(const QVariant &a, const QVariant &b)
{
    const int ra = rank(a), rb = rank(b);
    // Different kinds are ordered by kind alone: the number 5 comes before the text "4".
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        // Integers are not compared as doubles, since 9007199254740992 and 9007199254740993 would
        // then be equal.
        if (isIntegral(a) && isIntegral(b)) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x == y ? 0 : (x < y ? -1 : 1);
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x == y ? 0 : (x < y ? -1 : 1);
        }
    case 2:
        return compareText(a.toString(), b.toString());
    default: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    }
}

// Two nulls are the same here, unlike with = in SQL. The numbers 1 and 1.0 are the same too, but 1
// and the text "1" are not, as their ranks differ.
bool same(const QVariant &a, const QVariant &b)
{
    return compare(a, b) == 0;
}

// Only builds the message; the check for a missing value is left to the caller, since convert lets
// null through.
QString requiredMessage(const QString &table, const QString &field)
{
    return QStringLiteral("Field \"%1\" of table \"%2\" needs a value.").arg(field, table);
}

} // namespace FieldValue
