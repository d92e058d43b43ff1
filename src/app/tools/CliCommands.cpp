#include "app/tools/CliCommands.h"

#include "data/Database.h"
#include "data/EngineError.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>

namespace {

// init DIR: a new data folder holding Rostavo.db with the empty tables.
int runInit(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "Usage: rostavo-cli init DIR\n";
        return 2;
    }
    const QString dir = args.first();
    const QString file = QDir(dir).filePath(Database::FileName);
    if (QFileInfo::exists(file)) {
        err << "rostavo-cli: " << QDir::toNativeSeparators(dir) << " already holds a database ("
            << Database::FileName << "); nothing was changed.\n";
        return 1;
    }
    try {
        Schema::createDatabase(dir);
    } catch (const EngineError &e) {
        err << "rostavo-cli: " << e.message() << '\n';
        return 1;
    }
    out << "Created " << QDir::toNativeSeparators(file) << " with the empty tables "
        << Schema::tableNames().join(QStringLiteral(", ")) << ".\n";
    return 0;
}

void printHelp(QTextStream &out)
{
    out << "Usage: rostavo-cli COMMAND [ARGS]\n\nHeadless commands for administrators and scripts.\n\n"
        << "Commands:\n";
    for (const CliCommand &c : cliCommands())
        out << "  " << c.usage.leftJustified(44) << ' ' << c.summary << '\n';
    out << "  " << QStringLiteral("--help").leftJustified(44) << ' ' << "Show this list\n";
    out.flush();
}

} // namespace

const std::vector<CliCommand> &cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {QStringLiteral("version"), QStringLiteral("version"),
         QStringLiteral("Print the program version"),
         [](const QStringList &, QTextStream &out, QTextStream &) {
             out << "Rostavo " << ROSTAVO_VERSION << '\n';
             return 0;
         }},
        {QStringLiteral("init"), QStringLiteral("init DIR"),
         QStringLiteral("Create DIR (and its parents) holding a new database with empty tables"),
         runInit},
    };
    return commands;
}

int runCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    for (const CliCommand &c : cliCommands()) {
        if (c.name == args.first())
            return c.run(args.mid(1), out, err);
    }
    err << "rostavo-cli: unknown command \"" << args.first() << "\". Try rostavo-cli --help.\n";
    return 2;
}
