// The PostgreSQL side of the engine adapter: connection, DDL, error mapping and
// server locks.

#include "data/engine/ServerEngine.h"

#include "data/engine/SqlText.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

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

// The keyword=value pairs of a libpq connection string, keywords in lower case.
// Values may be single-quoted with backslash escapes. `ok` is false when the
// text does not read as pairs.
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
        // postgresql://user:password@host/db?password=... : a colon in the user
        // part or a password parameter.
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
    // QPSQL appends the options to the libpq connection string it builds from the
    // (unset) host, database and user.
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
    // Our messages and the dates we read must not depend on the server's
    // settings.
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
    // libpq's text starts with the severity ("ERROR:  ") and may add a position
    // line.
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
        static const QRegularExpression check(
            QStringLiteral("relation \"([^\"]+)\" violates check constraint "
                           "\"(.+)_(size|range)\""));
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

const QString RowIdColumn = QStringLiteral("RowId");

QString columnType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Text:
        // Byte-wise comparison, as in the SQLite file: case-sensitive keys, the
        // same order.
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
    if (def.fieldIndex(RowIdColumn) >= 0) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("Table \"%1\" has a field \"%2\", a name the server "
                                         "keeps for the row's identity.")
                              .arg(def.name, RowIdColumn));
    }
    cols << q(RowIdColumn) + QStringLiteral(" BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE");
    // A key whose fields all need a value is the primary key; one that may hold
    // NULLs (as the SQLite file allows) becomes a unique index where NULL equals
    // NULL (createIndexes).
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

void requireOneStatement(QSqlDatabase &db, const QString &sql, const QString &context)
{
    // The driver hands out libpq's connection (PGconn, that is struct pg_conn).
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                              qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("The server connection cannot check a statement."));
    }
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    // The unnamed statement of the extended protocol holds one statement at most; preparing it
    // only parses the text.
    const QByteArray text = sql.toUtf8();
    PGresult *result = PQprepare(conn, "", text.constData(), 0, nullptr);
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    const QString state =
        result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    QString message =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    PQclear(result);
    if (ok)
        return;
    if (state == QLatin1String("42601") && message.contains(QLatin1String("multiple commands"))) {
        throw EngineError(EngineCode::General,
                          QStringLiteral("The server reads this text as more than one statement, "
                                         "and only one can be run here%1; nothing was run.")
                              .arg(where(context)));
    }
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s*"));
    message = message.trimmed().remove(severity).section(QLatin1Char('\n'), 0, 0).trimmed();
    throw error(state, message, context);
}

void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values, const QString &context)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The driver prepares statements on the server, which takes no DDL; a
    // statement without values runs as it is.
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

QString changeToken(QSqlDatabase &db)
{
    // Commits show in the snapshot; this connection's writes inside its own
    // transaction, which the snapshot does not show, in the transaction's row
    // counts.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT pg_current_snapshot()::text || ' ' || COALESCE((SELECT "
                           "SUM(n_tup_ins + "
                           "n_tup_upd + n_tup_del) FROM pg_stat_xact_user_tables), 0)::text")) ||
        !query.next())
        throw error(query.lastError());
    return query.value(0).toString();
}

namespace {

QSqlQuery select(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                 const QString &context)
{
    QSqlQuery query(db);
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

const QString tableOid = QStringLiteral("(SELECT c.oid FROM pg_class c WHERE c.relname = ? AND "
                                        "c.relnamespace = (SELECT oid FROM pg_namespace WHERE "
                                        "nspname = current_schema()) AND "
                                        "c.relkind = 'r')");

// A default as the server gives it back ('U'::text, 0, true, LOCALTIME(0)) in
// the layouts' spelling.
QString layoutDefault(const FieldDef &f, const QString &expr)
{
    const QString e = expr.trimmed();
    const QString upper = e.toUpper();
    if (upper == QLatin1String("CURRENT_DATE"))
        return QStringLiteral("CURRENT_DATE");
    if (upper.startsWith(QLatin1String("LOCALTIMESTAMP")))
        return QStringLiteral("CURRENT_TIMESTAMP");
    if (upper.startsWith(QLatin1String("LOCALTIME")))
        return QStringLiteral("CURRENT_TIME");
    if (f.type == FieldType::Boolean)
        return upper == QLatin1String("TRUE") ? QStringLiteral("True") : QStringLiteral("False");
    static const QRegularExpression literal(QStringLiteral("^'(.*)'(::[a-z ]+)?$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const auto m = literal.match(e);
    if (m.hasMatch())
        return m.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
    QString bare = e;
    while (bare.startsWith(QLatin1Char('(')) && bare.endsWith(QLatin1Char(')')))
        bare = bare.mid(1, bare.size() - 2);
    return bare;
}

} // namespace

QStringList tablesInOrder(QSqlDatabase &db)
{
    QSqlQuery q = select(db,
                         QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = "
                                        "(SELECT oid FROM pg_namespace WHERE nspname = "
                                        "current_schema()) AND relkind = 'r' AND "
                                        "relname <> ? ORDER BY oid"),
                         {QStringLiteral("TableVersions")}, QString());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString canonicalTableName(QSqlDatabase &db, const QString &table)
{
    // The exact spelling first, then any letter case, as the file finds its
    // tables.
    QSqlQuery q = select(db,
                         QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = "
                                        "(SELECT oid FROM pg_namespace WHERE nspname = "
                                        "current_schema()) AND relkind = 'r' AND "
                                        "lower(relname) = lower(?) ORDER BY relname <> ?, oid"),
                         {table, table}, QString());
    return q.next() ? q.value(0).toString() : QString();
}

TableDef readTableDef(QSqlDatabase &db, const QString &table)
{
    const QString name = canonicalTableName(db, table);
    if (name.isEmpty()) {
        throw EngineError(EngineCode::TableNotFound,
                          QStringLiteral("Table \"%1\" does not exist on the server.").arg(table));
    }
    const QString ctx = QStringLiteral("table \"%1\"").arg(name);
    TableDef def;
    def.name = name;

    QHash<QString, QString> checks; // constraint name -> definition
    QSqlQuery c = select(db,
                         QStringLiteral("SELECT conname, pg_get_constraintdef(oid) FROM "
                                        "pg_constraint WHERE contype = 'c' AND conrelid = ") +
                             tableOid,
                         {name}, ctx);
    while (c.next())
        checks.insert(c.value(0).toString(), c.value(1).toString());

    QSqlQuery cols =
        select(db,
               QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
                              "a.attnotnull, "
                              "pg_get_expr(d.adbin, d.adrelid), a.attidentity <> '' FROM "
                              "pg_attribute a "
                              "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = "
                              "a.attnum "
                              "WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attrelid = ") +
                   tableOid + QStringLiteral(" ORDER BY a.attnum"),
               {name}, ctx);
    static const QRegularExpression sizeLimit(QStringLiteral("<=\\s*\\(?(\\d+)"));
    while (cols.next()) {
        FieldDef f;
        f.name = cols.value(0).toString();
        if (f.name == RowIdColumn)
            continue;
        const QString type = cols.value(1).toString();
        f.required = cols.value(2).toBool();
        const bool identity = cols.value(4).toBool();
        if (type == QLatin1String("text")) {
            f.type = FieldType::Text;
            const QString size = checks.value(f.name + QStringLiteral("_size"));
            const auto m = sizeLimit.match(size);
            f.size = m.hasMatch() ? m.captured(1).toInt() : 0;
        } else if (type == QLatin1String("integer") || type == QLatin1String("bigint")) {
            f.type = identity                                             ? FieldType::AutoInc
                     : checks.contains(f.name + QStringLiteral("_range")) ? FieldType::Word
                                                                          : FieldType::Integer;
        } else if (type == QLatin1String("boolean")) {
            f.type = FieldType::Boolean;
        } else if (type == QLatin1String("date")) {
            f.type = FieldType::Date;
        } else if (type.startsWith(QLatin1String("time without")) ||
                   type.startsWith(QLatin1String("time("))) {
            f.type = FieldType::Time;
        } else if (type.startsWith(QLatin1String("timestamp"))) {
            f.type = FieldType::DateTime;
        } else {
            f.type = FieldType::Any;
        }
        if (!cols.isNull(3) && !identity)
            f.defaultValue = layoutDefault(f, cols.value(3).toString());
        def.fields << f;
    }

    // The primary key (or the unique index standing for one that may hold NULLs)
    // first, then the other indexes in the order they were made; the row
    // identity's own index is left out.
    QSqlQuery idx =
        select(db,
               QStringLiteral("SELECT ic.relname, ix.indisunique, ix.indisprimary, (SELECT "
                              "string_agg(a.attname, chr(31) ORDER BY k.ord) FROM "
                              "unnest(ix.indkey) "
                              "WITH ORDINALITY k(attnum, ord) JOIN pg_attribute a ON a.attrelid = "
                              "ix.indrelid AND a.attnum = k.attnum) FROM pg_index ix JOIN pg_class "
                              "ic "
                              "ON ic.oid = ix.indexrelid WHERE ix.indrelid = ") +
                   tableOid + QStringLiteral(" ORDER BY ic.oid"),
               {name}, ctx);
    QList<IndexDef> others;
    while (idx.next()) {
        const QString indexName = idx.value(0).toString();
        const QStringList fields = idx.value(3).toString().split(QChar(0x1f));
        if (fields == QStringList{RowIdColumn})
            continue;
        if (idx.value(2).toBool() || indexName == name + QStringLiteral("_Key"))
            def.indexes << IndexDef{QString(), fields, true, true};
        else
            others << IndexDef{indexName, fields, false, idx.value(1).toBool()};
    }
    def.indexes << others;

    QSqlQuery v = select(db,
                         QStringLiteral("SELECT \"Major\", \"Minor\", \"Description\" FROM "
                                        "\"TableVersions\" WHERE \"TableName\" = ?"),
                         {name}, ctx);
    if (v.next()) {
        def.version = TableVersion{v.value(0).toInt(), v.value(1).toInt()};
        def.description = v.value(2).toString();
    }
    return def;
}

QVariant toServer(const FieldDef &f, const QVariant &stored)
{
    if (stored.isNull())
        return stored;
    if (f.type == FieldType::Boolean)
        return QVariant(stored.toLongLong() != 0 ||
                        stored.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    return stored;
}

FieldType fieldTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString:
        return FieldType::Text;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        return FieldType::Integer;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    default:
        return FieldType::Any;
    }
}

QVariant fromServer(const FieldDef &f, const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    switch (f.type) {
    case FieldType::Boolean:
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(value.toLongLong());
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case FieldType::Text:
        return value.toString();
    case FieldType::Any:
        break;
    }
    // A computed column: in the form SQLite gives its values, so what reads it sees no
    // difference between the engines.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        return QVariant(value.toLongLong());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        break;
    }
    return value;
}

namespace {

// What the holders of one connection hold on one lock, and what the connection
// holds on the server for them: 0 nothing, 1 shared, 2 exclusive. The server
// never lets one connection's locks conflict with each other, so the holders of
// a connection are checked here.
struct LockEntry
{
    QHash<const ServerLock *, bool> holders; // holder -> exclusive
    int serverMode = 0;
};

QHash<QString, LockEntry> &lockRegistry()
{
    static QHash<QString, LockEntry> registry;
    return registry;
}

QString lockKey(const QString &connection, const QString &table, qint64 offset)
{
    return connection + QChar(0x1f) + table + QChar(0x1f) + QString::number(offset);
}

// One advisory lock call; the lock is named by the table (hashed on the server)
// and the offset.
bool advisory(const QString &connection, const QString &function, const QString &table,
              qint64 offset)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = query.prepare(QStringLiteral("SELECT %1(hashtext(?), ?)").arg(function));
    if (ok) {
        query.addBindValue(QString(QStringLiteral("Rostavo:") + table));
        // The second key is 32 bits; row ids beyond that share a lock, which only
        // makes a conflict more likely, never less.
        query.addBindValue(int(offset & 0x7fffffff));
        ok = query.exec();
    }
    if (!ok) {
        throw error(query.lastError(), QStringLiteral("table \"%1\"").arg(table));
    }
    return query.next() && query.value(0).toBool();
}

// Moves the connection's server lock from one mode to another; false (nothing
// changed) when another connection's lock conflicts.
bool moveServerLock(const QString &connection, const QString &table, qint64 offset, int from,
                    int to)
{
    if (from == to)
        return true;
    if (to == 2 && !advisory(connection, QStringLiteral("pg_try_advisory_lock"), table, offset))
        return false;
    if (to == 1 && from == 0 &&
        !advisory(connection, QStringLiteral("pg_try_advisory_lock_shared"), table, offset))
        return false;
    if (to == 1 && from == 2) {
        // Nobody else can hold it while this connection holds it exclusively.
        advisory(connection, QStringLiteral("pg_try_advisory_lock_shared"), table, offset);
    }
    if (from == 1 && to != 1)
        advisory(connection, QStringLiteral("pg_advisory_unlock_shared"), table, offset);
    if (from == 2 && to != 2)
        advisory(connection, QStringLiteral("pg_advisory_unlock"), table, offset);
    return true;
}

int wantedMode(const LockEntry &e)
{
    int mode = 0;
    for (auto it = e.holders.cbegin(); it != e.holders.cend(); ++it)
        mode = qMax(mode, it.value() ? 2 : 1);
    return mode;
}

} // namespace

ServerLock::ServerLock(const QString &connectionName, const QString &table)
    : m_connection(connectionName), m_table(table)
{
}

ServerLock::~ServerLock()
{
    const QList<qint64> held = m_held;
    for (qint64 offset : held) {
        try {
            unlock(offset);
        } catch (const EngineError &) {
            // The connection is gone, and with it the server's lock.
        }
    }
}

bool ServerLock::tryLock(qint64 offset, bool exclusive)
{
    const QString key = lockKey(m_connection, m_table, offset);
    LockEntry &e = lockRegistry()[key];
    for (auto it = e.holders.cbegin(); it != e.holders.cend(); ++it) {
        if (it.key() != this && (exclusive || it.value())) {
            if (e.holders.isEmpty())
                lockRegistry().remove(key);
            return false;
        }
    }
    LockEntry next = e;
    next.holders.insert(this, exclusive);
    const int to = wantedMode(next);
    bool moved = false;
    try {
        moved = moveServerLock(m_connection, m_table, offset, e.serverMode, to);
    } catch (...) {
        if (e.holders.isEmpty())
            lockRegistry().remove(key);
        throw;
    }
    if (!moved) {
        if (e.holders.isEmpty())
            lockRegistry().remove(key);
        return false;
    }
    next.serverMode = to;
    e = next;
    if (!m_held.contains(offset))
        m_held << offset;
    return true;
}

void ServerLock::unlock(qint64 offset)
{
    if (!m_held.removeOne(offset))
        return;
    const QString key = lockKey(m_connection, m_table, offset);
    auto it = lockRegistry().find(key);
    if (it == lockRegistry().end())
        return;
    it->holders.remove(this);
    const int from = it->serverMode;
    const int to = wantedMode(*it);
    if (to == 0)
        lockRegistry().erase(it);
    else
        it->serverMode = to;
    moveServerLock(m_connection, m_table, offset, from, to);
}

} // namespace ServerEngine
