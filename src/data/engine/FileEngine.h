#pragma once

// The SQLite side of the engine adapter: the folder's Rostavo.db through Qt's QSQLITE driver (and
// the SQLite C API where Qt does not reach), with its lock files. Its parts: FileEngine.cpp (the
// connection, statements, rows, errors), FileCatalog.cpp (tables and layouts as the file holds
// them), FileMaintenance.cpp (restructure, repair, optimise, the file format) and Salvage.cpp.

#include "data/engine/Engine.h"

struct sqlite3;

class FileEngine : public Engine
{
public:
    explicit FileEngine(Database::Impl &d) : Engine(d) {}

    void connect() override;
    void disconnect() override;
    void createDatabase(const QList<TableDef> &tables) override;

    QSqlQuery run(const QString &sql, const QVariantList &values, const QString &context) override;
    QSqlQuery prepare(const QString &stmt, bool hasParameters, const QString &context) override;
    bool exec(QSqlQuery &q, const QString &stmt) override;
    QVariant bindable(const QVariant &value) const override;
    bool savepointPerStatement() const override { return false; }
    QString beginTransactionSql() const override;
    QString beginSnapshotSql() const override
    {
        // The deferred transaction takes its snapshot at the first read; the log keeps it while
        // other copies write.
        return QStringLiteral("BEGIN DEFERRED");
    }
    bool connectionInTransaction() override;
    EngineError error(const QSqlError &e, const QString &context) const override;

    qint64 totalChanges() const override;
    qint64 dataVersion() override;
    qint64 rowsChanged(const QSqlQuery &q, qint64 changesBefore) const override;

    QString rowIdSql() const override;
    bool isRowIdColumn(const QString &) const override { return false; }
    QString sameAsBound(const QString &column) const override;
    QVariant toEngine(const FieldDef &, const QVariant &stored) const override { return stored; }
    QVariant value(const QSqlQuery &q, int column, const FieldDef &f) const override;
    FieldType resultType(const QSqlField &) const override { return FieldType::Any; }
    qint64 insert(const QString &sql, const QVariantList &values, const QString &context) override;
    bool autoIncIsRowId() const override { return true; }
    std::unique_ptr<EngineLock> tableLock(const QString &lockName) const override;
    void flush() override;

    QStringList tableNames() override;
    QString canonicalTableName(const QString &table) override;
    TableDef readTableDef(const QString &table) override;
    TableVersion tableVersion(const QString &table) override;
    int fileFormat() override;

    const TableDialect &dialect() const override { return fileDialect(); }

    void restructure(const TableDef &old, const TableDef &def) override;
    void repair(const QString &table) override;
    void optimise(const TableDef &def) override;
    QStringList integrityProblems() override;
    void upgradeFileFormat() override;

    std::unique_ptr<ReadOnlyRun> readOnlyRun() override;
    void requireOnlyReads(const QString &stmt) override;
    // SQLite prepares one statement of a text and says where the next would begin: our split is
    // what runs.
    void requireOneStatement(const QString &, const QString &) override {}
    bool refusedWrite(const QSqlError &) const override { return false; }
    SelectPlan planSelect(const QString &stmt, bool editable) override;

    // The file's own parts.
    sqlite3 *handle() const;
    void openConnection();  // the Qt connection and its settings, without the lock
    void closeConnection(); // the Qt connection only
    // Runs statements to their end through the SQLite handle (for those, like
    // incremental_vacuum, that do their work one result row at a time).
    void runToEnd(const QString &sql, const QString &context = QString());
    EngineError error(int code, const QString &text, const QString &context) const;
    // Rebuilds a damaged file from every row that can still be read (Salvage.cpp).
    void salvage();
};

// Maps an SQLite result code and its text onto an EngineError.
EngineError sqliteError(int code, const QString &text, const QString &context,
                        const QString &filePath);

// Copies every readable row of the damaged file at srcPath into a new file at dstPath, with the
// tables it still describes and, empty, the expected ones it lost (Salvage.cpp).
void salvageInto(const QString &srcPath, const QString &dstPath, const QList<TableDef> &expected);
