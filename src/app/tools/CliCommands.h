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
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
};

const std::vector<CliCommand> &cliCommands();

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
