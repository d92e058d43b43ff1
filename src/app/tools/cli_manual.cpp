// Writes the manual page of rostavo-cli in its text form: TEMPLATE with its line "@COMMANDS@"
// replaced by every command, argument and option as the command table has them, so the manual
// can never tell another story than --help and the commands themselves. Run by the build.
//
//   rostavo-cli-manual TEMPLATE OUT

#include "app/tools/CliCommands.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: rostavo-cli-manual TEMPLATE OUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rostavo-cli-manual: cannot read %s\n", argv[1]);
        return 1;
    }
    QString page = QString::fromUtf8(in.readAll());
    const QString marker = QStringLiteral("@COMMANDS@\n");
    if (page.count(marker) != 1) {
        std::fprintf(stderr, "rostavo-cli-manual: %s needs one line @COMMANDS@\n", argv[1]);
        return 1;
    }
    page.replace(marker, cliManualCommands());
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "rostavo-cli-manual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
