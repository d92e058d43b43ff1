// The Database object: its place (a folder's file or a server), its connection and transactions,
// and what both engines do alike over their tables (versions, table creation, the locks of
// maintenance). What differs between the engines is in FileEngine and ServerEngine.

#include "data/engine/Database.h"

#include "common/FolderPaths.h"
#include "data/engine/DataSet.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/Engine.h"
#include "data/engine/SqlText.h"
#include "data/engine/TableSql.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <atomic>

const QString Database::FileName = QStringLiteral("Rostavo.db");
const QString Database::LockFolderName = QStringLiteral("Rostavo.db-locks");
const QString Database::VersionTable = QStringLiteral("TableVersions");
const QString Database::SharedSettingsTable = QStringLiteral("SharedSettings");

QString nextConnectionName()
{
    // Qt keeps connection names process-wide, so two Database objects must not share one. The
    // counter is raised before use: the first name ends in 1, the next in 2.
    static std::atomic<int> counter{0};
    return QStringLiteral("rostavo-db-%1").arg(++counter);
}

QString tableContext(const QString &table)
{
    return QStringLiteral("table \"%1\"").arg(table);
}

// ---- the inside ------------------------------------------------------------------------------

Database::Impl::Impl(Database *owner) : q(owner), engine(makeFileEngine(*this)) {}

Database::Impl::~Impl() = default;

QString Database::Impl::filePath() const
{
    return FolderPaths::withSeparator(folder) + Database::FileName;
}

QString Database::Impl::lockFolder() const
{
    return FolderPaths::withSeparator(folder) + Database::LockFolderName;
}

QString Database::Impl::lockPath(const QString &table) const
{
    return lockFolder() + QLatin1Char('/') + table + QStringLiteral(".lck");
}

QString Database::Impl::lockName(const QString &table)
{
    try {
        const QString name = canonicalTableName(table);
        if (!name.isEmpty())
            return name;
    } catch (const EngineError &) {
    }
    if (const TableDef *def = expectedTable(table))
        return def->name;
    return table;
}

QSqlDatabase Database::Impl::db() const
{
    // The false argument keeps Qt from opening the connection as a side effect of looking it up.
    return QSqlDatabase::database(connectionName, false);
}

const TableDef *Database::Impl::expectedTable(const QString &table) const
{
    for (const TableDef &def : expectedTables) {
        if (def.name.compare(table, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}

void Database::Impl::ensureConnected()
{
    if (!connected)
        q->connect();
}

QSqlQuery Database::Impl::run(const QString &sql, const QVariantList &values,
                              const QString &context)
{
    ensureConnected();
    return engine->run(sql, values, context);
}

EngineError Database::Impl::error(const QSqlError &e, const QString &context) const
{
    return engine->error(e, context);
}

void Database::Impl::closeDataSets()
{
    // Walks a copy of the list, so the loop stays valid even if closing a data set changes the
    // member list.
    const QList<DataSet *> sets = dataSets;
    for (DataSet *ds : sets)
        ds->close();
}

StatementSavepoint::StatementSavepoint(Database::Impl *d, const QString &sql)
{
    static const QRegularExpression control(
        QStringLiteral("^\\s*(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE|END)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (!d->engine->savepointPerStatement() || !d->transaction || control.match(sql).hasMatch())
        return;
    QSqlQuery begin(d->db());
    if (!begin.exec(QStringLiteral("SAVEPOINT rostavo_statement")))
        throw d->error(begin.lastError(), QString());
    m_d = d;
}

// Reached with m_d set only when release() was not called, that is, after a failure. Rolling back
// to a savepoint keeps it in place, so it must also be released. Errors are ignored here, since a
// destructor may run during unwinding.
StatementSavepoint::~StatementSavepoint()
{
    if (!m_d)
        return;
    QSqlQuery end(m_d->db());
    end.exec(QStringLiteral("ROLLBACK TO SAVEPOINT rostavo_statement"));
    end.exec(QStringLiteral("RELEASE SAVEPOINT rostavo_statement"));
}

void StatementSavepoint::release()
{
    if (!m_d)
        return;
    QSqlQuery end(m_d->db());
    end.exec(QStringLiteral("RELEASE SAVEPOINT rostavo_statement"));
    // Marks the savepoint as finished, so the destructor does not roll back a statement that
    // succeeded.
    m_d = nullptr;
}

// ---- tables and versions, alike on both engines ----------------------------------------------

void Database::Impl::checkFileFormat()
{
    const int format = engine->fileFormat();
    const QString file = QDir::toNativeSeparators(filePath());
    if (format < Database::FileFormat) {
        throw EngineError(EngineCode::OlderFormat,
                          QStringLiteral("The database file \"%1\" has an older format (%2) and "
                                         "must be upgraded to format %3.")
                              .arg(file)
                              .arg(format)
                              .arg(Database::FileFormat));
    }
    if (format > Database::FileFormat) {
        throw EngineError(EngineCode::NewerFormat,
                          QStringLiteral("The database file \"%1\" was written by a newer "
                                         "version of the program (format %2); this version "
                                         "reads format %3.")
                              .arg(file)
                              .arg(format)
                              .arg(Database::FileFormat));
    }
}

bool Database::Impl::hasVersionTable()
{
    return !canonicalTableName(Database::VersionTable).isEmpty();
}

QString Database::Impl::canonicalTableName(const QString &table)
{
    ensureConnected();
    return engine->canonicalTableName(table);
}

TableDef Database::Impl::readTableDef(const QString &table)
{
    ensureConnected();
    return engine->readTableDef(table);
}

void Database::Impl::writeVersion(const QString &table, const TableVersion &v,
                                  const QString &description)
{
    run(QStringLiteral("DELETE FROM \"TableVersions\" WHERE \"TableName\" = ?"), {table},
        tableContext(table));
    run(QStringLiteral("INSERT INTO \"TableVersions\" (\"TableName\", \"Major\", \"Minor\", "
                       "\"Description\") VALUES (?, ?, ?, ?)"),
        {table, v.major, v.minor, description}, tableContext(table));
}

QStringList Database::tableNames()
{
    d->ensureConnected();
    return d->engine->tableNames();
}

bool Database::tableExists(const QString &table)
{
    return !d->canonicalTableName(table).isEmpty();
}

TableDef Database::tableDef(const QString &table)
{
    return d->readTableDef(table);
}

TableVersion Database::tableVersion(const QString &table)
{
    d->ensureConnected();
    if (!d->hasVersionTable())
        return TableVersion{};
    return d->engine->tableVersion(table);
}

int Database::fileFormat()
{
    d->ensureConnected();
    return d->engine->fileFormat();
}

void Database::upgradeFileFormat()
{
    d->ensureConnected();
    d->engine->upgradeFileFormat();
}

void Database::createTable(const TableDef &def)
{
    d->ensureConnected();
    if (tableExists(def.name)) {
        throw EngineError(EngineCode::KeyViolation,
                          QStringLiteral("Table \"%1\" already exists.").arg(def.name));
    }
    const QString ctx = tableContext(def.name);
    const TableDialect &dialect = d->engine->dialect();
    // The table, its indexes and its version row come together or not at all.
    const bool own = !d->transaction;
    d->run(own ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT create_table"));
    try {
        for (const QString &sql : TableSql::create(dialect, def))
            d->run(sql, {}, ctx);
        if (!d->hasVersionTable()) {
            for (const QString &sql : TableSql::create(dialect, TableSql::versionTable()))
                d->run(sql);
        }
        d->writeVersion(def.name, def.version, def.description);
        d->run(own ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE create_table"));
    } catch (...) {
        QSqlQuery undo(d->db());
        if (own) {
            undo.exec(QStringLiteral("ROLLBACK"));
        } else {
            undo.exec(QStringLiteral("ROLLBACK TO create_table"));
            undo.exec(QStringLiteral("RELEASE create_table"));
        }
        throw;
    }
}

void Database::createTables(const QList<TableDef> &tables)
{
    if (d->connected) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("The tables of a database are made before it is "
                                         "connected."));
    }
    d->engine->createDatabase(tables);
}

void Database::create(const QString &folder, const QList<TableDef> &tables)
{
    Database db(folder);
    db.createTables(tables);
}

// ---- maintenance, alike on both engines ------------------------------------------------------

std::unique_ptr<EngineLock> Database::Impl::lockTableExclusive(const QString &table)
{
    auto lock = engine->tableLock(lockName(table));
    if (!lock->tryLock(EngineLock::TableByte, true)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Table \"%1\" is open elsewhere (in another running copy "
                                         "or window); it needs exclusive use for this.")
                              .arg(table));
    }
    return lock;
}

bool Database::Impl::lockDatabaseExclusive()
{
    return databaseLock && databaseLock->tryLock(EngineLock::TableByte, true);
}

void Database::Impl::unlockDatabaseExclusive()
{
    // Maintenance that took the lock alone for a moment leaves a held exclusive use as it was.
    if (databaseLock && !exclusiveUse)
        databaseLock->tryLock(EngineLock::TableByte, false);
}

void Database::Impl::restructure(const QString &tableName, TableDef def, bool held)
{
    ensureConnected();
    const TableDef old = readTableDef(tableName);
    def.name = old.name;
    std::unique_ptr<EngineLock> lock;
    if (!held)
        lock = lockTableExclusive(old.name);
    for (int i = 0; i < def.fields.size(); ++i) {
        if (def.fields.at(i).name.isEmpty() || def.fieldIndex(def.fields.at(i).name) != i) {
            throw EngineError(EngineCode::General,
                              QStringLiteral("Table \"%1\": field names must be given and "
                                             "unique (\"%2\").")
                                  .arg(old.name, def.fields.at(i).name));
        }
    }
    try {
        engine->restructure(old, def);
    } catch (...) {
        ++generation;
        throw;
    }
    ++generation;
}

void Database::Impl::repair(const QString &tableName, bool held)
{
    ensureConnected();
    std::unique_ptr<EngineLock> lock;
    if (!held)
        lock = lockTableExclusive(tableName);
    engine->repair(tableName);
    ++generation;
}

void Database::Impl::optimise(const QString &tableName, bool held)
{
    ensureConnected();
    std::unique_ptr<EngineLock> lock;
    if (!held)
        lock = lockTableExclusive(tableName);
    engine->optimise(readTableDef(tableName));
}

// ---- Database --------------------------------------------------------------------------------

Database::Database() : d(std::make_unique<Impl>(this))
{
    d->connectionName = nextConnectionName();
}

Database::Database(const QString &folder) : Database()
{
    d->folder = folder;
}

Database::~Database()
{
    // Data sets are closed while the connection still works, then lose their pointer to this
    // object, as they may outlive it. The Qt connection is removed last, when no query should be
    // using it any more.
    disconnect();
    for (DataSet *ds : d->dataSets)
        ds->detachDatabase();
    d->dataSets.clear();
    if (QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
}

void Database::setFolder(const QString &folder)
{
    // The file path is built from the folder at each use, so a change while connected would make
    // it disagree with the open file.
    if (d->connected) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("The data folder cannot change while the database is "
                                         "connected."));
    }
    d->folder = folder;
}

void Database::setServer(const QString &connection)
{
    if (d->connected) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("The database server cannot change while the database "
                                         "is connected."));
    }
    const QString server = connection.trimmed();
    if (server != d->server) {
        // The Qt connection kept for reconnecting belongs to the other engine's driver now.
        if (QSqlDatabase::contains(d->connectionName))
            QSqlDatabase::removeDatabase(d->connectionName);
        d->engine = server.isEmpty() ? makeFileEngine(*d) : makeServerEngine(*d);
    }
    d->server = server;
}

QString Database::server() const
{
    return d->server;
}

QString Database::folder() const
{
    return d->folder;
}

QString Database::filePath() const
{
    return d->filePath();
}

void Database::setExpectedTables(const QList<TableDef> &tables)
{
    d->expectedTables = tables;
}

const QList<TableDef> &Database::expectedTables() const
{
    return d->expectedTables;
}

void Database::setTempFolder(const QString &folder)
{
    d->tempFolder = folder;
    // SQLite keeps one temporary folder per process; the program runs on one thread.
    sqlite3_free(sqlite3_temp_directory);
    // SQLite requires this pointer to be null or to come from its own allocator, hence the copy
    // made with sqlite3_mprintf below. Left null for an empty folder, it lets SQLite choose the
    // place itself.
    sqlite3_temp_directory = nullptr;
    if (!folder.isEmpty()) {
        const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
        // The path is passed as an argument and not as the format, so a percent sign in a folder
        // name stays as it is.
        sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
    }
}

QString Database::tempFolder() const
{
    return d->tempFolder;
}

void Database::connect()
{
    if (d->connected)
        return;
    if (d->exclusiveUse) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("The database is held for exclusive use while it is not "
                                         "connected; it connects again once that is released."));
    }
    d->engine->connect();
    d->connected = true;
    ++d->generation;
}

void Database::disconnect()
{
    if (!d->connected)
        return;
    d->closeDataSets();
    if (d->transaction || d->snapshot) {
        QSqlQuery q(d->db());
        q.exec(QStringLiteral("ROLLBACK"));
        d->transaction = false;
        d->snapshot = false;
    }
    // Exclusive use stays with this object until it is released.
    std::unique_ptr<EngineLock> kept = d->exclusiveUse ? std::move(d->databaseLock) : nullptr;
    d->engine->disconnect();
    d->databaseLock = std::move(kept);
    d->connected = false;
    ++d->generation;
}

bool Database::takeExclusiveUse()
{
    d->ensureConnected();
    if (d->exclusiveUse)
        return true;
    if (!d->lockDatabaseExclusive())
        return false;
    d->exclusiveUse = true;
    return true;
}

void Database::releaseExclusiveUse()
{
    if (!d->exclusiveUse)
        return;
    d->exclusiveUse = false;
    if (d->connected)
        d->unlockDatabaseExclusive();
    else
        d->databaseLock.reset();
}

bool Database::isConnected() const
{
    return d->connected;
}

void Database::startTransaction()
{
    d->ensureConnected();
    if (d->transaction) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("A transaction is already active on this database."));
    }
    if (d->snapshot) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("Nothing can be written while the database is read as "
                                         "of one moment."));
    }
    d->run(d->engine->beginTransactionSql());
    d->transaction = true;
}

void Database::commit()
{
    if (!d->transaction) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("There is no transaction to commit."));
    }
    // If COMMIT throws, the flag stays set and the transaction can still be rolled back, which is
    // what ~Transaction() then does.
    d->run(QStringLiteral("COMMIT"));
    d->transaction = false;
}

void Database::rollback()
{
    if (!d->transaction) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("There is no transaction to roll back."));
    }
    // Cleared before the statement runs, so even a failing ROLLBACK leaves the object out of the
    // transaction and a second rollback() is refused.
    d->transaction = false;
    ++d->generation;
    d->run(QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const
{
    return d->transaction;
}

bool Database::connectionInTransaction()
{
    if (!d->connected)
        return false;
    return d->engine->connectionInTransaction();
}

bool Database::rollBackStrayTransaction()
{
    if (d->transaction || d->snapshot || !connectionInTransaction())
        return false;
    ++d->generation;
    QSqlQuery(d->db()).exec(QStringLiteral("ROLLBACK"));
    return true;
}

QSqlDatabase Database::sqlDatabase() const
{
    // Gives out a handle to the shared connection, possibly still closed. Copies must be gone
    // before this object is destroyed, because Qt requires that for removing a connection.
    return d->db();
}

QString Database::connectionName() const
{
    return d->connectionName;
}

// ---- ReadSnapshot ---------------------------------------------------------------------------

ReadSnapshot::ReadSnapshot(Database &db) : m_db(db)
{
    Database::Impl *d = db.impl();
    d->ensureConnected();
    if (d->transaction || d->snapshot)
        return;
    d->run(d->engine->beginSnapshotSql());
    d->snapshot = true;
    m_own = true;
}

ReadSnapshot::~ReadSnapshot()
{
    Database::Impl *d = m_db.impl();
    if (!m_own || !d->snapshot)
        return; // not ours, or ended with the connection
    d->snapshot = false;
    try {
        d->run(QStringLiteral("ROLLBACK"));
    } catch (const EngineError &) {
        // Ended with a connection the server dropped: there is nothing left to end.
    }
}

// ---- Transaction ----------------------------------------------------------------------------

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.startTransaction();
}

Transaction::~Transaction()
{
    // The second test covers a transaction already ended by a direct rollback() or a disconnect.
    // Errors are swallowed, as one leaving a destructor would end the program.
    if (!m_done && m_db.inTransaction()) {
        try {
            m_db.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.commit();
    // Reached only when the commit succeeded; otherwise the destructor still rolls back.
    m_done = true;
}
