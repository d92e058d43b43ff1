// The PostgreSQL side of the engine adapter: connection, DDL, error mapping and server locks.

#include "data/engine/ServerEngine.h"

#include "data/engine/SqlText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace ServerEngine {

namespace {

QString where(const QString &context)
{
    return context.isEmpty() ? QString() : QStringLiteral(" (") + context + ')';
}

QString q(const QString &name)
{
    return SqlText::quoteName(name);
}

// The keyword=value pairs of a libpq connection string, keywords in lower case. Values may be
// single-quoted with backslash escapes. `ok` is false when the text does not read as pairs.
QList<QPair<QString, QString>> pairs(const QString &s, bool *ok)
{
    QList<QPair<QString, QString>> out;
    *ok = true;
    int i = 0;
    const int n = s.size();
    auto skipSpace = [&] {
        while (i < n && s.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        QString key;
        while (i < n && s.at(i) != QLatin1Char('=') && !s.at(i).isSpace())
            key += s.at(i++);
        skipSpace();
        if (i >= n || s.at(i) != QLatin1Char('=') || key.isEmpty()) {
            *ok = false;
            return out;
        }
        ++i;
        skipSpace();
        QString value;
        if (i < n && s.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = s.at(i++);
                if (c == QLatin1Char('\\') && i < n) {
                    value += s.at(i++);
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) {
                *ok = false;
                return out;
            }
        } else {
            while (i < n && !s.at(i).isSpace()) {
                if (s.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += s.at(i++);
            }
        }
        out.append({key.toLower(), value});
    }
    return out;
}

} // namespace

bool parseEngine(const QString &text, Engine *engine)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("sqlite")) {
        *engine = Engine::SQLite;
        return true;
    }
    if (t == QLatin1String("postgresql")) {
        *engine = Engine::PostgreSQL;
        return true;
    }
    return false;
}

QString engineName(Engine engine)
{
    return engine == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

QString connectionProblem(const QString &connection)
{
    const QString c = connection.trimmed();
    if (c.isEmpty())
        return QStringLiteral("The server connection is empty: give a libpq connection string "
                              "such as \"service=rostavo\" or \"host=... dbname=...\".");
    if (c.contains(QLatin1Char(';')))
        return QStringLiteral("The server connection \"%1\" holds a semicolon, which the "
                              "connection cannot pass on.")
            .arg(c);
    static const QRegularExpression uri(QStringLiteral("^postgres(ql)?://"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (uri.match(c).hasMatch()) {
        // postgresql://user:password@host/db?password=... : a colon in the user part or a
        // password parameter.
        const int start = c.indexOf(QStringLiteral("://")) + 3;
        const int at = c.indexOf(QLatin1Char('@'), start);
        const int slash = c.indexOf(QLatin1Char('/'), start);
        const bool userPart = at >= 0 && (slash < 0 || at < slash);
        if ((userPart && c.mid(start, at - start).contains(QLatin1Char(':'))) ||
            c.contains(QRegularExpression(QStringLiteral("[?&]password="),
                                          QRegularExpression::CaseInsensitiveOption))) {
            return QStringLiteral("The server connection holds a password. Passwords are never "
                                  "stored in the settings: put it in libpq's password file "
                                  "(~/.pgpass), a service file or PGPASSWORD.");
        }
        return QString();
    }
    bool ok = false;
    const auto kv = pairs(c, &ok);
    if (!ok)
        return QStringLiteral("The server connection \"%1\" is not a libpq connection string "
                              "(keyword=value pairs such as \"service=rostavo\").")
            .arg(c);
    for (const auto &p : kv) {
        if (p.first == QLatin1String("password")) {
            return QStringLiteral("The server connection holds a password. Passwords are never "
                                  "stored in the settings: put it in libpq's password file "
                                  "(~/.pgpass), a service file or PGPASSWORD.");
        }
    }
    return QString();
}

QSqlDatabase open(const QString &connection, const QString &connectionName)
{
    const QString problem = connectionProblem(connection);
    if (!problem.isEmpty())
        throw EngineError(EngineCode::AccessDenied, problem);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The PostgreSQL driver of Qt (QPSQL) is not installed."));
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // QPSQL appends the options to the libpq connection string it builds from the (unset)
    // host, database and user.
    db.setConnectOptions(connection.trimmed());
    if (!db.open()) {
        const QString why = db.lastError().text().trimmed();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("Cannot connect to the database server (%1): %2")
                              .arg(connection.trimmed(), why));
    }
    QSqlQuery setup(db);
    // Our messages and the dates we read must not depend on the server's settings.
    setup.exec(QStringLiteral("SET datestyle = 'ISO, YMD'"));
    setup.exec(QStringLiteral("SET client_min_messages = warning"));
    return db;
}

void close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

EngineError error(const QSqlError &e, const QString &context)
{
    // libpq's text starts with the severity ("ERROR:  ") and may add a position line.
    QString text = e.databaseText().trimmed();
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s*"));
    text.remove(severity);
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return error(e.nativeErrorCode(), text, context);
}

EngineError error(const QString &sqlState, const QString &text, const QString &context)
{
    const QString cls = sqlState.left(2);
    if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01")) {
        return EngineError(EngineCode::RowLocked,
                           QStringLiteral("The row is being edited by another running copy of the "
                                          "program%1: %2")
                               .arg(where(context), text));
    }
    if (sqlState == QLatin1String("40001")) {
        return EngineError(EngineCode::RowChanged,
                           QStringLiteral("The row was changed by another running copy of the "
                                          "program%1: %2")
                               .arg(where(context), text));
    }
    if (sqlState == QLatin1String("23505")) {
        return EngineError(EngineCode::KeyViolation,
                           QStringLiteral("Key violation%1: a row with the same key already "
                                          "exists (%2).")
                               .arg(where(context), text));
    }
    if (sqlState == QLatin1String("23502")) {
        static const QRegularExpression column(QStringLiteral("column \"([^\"]+)\""));
        static const QRegularExpression relation(QStringLiteral("relation \"([^\"]+)\""));
        const auto c = column.match(text);
        const auto r = relation.match(text);
        if (c.hasMatch() && r.hasMatch()) {
            return EngineError(EngineCode::InvalidValue,
                               QStringLiteral("Field \"%1\" of table \"%2\" needs a value.")
                                   .arg(c.captured(1), r.captured(1)));
        }
    }
    if (sqlState == QLatin1String("23514")) {
        // Our checks are named "<Field>_size" and "<Field>_range".
        static const QRegularExpression check(QStringLiteral(
            "relation \"([^\"]+)\" violates check constraint \"(.+)_(size|range)\""));
        const auto m = check.match(text);
        if (m.hasMatch()) {
            return EngineError(EngineCode::InvalidValue,
                               QStringLiteral("The value of field \"%1\" of table \"%2\" is %3.")
                                   .arg(m.captured(2), m.captured(1),
                                        m.captured(3) == QLatin1String("size")
                                            ? QStringLiteral("too long")
                                            : QStringLiteral("out of range")));
        }
    }
    if (cls == QLatin1String("23") || cls == QLatin1String("22")) {
        return EngineError(EngineCode::InvalidValue,
                           QStringLiteral("A value does not fit%1: %2").arg(where(context), text));
    }
    if (sqlState == QLatin1String("42P01")) {
        return EngineError(
            EngineCode::TableNotFound,
            QStringLiteral("There is no such table on the server%1: %2").arg(where(context), text));
    }
    if (sqlState == QLatin1String("42P07")) {
        return EngineError(
            EngineCode::KeyViolation,
            QStringLiteral("The table exists already%1: %2").arg(where(context), text));
    }
    if (sqlState == QLatin1String("XX001")) {
        return EngineError(
            EngineCode::DamagedTable,
            QStringLiteral("The server reports damaged data%1: %2").arg(where(context), text));
    }
    if (sqlState == QLatin1String("XX002")) {
        return EngineError(
            EngineCode::DamagedIndex,
            QStringLiteral("The server reports a damaged index%1: %2").arg(where(context), text));
    }
    if (cls == QLatin1String("28") || sqlState == QLatin1String("42501")) {
        return EngineError(EngineCode::AccessDenied,
                           QStringLiteral("Access to the database server was denied%1: %2")
                               .arg(where(context), text));
    }
    if (cls == QLatin1String("08") || cls == QLatin1String("57") || sqlState.isEmpty()) {
        return EngineError(EngineCode::General,
                           QStringLiteral("The database server cannot be reached%1: %2")
                               .arg(where(context), text));
    }
    if (context.isEmpty())
        return EngineError(EngineCode::General, QStringLiteral("SQL error: %1").arg(text));
    return EngineError(EngineCode::General, QStringLiteral("Error in %1: %2").arg(context, text));
}

QString columnType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Text:
        // Byte-wise comparison, as in the SQLite file: case-sensitive keys, the same order.
        return QStringLiteral("TEXT COLLATE \"C\"");
    case FieldType::Word:
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME(0)");
    case FieldType::DateTime:
        return QStringLiteral("TIMESTAMP(3)");
    case FieldType::Any:
        break;
    }
    return QStringLiteral("TEXT");
}

namespace {

QString defaultSql(const FieldDef &f)
{
    const QString v = f.defaultValue.trimmed();
    if (v.isEmpty())
        return QString();
    const QString upper = v.toUpper();
    if (upper == QLatin1String("CURRENT_DATE"))
        return QStringLiteral("CURRENT_DATE");
    if (upper == QLatin1String("CURRENT_TIME"))
        return QStringLiteral("LOCALTIME(0)");
    if (upper == QLatin1String("CURRENT_TIMESTAMP"))
        return QStringLiteral("LOCALTIMESTAMP(3)");
    if (f.type == FieldType::Boolean) {
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("1"))
            return QStringLiteral("TRUE");
        if (upper == QLatin1String("FALSE") || upper == QLatin1String("0"))
            return QStringLiteral("FALSE");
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

bool keyRequired(const TableDef &def, const IndexDef &pk)
{
    for (const QString &f : pk.fields) {
        const FieldDef *fd = def.field(f);
        if (!fd || (!fd->required && fd->type != FieldType::AutoInc))
            return false;
    }
    return true;
}

} // namespace

QString createTable(const TableDef &def)
{
    QStringList cols;
    for (const FieldDef &f : def.fields) {
        QString c = q(f.name) + QLatin1Char(' ') + columnType(f);
        if (f.required)
            c += QStringLiteral(" NOT NULL");
        const QString dflt = defaultSql(f);
        if (!dflt.isEmpty())
            c += QStringLiteral(" DEFAULT ") + dflt;
        if (f.type == FieldType::Text && f.size > 0) {
            c += QStringLiteral(" CONSTRAINT %1 CHECK (char_length(%2) <= %3)")
                     .arg(q(f.name + QStringLiteral("_size")), q(f.name))
                     .arg(f.size);
        } else if (f.type == FieldType::Word) {
            c += QStringLiteral(" CONSTRAINT %1 CHECK (%2 BETWEEN 0 AND 65535)")
                     .arg(q(f.name + QStringLiteral("_range")), q(f.name));
        }
        cols << c;
    }
    // A key whose fields all need a value is the primary key; one that may hold NULLs (as the
    // SQLite file allows) becomes a unique index where NULL equals NULL (createIndexes).
    const IndexDef *pk = def.primaryIndex();
    if (pk && keyRequired(def, *pk)) {
        QStringList names;
        for (const QString &n : pk->fields)
            names << q(n);
        cols << QStringLiteral("PRIMARY KEY (") + names.join(QStringLiteral(", ")) + ')';
    }
    return QStringLiteral("CREATE TABLE ") + q(def.name) + QStringLiteral(" (\n    ") +
           cols.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)");
}

QStringList createIndexes(const TableDef &def)
{
    QStringList out;
    for (const IndexDef &idx : def.indexes) {
        QStringList names;
        for (const QString &f : idx.fields) {
            if (def.fieldIndex(f) < 0) {
                throw EngineError(EngineCode::General,
                                  QStringLiteral("Index \"%1\" of table \"%2\" names the unknown "
                                                 "field \"%3\".")
                                      .arg(idx.name, def.name, f));
            }
            names << q(f);
        }
        if (idx.primary) {
            if (!keyRequired(def, idx)) {
                out << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3) NULLS NOT DISTINCT")
                           .arg(q(def.name + QStringLiteral("_Key")), q(def.name),
                                names.join(QStringLiteral(", ")));
            }
            continue;
        }
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(), q(idx.name),
                        q(def.name), names.join(QStringLiteral(", ")));
    }
    return out;
}

QString versionTable()
{
    return QStringLiteral("CREATE TABLE \"TableVersions\" (\n"
                          "    \"TableName\" TEXT COLLATE \"C\" NOT NULL PRIMARY KEY,\n"
                          "    \"Major\" INTEGER NOT NULL,\n"
                          "    \"Minor\" INTEGER NOT NULL,\n"
                          "    \"Description\" TEXT\n)");
}

void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values, const QString &context)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The driver prepares statements on the server, which takes no DDL; a statement without
    // values runs as it is.
    bool ok = true;
    if (values.isEmpty()) {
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
        throw error(query.lastError(), context);
}

QStringList tableNames(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                      "table_schema = current_schema() AND table_type = "
                                      "'BASE TABLE' AND table_name <> ? ORDER BY table_name")))
        throw error(query.lastError());
    query.addBindValue(QStringLiteral("TableVersions"));
    if (!query.exec())
        throw error(query.lastError());
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool tableExists(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                      "table_schema = current_schema() AND table_name = ?")))
        throw error(query.lastError());
    query.addBindValue(table);
    if (!query.exec())
        throw error(query.lastError());
    return query.next();
}

void createTables(QSqlDatabase &db, const QList<TableDef> &tables, bool ownTransaction)
{
    QStringList existing;
    if (tableExists(db, QStringLiteral("TableVersions")))
        existing << QStringLiteral("TableVersions");
    for (const TableDef &def : tables) {
        if (tableExists(db, def.name))
            existing << def.name;
    }
    if (!existing.isEmpty()) {
        throw EngineError(EngineCode::AccessDenied,
                          QStringLiteral("The server database already holds tables (%1); nothing "
                                         "was created.")
                              .arg(existing.join(QStringLiteral(", "))));
    }
    if (ownTransaction && !db.transaction())
        throw error(db.lastError());
    try {
        exec(db, versionTable());
        for (const TableDef &def : tables) {
            const QString ctx = QStringLiteral("table \"%1\"").arg(def.name);
            exec(db, createTable(def), {}, ctx);
            for (const QString &sql : createIndexes(def))
                exec(db, sql, {}, ctx);
            exec(db,
                 QStringLiteral("INSERT INTO \"TableVersions\" (\"TableName\", \"Major\", "
                                "\"Minor\", \"Description\") VALUES (?, ?, ?, ?)"),
                 {def.name, def.version.major, def.version.minor, def.description}, ctx);
        }
        if (ownTransaction && !db.commit())
            throw error(db.lastError());
    } catch (...) {
        if (ownTransaction)
            db.rollback();
        throw;
    }
}

void lockRow(QSqlDatabase &db, const TableDef &def, const QVariantList &keyValues)
{
    const IndexDef *pk = def.primaryIndex();
    if (!pk || pk->fields.size() != keyValues.size()) {
        throw EngineError(
            EngineCode::WrongState,
            QStringLiteral("Table \"%1\": a row lock needs the whole primary key.").arg(def.name));
    }
    QStringList conds;
    for (const QString &f : pk->fields)
        conds << QStringLiteral("%1 IS NOT DISTINCT FROM ?").arg(q(f));
    const QString ctx = QStringLiteral("table \"%1\"").arg(def.name);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE NOWAIT")
                                .arg(q(def.name), conds.join(QStringLiteral(" AND "))));
    if (ok) {
        for (const QVariant &v : keyValues)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok)
        throw error(query.lastError(), ctx);
    if (!query.next()) {
        throw EngineError(EngineCode::RowChanged,
                          QStringLiteral("The row was deleted by another running copy of the "
                                         "program (%1).")
                              .arg(ctx));
    }
}

void lockTableExclusive(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE NOWAIT").arg(q(table)))) {
        const QSqlError e = query.lastError();
        if (e.nativeErrorCode() == QLatin1String("55P03")) {
            throw EngineError(EngineCode::AccessDenied,
                              QStringLiteral("Table \"%1\" is in use by another running copy of "
                                             "the program.")
                                  .arg(table));
        }
        throw error(e, QStringLiteral("table \"%1\"").arg(table));
    }
}

void reindex(QSqlDatabase &db, const QString &table)
{
    exec(db, QStringLiteral("REINDEX TABLE %1").arg(q(table)), {},
         QStringLiteral("table \"%1\"").arg(table));
}

qint64 rowCount(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(table))))
        throw error(query.lastError(), QStringLiteral("table \"%1\"").arg(table));
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace ServerEngine
