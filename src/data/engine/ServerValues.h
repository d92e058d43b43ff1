#pragma once

#include "data/engine/TableDef.h"

#include <QMetaType>
#include <QVariant>

// Values between the engine adapter's stored forms (FieldValue: booleans 0/1, dates and times as
// ISO text) and the server's column types.
namespace ServerValues {

// A stored value to bind for the server's column, and the server's value back in stored form.
QVariant toServer(const FieldDef &f, const QVariant &stored);
QVariant fromServer(const FieldDef &f, const QVariant &value);
// The field type of a result column by the type the driver gives its values (Any for others).
FieldType fieldTypeOf(QMetaType type);

} // namespace ServerValues
