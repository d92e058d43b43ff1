#include "data/engine/TableSql.h"

#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/SqlText.h"

namespace TableSql {

const TableDef &versionTable()
{
    static const TableDef def{
        Database::VersionTable,
        {FieldDef{QStringLiteral("TableName"), FieldType::Text, 64, true, {}},
         FieldDef{QStringLiteral("Major"), FieldType::Integer, 0, true, {}},
         FieldDef{QStringLiteral("Minor"), FieldType::Integer, 0, true, {}},
         FieldDef{QStringLiteral("Description"), FieldType::Text, 64, false, {}}},
        {IndexDef{QString(), {QStringLiteral("TableName")}, true, true}},
        TableVersion{1, 0},
        Database::VersionTable};
    return def;
}

QString keyIndexName(const QString &tableName)
{
    return tableName + QStringLiteral("_Key");
}

QString defaultSql(const FieldDef &f, const DefaultWords &words)
{
    const QString v = f.defaultValue.trimmed();
    if (v.isEmpty())
        return QString();
    const QString upper = v.toUpper();
    if (upper == QLatin1String("CURRENT_DATE"))
        return words.currentDate;
    if (upper == QLatin1String("CURRENT_TIME"))
        return words.currentTime;
    if (upper == QLatin1String("CURRENT_TIMESTAMP"))
        return words.currentTimestamp;
    if (f.type == FieldType::Boolean) {
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("1"))
            return words.yes;
        if (upper == QLatin1String("FALSE") || upper == QLatin1String("0"))
            return words.no;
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

QString createTable(const TableDialect &dialect, const TableDef &def, const QString &name)
{
    QStringList cols;
    for (const FieldDef &f : def.fields) {
        QString c = SqlText::quoteName(f.name);
        const QString type = dialect.columnType(f);
        if (!type.isEmpty())
            c += QLatin1Char(' ') + type;
        if (f.required)
            c += QStringLiteral(" NOT NULL");
        const QString constraints = dialect.columnConstraints(def, f);
        const QString dflt = dialect.defaultSql(f);
        // An auto-number clause goes before the default, checks after it.
        if (f.type == FieldType::AutoInc && !constraints.isEmpty())
            c += QLatin1Char(' ') + constraints;
        if (!dflt.isEmpty())
            c += QStringLiteral(" DEFAULT ") + dflt;
        if (f.type != FieldType::AutoInc && !constraints.isEmpty())
            c += QLatin1Char(' ') + constraints;
        cols << c;
    }
    cols << dialect.extraColumns(def);
    const IndexDef *pk = def.primaryIndex();
    if (pk && dialect.declaresPrimaryKey(def, *pk)) {
        QStringList names;
        for (const QString &n : pk->fields)
            names << SqlText::quoteName(n);
        cols << QStringLiteral("PRIMARY KEY (") + names.join(QStringLiteral(", ")) + ')';
    }
    return QStringLiteral("CREATE TABLE ") + SqlText::quoteName(name) + QStringLiteral(" (\n    ") +
           cols.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)");
}

QStringList createIndexes(const TableDialect &dialect, const TableDef &def, const QString &name)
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
        if (idx.primary) {
            const QStringList terms = dialect.keyIndexTerms(def, idx);
            if (!terms.isEmpty()) {
                out << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                           .arg(SqlText::quoteName(keyIndexName(name)), SqlText::quoteName(name),
                                terms.join(QStringLiteral(", ")));
            }
            continue;
        }
        QStringList names;
        for (const QString &f : idx.fields)
            names << SqlText::quoteName(f);
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                        SqlText::quoteName(idx.name), SqlText::quoteName(name),
                        names.join(QStringLiteral(", ")));
    }
    return out;
}

QStringList create(const TableDialect &dialect, const TableDef &def)
{
    return QStringList{createTable(dialect, def, def.name)} + createIndexes(dialect, def, def.name);
}

} // namespace TableSql
