#pragma once

#include "data/engine/TableDef.h"

#include <QStringList>

// An engine's words for table creation.
class TableDialect
{
public:
    virtual ~TableDialect() = default;
    // A column's type (empty: none declared), its constraints after NOT NULL (an auto-number
    // clause, which goes before the default; checks, which go after it), and the SQL of a
    // default.
    virtual QString columnType(const FieldDef &f) const = 0;
    virtual QString columnConstraints(const TableDef &def, const FieldDef &f) const = 0;
    virtual QString defaultSql(const FieldDef &f) const = 0;
    // Columns of the engine's own that every table gets besides its fields.
    virtual QStringList extraColumns(const TableDef &def) const = 0;
    // Whether the primary key is declared in the table.
    virtual bool declaresPrimaryKey(const TableDef &def, const IndexDef &pk) const = 0;
    // The terms of a unique index that stands for a primary key where NULL equals NULL; empty
    // when the key needs none.
    virtual QStringList keyIndexTerms(const TableDef &def, const IndexDef &pk) const = 0;
};

// The SQLite file's words, and the PostgreSQL server's.
const TableDialect &fileDialect();
const TableDialect &serverDialect();

// Table creation, written once from the table layouts for both engines: the engine gives its
// words (types, checks, defaults, its own columns, how a key that may hold NULLs stays unique)
// and these put the statements together.
namespace TableSql {

// The layout of the version table, "TableVersions": a table's user version and description.
const TableDef &versionTable();

// CREATE TABLE for `def` under the name `name` (a restructure builds under a scratch name).
// Raises EngineError (General) for a layout the engine cannot make.
QString createTable(const TableDialect &dialect, const TableDef &def, const QString &name);
// The table's indexes: the unique index standing for a key that may hold NULLs, then the others.
QStringList createIndexes(const TableDialect &dialect, const TableDef &def, const QString &name);
// Every statement that makes the table: createTable, then createIndexes.
QStringList create(const TableDialect &dialect, const TableDef &def);
// The name of the unique index that stands for a key where NULL equals NULL.
QString keyIndexName(const QString &tableName);

// An engine's spellings of the defaults the layouts name.
struct DefaultWords
{
    QString currentDate, currentTime, currentTimestamp, yes, no;
};
// The SQL of a field's default (empty: none): the current date, time or time stamp, a truth
// value, a whole number as it stands, any other value as a quoted literal.
QString defaultSql(const FieldDef &f, const DefaultWords &words);

} // namespace TableSql
