#pragma once

// The PostgreSQL side of the engine adapter: the tables of a data folder kept on a server,
// through Qt's QPSQL driver. Its parts, by job: ServerConnection (connection strings, the
// connection and its session), ServerErrors (SQLSTATE onto the engine codes), ServerCatalog
// (which tables are there and their layouts), ServerValues (values between the stored forms and
// the server's types), ServerLocks (the copies' locks as the server's advisory locks), and this
// engine, which puts them behind the adapter's one interface.

#include "data/engine/Engine.h"

#include <QSqlDatabase>

class ServerEngine : public Engine
{
public:
    explicit ServerEngine(Database::Impl &d) : Engine(d) {}

    void connect() override;
    void disconnect() override;
    void createDatabase(const QList<TableDef> &tables) override;

    QSqlQuery run(const QString &sql, const QVariantList &values, const QString &context) override;
    QSqlQuery prepare(const QString &stmt, bool hasParameters, const QString &context) override;
    bool exec(QSqlQuery &q, const QString &stmt) override;
    QVariant bindable(const QVariant &value) const override;
    bool savepointPerStatement() const override { return true; }
    QString beginTransactionSql() const override;
    QString beginSnapshotSql() const override
    {
        // Repeatable read keeps the snapshot of its first statement.
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    bool connectionInTransaction() override;
    EngineError error(const QSqlError &e, const QString &context) const override;

    qint64 totalChanges() const override { return 0; }
    qint64 dataVersion() override;
    qint64 rowsChanged(const QSqlQuery &q, qint64 changesBefore) const override;

    QString rowIdSql() const override;
    bool isRowIdColumn(const QString &column) const override;
    QString sameAsBound(const QString &column) const override;
    QVariant toEngine(const FieldDef &f, const QVariant &stored) const override;
    QVariant value(const QSqlQuery &q, int column, const FieldDef &f) const override;
    FieldType resultType(const QSqlField &field) const override;
    qint64 insert(const QString &sql, const QVariantList &values, const QString &context) override;
    bool autoIncIsRowId() const override { return false; }
    std::unique_ptr<EngineLock> tableLock(const QString &lockName) const override;
    void flush() override {}

    QStringList tableNames() override;
    QString canonicalTableName(const QString &table) override;
    TableDef readTableDef(const QString &table) override;
    TableVersion tableVersion(const QString &table) override;
    int fileFormat() override;
    const TableDialect &dialect() const override { return serverDialect(); }

    void restructure(const TableDef &old, const TableDef &def) override;
    void repair(const QString &table) override;
    void optimise(const TableDef &def) override;
    QStringList integrityProblems() override;
    void upgradeFileFormat() override {}

    std::unique_ptr<ReadOnlyRun> readOnlyRun() override;
    void requireOnlyReads(const QString &) override {}
    // The driver hands a text to the server whole, and the server runs every statement in it, so
    // a text whose strings or comments it reads differently than our split (escape strings,
    // nested comments, line ends) could otherwise carry a COMMIT out of the read-only or
    // all-or-nothing run: the server parses it first (nothing runs, nothing is kept).
    void requireOneStatement(const QString &stmt, const QString &context) override;
    bool refusedWrite(const QSqlError &e) const override;
    SelectPlan planSelect(const QString &stmt, bool editable) override;

    // Creates the version table and the given tables, empty, with their versions, in one
    // transaction (the caller's, when `ownTransaction` is false). Refuses with AccessDenied,
    // creating nothing, when any of them (or the version table) exists already.
    static void createTables(QSqlDatabase &db, const QList<TableDef> &tables,
                             bool ownTransaction = true);
    // Creates one more table, empty, beside tables made earlier (the version table among them),
    // and sets its version, in the caller's transaction.
    static void addTable(QSqlDatabase &db, const TableDef &def);

    // What has been committed on the server, as a token that changes whenever a transaction
    // that wrote anything ends (this connection's, another copy's), and this connection's own
    // writes inside its transaction: the staleness check of open tables. Unrelated writes on
    // the same server change it too, which costs a needless re-read, never a missed change.
    static QString changeToken(QSqlDatabase &db);

private:
    QSqlDatabase connection() const { return d.db(); }
    // Before a statement runs: a connection lost earlier is made again (once per action), and
    // inside a transaction that was lost with it nothing runs but its end. False for the end of
    // such a transaction, which the server ended already: nothing is to run.
    bool beforeStatement(const QString &sql);
    // The error of a lost connection, noting the loss.
    EngineError lostConnection(const QString &why) const;
    // Refuses, with WrongState, maintenance that only the file offers.
    static void refuse(const QString &what);

    // The server's last change token and a number that goes up whenever it changes.
    QString m_token;
    qint64 m_tokenSerial = 0;
    // The server dropped the connection: it is made again at the next statement.
    mutable bool m_lost = false;
    // ... inside a transaction of ours, which went with it: only its end runs.
    mutable bool m_lostTransaction = false;
};
