#pragma once

#include "data/engine/TableDef.h"

#include <QMetaType>
#include <QVariant>

class QSqlQuery;

// Values between the engine adapter's stored forms (FieldValue: booleans 0/1, dates and times as
// ISO text) and the server's column types.
namespace ServerValues {

// A stored value to bind for the server's column, and the server's value back in stored form.
QVariant toServer(const FieldDef &f, const QVariant &stored);
QVariant fromServer(const FieldDef &f, const QVariant &value);
// The field type of a result column by the type the driver gives its values (Any for others).
FieldType fieldTypeOf(QMetaType type);

// The value of a column of the query's current row in the stored form of `f`; NULL invalid.
// Date-times come as the text the server sent, never through the client's time zone.
QVariant read(const QSqlQuery &q, int column, const FieldDef &f);
// A date-time text ("yyyy-MM-dd hh:mm:ss[.fff...]", a "T" in place of the blank, or a date alone)
// in the stored form "yyyy-MM-dd hh:mm:ss.zzz", read without any time zone; empty when it is not
// one.
QString dateTimeText(const QString &text);

} // namespace ServerValues
