#include "CsvFixture.h"

#include <QProcess>
#include <QtTest>

// rostavo-cli export and import as separate processes: every table of the demo business goes
// out of one data folder and into a new one, and comes back with the same rows; and under each
// of a table of locales (their own digits, words and AM/PM markers), the tables with dates and
// times do the same.
class TestCsvProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyDemoTableRoundTrips();
    void everyLocaleRoundTrips_data();
    void everyLocaleRoundTrips();

private:
    QString m_locale; // LC_ALL of the commands run; empty: as inherited
    int run(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        if (!m_locale.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LC_ALL"), m_locale + QStringLiteral(".UTF-8"));
            env.insert(QStringLiteral("LANG"), m_locale + QStringLiteral(".UTF-8"));
            p.setProcessEnvironment(env);
        }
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

void TestCsvProcesses::everyLocaleRoundTrips_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("sign"); // something its export writes that no other would
    QTest::newRow("de_DE") << "de_DE"
                           << "06.05.2024";
    QTest::newRow("fr_CA") << "fr_CA"
                           << "15 h 04 min 05";
    QTest::newRow("ar_EG") << "ar_EG" << QStringLiteral("\u0662\u0660\u0662\u0664");
    QTest::newRow("fa_IR") << "fa_IR" << QStringLiteral("\u06F2\u06F0\u06F2\u06F4");
    QTest::newRow("ko_KR") << "ko_KR" << QString::fromUtf8("오후 3시 4분 5");
    QTest::newRow("zh_TW") << "zh_TW" << QString::fromUtf8("2024/5/6 下午3:04:05");
    QTest::newRow("en_US") << "en_US"
                           << "3:04:05";
}

void TestCsvProcesses::everyLocaleRoundTrips()
{
    QFETCH(QString, locale);
    QFETCH(QString, sign);
    TestFolder folder;
    const QString from = folder.path() + QStringLiteral("from");
    const QString to = folder.path() + QStringLiteral("to");
    QCOMPARE(run({QStringLiteral("init"), from}), 0);
    QCOMPARE(run({QStringLiteral("init"), to}), 0);
    {
        RawDb raw(QDir(from).filePath(Database::FileName));
        for (const char *sql :
             {"INSERT INTO Shifts VALUES ('Early', '06:00:00', '14:30:00', NULL, 1, 0)",
              "INSERT INTO Shifts VALUES ('Late', '15:04:05', '23:59:59', 'Ann', 2, 255)",
              "INSERT INTO Shifts VALUES ('Night', '00:00:00', '12:00:00', '', 3, -1)",
              "INSERT INTO Exceptions VALUES (1, 'Ann', 3, '2024-05-06', '2024-12-31', "
              "'15:04:05', '23:00:00', 1, 'Doctor, 3 pm', NULL, 0)",
              "INSERT INTO Exceptions VALUES (2, 'Bob', NULL, '2001-01-02', NULL, NULL, NULL, "
              "0, '', 'a \"quote\"', 1)",
              "INSERT INTO EmployeeTime VALUES (1, 'Ann', '2024-05-06 15:04:05.123', "
              "'2024-05-06 23:59:59.999')",
              "INSERT INTO EmployeeTime VALUES (2, 'Bob', '2024-02-29 00:00:00.000', NULL)",
              "INSERT INTO Users VALUES ('ann', '2024-05-06 12:00:01.000', "
              "'2024-05-06 15:04:05.000')",
              "INSERT INTO Users VALUES ('bob', NULL, '2024-12-31 09:30:00.500')"}) {
            const QVariant r = raw.value(QString::fromUtf8(sql));
            QVERIFY2(!r.toString().startsWith(QLatin1String("ERROR")), qPrintable(r.toString()));
        }
    }
    m_locale = locale;
    QString written;
    for (const QString &table : {QStringLiteral("Shifts"), QStringLiteral("Exceptions"),
                                 QStringLiteral("EmployeeTime"), QStringLiteral("Users")}) {
        const QString file = folder.file(table + QStringLiteral(".csv"));
        QString out;
        QCOMPARE(run({QStringLiteral("export"), from, table, file}, &out), 0);
        written += QString::fromUtf8(TestFolder::readFile(file));
        QCOMPARE(run({QStringLiteral("import"), to, table, file}, &out), 0);
        QCOMPARE(exactRows(to, table), exactRows(from, table));
    }
    m_locale.clear();
    // The files are in the locale's own form, not in one the readers would know anyway.
    QVERIFY2(written.contains(sign), qPrintable(written));
}

QTEST_GUILESS_MAIN(TestCsvProcesses)
#include "tst_csv_processes.moc"
