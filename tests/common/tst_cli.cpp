#include "app/tools/CliCommands.h"

#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpListsEveryCommand();
    void manualDescribesEveryCommandAndOption();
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

void TestCli::manualDescribesEveryCommandAndOption()
{
    // The manual page is made from the same table as --help: every command is in it with its
    // usage, and its description names each of the command's options.
    const QString manual = cliManualCommands();
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    for (const CliCommand &c : cliCommands()) {
        QVERIFY2(manual.contains(QStringLiteral("    ") + c.usage + QLatin1Char('\n')),
                 qPrintable(c.usage));
        QVERIFY2(!c.manual.isEmpty(), qPrintable(c.name));
        for (auto m = option.globalMatch(c.usage); m.hasNext();) {
            const QString o = m.next().captured();
            QVERIFY2(c.manual.contains(o), qPrintable(c.name + QStringLiteral(": ") + o));
        }
    }
    QVERIFY(manual.contains(QLatin1String("    --help\n")));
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
    const QByteArray m = maps.readAll();
    QVERIFY(!m.contains("libQt6Gui"));
    QVERIFY(!m.contains("libQt6Widgets"));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
