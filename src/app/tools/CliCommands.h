#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

// The headless commands of rostavo-cli, written once in one table (CliCommands.cpp): each
// command's name, arguments, options, texts and function. The table parses every command line,
// prints --help and every usage error, and makes the manual page's list of commands at build time
// (rostavo-cli-manual), so none of them can tell another story. The commands themselves live in
// files by area (CliFolderCommands, CliSchedulingCommands, CliDataCommands, CliReportCommands).

// An option of a command: a switch ("--delete") or one that takes a value ("--encoding NAME").
struct CliOption
{
    QString name;  // "--encoding"
    QString value; // "NAME"; empty for a switch
    QString help;  // what it does, one sentence for the manual
};

struct CliCommand;

// One command line as the table reads it: the command's options (anywhere on the line) and the
// other arguments in their order.
struct CliCall
{
    const CliCommand *command = nullptr;
    QStringList positional;
    QHash<QString, QString> options; // given options -> their values ("" for a switch)

    bool has(const QString &option) const { return options.contains(option); }
    QString value(const QString &option) const { return options.value(option); }
    // Writes the command's usage line (and its note) to `err`; returns the exit code 2.
    int usageError(QTextStream &err) const;
};

using CliFunction = std::function<int(const CliCall &call, QTextStream &out, QTextStream &err)>;

struct CliCommand
{
    QString name;        // "import"
    QString arguments;   // "DIR TABLE FILE [--headers] ...": the usage line after the name
    QString summary;     // one line of --help
    QString description; // the manual page's paragraph
    QString usageNote;   // lines under the usage line of a usage error (empty: none)
    QList<CliOption> options;
    CliFunction run;

    QString usage() const; // "import DIR TABLE FILE [--headers] ..."
    const CliOption *option(const QString &name) const;
};

const std::vector<CliCommand> &cliCommands();

// The manual page's list of commands, in the manual's text form (man-from-text.awk): each usage
// line, its description and its options, and --help.
QString cliManualCommands();

// PDF output of "report" paints with Qt Gui, which the commands' library does not link: the
// program that runs the commands hands in the painter. Without one, PDF output is refused.
struct RenderedReport;
using ReportPdfWriter =
    std::function<bool(const RenderedReport &report, const QString &path, QString *error)>;
void setReportPdfWriter(ReportPdfWriter writer);
// Whether these arguments write a PDF report (the program then starts Qt Gui, offscreen).
bool wantsGuiForReport(const QStringList &args);

// Dispatches argv (without the program name). Exit code 2 for usage errors.
int runCli(const QStringList &args, QTextStream &out, QTextStream &err);
