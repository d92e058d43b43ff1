#include "app/tools/CliCommands.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rostavo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int rc = runCli(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return rc;
}
