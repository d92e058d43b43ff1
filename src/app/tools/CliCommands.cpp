#include "app/tools/CliCommands.h"

#include "app/tools/CliRun.h"

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

CliOption option(const char *name, const char *value, const char *help)
{
    return {text(name), text(value), text(help)};
}

CliOption flag(const char *name, const char *help)
{
    return {text(name), QString(), text(help)};
}

// Reads a command line by the command's options: an option anywhere, with its value after it
// when it takes one; anything else that begins with "-" is no option of the command. False when
// the line cannot be read.
bool readCall(const CliCommand &command, const QStringList &args, CliCall *call)
{
    call->command = &command;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (const CliOption *o = command.option(a)) {
            if (o->value.isEmpty()) {
                call->options.insert(a, QString());
            } else {
                if (i + 1 >= args.size())
                    return false;
                call->options.insert(a, args.at(++i));
            }
        } else if (a.startsWith(QLatin1Char('-'))) {
            return false;
        } else {
            call->positional << a;
        }
    }
    return true;
}

const CliCommand *commandNamed(const QString &name)
{
    for (const CliCommand &c : cliCommands())
        if (c.name == name)
            return &c;
    return nullptr;
}

void printHelp(QTextStream &out)
{
    out << "Usage: rostavo-cli COMMAND [ARGS]\n\nHeadless commands for administrators and "
           "scripts.\n\n"
        << "Commands:\n";
    // A usage line too long for its column has its summary on the next line.
    constexpr int Column = 44;
    for (const CliCommand &c : cliCommands()) {
        const QString usage = c.usage();
        if (usage.size() > Column)
            out << "  " << usage << '\n'
                << QString(Column + 3, QLatin1Char(' ')) << c.summary << '\n';
        else
            out << "  " << usage.leftJustified(Column) << ' ' << c.summary << '\n';
    }
    out << "  " << QStringLiteral("--help").leftJustified(Column) << ' ' << "Show this list\n";
    out.flush();
}

} // namespace

QString CliCommand::usage() const
{
    return arguments.isEmpty() ? name : name + QLatin1Char(' ') + arguments;
}

const CliOption *CliCommand::option(const QString &optionName) const
{
    for (const CliOption &o : options)
        if (o.name == optionName)
            return &o;
    return nullptr;
}

int CliCall::usageError(QTextStream &err) const
{
    err << "Usage: rostavo-cli " << command->usage() << '\n';
    if (!command->usageNote.isEmpty())
        err << command->usageNote << '\n';
    return 2;
}

// Every command of rostavo-cli, in the order of --help and of the manual page.
const std::vector<CliCommand> &cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {text("version"),
         text("[--check [DIR]]"),
         text("Print the program version; --check asks the maker's server for a newer one"),
         text("Prints the program version and build."),
         QString(),
         {flag("--check", "Fetches the maker's version file (from the address in the shared "
                          "settings of DIR, or of the user's data folder) into the user folder "
                          "and says whether a newer version is out and where to get it.")},
         CliRun::version},
        {text("init"),
         text("DIR [--server CONNECTION] [--demo]"),
         text("Create DIR (and its parents) holding a new database with empty tables, or with "
              "the demo café; --server: the tables on a PostgreSQL server"),
         text("Creates DIR, with its parents, holding a database with the ten empty tables. "
              "Refuses, changing nothing, when DIR already holds a database, when DIR's settings "
              "keep its tables on a server already (nothing is written there either), and with "
              "--server when the server holds any of the program's tables or CONNECTION holds a "
              "password."),
         QString(),
         {option("--server", "CONNECTION",
                 "The tables go to the PostgreSQL server of CONNECTION (a libpq connection "
                 "string such as host=... dbname=... user=..., a postgresql:// or postgres:// "
                 "address, or service=NAME; never with a password); DIR's Rostavo.Ini then names "
                 "it in its [Database] section and holds nothing else, as the shared settings "
                 "are kept on the server."),
          flag("--demo", "A small café to try the program on, its week already planned.")},
         CliRun::init},
        {text("copy-to-server"),
         text("DIR CONNECTION"),
         text("Copy every row of DIR's database to empty tables on a PostgreSQL server and "
              "switch DIR to it"),
         text("Copies every row of DIR's Rostavo.db, and its shared settings, in one "
              "transaction to the PostgreSQL server of CONNECTION (as for init --server), with "
              "DIR in its use alone: refused, touching nothing, while another running copy or "
              "command has DIR open. The server must hold none of the program's tables (they "
              "are made) or all of them empty. Only when every table's row count matches is "
              "DIR's [Database] switched to the server and the old file renamed "
              "Rostavo-copied-to-server-DATE.db, so that nothing reopens that stale copy; "
              "otherwise the server and DIR stay as they were. Refuses a folder that uses a "
              "server already and a connection that holds a password."),
         QString(),
         {},
         CliRun::copyToServer},
        {text("generate"),
         text("DIR --employees N --schedules M [--seed S]"),
         text("Create DIR holding a synthetic business of that size"),
         text("Creates DIR holding a synthetic business of that size: categories, shifts "
              "including one past midnight, availability of every kind and priorities with "
              "ties. Refused, as init is, for a folder that holds a database or keeps its tables "
              "on a server."),
         text("  N and M are whole numbers from 0 to 100000."),
         {option("--employees", "N", "The number of employees, 0 to 100000."),
          option("--schedules", "M", "The number of schedules, 0 to 100000."),
          option("--seed", "S",
                 "The seed of the random choices (1 by default): the same seed always gives "
                 "the same rows.")},
         CliRun::generate},
        {text("autoschedule"),
         text("DIR [--delete]"),
         text("Assign employees to schedules (--delete: start from an empty schedule)"),
         text("Assigns employees to schedules as Assign Employees to Schedule does: a pass up "
              "to each employee's minimum hours, then one up to the maximum, in priority order, "
              "keeping what the weekly template holds."),
         QString(),
         {flag("--delete", "Starts from an empty weekly template.")},
         CliRun::autoschedule},
        {text("understaffed"),
         text("DIR"),
         text("Run one understaffing check and post its messages"),
         text("Runs one understaffing check and posts a message to the manager of each short "
              "schedule, and of each breach of the working-time rules in the coming week, "
              "unless the same one was posted since yesterday."),
         QString(),
         {},
         CliRun::understaffed},
        {text("rotate"),
         text("DIR"),
         text("Run one tick of shift rotation with the folder's shared settings"),
         text("Runs one tick of shift rotation with the folder's shared settings; it rotates "
              "only when rotation is on and its period has passed."),
         QString(),
         {},
         CliRun::rotate},
        {text("punch"),
         text("DIR EMPLOYEE in|out [--now|--scheduled-end]"),
         text("Punch an employee in or out, with the time clock's checks; a punch-out long "
              "after the punch-in needs --now or --scheduled-end"),
         text("Punches EMPLOYEE in or out as the time clock does: in only while clocked out "
              "and within the punch-in window around his shift, out only while clocked in. A "
              "punch-out more hours after the punch-in than the shared setting "
              "ForgottenPunchOutHours allows asks whether it was forgotten: it is refused, "
              "changing nothing, unless one of the two options answers."),
         QString(),
         {flag("--now", "With out: the punch-out is now, however long ago the punch-in was."),
          flag("--scheduled-end",
               "With out: the punch closes at the end of the shift it was made for.")},
         CliRun::punch},
        {text("ics"),
         text("DIR EMPLOYEE|--all FROM TO FILE"),
         text("Write EMPLOYEE's work FROM .. TO (yyyy-MM-dd) as an iCalendar file; --all: one "
              "file per employee in the folder FILE"),
         text("Writes EMPLOYEE's work from FROM to TO (dates written yyyy-MM-dd) to FILE as an "
              "iCalendar file: one event per worked day, approved exceptions applied as the "
              "views show them."),
         text("  FROM and TO are dates written yyyy-MM-dd; --all writes one file per employee "
              "into the folder FILE."),
         {flag("--all", "In place of EMPLOYEE: one file per employee, into the folder FILE.")},
         CliRun::ics},
        {text("explain"),
         text("DIR EMPLOYEE DATE"),
         text("For each schedule offered to EMPLOYEE, the check that keeps him off it on DATE, "
              "or \"would be placed\""),
         text("Prints, for each schedule offered to EMPLOYEE by hand (his category's and those "
              "without one), the placement check that keeps him off it on DATE (written "
              "yyyy-MM-dd), or \"would be placed\"; where placing by hand and the assign "
              "command differ, both."),
         text("  DATE is written yyyy-MM-dd."),
         {},
         CliRun::explain},
        {text("check"),
         text("DIR --from DATE --to DATE"),
         text("List every breach of the working-time rules in the work of those dates; exit "
              "code 1 when there is any"),
         text("Lists every breach of the working-time rules of the folder's shared settings "
              "(minimum rest, days in a row, hours in any 7 days, one shift a day) and every "
              "two shifts of one person at the same time, in the work of the dates FROM .. TO: "
              "the weekly template with the approved exceptions applied, as the views show it. "
              "One line each: employee, dates, rule and figures. A rule whose stored value it "
              "cannot take is named on standard error and not checked. The exit code is 1 "
              "when there is any breach or such a rule."),
         QString(),
         {option("--from", "DATE", "The first day to check, written yyyy-MM-dd."),
          option("--to", "DATE", "The last day to check, written yyyy-MM-dd.")},
         CliRun::check},
        {text("export"),
         text("DIR TABLE FILE [--encoding NAME]"),
         text("Write a table to FILE as CSV (no header line, the system's formats; UTF-8, or "
              "an 8-bit encoding that can hold every value)"),
         text("Writes the table to FILE as CSV in the system's regional formats, the rows as "
              "of one moment; passwords are never written. A failed export leaves an earlier "
              "FILE as it was."),
         QString(),
         {option("--encoding", "NAME",
                 "Writes in the 8-bit encoding NAME (such as ISO-8859-1) instead of UTF-8, "
                 "refusing a value it cannot hold.")},
         CliRun::exportTable},
        {text("import"),
         text("DIR TABLE FILE [--headers] [--delimiter C] [--encoding NAME] [--date-format F] "
              "[--time-format F] [--decimal C]"),
         text("Add the rows of a CSV file to a table, all or none (C: comma, semicolon, tab, "
              "space or one character; NAME: the file's encoding when it is not UTF-8)"),
         text("Adds the records of FILE to the table, all or none; a value that does not fit is "
              "named with its line of FILE. Reads what export writes under the same locale."),
         QString(),
         {flag("--headers", "The first line names the columns and is not imported."),
          option("--delimiter", "C",
                 "The field delimiter: comma, semicolon, tab, space or one character."),
          option("--encoding", "NAME",
                 "Where FILE is not UTF-8 it is read in the encoding NAME, never with "
                 "replacement characters."),
          option("--date-format", "F", "The form of the file's dates, such as dd.MM.yyyy."),
          option("--time-format", "F", "The form of the file's times, such as HH:mm."),
          option("--decimal", "C", "The decimal character of the file's numbers.")},
         CliRun::importTable},
        {text("backup"),
         text("DIR"),
         text("Write a backup archive of DIR into DIR/Backup and print its path"),
         text("Writes a backup archive of DIR as it is into DIR/Backup and prints its path; a "
              "folder whose tables are on a server is archived with the server's dump of the "
              "program's tables (Rostavo.pgdump in place of Rostavo.db)."),
         QString(),
         {},
         CliRun::backup},
        {text("restore"),
         text("DIR ARCHIVE"),
         text("Unpack a backup archive over DIR (refused while the folder is in use); a server "
              "folder's tables come back from the archive's dump"),
         text("Brings back a backup archive over DIR (which may be empty), saving DIR's data "
              "first and printing where; refuses, changing nothing, while another running copy "
              "has DIR open, and for an archive without a database, of another program, of a "
              "newer version or damaged. For a folder whose tables are on a server, the dump's "
              "contents are checked first (only the program's tables) and those tables alone "
              "are replaced on the server, in one transaction; a server database without them "
              "gets them."),
         QString(),
         {},
         CliRun::restore},
        {text("upgrade"),
         text("DIR"),
         text("Bring DIR's tables up to the current layout; prints each table's version before "
              "and after"),
         text("Brings the tables of an older data folder up to date, saving the folder first, "
              "and prints each table's version before and after."),
         QString(),
         {},
         CliRun::upgrade},
        {text("report"),
         text("DIR TEMPLATE --from DATE --to DATE [--employee ID] OUT"),
         text("Render a report template for the dates (yyyy-MM-dd) to a PDF, HTML, CSV or ODT "
              "file"),
         text("Renders the report template TEMPLATE (a template file, or the name of one in "
              "the reports folder) as the reports window does and writes it to OUT, by its "
              "extension .pdf, .html, .csv or .odt; the template's SQL only reads."),
         text("  DATE is written yyyy-MM-dd; TEMPLATE is a template file or the name of one in "
              "the reports folder;\n  OUT ends in .pdf, .html, .csv or .odt."),
         {option("--from", "DATE", "The first day of the report, written yyyy-MM-dd."),
          option("--to", "DATE", "The last day of the report, written yyyy-MM-dd."),
          option("--employee", "ID", "The report of that employee alone.")},
         CliRun::report},
    };
    return commands;
}

QString cliManualCommands()
{
    QString page;
    QTextStream out(&page);
    for (const CliCommand &c : cliCommands()) {
        out << "    " << c.usage() << '\n';
        out << "        " << c.description << '\n';
        for (const CliOption &o : c.options)
            out << "        " << o.name
                << (o.value.isEmpty() ? QString() : QLatin1Char(' ') + o.value) << ": " << o.help
                << '\n';
    }
    out << "    --help\n        Lists the commands.\n";
    out.flush();
    return page;
}

bool wantsGuiForReport(const QStringList &args)
{
    const CliCommand *report = commandNamed(QStringLiteral("report"));
    if (args.size() < 2 || args.first() != report->name)
        return false;
    // OUT, wherever it stands among the options.
    CliCall call;
    return readCall(*report, args.mid(1), &call) && call.positional.size() == 3 &&
           call.positional.last().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

int runCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    const CliCommand *command = commandNamed(args.first());
    if (!command) {
        err << "rostavo-cli: unknown command \"" << args.first() << "\". Try rostavo-cli --help.\n";
        return 2;
    }
    CliCall call;
    if (!readCall(*command, args.mid(1), &call))
        return call.usageError(err);
    return command->run(call, out, err);
}
