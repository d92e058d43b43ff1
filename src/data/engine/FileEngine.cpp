// The file engine: the connection to Rostavo.db, its statements, rows, locks and errors.

#include "data/engine/FileEngine.h"

#include "data/engine/FieldValue.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "data/engine/TableSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace {

constexpr int BusyTimeoutMs = 5000;

} // namespace

std::unique_ptr<Engine> makeFileEngine(Database::Impl &d)
{
    return std::make_unique<FileEngine>(d);
}

// ---- the connection --------------------------------------------------------------------------

sqlite3 *FileEngine::handle() const
{
    const QVariant h = d.db().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

void FileEngine::openConnection()
{
    QSqlDatabase db = QSqlDatabase::contains(d.connectionName)
                          ? QSqlDatabase::database(d.connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d.connectionName);
    db.setDatabaseName(d.filePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        throw sqliteError(e.nativeErrorCode().toInt(), e.databaseText(), QString(), d.filePath());
    }
    if (sqlite3 *h = handle())
        sqlite3_extended_result_codes(h, 1);
    // WAL lets readers and one writer of several copies work side by side. A damaged file
    // refuses this; it still counts as connected, and the first read reports the damage.
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void FileEngine::closeConnection()
{
    if (QSqlDatabase::contains(d.connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(d.connectionName, false);
        db.close();
    }
}

void FileEngine::connect()
{
    if (d.folder.isEmpty() || !QFileInfo::exists(d.filePath())) {
        throw EngineError(EngineCode::TableNotFound,
                          QStringLiteral("There is no database \"%1\".")
                              .arg(QDir::toNativeSeparators(d.filePath())));
    }
    auto lock = std::make_unique<LockFile>(d.lockFolder() + QStringLiteral("/Database.lck"));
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
                              .arg(QDir::toNativeSeparators(d.filePath())));
    }
    openConnection();
    d.databaseLock = std::move(lock);
}

void FileEngine::disconnect()
{
    // A lock file is let go after the file is closed.
    closeConnection();
    d.databaseLock.reset();
}

void FileEngine::createDatabase(const QList<TableDef> &tables)
{
    const QString path = d.filePath();
    if (QFileInfo::exists(path)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The folder \"%1\" already holds a database (%2).")
                              .arg(QDir::toNativeSeparators(d.folder), Database::FileName));
    }
    if (!QDir().mkpath(d.folder)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot create the folder \"%1\".")
                              .arg(QDir::toNativeSeparators(d.folder)));
    }
    const QString name = nextConnectionName();
    const auto exec = [&path](QSqlDatabase &db, const QString &sql,
                              const QVariantList &values = {}) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok) {
            const QSqlError e = q.lastError();
            throw sqliteError(e.nativeErrorCode().toInt(), e.databaseText(), QString(), path);
        }
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        try {
            if (!db.open()) {
                const QSqlError e = db.lastError();
                throw sqliteError(e.nativeErrorCode().toInt(), e.databaseText(), QString(), path);
            }
            // Incremental auto-vacuum lets optimise() return free pages without renumbering rows.
            exec(db, QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"));
            exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
            exec(db, QStringLiteral("BEGIN"));
            for (const QString &sql : TableSql::create(fileDialect(), TableSql::versionTable()))
                exec(db, sql);
            for (const TableDef &def : tables) {
                for (const QString &sql : TableSql::create(fileDialect(), def))
                    exec(db, sql);
                exec(db,
                     QStringLiteral("INSERT INTO \"TableVersions\" (\"TableName\", \"Major\", "
                                    "\"Minor\", \"Description\") VALUES (?, ?, ?, ?)"),
                     {def.name, def.version.major, def.version.minor, def.description});
            }
            exec(db, QStringLiteral("PRAGMA user_version = %1").arg(Database::FileFormat));
            exec(db, QStringLiteral("COMMIT"));
            db.close();
        } catch (...) {
            db.close();
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1String(suffix));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// ---- statements ------------------------------------------------------------------------------

QSqlQuery FileEngine::run(const QString &sql, const QVariantList &values, const QString &context)
{
    QSqlQuery query(d.db());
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

QSqlQuery FileEngine::prepare(const QString &stmt, bool, const QString &context)
{
    QSqlQuery q(d.db());
    q.setForwardOnly(true);
    if (!q.prepare(stmt))
        throw error(q.lastError(), context);
    return q;
}

bool FileEngine::exec(QSqlQuery &q, const QString &)
{
    return q.exec();
}

QVariant FileEngine::bindable(const QVariant &value) const
{
    return FieldValue::bindable(value);
}

QString FileEngine::beginTransactionSql() const
{
    // The file takes its write lock at once, waiting up to the busy timeout for another copy.
    return QStringLiteral("BEGIN IMMEDIATE");
}

bool FileEngine::connectionInTransaction()
{
    return handle() && sqlite3_get_autocommit(handle()) == 0;
}

void FileEngine::runToEnd(const QString &sql, const QString &context)
{
    sqlite3 *h = handle();
    if (!h) {
        run(sql, {}, context);
        return;
    }
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw error(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)), context);
}

// ---- errors ----------------------------------------------------------------------------------

EngineError sqliteError(int code, const QString &text, const QString &context,
                        const QString &filePath)
{
    const int primary = code & 0xff;
    const QString file = QDir::toNativeSeparators(filePath);
    const QString where = context.isEmpty() ? QString() : QStringLiteral(" (") + context + ')';
    switch (primary) {
    case SQLITE_CORRUPT:
        return EngineError(
            code == SQLITE_CORRUPT_INDEX ? EngineCode::DamagedIndex : EngineCode::DamagedTable,
            QStringLiteral("The database file \"%1\" is damaged%2: %3.").arg(file, where, text));
    case SQLITE_NOTADB:
        return EngineError(
            EngineCode::DamagedFile,
            QStringLiteral("The file \"%1\" is damaged or is not a database: %2.").arg(file, text));
    case SQLITE_IOERR:
        if (code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ) {
            return EngineError(EngineCode::ReadFailure,
                               QStringLiteral("Reading the database file \"%1\" failed%2: %3.")
                                   .arg(file, where, text));
        }
        return EngineError(EngineCode::WriteFailure,
                           QStringLiteral("Writing the database file \"%1\" failed%2: %3.")
                               .arg(file, where, text));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EngineError(EngineCode::RowLocked,
                           QStringLiteral("The database is locked by another running copy of the "
                                          "program%1: %2.")
                               .arg(where, text));
    case SQLITE_CONSTRAINT: {
        if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) {
            return EngineError(EngineCode::KeyViolation,
                               QStringLiteral("Key violation%1: a row with the same key already "
                                              "exists (%2).")
                                   .arg(where, text));
        }
        static const QRegularExpression notNull(
            QStringLiteral("NOT NULL constraint failed: ([^.]+)\\.(.+)$"));
        const QRegularExpressionMatch m = notNull.match(text);
        if (m.hasMatch()) {
            QString table = m.captured(1);
            table.remove(QStringLiteral("__restructure"));
            return EngineError(EngineCode::InvalidValue,
                               QStringLiteral("Field \"%1\" of table \"%2\" needs a value.")
                                   .arg(m.captured(2), table));
        }
        return EngineError(EngineCode::InvalidValue,
                           QStringLiteral("A value does not fit%1: %2.").arg(where, text));
    }
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return EngineError(EngineCode::AccessDenied,
                           QStringLiteral("Access to the database file \"%1\" was denied%2: %3.")
                               .arg(file, where, text));
    default:
        break;
    }
    if (context.isEmpty())
        return EngineError(EngineCode::General, QStringLiteral("SQL error: %1.").arg(text));
    return EngineError(EngineCode::General, QStringLiteral("Error in %1: %2.").arg(context, text));
}

EngineError FileEngine::error(const QSqlError &e, const QString &context) const
{
    return error(e.nativeErrorCode().toInt(), e.databaseText(), context);
}

EngineError FileEngine::error(int code, const QString &text, const QString &context) const
{
    return sqliteError(code, text, context, d.filePath());
}

// ---- changes ---------------------------------------------------------------------------------

qint64 FileEngine::totalChanges() const
{
    sqlite3 *h = handle();
    return h ? qint64(sqlite3_total_changes64(h)) : 0;
}

qint64 FileEngine::dataVersion()
{
    QSqlQuery q = d.run(QStringLiteral("PRAGMA data_version"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 FileEngine::rowsChanged(const QSqlQuery &, qint64 changesBefore) const
{
    return totalChanges() - changesBefore;
}

// ---- rows ------------------------------------------------------------------------------------

QString FileEngine::rowIdSql() const
{
    return QStringLiteral("rowid");
}

QString FileEngine::sameAsBound(const QString &column) const
{
    return column + QStringLiteral(" IS ?");
}

QVariant FileEngine::value(const QSqlQuery &q, int column, const FieldDef &) const
{
    return q.isNull(column) ? QVariant() : q.value(column);
}

qint64 FileEngine::insert(const QString &sql, const QVariantList &values, const QString &context)
{
    return d.run(sql, values, context).lastInsertId().toLongLong();
}

std::unique_ptr<EngineLock> FileEngine::tableLock(const QString &lockName) const
{
    auto lock = std::make_unique<LockFile>(d.lockPath(lockName));
    QString why;
    if (!lock->open(&why)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot create the lock file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(lock->path()), why));
    }
    return lock;
}

void FileEngine::flush()
{
    QSqlQuery q = d.run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    while (q.next()) {
    }
}

// ---- table creation --------------------------------------------------------------------------

namespace {

QString fileColumnType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Text:
        return f.size > 0 ? QStringLiteral("TEXT(%1)").arg(f.size) : QStringLiteral("TEXT");
    case FieldType::Word:
        return QStringLiteral("WORD");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Any:
        break;
    }
    return QString();
}

// An auto-numbered field that is the whole primary key: SQLite's rowid itself.
bool inlineAutoInc(const TableDef &def)
{
    const IndexDef *pk = def.primaryIndex();
    return pk && pk->fields.size() == 1 && def.field(pk->fields.first()) &&
           def.field(pk->fields.first())->type == FieldType::AutoInc;
}

class FileDialect : public TableDialect
{
public:
    QString columnType(const FieldDef &f) const override { return fileColumnType(f); }
    QString columnConstraints(const TableDef &def, const FieldDef &f) const override;
    QString defaultSql(const FieldDef &f) const override;
    QStringList extraColumns(const TableDef &) const override { return {}; }
    bool declaresPrimaryKey(const TableDef &def, const IndexDef &pk) const override;
    QStringList keyIndexTerms(const TableDef &def, const IndexDef &pk) const override;
};

QString FileDialect::columnConstraints(const TableDef &def, const FieldDef &f) const
{
    if (f.type != FieldType::AutoInc)
        return QString();
    if (!inlineAutoInc(def) ||
        f.name.compare(def.primaryIndex()->fields.first(), Qt::CaseInsensitive) != 0) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("Field \"%1\" of table \"%2\": an autoinc field must "
                                         "be the whole primary key.")
                              .arg(f.name, def.name));
    }
    return QStringLiteral("PRIMARY KEY AUTOINCREMENT");
}

QString FileDialect::defaultSql(const FieldDef &f) const
{
    static const TableSql::DefaultWords words{
        QStringLiteral("(date('now','localtime'))"), QStringLiteral("(time('now','localtime'))"),
        QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))"), QStringLiteral("1"),
        QStringLiteral("0")};
    return TableSql::defaultSql(f, words);
}

bool FileDialect::declaresPrimaryKey(const TableDef &def, const IndexDef &) const
{
    return !inlineAutoInc(def);
}

QStringList FileDialect::keyIndexTerms(const TableDef &def, const IndexDef &pk) const
{
    // SQLite lets NULLs repeat in a primary key; here NULL equals NULL, as in key search. An
    // empty blob stands for NULL: no text or number equals it.
    bool nullable = false;
    QStringList terms;
    for (const QString &f : pk.fields) {
        nullable = nullable || !def.field(f)->required;
        terms << QStringLiteral("ifnull(%1, x'')").arg(SqlText::quoteName(f));
    }
    return nullable ? terms : QStringList();
}

} // namespace

const TableDialect &fileDialect()
{
    static const FileDialect dialect;
    return dialect;
}

// ---- SQL someone wrote -----------------------------------------------------------------------

namespace {

// In the file, while a statement someone wrote is prepared and read where reading is the job:
// SQLite carries a pragma that sets something (query_only, locking_mode, synchronous ...) out as
// it prepares it, before it can be asked whether the statement only reads, and the connection
// would keep the setting (later writes refused, other copies locked out). Such a pragma is
// refused at its preparation; one that reads, also about a named table or index, is not. The
// statement itself is checked before it runs (requireOnlyReads).
class ReadOnlyFileRun : public Engine::ReadOnlyRun
{
public:
    explicit ReadOnlyFileRun(sqlite3 *handle) : m_handle(handle)
    {
        if (m_handle)
            sqlite3_set_authorizer(m_handle, &ReadOnlyFileRun::authorize, this);
    }
    ~ReadOnlyFileRun() override
    {
        if (m_handle)
            sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    }
    ReadOnlyFileRun(const ReadOnlyFileRun &) = delete;
    ReadOnlyFileRun &operator=(const ReadOnlyFileRun &) = delete;
    bool refusedWrite() const override { return m_refused; }

private:
    static int authorize(void *self, int action, const char *pragma, const char *argument,
                         const char *, const char *)
    {
        if (action != SQLITE_PRAGMA || !argument)
            return SQLITE_OK;
        for (const char *readsAbout :
             {"table_info", "table_xinfo", "table_list", "index_info", "index_xinfo", "index_list",
              "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check"}) {
            if (sqlite3_stricmp(pragma, readsAbout) == 0)
                return SQLITE_OK;
        }
        static_cast<ReadOnlyFileRun *>(self)->m_refused = true;
        return SQLITE_DENY;
    }

    sqlite3 *m_handle;
    bool m_refused = false;
};

// Reads the result columns of a statement without running it.
bool describeColumns(sqlite3 *h, const QString &sql, QList<Engine::Column> &cols, int *code,
                     QString *text)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        *code = sqlite3_extended_errcode(h);
        *text = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        return false;
    }
    const int n = st ? sqlite3_column_count(st) : 0;
    for (int i = 0; i < n; ++i) {
        const auto str = [](const char *s) { return s ? QString::fromUtf8(s) : QString(); };
        cols << Engine::Column{str(sqlite3_column_name(st, i)), str(sqlite3_column_decltype(st, i)),
                               str(sqlite3_column_table_name(st, i)),
                               str(sqlite3_column_origin_name(st, i))};
    }
    sqlite3_finalize(st);
    return true;
}

} // namespace

std::unique_ptr<Engine::ReadOnlyRun> FileEngine::readOnlyRun()
{
    return std::make_unique<ReadOnlyFileRun>(handle());
}

void FileEngine::requireOnlyReads(const QString &stmt)
{
    sqlite3 *h = handle();
    if (!h)
        return;
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = stmt.toUtf8();
    const int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(h);
        const QString text = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        throw error(code, text, QString());
    }
    const bool readOnly = !st || sqlite3_stmt_readonly(st);
    sqlite3_finalize(st);
    if (!readOnly)
        throw EngineError(EngineCode::ReadOnly, Query::readOnlyRefusal());
}

Engine::SelectPlan FileEngine::planSelect(const QString &stmt, bool editable)
{
    sqlite3 *h = handle();
    SelectPlan plan;
    plan.sql = stmt;
    // A SELECT of one table is run with the row id in front, so edits can find their rows: when
    // SQLite says every column comes straight from that table.
    const SqlText::SingleTableSelect one =
        editable ? SqlText::singleTableSelect(stmt) : SqlText::SingleTableSelect();
    if (one.ok && h) {
        const QString source = canonicalTableName(one.table);
        if (!source.isEmpty() && source.compare(Database::VersionTable, Qt::CaseInsensitive) != 0) {
            const QString augmented = stmt.left(one.insertPos) + QLatin1Char(' ') + one.qualifier +
                                      QStringLiteral(".rowid AS \"__rowid__\",") +
                                      stmt.mid(one.insertPos);
            int code = 0;
            QString text;
            QList<Column> found;
            if (describeColumns(h, augmented, found, &code, &text) && found.size() > 1) {
                bool editable = true;
                for (int i = 1; i < found.size(); ++i) {
                    editable = editable &&
                               found.at(i).table.compare(source, Qt::CaseInsensitive) == 0 &&
                               !found.at(i).origin.isEmpty();
                }
                if (editable) {
                    plan.editable = true;
                    plan.source = source;
                    plan.sql = augmented;
                    plan.cols = found.mid(1);
                    return plan;
                }
            }
        }
    }
    int code = 0;
    QString text;
    if (h && !describeColumns(h, stmt, plan.cols, &code, &text))
        throw error(code, text, QString());
    if (h && plan.cols.isEmpty()) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("The statement returns no rows, so there is nothing to "
                                         "show."));
    }
    return plan;
}
