#include "app/tools/CliCommands.h"

#include <QRegularExpression>
#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpListsEveryCommand();
    void tableDocumentsEveryOption();
    void usageErrorsAreTheTables_data();
    void usageErrorsAreTheTables();
    void manualPageIsTheTables();
    void helpPageNamesEveryCommand();
    void unknownCommandIsUsageError();
    void noGuiLibraryLoaded();
};

void TestCli::helpListsEveryCommand()
{
    QString o, e;
    QTextStream out(&o), err(&e);
    QCOMPARE(runCli({QStringLiteral("--help")}, out, err), 0);
    out.flush();
    for (const CliCommand &c : cliCommands()) {
        QVERIFY2(o.contains(c.usage()), qPrintable(c.usage()));
        QVERIFY2(o.contains(c.summary), qPrintable(c.name));
    }
}

void TestCli::tableDocumentsEveryOption()
{
    // Every option the usage line names has its entry (and so is read and documented), and no
    // entry is missing from the usage line; every command and option says what it does.
    const QRegularExpression named(QStringLiteral("--[a-z-]+"));
    QSet<QString> names;
    for (const CliCommand &c : cliCommands()) {
        QVERIFY2(!names.contains(c.name), qPrintable(c.name));
        names.insert(c.name);
        QSet<QString> inUsage, inTable;
        for (const QRegularExpressionMatch &m : named.globalMatch(c.arguments))
            inUsage.insert(m.captured());
        for (const CliOption &o : c.options) {
            inTable.insert(o.name);
            QVERIFY2(!o.help.isEmpty(), qPrintable(c.name + QLatin1Char(' ') + o.name));
            if (!o.value.isEmpty())
                QVERIFY2(c.arguments.contains(o.name + QLatin1Char(' ') + o.value),
                         qPrintable(c.name + QLatin1Char(' ') + o.name));
        }
        QCOMPARE(inTable, inUsage);
        QVERIFY2(!c.summary.isEmpty() && !c.description.isEmpty() && c.run, qPrintable(c.name));
    }
}

void TestCli::usageErrorsAreTheTables_data()
{
    QTest::addColumn<QString>("command");
    for (const CliCommand &c : cliCommands())
        QTest::newRow(qPrintable(c.name)) << c.name;
}

void TestCli::usageErrorsAreTheTables()
{
    // An option no command knows, and an option's value missing: the usage line of the table,
    // whatever the command.
    QFETCH(QString, command);
    const CliCommand *c = nullptr;
    for (const CliCommand &each : cliCommands())
        if (each.name == command)
            c = &each;
    QVERIFY(c);
    QString expected = QStringLiteral("Usage: rostavo-cli ") + c->usage() + QLatin1Char('\n');
    if (!c->usageNote.isEmpty())
        expected += c->usageNote + QLatin1Char('\n');
    QList<QStringList> lines{{command, QStringLiteral("--nonsense")}};
    for (const CliOption &o : c->options)
        if (!o.value.isEmpty())
            lines.append({command, QStringLiteral("dir"), o.name});
    for (const QStringList &line : lines) {
        QString o, e;
        QTextStream out(&o), err(&e);
        QCOMPARE(runCli(line, out, err), 2);
        err.flush();
        QCOMPARE(e, expected);
    }
}

void TestCli::manualPageIsTheTables()
{
    // The build writes the manual page's commands from the table, into the page's one place.
    QFile page(QStringLiteral(ROSTAVO_CLI_MANUAL)),
        source(QStringLiteral(ROSTAVO_CLI_MANUAL_SOURCE));
    QVERIFY2(page.open(QIODevice::ReadOnly), ROSTAVO_CLI_MANUAL);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QString expected = QString::fromUtf8(source.readAll());
    QCOMPARE(expected.count(QStringLiteral("@COMMANDS@\n")), 1);
    const QString commands = cliManualCommands();
    expected.replace(QStringLiteral("@COMMANDS@\n"), commands);
    QCOMPARE(QString::fromUtf8(page.readAll()), expected);
    // Its files name where the tables are and what a server folder's archive holds.
    QVERIFY(expected.contains(QLatin1String("[Database]")));
    QVERIFY(expected.contains(QLatin1String("Rostavo.pgdump")));
    for (const CliCommand &c : cliCommands()) {
        QVERIFY2(commands.contains(QStringLiteral("\n    ") + c.usage() + QLatin1Char('\n')) ||
                     commands.startsWith(QStringLiteral("    ") + c.usage() + QLatin1Char('\n')),
                 qPrintable(c.name));
        for (const CliOption &o : c.options)
            QVERIFY2(commands.contains(QStringLiteral("        ") + o.name), qPrintable(o.name));
    }
}

void TestCli::helpPageNamesEveryCommand()
{
    // The program's help page on the command line is written by hand: its rows name every
    // command of the table with every option, so that none is found only in --help.
    QFile page(QStringLiteral(ROSTAVO_CLI_HELP_PAGE));
    QVERIFY2(page.open(QIODevice::ReadOnly), ROSTAVO_CLI_HELP_PAGE);
    const QStringList rows =
        QString::fromUtf8(page.readAll()).simplified().split(QStringLiteral("<tr>"));
    for (const CliCommand &c : cliCommands()) {
        // The command's rows (an option may have one of its own: "init DIR --server ...").
        const QRegularExpression starts(QStringLiteral("^<td><code>rostavo-cli %1[ <]")
                                            .arg(QRegularExpression::escape(c.name)));
        const QString own = rows.filter(starts).join(QLatin1Char(' '));
        QVERIFY2(!own.isEmpty(), qPrintable(c.name));
        for (const CliOption &o : c.options)
            QVERIFY2(own.contains(o.name), qPrintable(c.name + QLatin1Char(' ') + o.name));
    }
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
