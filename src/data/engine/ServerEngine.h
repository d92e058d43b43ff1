#pragma once

#include "data/engine/EngineError.h"
#include "data/engine/TableDef.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlError;

// The PostgreSQL side of the engine adapter: the choice of engine, a connection through Qt's
// QPSQL driver, the tables' DDL on the server, its error mapping onto the same EngineCode numbers
// as SQLite, and row and table locks taken by the server itself (released with the transaction,
// or when the connection of a copy that died is dropped).
namespace ServerEngine {

enum class Engine { SQLite, PostgreSQL };

// "sqlite" / "postgresql" (any letter case; empty reads as sqlite). False for anything else.
bool parseEngine(const QString &text, Engine *engine);
QString engineName(Engine engine);

// Why a libpq connection string (keyword=value pairs, or a postgresql:// address, or a
// service name given as "service=...") may not be used, or empty when it may. A password is
// refused: it would be stored in the clear in the settings file; libpq's password file, service
// file or PGPASSWORD supply it instead.
QString connectionProblem(const QString &connection);

// Opens a QPSQL connection under the given Qt connection name. Throws EngineError (AccessDenied
// with the server's reason) when the string is refused or the server cannot be reached.
QSqlDatabase open(const QString &connection, const QString &connectionName);
// Closes and removes the Qt connection.
void close(const QString &connectionName);

// Maps a QPSQL error (its SQLSTATE) onto an EngineError. `context` names the object worked on
// ("table \"Employees\"") for the message.
EngineError error(const QSqlError &e, const QString &context = QString());
EngineError error(const QString &sqlState, const QString &text, const QString &context);

// The server's DDL for a table layout: the same types, sizes, ranges, defaults and keys as the
// SQLite file, with text compared byte-wise (case-sensitive keys, the same order).
QString columnType(const FieldDef &f);
QString createTable(const TableDef &def);
QStringList createIndexes(const TableDef &def);
QString versionTable();

// Runs one statement with positional values; throws the mapped EngineError on failure.
void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {},
          const QString &context = QString());

// The user tables on the server (the version table excepted) and whether one exists, by the
// name's exact spelling.
QStringList tableNames(QSqlDatabase &db);
bool tableExists(QSqlDatabase &db, const QString &table);

// Creates the version table and the given tables, empty, with their versions, in one
// transaction (the caller's, when `ownTransaction` is false). Refuses with AccessDenied, creating
// nothing, when any of them (or the version table) exists already.
void createTables(QSqlDatabase &db, const QList<TableDef> &tables, bool ownTransaction = true);

// Inside a transaction: locks one row for editing (SELECT ... FOR UPDATE NOWAIT). Raises
// RowLocked when another connection holds it, RowChanged when the row is gone.
void lockRow(QSqlDatabase &db, const TableDef &def, const QVariantList &keyValues);
// Inside a transaction: takes the table for this connection alone (LOCK TABLE ... NOWAIT).
// Raises AccessDenied when another connection uses it.
void lockTableExclusive(QSqlDatabase &db, const QString &table);

// Rebuilds a table's indexes (REINDEX TABLE).
void reindex(QSqlDatabase &db, const QString &table);

qint64 rowCount(QSqlDatabase &db, const QString &table);

} // namespace ServerEngine
