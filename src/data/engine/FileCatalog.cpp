// The file's catalog: its tables, their layouts and versions, and the file format, as
// sqlite_master and the version table hold them.

#include "data/engine/FileEngine.h"

#include "data/engine/TableSql.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlRecord>

int FileEngine::fileFormat()
{
    QSqlQuery q = d.run(QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

QString FileEngine::canonicalTableName(const QString &table)
{
    QSqlQuery q = d.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name = ? COLLATE NOCASE"),
                        {table});
    return q.next() ? q.value(0).toString() : QString();
}

QStringList FileEngine::tableNames()
{
    QSqlQuery q = d.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> ? "
                                       "ORDER BY rowid"),
                        {Database::VersionTable});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

TableVersion FileEngine::tableVersion(const QString &table)
{
    QSqlQuery v = d.run(QStringLiteral("SELECT Major, Minor FROM TableVersions WHERE TableName "
                                       "= ? COLLATE NOCASE"),
                        {table}, tableContext(table));
    return v.next() ? TableVersion{v.value(0).toInt(), v.value(1).toInt()} : TableVersion{};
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

TableDef FileEngine::readTableDef(const QString &table)
{
    QSqlQuery master = d.run(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                            "'table' AND name = ? COLLATE NOCASE"),
                             {table}, tableContext(table));
    if (!master.next()) {
        throw EngineError(EngineCode::TableNotFound,
                          QStringLiteral("Table \"%1\" does not exist in \"%2\".")
                              .arg(table, QDir::toNativeSeparators(d.filePath())));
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
    QSqlQuery info = d.run(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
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

    QSqlQuery idx = d.run(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                         "AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL "
                                         "ORDER BY rowid"),
                          {def.name}, tableContext(def.name));
    QList<QPair<QString, bool>> names;
    while (idx.next()) {
        const QString name = idx.value(0).toString();
        if (name.compare(TableSql::keyIndexName(def.name), Qt::CaseInsensitive) == 0)
            continue;
        names << qMakePair(name, idx.value(1).toString().trimmed().startsWith(
                                     QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive));
    }
    idx.finish();
    for (const auto &n : names) {
        IndexDef index{n.first, {}, false, n.second};
        QSqlQuery fields = d.run(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY "
                                                "seqno"),
                                 {n.first}, tableContext(def.name));
        while (fields.next())
            index.fields << fields.value(0).toString();
        def.indexes << index;
    }

    if (d.hasVersionTable()) {
        QSqlQuery v = d.run(QStringLiteral("SELECT Major, Minor, Description FROM TableVersions "
                                           "WHERE TableName = ? COLLATE NOCASE"),
                            {def.name}, tableContext(def.name));
        if (v.next()) {
            def.version = TableVersion{v.value(0).toInt(), v.value(1).toInt()};
            def.description = v.value(2).toString();
        }
    }
    return def;
}
