#pragma once

// The inside of Database, shared by the engine adapter's own files (Table, Query, DataSet,
// salvage). Not for use elsewhere.

#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/LockFile.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <memory>

struct sqlite3;
class DataSet;

// On the server inside a transaction, a savepoint around one statement: a failure would spoil
// the whole transaction there, while in the file it undoes only the statement. Undone on
// destruction unless released; a no-op on the file, outside a transaction and for statements
// that steer transactions themselves. Made after the statement's QSqlQuery, so that it is undone
// before the query frees its prepared statement.
class StatementSavepoint
{
public:
    StatementSavepoint(Database::Impl *d, const QString &sql);
    ~StatementSavepoint();
    StatementSavepoint(const StatementSavepoint &) = delete;
    StatementSavepoint &operator=(const StatementSavepoint &) = delete;
    void release();

private:
    Database::Impl *m_d = nullptr; // null when there is nothing to do
};

struct Database::Impl
{
    explicit Impl(Database *owner) : q(owner) {}

    Database *q;
    QString folder;
    // The libpq connection of a folder whose tables are on a PostgreSQL server; empty for the
    // folder's own file.
    QString server;
    QString tempFolder;
    QList<TableDef> expectedTables;
    QString connectionName;
    bool connected = false;
    bool transaction = false;
    bool snapshot = false; // a ReadSnapshot's read transaction is open
    // Bumped whenever rows may have changed in ways the change counters do not show (rollback,
    // restructure, repair, reconnect), so open tables read their rows again.
    quint64 generation = 1;
    std::unique_ptr<EngineLock> databaseLock; // shared while connected
    // The server's last change token and a number that goes up whenever it changes.
    QString serverToken;
    qint64 serverTokenSerial = 0;
    QList<DataSet *> dataSets;

    bool onServer() const { return !server.isEmpty(); }
    // Refuses, with WrongState, maintenance that only the file offers.
    void requireFile(const QString &what) const;
    // The row identity in SQL: SQLite's rowid, or the server's hidden column.
    QString rowIdSql() const;
    // A condition that a column equals a bound value, NULL equal to NULL.
    QString sameAsBound(const QString &column) const;
    // A value in the adapter's stored form for binding, and an engine's value read back.
    QVariant toEngine(const FieldDef &f, const QVariant &stored) const;
    QVariant fromEngine(const FieldDef &f, const QVariant &value) const;
    // The lock of one table (a lock file, or the server's), ready for tryLock.
    std::unique_ptr<EngineLock> tableLock(const QString &lockName) const;

    QString filePath() const;
    QString lockFolder() const;
    QString lockPath(const QString &table) const;
    // The table's name as the file spells it, so every spelling shares one lock file; also
    // when the file is too damaged to say.
    QString lockName(const QString &table);
    QSqlDatabase db() const;
    // The expected layout of a table, by name in any letter case; nullptr when none is expected.
    const TableDef *expectedTable(const QString &table) const;
    sqlite3 *handle() const;

    void ensureConnected();
    void openConnection();  // the Qt connection and its settings
    void closeConnection(); // the Qt connection only

    // Runs one statement with positional values; a failure throws the mapped EngineError.
    // `context` names what was worked on ("table \"Employees\"") for the message.
    QSqlQuery run(const QString &sql, const QVariantList &values = {},
                  const QString &context = QString());
    QSqlQuery runOnServer(const QString &sql, const QVariantList &values, const QString &context);
    // Runs statements to their end through the SQLite handle (for those, like
    // incremental_vacuum, that do their work one result row at a time).
    void runToEnd(const QString &sql, const QString &context = QString());
    EngineError error(const QSqlError &e, const QString &context) const;
    EngineError error(int code, const QString &text, const QString &context) const;

    qint64 totalChanges() const;
    qint64 dataVersion();

    int fileFormat();
    void checkFileFormat();
    bool hasVersionTable();
    QString canonicalTableName(const QString &table); // empty when there is no such table
    TableDef readTableDef(const QString &table);
    void writeVersion(const QString &table, const TableVersion &v, const QString &description);

    // Maintenance. `held`: the caller holds the table exclusively already.
    std::unique_ptr<EngineLock> lockTableExclusive(const QString &table);
    void restructure(const QString &table, TableDef def, bool held);
    void repair(const QString &table, bool held);
    void optimise(const QString &table, bool held);
    QStringList integrityProblems();
    bool lockDatabaseExclusive();
    void unlockDatabaseExclusive();
    void salvage(); // Salvage.cpp

    void closeDataSets();
};

namespace Ddl {

QString declaredType(const FieldDef &f);
QString defaultSql(const FieldDef &f);
QString createTable(const TableDef &def, const QString &name);
QStringList createIndexes(const TableDef &def, const QString &tableName);
QString keyIndexName(const QString &tableName); // the NULL-safe primary key index
QString versionTable();
// Runs statements on a Qt connection; throws EngineError (mapped) on the first failure.
void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

} // namespace Ddl

// "table \"Employees\"", for messages.
QString tableContext(const QString &table);
// A Qt connection name of its own for each connection this process opens.
QString nextConnectionName();

// Maps an SQLite result code and its text onto an EngineError.
EngineError sqliteError(int code, const QString &text, const QString &context,
                        const QString &filePath);
