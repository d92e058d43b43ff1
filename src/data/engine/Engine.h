#pragma once

// What differs between the engines the adapter runs on, behind one interface, as Qt's own SQL
// drivers put theirs behind QSqlDriver: the SQLite file of a data folder (FileEngine) and the
// tables of a PostgreSQL server (ServerEngine). Database, Table, Query and DataSet reach the
// engine through Database::Impl and never ask which one it is. Every Database has an engine of
// its own, made when its place is set (the folder's file, or setServer). Not for use outside the
// engine adapter.

#include "data/engine/DatabaseImpl.h"
#include "data/engine/TableSql.h"

#include <QSqlField>

#include <memory>

class Engine
{
public:
    explicit Engine(Database::Impl &d) : d(d) {}
    virtual ~Engine() = default;
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // ---- the connection ---------------------------------------------------------------------
    // Opens the connection and takes the database's shared lock (d.databaseLock), which every
    // connected copy holds: TableNotFound when there is no database, AccessDenied when another
    // copy holds it alone.
    virtual void connect() = 0;
    // Closes the connection and lets go of the database lock (in the order the engine needs).
    virtual void disconnect() = 0;
    // Makes the database holding `tables`, empty, with their versions, all or nothing; refuses
    // (AccessDenied, making nothing) when there is one already. Needs no connection.
    virtual void createDatabase(const QList<TableDef> &tables) = 0;

    // ---- statements -------------------------------------------------------------------------
    // One statement with positional values; a failure throws the mapped EngineError.
    virtual QSqlQuery run(const QString &sql, const QVariantList &values,
                          const QString &context) = 0;
    // A statement of someone's SQL ready for its values (hasParameters: it has placeholders) and
    // for exec(); exec() runs it.
    virtual QSqlQuery prepare(const QString &stmt, bool hasParameters, const QString &context) = 0;
    virtual bool exec(QSqlQuery &q, const QString &stmt) = 0;
    // A value bound to someone's SQL.
    virtual QVariant bindable(const QVariant &value) const = 0;
    // Whether a failed statement spoils the whole transaction it runs in (the server), so that
    // each statement in a transaction runs under a savepoint of its own (StatementSavepoint).
    virtual bool savepointPerStatement() const = 0;
    virtual QString beginTransactionSql() const = 0;
    // The start of a read that sees the database as of one moment (ReadSnapshot).
    virtual QString beginSnapshotSql() const = 0;
    // Whether the engine itself holds the connection inside a transaction.
    virtual bool connectionInTransaction() = 0;
    virtual EngineError error(const QSqlError &e, const QString &context) const = 0;

    // ---- changes ----------------------------------------------------------------------------
    // A counter of this connection's own row changes (0 where the engine has none).
    virtual qint64 totalChanges() const = 0;
    // A number that changes whenever another connection's (or this one's) committed changes may
    // have changed rows since it was last asked.
    virtual qint64 dataVersion() = 0;
    // The rows a statement of someone's SQL changed; `changesBefore` is totalChanges() before it.
    virtual qint64 rowsChanged(const QSqlQuery &q, qint64 changesBefore) const = 0;

    // ---- rows -------------------------------------------------------------------------------
    // The row identity in SQL, and whether a result column is that identity (never a field).
    virtual QString rowIdSql() const = 0;
    virtual bool isRowIdColumn(const QString &column) const = 0;
    // A condition that a column equals a bound value, NULL equal to NULL.
    virtual QString sameAsBound(const QString &column) const = 0;
    // A value in the adapter's stored form (FieldValue), ready to bind for the engine's column.
    virtual QVariant toEngine(const FieldDef &f, const QVariant &stored) const = 0;
    // The value of `column` of the current row of `q`, in the stored form of `f`; NULL invalid.
    virtual QVariant value(const QSqlQuery &q, int column, const FieldDef &f) const = 0;
    // The field type of a result column the engine gave no declared type for.
    virtual FieldType resultType(const QSqlField &field) const = 0;
    // Runs an INSERT and returns the new row's identity.
    virtual qint64 insert(const QString &sql, const QVariantList &values,
                          const QString &context) = 0;
    // Whether an auto-numbered key is the row identity itself (the file), so that changing it
    // moves the row.
    virtual bool autoIncIsRowId() const = 0;
    // The lock of one table (or of the database, for an empty name), ready for tryLock.
    virtual std::unique_ptr<EngineLock> tableLock(const QString &lockName) const = 0;
    // Makes what this copy wrote part of the main store, so that a copy of the file is current.
    virtual void flush() = 0;

    // ---- tables and their layouts -----------------------------------------------------------
    virtual QStringList tableNames() = 0; // the user tables, TableVersions, SharedSettings excepted
    // The table's name as the engine spells it, found in any letter case; empty when none.
    virtual QString canonicalTableName(const QString &table) = 0;
    virtual TableDef readTableDef(const QString &table) = 0;
    virtual TableVersion tableVersion(const QString &table) = 0;
    virtual int fileFormat() = 0;

    // The engine's words for table creation (TableSql).
    virtual const TableDialect &dialect() const = 0;

    // ---- maintenance ------------------------------------------------------------------------
    // The caller holds the table exclusively. Restructure and the integrity check are the file's
    // own; the server refuses them (WrongState).
    virtual void restructure(const TableDef &old, const TableDef &def) = 0;
    virtual void repair(const QString &table) = 0;
    virtual void optimise(const TableDef &def) = 0;
    virtual QStringList integrityProblems() = 0;
    virtual void upgradeFileFormat() = 0;

    // ---- SQL someone wrote, where reading is the job ----------------------------------------
    // Held around the statement's planning and run: what it tries to change is refused by the
    // engine. refusedWrite() tells whether the engine refused something on the way (the error it
    // gave is then a refusal to read only).
    class ReadOnlyRun
    {
    public:
        virtual ~ReadOnlyRun() = default;
        virtual bool refusedWrite() const { return false; }
    };
    virtual std::unique_ptr<ReadOnlyRun> readOnlyRun() = 0;
    // Raises an EngineError unless the engine reads a statement someone wrote as exactly one
    // statement (where the engine's reading of strings and comments could differ from our
    // split), before it runs.
    virtual void requireOneStatement(const QString &stmt, const QString &context) = 0;
    // Refuses (EngineCode::ReadOnly) a statement the engine can tell would write, before it runs.
    virtual void requireOnlyReads(const QString &stmt) = 0;
    // Whether a failure is the engine's refusal of a write inside a readOnlyRun.
    virtual bool refusedWrite(const QSqlError &e) const = 0;

    // A result column as the engine describes it before the statement runs.
    struct Column
    {
        QString name;
        QString declared;
        QString table;
        QString origin;
    };
    // How a SELECT is run: with the row identity in front when its rows can be written back to
    // one table, and its columns when the engine can describe them.
    struct SelectPlan
    {
        QString sql;
        bool editable = false;
        QString source;
        QList<Column> cols;
    };
    // `editable`: the caller may write rows back (otherwise the plan reads alone, which on the
    // server spares the reading of the table's layout and lock).
    virtual SelectPlan planSelect(const QString &stmt, bool editable) = 0;

protected:
    Database::Impl &d;
};

// "table \"Employees\"", for messages.
QString tableContext(const QString &table);

// The file engine, and the server engine on a libpq connection.
std::unique_ptr<Engine> makeFileEngine(Database::Impl &d);
std::unique_ptr<Engine> makeServerEngine(Database::Impl &d);
