// Values between the adapter's stored forms and the server's column types.

#include "data/engine/ServerValues.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTime>

#include <libpq-fe.h>

namespace ServerValues {

namespace {

// The server's type of a timestamp without time zone (pg_type.oid of "timestamp").
constexpr Oid TimestampType = 1114;

// The text the server sent for one column of the query's current row, and its type; false when
// the driver gives no result handle.
bool rawValue(const QSqlQuery &q, int column, QByteArray *text, Oid *type)
{
    const QSqlResult *r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "pg_result*") != 0 && qstrcmp(h.typeName(), "PGresult*") != 0))
        return false;
    const PGresult *res = *static_cast<PGresult *const *>(h.data());
    if (!res || column < 0 || column >= PQnfields(res))
        return false;
    // A query read forward only holds its current row alone; another holds every row.
    const int rows = PQntuples(res);
    const int row = q.at() >= 0 && q.at() < rows ? q.at() : rows - 1;
    if (row < 0 || PQgetisnull(res, row, column))
        return false;
    *type = PQftype(res, column);
    *text = QByteArray(PQgetvalue(res, row, column), PQgetlength(res, row, column));
    return true;
}

} // namespace

QString dateTimeText(const QString &text)
{
    // Date and time read apart, so that no time zone has a say (a time in a zone's
    // spring-forward gap is a date-time like any other here).
    QString t = text.trimmed();
    if (t.size() > 10 && (t.at(10) == QLatin1Char('T') || t.at(10) == QLatin1Char(' ')))
        t[10] = QLatin1Char(' ');
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return QString();
    if (t.size() == 10)
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
    if (t.at(10) != QLatin1Char(' '))
        return QString();
    QString time = t.mid(11);
    // Fractions of any length, down to the milliseconds the adapter keeps.
    const int dot = int(time.indexOf(QLatin1Char('.')));
    QString fraction = QStringLiteral("000");
    if (dot >= 0) {
        fraction = QString(time.mid(dot + 1) + QStringLiteral("000")).left(3);
        time = time.left(dot);
    }
    const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    bool digits = false;
    fraction.toInt(&digits);
    if (!clock.isValid() || !digits)
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           clock.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('.') + fraction;
}

QVariant read(const QSqlQuery &q, int column, const FieldDef &f)
{
    if (q.isNull(column))
        return QVariant();
    // Qt's driver would read a timestamp without time zone as the client's local time, shifted
    // or lost where the client's zone skips that hour: it is taken as the text the server sent.
    QByteArray text;
    Oid type = 0;
    if ((f.type == FieldType::DateTime || f.type == FieldType::Any) &&
        rawValue(q, column, &text, &type) && type == TimestampType) {
        const QString value = dateTimeText(QString::fromUtf8(text));
        if (!value.isEmpty())
            return value;
    }
    return fromServer(f, q.value(column));
}

QVariant toServer(const FieldDef &f, const QVariant &stored)
{
    if (stored.isNull())
        return stored;
    if (f.type == FieldType::Boolean)
        return QVariant(stored.toLongLong() != 0 ||
                        stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    return stored;
}

FieldType fieldTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString:
        return FieldType::Text;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        return FieldType::Integer;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    default:
        return FieldType::Any;
    }
}

QVariant fromServer(const FieldDef &f, const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    switch (f.type) {
    case FieldType::Boolean:
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(value.toLongLong());
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case FieldType::Text:
        return value.toString();
    case FieldType::Any:
        break;
    }
    // A computed column: in the form SQLite gives its values, so what reads it sees no
    // difference between the engines.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        break;
    }
    return value;
}

} // namespace ServerValues
