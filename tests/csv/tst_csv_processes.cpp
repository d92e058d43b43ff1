/*
 * Drives the command line tool the way a shell would and checks the result with tableRows, which
 * reads both data folders from the test itself. Each step is a process of its own, so what one
 * step hands to the next lies on disk: the two folders and one CSV file per table.
 */
#include "CsvFixture.h"

#include <QProcess>
#include <QtTest>

// rostavo-cli export and import as separate processes: every table of the demo business goes
// out of one data folder and into a new one, and comes back with the same rows.
class TestCsvProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyDemoTableRoundTrips();

private:
    // Returns -1 when waitForFinished fails, which covers a program that cannot be started as well
    // as one still running after two minutes. *out then keeps its old text.
    int run(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(ROSTAVO_CLI), args);
        if (!p.waitForFinished(120000))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (!err.isEmpty())
            qWarning("%s", qPrintable(err));
        return p.exitCode();
    }
};

void TestCsvProcesses::everyDemoTableRoundTrips()
{
    TestFolder folder;
    const QString demo = folder.path() + QStringLiteral("demo");
    const QString copy = folder.path() + QStringLiteral("copy");
    QCOMPARE(run({QStringLiteral("init"), demo, QStringLiteral("--demo")}), 0);
    QCOMPARE(run({QStringLiteral("init"), copy}), 0);
    for (const QString &table : Schema::tableNames()) {
        const QString file = folder.file(table + QStringLiteral(".csv"));
        QString out;
        QCOMPARE(run({QStringLiteral("export"), demo, table, file}, &out), 0);
        QVERIFY2(out.startsWith(QStringLiteral("Exported ")), qPrintable(out));
        QCOMPARE(run({QStringLiteral("import"), copy, table, file}, &out), 0);
        QVERIFY2(out.startsWith(QStringLiteral("Imported ")), qPrintable(out));
        QStringList expected = tableRows(demo, table);
        // The copy must hold NULL as Password, so the expected rows are altered to match. Cutting
        // at '|' and indexing by field position relies on no cell of Employees containing that
        // character.
        if (table == QLatin1String("Employees")) {
            const int column = Schema::table(table)->fieldIndex(QStringLiteral("Password"));
            for (QString &row : expected) {
                QStringList cells = row.split(QLatin1Char('|'));
                cells[column] = QStringLiteral("NULL");
                row = cells.join(QLatin1Char('|'));
            }
        }
        QCOMPARE(tableRows(copy, table), expected);
    }
}

QTEST_GUILESS_MAIN(TestCsvProcesses)
#include "tst_csv_processes.moc"
