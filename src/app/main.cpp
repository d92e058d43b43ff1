// Rostavo's main(): the application object and the program's run (RunProgram), or a PDF report
// handed over by rostavo-cli.

#include "app/Program.h"
#include "app/tools/CliCommands.h"
#include "reports/ui/ReportPainter.h"
#include "support/ErrorHandler.h"

#include <QGuiApplication>

namespace {

// "rostavo --cli report ... FILE.pdf": rostavo-cli, which loads no display library, hands a PDF
// report to the program (on the platform it chose, offscreen by default). Nothing else runs here.
int runPdfReport(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rostavo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(2);
    if (!wantsGuiForReport(args)) {
        err << "rostavo: --cli writes PDF reports only (rostavo-cli report ... FILE.pdf).\n";
        return 2;
    }
    setReportPdfWriter(&ReportPainter::writePdf);
    const int rc = runCli(args, out, err);
    out.flush();
    err.flush();
    return rc;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--cli") == 0)
        return runPdfReport(argc, argv);
    InstallTerminateHandler();
    RostavoApplication app(argc, argv);
    return RunProgram();
}
