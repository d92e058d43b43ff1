#include "app/tools/CliCommands.h"
#include "reports/ui/ReportPainter.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A PDF report needs fonts and a painter: Qt Gui, on the offscreen platform, so that a
    // scheduled job without a display can write one. Every other command stays without it.
    std::unique_ptr<QCoreApplication> app;
    if (wantsGuiForReport(args)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        setReportPdfWriter(&ReportPainter::writePdf);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Rostavo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int rc = runCli(app->arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return rc;
}
