#pragma once

#include "data/engine/EngineError.h"
#include "data/engine/LockFile.h"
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

// Every table on the server has this hidden column besides its fields: the row's identity, as
// SQLite's rowid is in the file, given by the server, never changed by an update and never used
// again. Our code never writes it; the row logic of open tables and data sets goes by it.
extern const QString RowIdColumn; // "RowId"

// The server's DDL for a table layout: the same types, sizes, ranges, defaults and keys as the
// SQLite file, with text compared byte-wise (case-sensitive keys, the same order).
QString columnType(const FieldDef &f);
QString createTable(const TableDef &def);
QStringList createIndexes(const TableDef &def);
QString versionTable();

// Raises an EngineError unless the server reads `sql` as exactly one statement: the server
// parses it (nothing runs, nothing is kept) before a statement someone wrote is run. The driver
// hands a text to the server whole, and the server runs every statement in it, so a text whose
// strings or comments it reads differently than our splitting (escape strings, nested comments,
// line ends) could otherwise carry a COMMIT out of the read-only or all-or-nothing run. `sql`
// holds its values as $1, $2 ... A text of several statements is refused with
// EngineCode::General; other refusals of the server are mapped as error() maps them.
void requireOneStatement(QSqlDatabase &db, const QString &sql, const QString &context = QString());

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

// The user tables in the order they were made (the version table excepted), and a table's name
// as the server spells it, found in any letter case (empty when there is none).
QStringList tablesInOrder(QSqlDatabase &db);
QString canonicalTableName(QSqlDatabase &db, const QString &table);
// A table's layout as the server holds it (fields, keys, indexes; RowId left out), with its
// version and description from the version table. Raises TableNotFound when there is none.
TableDef readTableDef(QSqlDatabase &db, const QString &table);

// A value as the engine adapter keeps it (FieldValue's stored form: booleans 0/1, dates and
// times as ISO text) to bind for the server's column, and the server's value back in that form.
QVariant toServer(const FieldDef &f, const QVariant &stored);
QVariant fromServer(const FieldDef &f, const QVariant &value);
// The field type of a result column by the type the driver gives its values (Any for others).
FieldType fieldTypeOf(QMetaType type);

// What has been committed on the server, as a token that changes whenever a transaction that
// wrote anything ends (this connection's, another copy's): the staleness check of open tables.
// It is the server's snapshot, taken outside a transaction; unrelated writes on the same server
// change it too, which costs a needless re-read, never a missed change.
QString changeToken(QSqlDatabase &db);

// Table and row locks of the running copies, as the lock files of a data folder give them, kept
// by the server as advisory locks of the connection: the server drops them when a copy's
// connection ends, also when the copy dies. Each ServerLock is a holder of its own, so two
// objects conflict even on one connection, as two lock files do. Locks never wait; a conflict is
// reported. Offsets are those of LockFile (TableByte, rowByte).
class ServerLock : public EngineLock
{
public:
    ServerLock(const QString &connectionName, const QString &table);
    ~ServerLock() override; // releases what this holder still holds
    ServerLock(const ServerLock &) = delete;
    ServerLock &operator=(const ServerLock &) = delete;

    // Takes (or converts) the lock on one offset; false when another holder's lock conflicts.
    // Other failures (a lost connection) throw EngineError.
    bool tryLock(qint64 offset, bool exclusive) override;
    void unlock(qint64 offset) override;

private:
    QString m_connection;
    QString m_table;
    QList<qint64> m_held;
};

} // namespace ServerEngine
