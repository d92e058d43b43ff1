#pragma once

// Helpers shared by the CSV tests: data folders, table dumps, the golden cases.

#include "../data/EngineFixture.h"

#include "common/LocaleFormats.h"
#include "common/Passwords.h"
#include "data/Schema.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QMap>

// The export and import patterns of the golden files, whatever the machine's locale.
struct FixedFormats
{
    FixedFormats()
    {
        LocaleFormats::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
        LocaleFormats::setLongTimeFormat(QStringLiteral("HH:mm:ss"));
    }
    ~FixedFormats()
    {
        LocaleFormats::setShortDateFormat(QString());
        LocaleFormats::setLongTimeFormat(QString());
    }
};

// The primary order of a table as an ORDER BY list.
inline QString primaryOrder(const QString &table)
{
    const TableDef *def = Schema::table(table);
    QStringList fields = def && def->primaryIndex() ? def->primaryIndex()->fields : QStringList();
    return fields.isEmpty() ? QStringLiteral("rowid") : fields.join(QStringLiteral(", "));
}

// The rows of a table as "a|b|c" in primary order: NULL and an empty text both show as NULL,
// a password hash as HASH, line breaks as \r and \n.
inline QStringList tableRows(const QString &folder, const QString &table,
                             const QString &columns = QStringLiteral("*"))
{
    RawDb raw(QDir(folder).filePath(Database::FileName));
    QStringList rows;
    for (const QString &line : raw.column(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                                              .arg(columns, table, primaryOrder(table)))) {
        QStringList cells = line.split(QLatin1Char('|'));
        for (QString &c : cells) {
            if (c.isEmpty())
                c = QStringLiteral("NULL");
            else if (isPasswordHash(c))
                c = QStringLiteral("HASH");
            c.replace(QLatin1Char('\r'), QLatin1String("\\r"));
            c.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The rows of a table exactly, as SQL literals ("NULL", "''", 'text', 12), in primary order: an
// empty text and no value are told apart. `except` names columns shown as "-" (passwords, which
// never leave in an export).
inline QStringList exactRows(const QString &folder, const QString &table,
                             const QStringList &except = {})
{
    const TableDef *def = Schema::table(table);
    QStringList cols;
    for (const FieldDef &f : def->fields) {
        cols << (except.contains(f.name) ? QStringLiteral("'-'")
                                         : QStringLiteral("quote(\"%1\")").arg(f.name));
    }
    RawDb raw(QDir(folder).filePath(Database::FileName));
    return raw.column(
        QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
            .arg(cols.join(QStringLiteral(" || '|' || ")), table, primaryOrder(table)));
}

inline QMap<QString, QString> readOptions(const QString &file)
{
    QMap<QString, QString> options;
    const QString text = QString::fromUtf8(TestFolder::readFile(file));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        options.insert(line.left(eq), line.mid(eq + 1));
    }
    return options;
}

inline QStringList goldenCases(const QString &folder)
{
    return QDir(testDataPath(folder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}
