#pragma once

#include "data/engine/TableDef.h"

#include <QVariant>

// Conversions between the values callers give or want (QDate, QTime, QDateTime, bool, numbers,
// text) and the stored forms: NULL (invalid QVariant), qlonglong, double, QString, QByteArray.
namespace FieldValue {

// The stored form of `value` for `field` of `table`. Raises EngineError InvalidValue naming the
// table and field when the value does not fit (too long, out of range, not of the type).
QVariant toStored(const FieldDef &field, const QString &table, const QVariant &value);
// As toStored, but a value that does not fit is passed on as it is (key searches, ranges).
QVariant toStoredLoose(const FieldDef &field, const QVariant &value);
// A value for binding in SQL: dates and times become their stored texts, booleans 0/1.
QVariant bindable(const QVariant &value);

// The typed value of a stored value.
QVariant typed(const FieldDef &field, const QVariant &stored);
// The stored text form ("" for NULL, "True"/"False" for booleans).
QString text(const FieldDef &field, const QVariant &stored);

// SQLite's order: NULL, then numbers, then text (by code point), then blobs.
int compare(const QVariant &a, const QVariant &b);
// Equal as stored values (NULL equals NULL).
bool same(const QVariant &a, const QVariant &b);

QString requiredMessage(const QString &table, const QString &field);

} // namespace FieldValue
