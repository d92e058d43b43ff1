// The server's catalog: the program's tables and their layouts as the server holds them.

#include "data/engine/ServerCatalog.h"

#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerErrors.h"
#include "data/engine/SqlText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace ServerCatalog {

const QString RowIdColumn = QStringLiteral("RowId");

QStringList tableNames(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                      "table_schema = current_schema() AND table_type = "
                                      "'BASE TABLE' AND table_name <> ? ORDER BY table_name")))
        throw ServerErrors::map(query.lastError());
    query.addBindValue(QStringLiteral("TableVersions"));
    if (!query.exec())
        throw ServerErrors::map(query.lastError());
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
        throw ServerErrors::map(query.lastError());
    query.addBindValue(table);
    if (!query.exec())
        throw ServerErrors::map(query.lastError());
    return query.next();
}

qint64 rowCount(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqlText::quoteName(table))))
        throw ServerErrors::map(query.lastError(), QStringLiteral("table \"%1\"").arg(table));
    return query.next() ? query.value(0).toLongLong() : 0;
}

namespace {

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

// The fields of an index from its key terms: a name (quoted or not), or the first quoted name
// in an expression; a field that two terms in a row name counts once.
QStringList indexFields(const QStringList &terms)
{
    static const QRegularExpression quotedName(QStringLiteral("\"((?:[^\"]|\"\")*)\""));
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    QStringList fields;
    for (const QString &term : terms) {
        QString field;
        if (plainName.match(term).hasMatch()) {
            field = term;
        } else {
            const auto m = quotedName.match(term);
            if (!m.hasMatch())
                continue;
            field = m.captured(1).replace(QLatin1String("\"\""), QLatin1String("\""));
        }
        if (fields.isEmpty() || fields.last() != field)
            fields << field;
    }
    return fields;
}

} // namespace

QStringList tablesInOrder(QSqlDatabase &db)
{
    QSqlQuery q = ServerConnection::select(
        db,
        QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = "
                       "(SELECT oid FROM pg_namespace WHERE nspname = "
                       "current_schema()) AND relkind = 'r' AND "
                       "relname <> ? AND relname <> ? ORDER BY oid"),
        {Database::VersionTable, Database::SharedSettingsTable}, QString());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString canonicalTableName(QSqlDatabase &db, const QString &table)
{
    // The exact spelling first, then any letter case, as the file finds its
    // tables.
    QSqlQuery q = ServerConnection::select(
        db,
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
    QSqlQuery c = ServerConnection::select(
        db,
        QStringLiteral("SELECT conname, pg_get_constraintdef(oid) FROM "
                       "pg_constraint WHERE contype = 'c' AND conrelid = ") +
            tableOid,
        {name}, ctx);
    while (c.next())
        checks.insert(c.value(0).toString(), c.value(1).toString());

    QSqlQuery cols = ServerConnection::select(
        db,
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
    // Each index's key terms as the server writes them back: a column's quoted name, or an
    // expression over one (the unique index standing for a key that may hold NULLs indexes
    // "whether NULL" and the value beside it).
    QSqlQuery idx = ServerConnection::select(
        db,
        QStringLiteral("SELECT ic.relname, ix.indisunique, ix.indisprimary, (SELECT "
                       "string_agg(pg_get_indexdef(ix.indexrelid, n, false), chr(31) ORDER BY n) "
                       "FROM generate_series(1, ix.indnkeyatts) n) FROM pg_index ix JOIN pg_class "
                       "ic ON ic.oid = ix.indexrelid WHERE ix.indrelid = ") +
            tableOid + QStringLiteral(" ORDER BY ic.oid"),
        {name}, ctx);
    QList<IndexDef> others;
    while (idx.next()) {
        const QString indexName = idx.value(0).toString();
        const QStringList fields = indexFields(idx.value(3).toString().split(QChar(0x1f)));
        if (fields == QStringList{RowIdColumn})
            continue;
        if (idx.value(2).toBool() || indexName == name + QStringLiteral("_Key"))
            def.indexes << IndexDef{QString(), fields, true, true};
        else
            others << IndexDef{indexName, fields, false, idx.value(1).toBool()};
    }
    def.indexes << others;

    QSqlQuery v =
        ServerConnection::select(db,
                                 QStringLiteral("SELECT \"Major\", \"Minor\", \"Description\" FROM "
                                                "\"TableVersions\" WHERE \"TableName\" = ?"),
                                 {name}, ctx);
    if (v.next()) {
        def.version = TableVersion{v.value(0).toInt(), v.value(1).toInt()};
        def.description = v.value(2).toString();
    }
    return def;
}

} // namespace ServerCatalog
