#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

// The headless commands of rostavo-cli. Each command takes its arguments (without the command
// name), writes to the given streams and returns the process exit code.
struct CliCommand
{
    QString name;
    QString usage;   // e.g. "init DIR [--demo]"
    QString summary; // one line for --help
    // The manual page's description: what the command does, each of its options, and what it
    // refuses. The page is made from this table, as --help is, so the two never drift apart.
    QString manual;
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
};

// The one table of the commands: --help and the manual page read it alike.
const std::vector<CliCommand> &cliCommands();

// The COMMANDS section of the manual page, in the text form packaging/man/man-from-text.awk
// turns into roff: each usage line with its description, and --help.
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
