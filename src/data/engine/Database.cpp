#include "data/engine/Database.h"

#include "data/engine/DataSet.h"
#include "data/engine/DatabaseImpl.h"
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

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("rostavo-db-%1").arg(++counter);
}

QString tableContext(const QString &table)
{
    return QStringLiteral("table \"%1\"").arg(table);
}

QString withSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

// ---- error mapping --------------------------------------------------------------------------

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

// ---- DDL ------------------------------------------------------------------------------------

namespace Ddl {

QString declaredType(const FieldDef &f)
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

QString defaultSql(const FieldDef &f)
{
    const QString v = f.defaultValue.trimmed();
    if (v.isEmpty())
        return QString();
    const QString upper = v.toUpper();
    if (upper == QLatin1String("CURRENT_DATE"))
        return QStringLiteral("(date('now','localtime'))");
    if (upper == QLatin1String("CURRENT_TIME"))
        return QStringLiteral("(time('now','localtime'))");
    if (upper == QLatin1String("CURRENT_TIMESTAMP"))
        return QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
    if (f.type == FieldType::Boolean) {
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("1"))
            return QStringLiteral("1");
        if (upper == QLatin1String("FALSE") || upper == QLatin1String("0"))
            return QStringLiteral("0");
    }
    if (f.type == FieldType::Word || f.type == FieldType::Integer) {
        bool ok = false;
        v.toLongLong(&ok);
        if (ok)
            return v;
    }
    QString quoted = f.defaultValue;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString keyIndexName(const QString &tableName)
{
    return tableName + QStringLiteral("_Key");
}

QString createTable(const TableDef &def, const QString &name)
{
    const IndexDef *pk = def.primaryIndex();
    const bool inlineAutoInc = pk && pk->fields.size() == 1 && def.field(pk->fields.first()) &&
                               def.field(pk->fields.first())->type == FieldType::AutoInc;
    QStringList cols;
    for (const FieldDef &f : def.fields) {
        if (f.type == FieldType::AutoInc &&
            !(inlineAutoInc && f.name.compare(pk->fields.first(), Qt::CaseInsensitive) == 0)) {
            throw EngineError(EngineCode::General,
                              QStringLiteral("Field \"%1\" of table \"%2\": an autoinc field must "
                                             "be the whole primary key.")
                                  .arg(f.name, def.name));
        }
        QString c = SqlText::quoteName(f.name);
        const QString type = declaredType(f);
        if (!type.isEmpty())
            c += QLatin1Char(' ') + type;
        if (f.required)
            c += QStringLiteral(" NOT NULL");
        if (f.type == FieldType::AutoInc)
            c += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        const QString dflt = defaultSql(f);
        if (!dflt.isEmpty())
            c += QStringLiteral(" DEFAULT ") + dflt;
        cols << c;
    }
    if (pk && !inlineAutoInc) {
        QStringList names;
        for (const QString &n : pk->fields)
            names << SqlText::quoteName(n);
        cols << QStringLiteral("PRIMARY KEY (") + names.join(QStringLiteral(", ")) + ')';
    }
    return QStringLiteral("CREATE TABLE ") + SqlText::quoteName(name) + QStringLiteral(" (\n    ") +
           cols.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)");
}

QStringList createIndexes(const TableDef &def, const QString &tableName)
{
    QStringList out;
    for (const IndexDef &idx : def.indexes) {
        for (const QString &f : idx.fields) {
            if (def.fieldIndex(f) < 0) {
                throw EngineError(EngineCode::General,
                                  QStringLiteral("Index \"%1\" of table \"%2\" names the unknown "
                                                 "field \"%3\".")
                                      .arg(idx.name, def.name, f));
            }
        }
        QStringList names;
        if (idx.primary) {
            // SQLite lets NULLs repeat in a primary key; here NULL equals NULL, as in key search.
            bool nullable = false;
            for (const QString &f : idx.fields) {
                nullable = nullable || !def.field(f)->required;
                names << QStringLiteral("ifnull(%1, x'')").arg(SqlText::quoteName(f));
            }
            if (nullable) {
                out << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                           .arg(SqlText::quoteName(keyIndexName(tableName)),
                                SqlText::quoteName(tableName), names.join(QStringLiteral(", ")));
            }
            continue;
        }
        for (const QString &f : idx.fields)
            names << SqlText::quoteName(f);
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                        SqlText::quoteName(idx.name), SqlText::quoteName(tableName),
                        names.join(QStringLiteral(", ")));
    }
    return out;
}

QString versionTable()
{
    return QStringLiteral("CREATE TABLE \"TableVersions\" (\n"
                          "    \"TableName\" TEXT(64) NOT NULL PRIMARY KEY,\n"
                          "    \"Major\" INTEGER NOT NULL,\n"
                          "    \"Minor\" INTEGER NOT NULL,\n"
                          "    \"Description\" TEXT(64)\n)");
}

void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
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
        throw sqliteError(e.nativeErrorCode().toInt(), e.databaseText(), QString(),
                          db.databaseName());
    }
}

} // namespace Ddl

// ---- Impl -----------------------------------------------------------------------------------

QString Database::Impl::filePath() const
{
    return withSeparator(folder) + Database::FileName;
}

QString Database::Impl::lockFolder() const
{
    return withSeparator(folder) + Database::LockFolderName;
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

const TableDef *Database::Impl::expectedTable(const QString &table) const
{
    for (const TableDef &def : expectedTables) {
        if (def.name.compare(table, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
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
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
}

QSqlQuery Database::Impl::run(const QString &sql, const QVariantList &values,
                              const QString &context)
{
    ensureConnected();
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

EngineError Database::Impl::error(const QSqlError &e, const QString &context) const
{
    return error(e.nativeErrorCode().toInt(), e.databaseText(), context);
}

EngineError Database::Impl::error(int code, const QString &text, const QString &context) const
{
    return sqliteError(code, text, context, filePath());
}

qint64 Database::Impl::totalChanges() const
{
    sqlite3 *h = handle();
    return h ? qint64(sqlite3_total_changes64(h)) : 0;
}

qint64 Database::Impl::dataVersion()
{
    QSqlQuery q = run(QStringLiteral("PRAGMA data_version"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

int Database::Impl::fileFormat()
{
    QSqlQuery q = run(QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

void Database::Impl::checkFileFormat()
{
    const int format = fileFormat();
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
    QSqlQuery q = run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                     "name = ? COLLATE NOCASE"),
                      {table});
    return q.next() ? q.value(0).toString() : QString();
}

namespace {

FieldDef fieldFromInfo(const QString &name, const QString &declared, bool notNull,
                       const QVariant &dflt, bool soleIntegerKey, bool autoIncrement)
{
    FieldDef f;
    f.name = name;
    f.required = notNull;
    const QString type = declared.trimmed().toUpper();
    static const QRegularExpression textN(
        QStringLiteral("^(?:TEXT|VARCHAR|CHAR)\\s*\\(\\s*(\\d+)\\s*\\)$"));
    const QRegularExpressionMatch m = textN.match(type);
    if (m.hasMatch()) {
        f.type = FieldType::Text;
        f.size = m.captured(1).toInt();
    } else if (type == QLatin1String("TEXT")) {
        f.type = FieldType::Text;
    } else if (type == QLatin1String("WORD")) {
        f.type = FieldType::Word;
    } else if (type == QLatin1String("BOOLEAN")) {
        f.type = FieldType::Boolean;
    } else if (type == QLatin1String("DATE")) {
        f.type = FieldType::Date;
    } else if (type == QLatin1String("TIME")) {
        f.type = FieldType::Time;
    } else if (type == QLatin1String("DATETIME")) {
        f.type = FieldType::DateTime;
    } else if (type.contains(QLatin1String("INT"))) {
        f.type = (soleIntegerKey && autoIncrement) ? FieldType::AutoInc : FieldType::Integer;
    } else if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))) {
        f.type = FieldType::Text;
    } else {
        f.type = FieldType::Any;
    }
    if (!dflt.isNull()) {
        QString d = dflt.toString().trimmed();
        QString bare = d;
        bare.remove(QLatin1Char(' '));
        while (bare.startsWith(QLatin1Char('(')) && bare.endsWith(QLatin1Char(')')))
            bare = bare.mid(1, bare.size() - 2);
        if (bare == QLatin1String("date('now','localtime')"))
            d = QStringLiteral("CURRENT_DATE");
        else if (bare == QLatin1String("time('now','localtime')"))
            d = QStringLiteral("CURRENT_TIME");
        else if (bare == QLatin1String("strftime('%Y-%m-%d%H:%M:%f','now','localtime')"))
            d = QStringLiteral("CURRENT_TIMESTAMP");
        else if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
            d = d.mid(1, d.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        else if (f.type == FieldType::Boolean &&
                 (d == QLatin1String("1") || d.toUpper() == QLatin1String("TRUE")))
            d = QStringLiteral("True");
        else if (f.type == FieldType::Boolean &&
                 (d == QLatin1String("0") || d.toUpper() == QLatin1String("FALSE")))
            d = QStringLiteral("False");
        f.defaultValue = d;
    }
    return f;
}

} // namespace

TableDef Database::Impl::readTableDef(const QString &table)
{
    ensureConnected();
    QSqlQuery master = run(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                          "'table' AND name = ? COLLATE NOCASE"),
                           {table}, tableContext(table));
    if (!master.next()) {
        throw EngineError(EngineCode::TableNotFound,
                          QStringLiteral("Table \"%1\" does not exist in \"%2\".")
                              .arg(table, QDir::toNativeSeparators(filePath())));
    }
    TableDef def;
    def.name = master.value(0).toString();
    const bool autoIncrement =
        master.value(1).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    master.finish();

    struct Col
    {
        QString name, type;
        bool notNull;
        QVariant dflt;
        int pk;
    };
    QList<Col> cols;
    QSqlQuery info = run(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                        "pragma_table_info(?) ORDER BY cid"),
                         {def.name}, tableContext(def.name));
    int pkCount = 0;
    while (info.next()) {
        Col c{info.value(0).toString(), info.value(1).toString(), info.value(2).toInt() != 0,
              info.isNull(3) ? QVariant() : info.value(3), info.value(4).toInt()};
        pkCount += c.pk > 0 ? 1 : 0;
        cols << c;
    }
    QStringList pkFields(pkCount);
    for (const Col &c : cols) {
        const bool soleIntegerKey = c.pk == 1 && pkCount == 1;
        def.fields << fieldFromInfo(c.name, c.type, c.notNull, c.dflt, soleIntegerKey,
                                    autoIncrement);
        if (c.pk > 0 && c.pk <= pkCount)
            pkFields[c.pk - 1] = c.name;
    }
    if (pkCount > 0)
        def.indexes << IndexDef{QString(), pkFields, true, true};

    QSqlQuery idx = run(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                       "AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL "
                                       "ORDER BY rowid"),
                        {def.name}, tableContext(def.name));
    QList<QPair<QString, bool>> names;
    while (idx.next()) {
        const QString name = idx.value(0).toString();
        if (name.compare(Ddl::keyIndexName(def.name), Qt::CaseInsensitive) == 0)
            continue;
        names << qMakePair(name, idx.value(1).toString().trimmed().startsWith(
                                     QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive));
    }
    idx.finish();
    for (const auto &n : names) {
        IndexDef d{n.first, {}, false, n.second};
        QSqlQuery fields = run(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY "
                                              "seqno"),
                               {n.first}, tableContext(def.name));
        while (fields.next())
            d.fields << fields.value(0).toString();
        def.indexes << d;
    }

    if (hasVersionTable()) {
        QSqlQuery v = run(QStringLiteral("SELECT Major, Minor, Description FROM TableVersions "
                                         "WHERE TableName = ? COLLATE NOCASE"),
                          {def.name}, tableContext(def.name));
        if (v.next()) {
            def.version = TableVersion{v.value(0).toInt(), v.value(1).toInt()};
            def.description = v.value(2).toString();
        }
    }
    return def;
}

void Database::Impl::writeVersion(const QString &table, const TableVersion &v,
                                  const QString &description)
{
    run(QStringLiteral("INSERT OR REPLACE INTO TableVersions (TableName, Major, Minor, "
                       "Description) VALUES (?, ?, ?, ?)"),
        {table, v.major, v.minor, description}, tableContext(table));
}

std::unique_ptr<LockFile> Database::Impl::lockTableExclusive(const QString &table)
{
    auto lock = std::make_unique<LockFile>(lockPath(lockName(table)));
    QString why;
    if (!lock->open(&why)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot create the lock file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(lock->path()), why));
    }
    if (!lock->tryLock(LockFile::TableByte, true)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Table \"%1\" is open elsewhere (in another running copy "
                                         "or window); it needs exclusive use for this.")
                              .arg(table));
    }
    return lock;
}

void Database::Impl::restructure(const QString &tableName, TableDef def, bool held)
{
    ensureConnected();
    const TableDef old = readTableDef(tableName);
    const QString table = old.name;
    def.name = table;
    std::unique_ptr<LockFile> lock;
    if (!held)
        lock = lockTableExclusive(table);

    for (int i = 0; i < def.fields.size(); ++i) {
        if (def.fields.at(i).name.isEmpty() || def.fieldIndex(def.fields.at(i).name) != i) {
            throw EngineError(EngineCode::General,
                              QStringLiteral("Table \"%1\": field names must be given and "
                                             "unique (\"%2\").")
                                  .arg(table, def.fields.at(i).name));
        }
    }
    const QString temp = table + QStringLiteral("__restructure");
    QStringList common;
    for (const FieldDef &f : def.fields) {
        if (old.fieldIndex(f.name) >= 0)
            common << SqlText::quoteName(f.name);
    }
    const QString ctx = tableContext(table);
    run(QStringLiteral("SAVEPOINT restructure"));
    try {
        // The autoinc counter must not fall back to the highest row left (ids are never reused).
        qint64 sequence = -1;
        if (!canonicalTableName(QStringLiteral("sqlite_sequence")).isEmpty()) {
            QSqlQuery seq =
                run(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table}, ctx);
            if (seq.next())
                sequence = seq.value(0).toLongLong();
        }
        run(QStringLiteral("DROP TABLE IF EXISTS ") + SqlText::quoteName(temp), {}, ctx);
        run(Ddl::createTable(def, temp), {}, ctx);
        const QString cols = common.join(QStringLiteral(", "));
        run(QStringLiteral("INSERT INTO %1 (rowid%2) SELECT rowid%2 FROM %3")
                .arg(SqlText::quoteName(temp), common.isEmpty() ? QString() : ", " + cols,
                     SqlText::quoteName(table)),
            {}, ctx);
        // Rows that no longer fit stop the change; the message names the field.
        for (const FieldDef &f : def.fields) {
            QString cond;
            if (f.type == FieldType::Text && f.size > 0)
                cond =
                    QStringLiteral("length(%1) > %2").arg(SqlText::quoteName(f.name)).arg(f.size);
            else if (f.type == FieldType::Word)
                cond = QStringLiteral("%1 < 0 OR %1 > 65535").arg(SqlText::quoteName(f.name));
            if (cond.isEmpty())
                continue;
            QSqlQuery bad = run(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                    .arg(SqlText::quoteName(temp), cond),
                                {}, ctx);
            if (bad.next() && bad.value(0).toLongLong() > 0) {
                throw EngineError(EngineCode::InvalidValue,
                                  QStringLiteral("Field \"%1\" of table \"%2\" cannot become %3: "
                                                 "%4 row(s) hold values that do not fit.")
                                      .arg(f.name, table,
                                           f.type == FieldType::Text
                                               ? QStringLiteral("text(%1)").arg(f.size)
                                               : fieldTypeName(f.type))
                                      .arg(bad.value(0).toLongLong()));
            }
        }
        run(QStringLiteral("DROP TABLE ") + SqlText::quoteName(table), {}, ctx);
        run(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                .arg(SqlText::quoteName(temp), SqlText::quoteName(table)),
            {}, ctx);
        if (sequence >= 0) {
            if (!canonicalTableName(QStringLiteral("sqlite_sequence")).isEmpty()) {
                run(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table}, ctx);
                bool autoInc = false;
                for (const FieldDef &f : def.fields)
                    autoInc = autoInc || f.type == FieldType::AutoInc;
                if (autoInc) {
                    run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, "
                                       "max(?, ifnull((SELECT max(rowid) FROM %1), 0))")
                            .arg(SqlText::quoteName(table)),
                        {table, sequence}, ctx);
                }
            }
        }
        for (const QString &sql : Ddl::createIndexes(def, table))
            run(sql, {}, ctx);
        if (!hasVersionTable())
            run(Ddl::versionTable());
        writeVersion(table, def.version, def.description);
        run(QStringLiteral("RELEASE restructure"));
    } catch (...) {
        QSqlQuery undo(db());
        undo.exec(QStringLiteral("ROLLBACK TO restructure"));
        undo.exec(QStringLiteral("RELEASE restructure"));
        ++generation;
        throw;
    }
    ++generation;
}

QStringList Database::Impl::integrityProblems()
{
    QSqlQuery q = run(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (q.lastError().isValid())
        throw error(q.lastError(), QString());
    return problems;
}

void Database::Impl::repair(const QString &tableName, bool held)
{
    ensureConnected();
    std::unique_ptr<LockFile> lock;
    if (!held)
        lock = lockTableExclusive(tableName);
    bool salvageNeeded = false;
    try {
        const QString table = canonicalTableName(tableName);
        if (!table.isEmpty())
            run(QStringLiteral("REINDEX ") + SqlText::quoteName(table), {}, tableContext(table));
        if (!integrityProblems().isEmpty()) {
            run(QStringLiteral("REINDEX"));
            salvageNeeded = !integrityProblems().isEmpty();
        }
    } catch (const EngineError &e) {
        if (!e.isDamaged())
            throw;
        salvageNeeded = true;
    }
    if (salvageNeeded)
        salvage();
    ++generation;
}

void Database::Impl::optimise(const QString &tableName, bool held)
{
    ensureConnected();
    std::unique_ptr<LockFile> lock;
    if (!held)
        lock = lockTableExclusive(tableName);
    const TableDef def = readTableDef(tableName);
    restructure(def.name, def, true);
    run(QStringLiteral("ANALYZE ") + SqlText::quoteName(def.name), {}, tableContext(def.name));
    if (!transaction)
        runToEnd(QStringLiteral("PRAGMA incremental_vacuum"));
}

bool Database::Impl::lockDatabaseExclusive()
{
    return databaseLock && databaseLock->tryLock(LockFile::TableByte, true);
}

void Database::Impl::unlockDatabaseExclusive()
{
    if (databaseLock)
        databaseLock->tryLock(LockFile::TableByte, false);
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
    if (d->transaction) {
        QSqlQuery q(d->db());
        q.exec(QStringLiteral("ROLLBACK"));
        d->transaction = false;
    }
    d->closeConnection();
    d->databaseLock.reset();
    d->connected = false;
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
    d->run(QStringLiteral("BEGIN IMMEDIATE"));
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

QStringList Database::tableNames()
{
    QSqlQuery q = d->run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                        "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> ? "
                                        "ORDER BY rowid"),
                         {VersionTable});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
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
    QSqlQuery v = d->run(QStringLiteral("SELECT Major, Minor FROM TableVersions WHERE TableName "
                                        "= ? COLLATE NOCASE"),
                         {table}, tableContext(table));
    return v.next() ? TableVersion{v.value(0).toInt(), v.value(1).toInt()} : TableVersion{};
}

void Database::createTable(const TableDef &def)
{
    d->ensureConnected();
    if (tableExists(def.name)) {
        throw EngineError(EngineCode::KeyViolation,
                          QStringLiteral("Table \"%1\" already exists.").arg(def.name));
    }
    const QString ctx = tableContext(def.name);
    d->run(QStringLiteral("SAVEPOINT create_table"));
    try {
        d->run(Ddl::createTable(def, def.name), {}, ctx);
        for (const QString &sql : Ddl::createIndexes(def, def.name))
            d->run(sql, {}, ctx);
        if (!d->hasVersionTable())
            d->run(Ddl::versionTable());
        d->writeVersion(def.name, def.version, def.description);
        d->run(QStringLiteral("RELEASE create_table"));
    } catch (...) {
        QSqlQuery undo(d->db());
        undo.exec(QStringLiteral("ROLLBACK TO create_table"));
        undo.exec(QStringLiteral("RELEASE create_table"));
        throw;
    }
}

int Database::fileFormat()
{
    return d->fileFormat();
}

void Database::upgradeFileFormat()
{
    d->ensureConnected();
    if (d->fileFormat() >= FileFormat)
        return;
    if (!d->lockDatabaseExclusive()) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The database \"%1\" must be upgraded to a new format, "
                                         "which needs every other running copy of the program "
                                         "closed.")
                              .arg(QDir::toNativeSeparators(d->filePath())));
    }
    struct Release
    {
        Impl *d;
        ~Release() { d->unlockDatabaseExclusive(); }
    } release{d.get()};

    d->run(QStringLiteral("SAVEPOINT upgrade_format"));
    try {
        if (!d->hasVersionTable()) {
            d->run(Ddl::versionTable());
            // A table that already has the current layout is taken to be at the current version;
            // any other starts from 1.0 and the schema upgrade brings it forward.
            for (const QString &name : tableNames()) {
                const TableDef found = d->readTableDef(name);
                const TableDef *current = d->expectedTable(name);
                if (current && current->sameLayout(found))
                    d->writeVersion(found.name, current->version, current->description);
                else
                    d->writeVersion(found.name, TableVersion{1, 0},
                                    current ? current->description : found.name);
            }
        }
        d->run(QStringLiteral("PRAGMA user_version = %1").arg(FileFormat));
        d->run(QStringLiteral("RELEASE upgrade_format"));
    } catch (...) {
        QSqlQuery undo(d->db());
        undo.exec(QStringLiteral("ROLLBACK TO upgrade_format"));
        undo.exec(QStringLiteral("RELEASE upgrade_format"));
        throw;
    }
    ++d->generation;
}

void Database::create(const QString &folder, const QList<TableDef> &tables)
{
    const QString path = withSeparator(folder) + FileName;
    if (QFileInfo::exists(path)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The folder \"%1\" already holds a database (%2).")
                              .arg(QDir::toNativeSeparators(folder), FileName));
    }
    if (!QDir().mkpath(folder)) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot create the folder \"%1\".")
                              .arg(QDir::toNativeSeparators(folder)));
    }
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        try {
            if (!db.open()) {
                const QSqlError e = db.lastError();
                throw sqliteError(e.nativeErrorCode().toInt(), e.databaseText(), QString(), path);
            }
            // Incremental auto-vacuum lets optimise() return free pages without renumbering rows.
            Ddl::exec(db, QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"));
            Ddl::exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
            Ddl::exec(db, QStringLiteral("BEGIN"));
            Ddl::exec(db, Ddl::versionTable());
            for (const TableDef &def : tables) {
                Ddl::exec(db, Ddl::createTable(def, def.name));
                for (const QString &sql : Ddl::createIndexes(def, def.name))
                    Ddl::exec(db, sql);
                Ddl::exec(db,
                          QStringLiteral("INSERT INTO TableVersions (TableName, Major, Minor, "
                                         "Description) VALUES (?, ?, ?, ?)"),
                          {def.name, def.version.major, def.version.minor, def.description});
            }
            Ddl::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(FileFormat));
            Ddl::exec(db, QStringLiteral("COMMIT"));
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

QSqlDatabase Database::sqlDatabase() const
{
    return d->db();
}

QString Database::connectionName() const
{
    return d->connectionName;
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
