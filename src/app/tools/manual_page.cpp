// Writes the manual page of rostavo-cli, as text for man-from-text.awk, from its template and the
// table of commands (the one --help prints), so the two never drift apart. A build step, not
// installed. Usage: rostavo_manual_page TEMPLATE OUTPUT (the template's line "@COMMANDS@" becomes
// the commands).

#include "app/tools/CliCommands.h"

#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        QTextStream(stderr) << "usage: rostavo_manual_page TEMPLATE OUTPUT\n";
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << in.fileName() << '\n';
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    const QString marker = QStringLiteral("@COMMANDS@\n");
    if (!text.contains(marker)) {
        QTextStream(stderr) << in.fileName() << " has no line @COMMANDS@\n";
        return 1;
    }
    text.replace(marker, cliManualCommands());
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0) {
        QTextStream(stderr) << "cannot write " << out.fileName() << '\n';
        return 1;
    }
    return 0;
}
