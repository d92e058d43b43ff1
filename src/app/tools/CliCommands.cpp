#include "app/tools/CliCommands.h"

namespace {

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
