// The one table of rostavo-cli's commands: what --help prints and what the manual page says of
// each command come from it.

#include "app/tools/CliCommands.h"
#include "app/tools/CliRunners.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

const std::vector<CliCommand> &cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {S("version"), S("version [--check [DIR]]"),
         S("Print the program version; --check asks the maker's server for a newer one"),
         S("Prints the program version and build. With --check, fetches the maker's version file "
           "(from the address in the shared settings of DIR, or of the user's data folder; at "
           "most 64 KiB) into the user folder and says whether a newer version is out and where "
           "to get it, or \"Could not check for a new version: \" and why."),
         Cli::runVersion},
        {S("init"), S("init DIR [--server CONNECTION] [--demo]"),
         S("Create DIR (and its parents) holding a new database with empty tables, or with the "
           "demo café; --server: the tables on a PostgreSQL server"),
         S("Creates DIR, with its parents, holding Rostavo.db with the ten empty tables; with "
           "--demo, a small café to try the program on, its week already planned by the assign "
           "command. With --server CONNECTION the tables (or the demo café) are made on that "
           "PostgreSQL server instead, and the [Database] section of DIR's shared settings names "
           "it; CONNECTION is a libpq connection string (host=... dbname=... user=...), a "
           "postgresql:// or postgres:// address, or service=NAME, and never holds a password. "
           "Refuses, changing nothing, when DIR already holds a database, when DIR's settings keep "
           "its tables on a server already (nothing is written there either), when the server "
           "holds any of the program's tables, or when CONNECTION holds a password."),
         Cli::runInit},
        {S("copy-to-server"), S("copy-to-server DIR CONNECTION"),
         S("Copy every row of DIR's database to empty tables on a PostgreSQL server and switch "
           "DIR to it"),
         S("Copies every row of DIR's Rostavo.db into the server named by CONNECTION (as for "
           "init --server), in one transaction, with DIR in its use alone: refused, touching "
           "nothing, while another running copy or command has DIR open. The server must hold "
           "none of the program's tables (they are made) or all of them empty. Only when every "
           "table's row count matches are DIR's shared settings switched to the server and the "
           "old file renamed Rostavo-copied-to-server-DATE.db, so that nothing reopens that stale "
           "copy; otherwise the server and DIR stay as they were."),
         Cli::runCopyToServer},
        {S("generate"), S("generate DIR --employees N --schedules M [--seed S]"),
         S("Create DIR holding a synthetic business of that size"),
         S("Creates DIR holding a synthetic business of that size: categories, shifts including "
           "one past midnight, availability of every kind and priorities with ties. --employees N "
           "and --schedules M are whole numbers from 0 to 100000; --seed S (default 1) picks the "
           "rows, and the same seed always gives the same rows. Refused, as init is, for a folder "
           "that holds a database or keeps its tables on a server."),
         Cli::runGenerate},
        {S("autoschedule"), S("autoschedule DIR [--delete]"),
         S("Assign employees to schedules (--delete: start from an empty schedule)"),
         S("Assigns employees to schedules: a pass up to each employee's minimum hours, then one "
           "up to the maximum, in priority order. With --delete it starts from an empty weekly "
           "template."),
         Cli::runAutoschedule},
        {S("understaffed"), S("understaffed DIR"),
         S("Run one understaffing check and post its messages"),
         S("Runs one understaffing check and posts a message to the manager of each short "
           "schedule."),
         Cli::runUnderstaffed},
        {S("rotate"), S("rotate DIR"),
         S("Run one tick of shift rotation with the folder's shared settings"),
         S("Runs one tick of shift rotation with the folder's shared settings."), Cli::runRotate},
        {S("punch"), S("punch DIR EMPLOYEE in|out [--now|--scheduled-end]"),
         S("Punch an employee in or out, with the time clock's checks; a punch-out long after the "
           "punch-in needs --now or --scheduled-end"),
         S("Punches EMPLOYEE in or out as the Time Clock window does: in only while clocked out "
           "and within the punch-in window, out only while clocked in. A punch-out more than the "
           "shared setting ForgottenPunchOutHours (16) after the punch-in asks, as the window "
           "does, whether the punch-out was forgotten, and changes nothing unless --now punches "
           "out now or --scheduled-end closes the punch at the end of its scheduled shift."),
         Cli::runPunch},
        {S("ics"), S("ics DIR EMPLOYEE|--all FROM TO FILE"),
         S("Write EMPLOYEE's work FROM .. TO (yyyy-MM-dd) as an iCalendar file; --all: one file "
           "per employee in the folder FILE"),
         S("Writes EMPLOYEE's work from FROM to TO (dates written yyyy-MM-dd) as an iCalendar "
           "file FILE in the local time zone; --all in place of EMPLOYEE writes one "
           "<EmployeeID>.ics per employee into the folder FILE (characters that could leave the "
           "folder become _)."),
         Cli::runIcs},
        {S("explain"), S("explain DIR EMPLOYEE DATE"),
         S("For each schedule of EMPLOYEE's category, the rule that keeps him off it on DATE, or "
           "\"would be placed\""),
         S("Prints, for each schedule of EMPLOYEE's category, its ID and description and the "
           "placement rule that keeps EMPLOYEE off it on DATE (yyyy-MM-dd), or \"would be "
           "placed\"."),
         Cli::runExplain},
        {S("export"), S("export DIR TABLE FILE [--encoding NAME]"),
         S("Write a table to FILE as CSV (no header line, the system's formats; UTF-8, or an "
           "8-bit encoding that can hold every value)"),
         S("Writes TABLE, in its primary order and its rows as of one moment, to FILE as CSV: "
           "comma, no header line, CR LF, strings quoted, booleans True/False, dates and times in "
           "the system's regional short date and long time patterns; passwords are never "
           "written. The file is UTF-8, or with --encoding NAME an 8-bit encoding (such as "
           "ISO-8859-1), refused when a value cannot be written in it. A failed export leaves an "
           "earlier FILE as it was."),
         Cli::runExport},
        {S("import"),
         S("import DIR TABLE FILE [--headers] [--delimiter C] [--encoding NAME] "
           "[--date-format F] [--time-format F] [--decimal C]"),
         S("Add the rows of a CSV file to a table, all or none (C: comma, semicolon, tab, space "
           "or one character; NAME: the file's encoding when it is not UTF-8)"),
         S("Adds one row per line of FILE to TABLE, all or none: the first value that does not "
           "fit stops it with a message naming the line of FILE, the field and the value, and "
           "nothing is imported. Without options it reads what export writes under the same "
           "locale. --headers takes the field names from "
           "the first line; --delimiter C separates fields by comma, semicolon, tab, space or "
           "one other character; --encoding NAME reads a file that is not UTF-8 in that 8-bit "
           "encoding (a file that is neither is refused, never read with replacement "
           "characters); --date-format F and --time-format F give the patterns of dates and "
           "times (\"dd/MM/yyyy\", \"h:mm:ss AP\"); --decimal C the decimal character. "
           "Passwords are stored hashed."),
         Cli::runImport},
        {S("backup"), S("backup DIR"),
         S("Write a backup archive of DIR into DIR/Backup and print its path"),
         S("Writes a backup archive of DIR as it is (not upgraded first) into DIR/Backup, as "
           "Backup Data does, and prints its path; for a folder whose tables are on a server, the "
           "server's dump of the program's "
           "tables (Rostavo.pgdump) takes the place of Rostavo.db."),
         Cli::runBackup},
        {S("restore"), S("restore DIR ARCHIVE"),
         S("Unpack a backup archive over DIR (refused while the folder is in use); a server "
           "folder's tables come back from the archive's dump"),
         S("Brings back a backup archive over DIR (which may be an empty folder) with the checks "
           "of Restore Data, saving DIR's data first and printing where; refused, changing "
           "nothing, while another running copy has DIR open, and for an archive without a "
           "database, of another program, of a newer version or damaged. "
           "For a folder whose tables are on a server, the dump's contents are checked first "
           "(only the program's tables) and those tables alone are replaced on the server, in "
           "one transaction; a server database without them gets them."),
         Cli::runRestore},
        {S("upgrade"), S("upgrade DIR"),
         S("Bring DIR's tables up to the current layout; prints each table's version before and "
           "after"),
         S("Brings DIR's tables from older layouts up to the current one, saving the folder "
           "first, and prints each table's version before and after (a blocked table with the "
           "reason); exits 1 when a table was "
           "blocked or failed."),
         Cli::runUpgrade},
        {S("report"), S("report DIR TEMPLATE --from DATE --to DATE [--employee ID] OUT"),
         S("Render a report template for the dates (yyyy-MM-dd) to a PDF, HTML, CSV or ODT file"),
         S("Renders a report template (a file, or a name in the reports folder such as \"Weekly "
           "Timesheet\") for the dates --from DATE to --to DATE (yyyy-MM-dd), with the same "
           "variables and filter as the reports window; --employee ID limits it to one employee. "
           "Writes OUT as PDF, HTML, CSV or ODT by its extension; the options may stand in any "
           "order."),
         Cli::runReport},
    };
    return commands;
}

void Cli::printHelp(QTextStream &out)
{
    out << "Usage: rostavo-cli COMMAND [ARGS]\n\nHeadless commands for administrators and "
           "scripts.\n\n"
        << "Commands:\n";
    for (const CliCommand &c : cliCommands())
        out << "  " << c.usage.leftJustified(44) << ' ' << c.summary << '\n';
    out << "  " << QStringLiteral("--help").leftJustified(44) << ' ' << "Show this list\n";
    out.flush();
}

QString cliManualCommands()
{
    // A term line at four blanks, its description at eight (man-from-text.awk).
    QString text;
    for (const CliCommand &c : cliCommands())
        text += QStringLiteral("    ") + c.usage + QStringLiteral("\n        ") + c.manual +
                QLatin1Char('\n');
    text += QStringLiteral("    --help\n        Lists the commands.\n");
    return text;
}
