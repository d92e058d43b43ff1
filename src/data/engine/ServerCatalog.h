#pragma once

#include "data/engine/TableDef.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The server's catalog: which of the program's tables are there, and their layouts read back.
namespace ServerCatalog {

// Every table on the server has this hidden column besides its fields: the row's identity, as
// SQLite's rowid is in the file, given by the server, never changed by an update and never used
// again. Our code never writes it; the row logic of open tables and data sets goes by it.
extern const QString RowIdColumn; // "RowId"

// The user tables of the connection's schema (the version table excepted), by name, and whether
// one exists, by the name's exact spelling.
QStringList tableNames(QSqlDatabase &db);
bool tableExists(QSqlDatabase &db, const QString &table);
qint64 rowCount(QSqlDatabase &db, const QString &table);

// The user tables in the order they were made (the version table and the shared settings
// excepted), and a table's name as the server spells it, found in any letter case (empty when
// there is none).
QStringList tablesInOrder(QSqlDatabase &db);
QString canonicalTableName(QSqlDatabase &db, const QString &table);
// A table's layout as the server holds it (fields, keys, indexes; RowId left out), with its
// version and description from the version table. Raises TableNotFound when there is none.
TableDef readTableDef(QSqlDatabase &db, const QString &table);

} // namespace ServerCatalog
