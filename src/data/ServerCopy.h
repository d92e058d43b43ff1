#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Database;

// Moving a data folder's tables to a PostgreSQL server.
namespace ServerCopy {

// Rows per table, in the schema's order.
using Counts = QList<QPair<QString, qint64>>;

// Copies every row of the program's tables from `source` (connected, its tables up to date) into
// the server named by `connection`, in one server transaction. The server must hold none of the
// tables (they are made) or all of them empty. The source is held for writing meanwhile, so no
// other copy changes it. Commits only when every table's row count on the server equals the
// source's; otherwise, and on any failure, the server is left as it was. With `makeTables` the
// server must hold none of the tables (a new folder's tables). Throws EngineError.
Counts copyTables(Database &source, const QString &connection, bool makeTables = false);

// Creates the program's tables, empty, on the server; refuses (AccessDenied, creating nothing)
// when any of them exists. Throws EngineError.
void createServerTables(const QString &connection);

} // namespace ServerCopy
