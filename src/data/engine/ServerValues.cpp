// Values between the adapter's stored forms and the server's column types.

#include "data/engine/ServerValues.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace ServerValues {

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
