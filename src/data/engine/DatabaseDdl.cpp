// The statements that make tables, their indexes and the version table, and a new database file.

#include "common/FolderPaths.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace Ddl {

// Builds SQLite DDL text from table definitions and runs it, either for one more table in a
// connected database or for a whole new file. The text builders touch no database, but they throw
// on a definition that cannot be expressed. For each table the order is fixed: the table, then the
// indexes that name it, then its row in TableVersions, which must exist by then. Adding a table
// works inside a savepoint or transaction, so a failure takes back all of its steps; a new file
// that fails half-way is deleted.
QString declaredType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Text:
        // SQLite does not enforce the length in TEXT(20); it is kept as part of the declared
        // layout, and restructure() counts longer values itself.
        return f.size > 0 ? QStringLiteral("TEXT(%1)").arg(f.size) : QStringLiteral("TEXT");
    case FieldType::Word:
        return QStringLiteral("WORD");
    case FieldType::Integer:
    // An autoinc column must be declared exactly INTEGER, or SQLite refuses AUTOINCREMENT on it.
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
    // No declared type, so SQLite stores each value in the type it was given.
    case FieldType::Any:
        break;
    }
    return QString();
}

// Returns the SQL after DEFAULT, or an empty string for a column without one. The special words
// are tried first, then values that fit the field's type; whatever is left becomes a quoted text.
QString defaultSql(const FieldDef &f)
{
    const QString v = f.defaultValue.trimmed();
    if (v.isEmpty())
        return QString();
    const QString upper = v.toUpper();
    // SQLite's own CURRENT_DATE and its kin give UTC, so local time is spelled out. The outer
    // parentheses are required around a default that is an expression.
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
    // A whole number goes in unquoted: " 12 " gives 12, while "12a" fails the conversion and falls
    // through to the quoted text '12a'.
    if (f.type == FieldType::Word || f.type == FieldType::Integer) {
        bool ok = false;
        v.toLongLong(&ok);
        if (ok)
            return v;
    }
    // Quotes the untrimmed value, so blanks around a text default survive; a quote inside is
    // doubled, as in O'Neil becoming 'O''Neil'.
    QString quoted = f.defaultValue;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Index names share one namespace with tables across the SQLite file, so the table's name is built
// in: Employees gives Employees_Key.
QString keyIndexName(const QString &tableName)
{
    return tableName + QStringLiteral("_Key");
}

// `name` is the table to create and may differ from def.name, which serves the messages:
// restructure() builds under a temporary name first. An autoinc Id and a required Name of size 30
// give "Id" INTEGER PRIMARY KEY AUTOINCREMENT, "Name" TEXT(30) NOT NULL.
QString createTable(const TableDef &def, const QString &name)
{
    const IndexDef *pk = def.primaryIndex();
    // SQLite accepts AUTOINCREMENT only on a column that is by itself the INTEGER PRIMARY KEY, so
    // such a key is written in the column and not as a separate clause.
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
    // Skipped when the key already stands in its column, since SQLite refuses a table with two
    // PRIMARY KEY clauses.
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
            // Checked for all the fields first, because the primary key branch below dereferences
            // def.field(f).
            if (def.fieldIndex(f) < 0) {
                throw EngineError(EngineCode::General,
                                  QStringLiteral("Index \"%1\" of table \"%2\" names the unknown "
                                                 "field \"%3\".")
                                      .arg(idx.name, def.name, f));
            }
        }
        QStringList names;
        // CREATE TABLE has already made the key itself; what may be added here is a second unique
        // index that treats NULL as a value. With ifnull, two rows keyed (1, NULL) both index as
        // (1, x'') and the second is refused. An empty blob differs from an empty text, so '' and
        // NULL remain different keys.
        if (idx.primary) {
            // SQLite lets NULLs repeat in a primary key; here NULL equals NULL, as in key search.
            bool nullable = false;
            for (const QString &f : idx.fields) {
                nullable = nullable || !def.field(f)->required;
                names << QStringLiteral("ifnull(%1, x'')").arg(SqlText::quoteName(f));
            }
            // If all key fields are NOT NULL, the primary key alone keeps rows unique.
            if (nullable) {
                out << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                           .arg(SqlText::quoteName(keyIndexName(tableName)),
                                SqlText::quoteName(tableName), names.join(QStringLiteral(", ")));
            }
            continue;
        }
        for (const QString &f : idx.fields)
            names << SqlText::quoteName(f);
        // Unlike the key, a unique secondary index follows SQLite's rule that rows with NULL in it
        // may repeat.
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

// Needs just an open connection and no Impl, which lets create() use it on a file that no Database
// has opened. Values bind to the question marks in order.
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

// Refuses an existing name before changing anything, then makes the table, its indexes and its
// version row as one unit, also within a transaction the caller has open.
void Database::createTable(const TableDef &def)
{
    d->ensureConnected();
    if (tableExists(def.name)) {
        throw EngineError(EngineCode::KeyViolation,
                          QStringLiteral("Table \"%1\" already exists.").arg(def.name));
    }
    const QString ctx = tableContext(def.name);
    if (d->onServer()) {
        // The server's DDL is transactional: the table, its indexes and its version row come
        // together or not at all.
        const bool own = !d->transaction;
        d->run(own ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT create_table"));
        try {
            d->run(ServerEngine::createTable(def), {}, ctx);
            for (const QString &sql : ServerEngine::createIndexes(def))
                d->run(sql, {}, ctx);
            if (!d->hasVersionTable())
                d->run(ServerEngine::versionTable());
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
        return;
    }
    // One form serves both cases in SQLite: outside a transaction a savepoint starts one and its
    // RELEASE commits; inside, the RELEASE leaves the commit to the caller.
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
        // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE. A plain
        // query is used because its failure returns false and cannot replace the error being
        // rethrown.
        QSqlQuery undo(d->db());
        undo.exec(QStringLiteral("ROLLBACK TO create_table"));
        undo.exec(QStringLiteral("RELEASE create_table"));
        throw;
    }
}

void Database::create(const QString &folder, const QList<TableDef> &tables)
{
    const QString path = FolderPaths::withSeparator(folder) + FileName;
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
