// The commands about CSV files of the tables: export, import.

#include "app/tools/CliRun.h"
#include "app/tools/CliSupport.h"

#include "csv/CsvExport.h"
#include "csv/CsvImport.h"
#include "data/Schema.h"
#include "data/engine/Table.h"

#include <QDir>
#include <QHash>

using namespace CliSupport;

namespace {

// The table of the program named `name` (letter case as the schema writes it, or any other);
// empty after a message when there is none.
QString programTable(const QString &name, QTextStream &err)
{
    const TableDef *def = Schema::table(name);
    if (!def) {
        err << "rostavo-cli: there is no table \"" << name << "\"; the tables are "
            << Schema::tableNames().join(QStringLiteral(", ")) << ".\n";
        return QString();
    }
    return def->name;
}

// The delimiter an option names: "comma", "semicolon", "tab", "space" or one character.
QChar delimiterNamed(const QString &name, bool &ok)
{
    static const QHash<QString, QChar> named{{QStringLiteral("comma"), QLatin1Char(',')},
                                             {QStringLiteral("semicolon"), QLatin1Char(';')},
                                             {QStringLiteral("tab"), QLatin1Char('\t')},
                                             {QStringLiteral("space"), QLatin1Char(' ')}};
    const QString lower = name.toLower();
    if (named.contains(lower))
        return named.value(lower);
    // The quote encloses fields, and a line break ends records: neither can separate fields.
    ok = ok && name.size() == 1 && name.at(0) != QLatin1Char('"') &&
         name.at(0) != QLatin1Char('\r') && name.at(0) != QLatin1Char('\n');
    return ok ? name.at(0) : QChar();
}

} // namespace

namespace CliRun {

// export DIR TABLE FILE [--encoding NAME]: the table in its primary order, in the export form.
int exportTable(const CliCall &call, QTextStream &out, QTextStream &err)
{
    CsvExportFormat format = CsvExportFormat::system();
    if (call.has(QStringLiteral("--encoding")))
        format.encoding = call.value(QStringLiteral("--encoding"));
    const QStringList &positional = call.positional;
    if (positional.size() != 3)
        return call.usageError(err);
    int rc = 0;
    auto s = openFolder(positional.at(0), err, &rc);
    if (!s)
        return rc;
    const QString table = programTable(positional.at(1), err);
    if (table.isEmpty())
        return 1;
    return guarded(err, [&]() {
        Table t(s->dm->DB, table);
        t.open();
        const int rows = ExportDataSetToCsv(t, positional.at(2), format);
        out << "Exported " << rows << " rows of " << table << " to "
            << QDir::toNativeSeparators(positional.at(2)) << ".\n";
        return 0;
    });
}

// import DIR TABLE FILE [--headers] [--delimiter C] [--encoding NAME] [--date-format F]
//        [--time-format F] [--decimal C]
int importTable(const CliCall &call, QTextStream &out, QTextStream &err)
{
    CsvImportOptions options = CsvImportOptions::system();
    bool ok = true;
    options.useHeaders = call.has(QStringLiteral("--headers"));
    if (call.has(QStringLiteral("--delimiter")))
        options.delimiter = delimiterNamed(call.value(QStringLiteral("--delimiter")), ok);
    if (call.has(QStringLiteral("--encoding")))
        options.encoding = call.value(QStringLiteral("--encoding"));
    if (call.has(QStringLiteral("--date-format")))
        options.dateFormat = call.value(QStringLiteral("--date-format"));
    if (call.has(QStringLiteral("--time-format")))
        options.timeFormat = call.value(QStringLiteral("--time-format"));
    if (call.has(QStringLiteral("--decimal"))) {
        const QString c = call.value(QStringLiteral("--decimal"));
        ok = ok && c.size() == 1;
        if (ok)
            options.decimalChar = c.at(0);
    }
    const QStringList &positional = call.positional;
    if (!ok || positional.size() != 3)
        return call.usageError(err);
    int rc = 0;
    auto s = openFolder(positional.at(0), err, &rc);
    if (!s)
        return rc;
    const QString table = programTable(positional.at(1), err);
    if (table.isEmpty())
        return 1;
    return guarded(err, [&]() {
        const int rows = ImportCsvFile(s->dm->DB, table, positional.at(2), options);
        out << "Imported " << rows << " rows into " << table << " from "
            << QDir::toNativeSeparators(positional.at(2)) << ".\n";
        return 0;
    });
}

} // namespace CliRun
