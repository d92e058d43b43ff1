/*
 * Runs the command dispatcher inside the test process, with text streams writing into strings, and
 * checks the returned exit code and the text it produced: 0 for help, 2 for a command it does not
 * know. The last test looks at the process itself instead.
 */
#include "app/tools/CliCommands.h"

#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpListsEveryCommand();
    void unknownCommandIsUsageError();
    void noGuiLibraryLoaded();
};

void TestCli::helpListsEveryCommand()
{
    QString o, e;
    QTextStream out(&o), err(&e);
    QCOMPARE(runCli({QStringLiteral("--help")}, out, err), 0);
    out.flush();
    for (const CliCommand &c : cliCommands())
        QVERIFY2(o.contains(c.usage), qPrintable(c.usage));
}

void TestCli::unknownCommandIsUsageError()
{
    QString o, e;
    QTextStream out(&o), err(&e);
    QCOMPARE(runCli({QStringLiteral("frobnicate")}, out, err), 2);
    err.flush();
    QVERIFY(e.contains(QLatin1String("frobnicate")));
}

void TestCli::noGuiLibraryLoaded()
{
    // rostavo-cli must run on a server without any display libraries.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        QSKIP("no /proc on this system");
    // The map names the files mapped into this process, shared libraries among them.
    const QByteArray m = maps.readAll();
    QVERIFY(!m.contains("libQt6Gui"));
    QVERIFY(!m.contains("libQt6Widgets"));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
