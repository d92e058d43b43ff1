#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Table layouts described as data: the schema (Schema.h) lists the program's tables with these,
// the database generates its DDL from them, and restructuring loads, changes and rewrites them.

enum class FieldType {
    Text,     // text(n): TEXT, at most `size` characters (size 0: no limit)
    Word,     // unsigned 16-bit integer, 0..65535
    Integer,  // signed 32-bit integer
    AutoInc,  // INTEGER PRIMARY KEY AUTOINCREMENT: assigned, increasing, when added as NULL
    Boolean,  // stored 0/1
    Date,     // stored "yyyy-MM-dd"
    Time,     // stored "hh:mm:ss" (24-hour)
    DateTime, // stored "yyyy-MM-dd hh:mm:ss.zzz"
    Any,      // a computed query column: values as SQLite gives them (never in a table layout)
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // Text only
    bool required = false;
    // The default as the layouts write it: a number ("0"), a text ("U"), "True"/"False" for a
    // boolean, "CURRENT_DATE" / "CURRENT_TIME" / "CURRENT_TIMESTAMP" for the local date, time or
    // date-time of insertion. Empty: no default.
    QString defaultValue;

    bool operator==(const FieldDef &o) const;
    bool operator!=(const FieldDef &o) const { return !(*this == o); }
};

struct IndexDef
{
    QString name;       // empty for the primary index
    QStringList fields; // ascending, case-sensitive
    bool primary = false;
    bool unique = false; // the primary index is always unique

    bool operator==(const IndexDef &o) const;
    bool operator!=(const IndexDef &o) const { return !(*this == o); }
};

// A table's user version, major.minor.
struct TableVersion
{
    int major = 1;
    int minor = 0;

    bool operator==(const TableVersion &o) const { return major == o.major && minor == o.minor; }
    bool operator!=(const TableVersion &o) const { return !(*this == o); }
    QString toString() const;
};

struct TableDef
{
    QString name;
    QList<FieldDef> fields;  // in stored order
    QList<IndexDef> indexes; // the primary index first when the table has one
    TableVersion version;
    QString description;

    int fieldIndex(const QString &fieldName) const; // -1 when absent
    const FieldDef *field(const QString &fieldName) const;
    const IndexDef *primaryIndex() const;
    const IndexDef *index(const QString &indexName) const; // "" gives the primary index

    // Layout equality: fields and indexes (not version or description).
    bool sameLayout(const TableDef &o) const;
};

QString fieldTypeName(FieldType type); // "text", "word", ... for messages
