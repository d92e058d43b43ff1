#include "app/tools/CliCommands.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rostavo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (wantsGuiForReport(args)) {
        // A PDF report needs fonts and a painter, Qt Gui, which this command never loads: the
        // program beside it writes the file on the offscreen platform, so a scheduled job without
        // a display still can. Its output and exit code are this command's.
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/rostavo");
        program.start(path, QStringList{QStringLiteral("--cli")} + args);
        if (!program.waitForStarted(-1)) {
            err << "rostavo-cli: PDF reports are written by the program " << path
                << ", which could not be started: " << program.errorString() << '\n';
            return 1;
        }
        program.waitForFinished(-1);
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : 1;
    }
    const int rc = runCli(args, out, err);
    out.flush();
    err.flush();
    return rc;
}
