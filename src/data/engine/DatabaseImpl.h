#pragma once

// The inside of Database, shared by the engine adapter's own files (Table, Query, DataSet and
// the engines). Not for use elsewhere.

#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/LockFile.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <memory>

class DataSet;
class Engine;

// On an engine where a failed statement spoils the whole transaction (the server), a savepoint
// around one statement inside a transaction, so that a failure undoes only the statement, as in
// the file. Undone on destruction unless released; a no-op elsewhere, outside a transaction and
// for statements that steer transactions themselves. Made after the statement's QSqlQuery, so
// that it is undone before the query frees its prepared statement.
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
    explicit Impl(Database *owner);
    ~Impl();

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
    bool exclusiveUse = false;                // takeExclusiveUse() holds it alone
    QList<DataSet *> dataSets;
    // What differs between the engines: the file's, or the server's once setServer named one.
    std::unique_ptr<Engine> engine;

    QString filePath() const;
    QString lockFolder() const;
    QString lockPath(const QString &table) const;
    // The table's name as the engine spells it, so every spelling shares one lock; also when
    // the file is too damaged to say.
    QString lockName(const QString &table);
    QSqlDatabase db() const;
    // The expected layout of a table, by name in any letter case; nullptr when none is expected.
    const TableDef *expectedTable(const QString &table) const;

    void ensureConnected();

    // Runs one statement with positional values; a failure throws the mapped EngineError.
    // `context` names what was worked on ("table \"Employees\"") for the message.
    QSqlQuery run(const QString &sql, const QVariantList &values = {},
                  const QString &context = QString());
    EngineError error(const QSqlError &e, const QString &context) const;

    void checkFileFormat();
    bool hasVersionTable();
    QString canonicalTableName(const QString &table); // empty when there is no such table
    TableDef readTableDef(const QString &table);
    // Records a table's version and description in the version table.
    void writeVersion(const QString &table, const TableVersion &v, const QString &description);

    // Maintenance. `held`: the caller holds the table exclusively already.
    std::unique_ptr<EngineLock> lockTableExclusive(const QString &table);
    void restructure(const QString &table, TableDef def, bool held);
    void repair(const QString &table, bool held);
    void optimise(const QString &table, bool held);
    bool lockDatabaseExclusive();
    void unlockDatabaseExclusive();

    void closeDataSets();
};

// A Qt connection name of its own for each connection this process opens.
QString nextConnectionName();
