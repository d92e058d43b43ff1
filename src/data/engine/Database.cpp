// The connection to the database file, its transactions and the Database object itself; the
// other parts live beside it (DatabaseErrors, DatabaseDdl, DatabaseSchema, DatabaseRestructure,
// DatabaseLocks).

#include "data/engine/Database.h"
#include "common/FolderPaths.h"

#include "data/engine/DataSet.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <atomic>

const QString Database::FileName = QStringLiteral("Rostavo.db");
const QString Database::LockFolderName = QStringLiteral("Rostavo.db-locks");
const QString Database::VersionTable = QStringLiteral("TableVersions");

namespace {

constexpr int BusyTimeoutMs = 5000;

} // namespace

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("rostavo-db-%1").arg(++counter);
}

QString tableContext(const QString &table)
{
    return QStringLiteral("table \"%1\"").arg(table);
}

// ---- the connection --------------------------------------------------------------------------

QString Database::Impl::filePath() const
{
    return FolderPaths::withSeparator(folder) + Database::FileName;
}

QSqlDatabase Database::Impl::db() const
{
    return QSqlDatabase::database(connectionName, false);
}

sqlite3 *Database::Impl::handle() const
{
    const QVariant h = db().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

void Database::Impl::ensureConnected()
{
    if (!connected)
        q->connect();
}

void Database::Impl::openConnection()
{
    if (onServer()) {
        ServerEngine::open(server, connectionName);
        return;
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        throw sqliteError(e.nativeErrorCode().toInt(), e.databaseText(), QString(), filePath());
    }
    if (sqlite3 *h = handle())
        sqlite3_extended_result_codes(h, 1);
    // WAL lets readers and one writer of several copies work side by side. A damaged file
    // refuses this; it still counts as connected, and the first read reports the damage.
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void Database::Impl::closeConnection()
{
    if (onServer()) {
        ServerEngine::close(connectionName);
        return;
    }
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
}

QSqlQuery Database::Impl::run(const QString &sql, const QVariantList &values,
                              const QString &context)
{
    ensureConnected();
    if (onServer())
        return runOnServer(sql, values, context);
    QSqlQuery query(db());
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok)
        throw error(query.lastError(), context);
    return query;
}

StatementSavepoint::StatementSavepoint(Database::Impl *d, const QString &sql)
{
    static const QRegularExpression control(
        QStringLiteral("^\\s*(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE|END)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (!d->onServer() || !d->transaction || control.match(sql).hasMatch())
        return;
    QSqlDatabase c = d->db();
    ServerEngine::exec(c, QStringLiteral("SAVEPOINT rostavo_statement"));
    m_d = d;
}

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
    m_d = nullptr;
}

QSqlQuery Database::Impl::runOnServer(const QString &sql, const QVariantList &values,
                                      const QString &context)
{
    QSqlDatabase c = db();
    // Results are read whole, so another statement can run while one is being read.
    QSqlQuery query(c);
    StatementSavepoint savepoint(this, sql);
    bool ok = true;
    if (values.isEmpty()) {
        // The server prepares only statements that read or write rows; the others run as they
        // are.
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &v : values)
                query.addBindValue(v);
            ok = query.exec();
        }
    }
    if (!ok)
        throw error(query.lastError(), context); // the savepoint undoes the statement
    savepoint.release();
    return query;
}

void Database::Impl::runToEnd(const QString &sql, const QString &context)
{
    ensureConnected();
    sqlite3 *h = handle();
    if (!h) {
        run(sql, {}, context);
        return;
    }
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw error(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)), context);
}

qint64 Database::Impl::totalChanges() const
{
    sqlite3 *h = handle();
    return h ? qint64(sqlite3_total_changes64(h)) : 0;
}

qint64 Database::Impl::dataVersion()
{
    if (onServer()) {
        ensureConnected();
        QSqlDatabase c = db();
        const QString token = ServerEngine::changeToken(c);
        if (token != serverToken) {
            serverToken = token;
            ++serverTokenSerial;
        }
        return serverTokenSerial;
    }
    QSqlQuery q = run(QStringLiteral("PRAGMA data_version"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

void Database::Impl::requireFile(const QString &what) const
{
    if (onServer()) {
        throw EngineError(
            EngineCode::WrongState,
            QStringLiteral("%1 is not available for tables on a database server.").arg(what));
    }
}

QString Database::Impl::rowIdSql() const
{
    return onServer() ? SqlText::quoteName(ServerEngine::RowIdColumn) : QStringLiteral("rowid");
}

QString Database::Impl::sameAsBound(const QString &column) const
{
    return column +
           (onServer() ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?"));
}

QVariant Database::Impl::toEngine(const FieldDef &f, const QVariant &stored) const
{
    return onServer() ? ServerEngine::toServer(f, stored) : stored;
}

QVariant Database::Impl::fromEngine(const FieldDef &f, const QVariant &value) const
{
    return onServer() ? ServerEngine::fromServer(f, value) : value;
}

std::unique_ptr<EngineLock> Database::Impl::tableLock(const QString &lockName) const
{
    if (onServer())
        return std::make_unique<ServerEngine::ServerLock>(connectionName, lockName);
    auto lock = std::make_unique<LockFile>(lockPath(lockName));
    QString why;
    if (!lock->open(&why)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot create the lock file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(lock->path()), why));
    }
    return lock;
}

void Database::Impl::closeDataSets()
{
    const QList<DataSet *> sets = dataSets;
    for (DataSet *ds : sets)
        ds->close();
}

// ---- Database -------------------------------------------------------------------------------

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
    disconnect();
    for (DataSet *ds : d->dataSets)
        ds->detachDatabase();
    d->dataSets.clear();
    if (QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
}

void Database::setFolder(const QString &folder)
{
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
    // The Qt connection kept for reconnecting belongs to the other engine's driver now.
    if (server != d->server && QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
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
    sqlite3_temp_directory = nullptr;
    if (!folder.isEmpty()) {
        const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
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
    if (d->onServer()) {
        connectServer();
        return;
    }
    if (d->folder.isEmpty() || !QFileInfo::exists(d->filePath())) {
        throw EngineError(EngineCode::TableNotFound,
                          QStringLiteral("There is no database \"%1\".")
                              .arg(QDir::toNativeSeparators(d->filePath())));
    }
    auto lock = std::make_unique<LockFile>(d->lockFolder() + QStringLiteral("/Database.lck"));
    QString why;
    if (!lock->open(&why)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot create the lock file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(lock->path()), why));
    }
    if (!lock->tryLock(LockFile::TableByte, false)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The database \"%1\" is being repaired or upgraded by "
                                         "another running copy.")
                              .arg(QDir::toNativeSeparators(d->filePath())));
    }
    d->openConnection();
    d->databaseLock = std::move(lock);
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
    // A server lock is let go on the connection; a lock file after the file is closed.
    if (d->onServer())
        d->databaseLock.reset();
    d->closeConnection();
    d->databaseLock.reset();
    d->connected = false;
    ++d->generation;
}

void Database::connectServer()
{
    d->openConnection();
    try {
        auto lock = d->tableLock(QString());
        if (!lock->tryLock(EngineLock::TableByte, false)) {
            throw EngineError(EngineCode::AccessDenied,
                              QStringLiteral("The server database is being repaired or upgraded "
                                             "by another running copy."));
        }
        QSqlDatabase c = d->db();
        if (!ServerEngine::tableExists(c, VersionTable)) {
            throw EngineError(EngineCode::TableNotFound,
                              QStringLiteral("The server database (%1) holds no tables of the "
                                             "program.")
                                  .arg(d->server));
        }
        d->databaseLock = std::move(lock);
    } catch (...) {
        d->closeConnection();
        throw;
    }
    d->connected = true;
    ++d->generation;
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
    // The server takes row locks as rows are written; the file takes its write lock at once.
    d->run(d->onServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    d->transaction = true;
}

void Database::commit()
{
    if (!d->transaction) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("There is no transaction to commit."));
    }
    d->run(QStringLiteral("COMMIT"));
    d->transaction = false;
}

void Database::rollback()
{
    if (!d->transaction) {
        throw EngineError(EngineCode::WrongState,
                          QStringLiteral("There is no transaction to roll back."));
    }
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
    if (!d->onServer())
        return d->handle() && sqlite3_get_autocommit(d->handle()) == 0;
    // Outside a transaction block every statement is a transaction of its own, which starts with
    // the statement; inside one the transaction started earlier. A block spoilt by an error
    // refuses the question.
    QSqlQuery q(d->db());
    if (!q.exec(QStringLiteral("SELECT transaction_timestamp() = statement_timestamp()")) ||
        !q.next())
        return true;
    return !q.value(0).toBool();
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
    // The file's deferred transaction takes its snapshot at the first read (the log keeps it while
    // other copies write); the server's repeatable read keeps the one of its first statement.
    d->run(d->onServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                         : QStringLiteral("BEGIN DEFERRED"));
    d->snapshot = true;
    m_own = true;
}

ReadSnapshot::~ReadSnapshot()
{
    Database::Impl *d = m_db.impl();
    if (!m_own || !d->snapshot)
        return; // not ours, or ended with the connection
    d->snapshot = false;
    QSqlQuery(d->db()).exec(QStringLiteral("ROLLBACK"));
}

// ---- Transaction ----------------------------------------------------------------------------

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.startTransaction();
}

Transaction::~Transaction()
{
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
    m_done = true;
}
