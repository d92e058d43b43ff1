/*
 * Compares table layouts and looks up their fields and indexes, ignoring letter case in names
 * throughout. Lookups are linear and return the first match, or -1 or null when there is none. An
 * empty index name stands for the primary index.
 */
#include "data/engine/TableDef.h"

bool FieldDef::operator==(const FieldDef &o) const
{
    // Size counts for text only, so two integer fields with different sizes are equal.
    return name.compare(o.name, Qt::CaseInsensitive) == 0 && type == o.type &&
           (type != FieldType::Text || size == o.size) && required == o.required &&
           defaultValue == o.defaultValue;
}

bool IndexDef::operator==(const IndexDef &o) const
{
    // The unique flag is ignored between primary indexes, since a primary key is unique anyway.
    if (primary != o.primary || name.compare(o.name, Qt::CaseInsensitive) != 0 ||
        fields.size() != o.fields.size() || (!primary && unique != o.unique))
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        // Position matters: an index on (a, b) differs from one on (b, a).
        if (fields.at(i).compare(o.fields.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QString TableVersion::toString() const
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

int TableDef::fieldIndex(const QString &fieldName) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const FieldDef *TableDef::field(const QString &fieldName) const
{
    const int i = fieldIndex(fieldName);
    // Points into the list, so it holds only until fields is changed.
    return i < 0 ? nullptr : &fields.at(i);
}

const IndexDef *TableDef::primaryIndex() const
{
    for (const IndexDef &idx : indexes) {
        if (idx.primary)
            return &idx;
    }
    return nullptr;
}

const IndexDef *TableDef::index(const QString &indexName) const
{
    if (indexName.isEmpty())
        return primaryIndex();
    for (const IndexDef &idx : indexes) {
        // A primary index is not found by its own name, only by the empty one.
        if (!idx.primary && idx.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &idx;
    }
    return nullptr;
}

bool TableDef::sameLayout(const TableDef &o) const
{
    // Order counts in both lists; the table's name does not.
    return fields == o.fields && indexes == o.indexes;
}

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return QStringLiteral("text");
    case FieldType::Word:
        return QStringLiteral("word");
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::AutoInc:
        return QStringLiteral("autoinc");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::DateTime:
        return QStringLiteral("date-time");
    case FieldType::Any:
        break;
    }
    return QStringLiteral("value");
}
