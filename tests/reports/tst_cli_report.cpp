// rostavo-cli report on the demo café, as a scheduled job would run it: each shipped template for
// last week as a PDF file (its text read back), HTML and CSV; and the command's refusals.
#include "common/DataFns.h"
#include "support/PdfText.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

// Starts the command-line program as a separate process on a demo folder and judges it by exit
// code, printed text and the files it writes. cli() runs it and packs the outcome into a Run.
// initTestCase must come first: it creates the demo folder and fixes the week the reports cover.
// PDF files are turned back into text before the comparison, the other formats are read directly,
// and the refusals also check that no output file was left.
struct Run
{
    // Stays at -1 when the program did not start or did not finish in time. The tests expect 0, 1
    // or 2, so such a run fails them.
    int code = -1;
    QString out;
    QString err;
};

// The arguments go to the program as a list, without a shell, so a template name with blanks stays
// one argument.
Run cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ROSTAVO_CLI), args);
    Run r;
    // Waits up to two minutes. On a timeout the QProcess ends the program when it leaves scope.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// pdftotext gives ligatures ("ﬀ") as their own characters.
QString plain(const QString &text)
{
    // The normal form turns a ligature back into its plain letters. simplified() then makes one
    // blank of each run of blanks and line breaks, so "Employee Mon Tue Wed" matches however far
    // apart the columns stand.
    return text.normalized(QString::NormalizationForm_KC).simplified();
}

} // namespace

class TestCliReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shippedTemplatesAsPdf_data();
    void shippedTemplatesAsPdf();
    void textFormats();
    void refusals_data();
    void refusals();

private:
    TestFolder m_folder;
    QString m_demo;
    QDate m_monday; // of last week
};

void TestCliReport::initTestCase()
{
    m_demo = m_folder.path() + QStringLiteral("demo");
    const Run r = cli({QStringLiteral("init"), m_demo, QStringLiteral("--demo")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Taken from the day of the run, not fixed, so the tests keep asking for the week before the
    // current one.
    m_monday = WeekStart(2, QDate::currentDate()).addDays(-7);
}

void TestCliReport::shippedTemplatesAsPdf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fromDay"); // days after last week's Monday
    QTest::addColumn<int>("toDay");
    QTest::addColumn<QStringList>("texts");
    // Last week, as a manager sends it on Monday morning.
    QTest::newRow("timesheet") << "Weekly Timesheet" << 0 << 6
                               << QStringList{"Weekly Timesheet", "Employee Mon Tue Wed",
                                              "AnnaKowalski", "TomBaker", "Page 1 of 1"};
    QTest::newRow("hours") << "Hours Worked" << 0 << 6
                           << QStringList{"Hours Worked per Employee", "Shifts First shift",
                                          "GraceKim", "6 employees worked"};
    QTest::newRow("roster") << "Weekly Roster" << 0 << 13
                            << QStringList{"Week starting Monday", "Anna Kowalski", "Finn Murphy",
                                           "23:00-07:00", "page 2 of 2"};
    // The demo's exceptions lie around today.
    QTest::newRow("exceptions") << "Exceptions" << 0 << 20
                                << QStringList{"AnnaKowalski", "Holiday", "Time off", "Extra work",
                                               "Waiting"};
    QTest::newRow("phone list") << "Staff Phone List" << 0 << 6
                                << QStringList{"Staff Phone List", "Kitchen", "Tom Baker",
                                               "555-0101", "13 people"};
    QTest::newRow("working time") << "Working time" << 0 << 6
                                  << QStringList{"Working time", "Week starting Monday",
                                                 "AnnaKowalski", "Page 1 of"};
}

void TestCliReport::shippedTemplatesAsPdf()
{
    // Skips instead of failing, because the tool is a need of the test and not of the program
    // under test.
    if (!PdfText::available())
        QSKIP("pdftotext is not installed (scripts/install-deps installs it)");
    QFETCH(QString, name);
    QFETCH(int, fromDay);
    QFETCH(int, toDay);
    QFETCH(QStringList, texts);
    // The ending of the file name selects the format; no other argument asks for PDF.
    const QString pdf = m_folder.file(name + QStringLiteral(".pdf"));
    const Run r = cli({QStringLiteral("report"), m_demo, name, QStringLiteral("--from"),
                       SqlDateText(m_monday.addDays(fromDay)), QStringLiteral("--to"),
                       SqlDateText(m_monday.addDays(toDay)), pdf});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.startsWith(QStringLiteral("Wrote ")), qPrintable(r.out));
    const QString text = plain(PdfText::text(pdf));
    // A failure shows the missing text next to all the text that was found.
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in: ") + text));
}

void TestCliReport::textFormats()
{
    const QStringList dates{QStringLiteral("--from"), SqlDateText(m_monday), QStringLiteral("--to"),
                            SqlDateText(m_monday.addDays(6))};
    // The employee filter applies, bound: one person's timesheet.
    const QString csv = m_folder.file(QStringLiteral("anna.csv"));
    Run r =
        cli(QStringList{QStringLiteral("report"), m_demo, QStringLiteral("Weekly Timesheet")} +
            dates + QStringList{QStringLiteral("--employee"), QStringLiteral("AnnaKowalski"), csv});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList lines = QString::fromUtf8(TestFolder::readFile(csv))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The captions, the week's heading, her row, the week's totals and its footer.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QStringLiteral("Employee;Mon;Tue;Wed;Thu;Fri;Sat;Sun;Total"));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("Week starting Monday ")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("AnnaKowalski;")));
    QCOMPARE(lines.at(3).section(QLatin1Char(';'), 1), lines.at(2).section(QLatin1Char(';'), 1));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("All staff, week starting ")));

    // Options and OUT in any order: OUT first still writes a PDF.
    const QString pdf = m_folder.file(QStringLiteral("first.pdf"));
    r = cli(QStringList{QStringLiteral("report"), m_demo, QStringLiteral("Staff Phone List"), pdf} +
            dates);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(TestFolder::readFile(pdf).startsWith("%PDF"));

    // A template file named by its path, written as HTML and as ODT.
    const QString html = m_folder.file(QStringLiteral("phones.html"));
    r = cli(QStringList{QStringLiteral("report"), m_demo,
                        QStringLiteral(ROSTAVO_REPORTS_DIR "/Staff Phone List.rtpl")} +
            dates + QStringList{html});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(QString::fromUtf8(TestFolder::readFile(html)).contains(QStringLiteral("555-0112")));
    const QString odt = m_folder.file(QStringLiteral("phones.odt"));
    r = cli(QStringList{QStringLiteral("report"), m_demo, QStringLiteral("Staff Phone List")} +
            dates + QStringList{odt});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(TestFolder::readFile(odt).startsWith("PK"));
}

void TestCliReport::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString out = QStringLiteral("out.pdf");
    QTest::newRow("dates reversed")
        << QStringList{"DEMO", "Hours Worked", "--from", "2024-05-10", "--to", "2024-05-09", out}
        << 1 << "rostavo-cli: The From date should be earlier than the To date.\n";
    QTest::newRow("date format") << QStringList{"DEMO", "Hours Worked", "--from", "10/05/2024",
                                                "--to", "2024-05-12",   out}
                                 << 2
                                 << "rostavo-cli: dates are written yyyy-MM-dd, as 2024-05-06.\n";
    QTest::newRow("no dates") << QStringList{"DEMO", "Hours Worked", out} << 2
                              << "Usage: rostavo-cli report DIR TEMPLATE --from DATE --to DATE*";
    QTest::newRow("unknown format")
        << QStringList{"DEMO", "Hours Worked", "--from", "2024-05-06",
                       "--to", "2024-05-12",   "out.doc"}
        << 2 << "rostavo-cli: reports are written as PDF, HTML, CSV or ODT files*";
    QTest::newRow("missing template")
        << QStringList{"DEMO", "Payroll", "--from", "2024-05-06", "--to", "2024-05-12", out} << 1
        << "rostavo-cli: Missing report file: *Reports/Payroll.rtpl.";
    QTest::newRow("employee for a report without one")
        << QStringList{"DEMO",       "SHIFTS",     "--from",       "2024-05-06", "--to",
                       "2024-05-12", "--employee", "AnnaKowalski", out}
        << 1
        << "rostavo-cli: This report cannot be run for one employee: its SQL gives no EmployeeID "
           "column.\n";
    QTest::newRow("a template that writes")
        << QStringList{"DEMO", "WRITES", "--from", "2024-05-06", "--to", "2024-05-12", "out.csv"}
        << 1
        << "rostavo-cli: This statement could change data, and only statements that read can be "
           "run here; nothing was run.\n";
    QTest::newRow("unknown employee")
        << QStringList{"DEMO",       "Hours Worked", "--from", "2024-05-06", "--to",
                       "2024-05-12", "--employee",   "Nobody", out}
        << 1 << "rostavo-cli: there is no employee \"Nobody\".\n";
}

void TestCliReport::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    args.replaceInStrings(QStringLiteral("DEMO"), m_demo);
    args.replaceInStrings(QStringLiteral("SHIFTS"), m_folder.file(QStringLiteral("shifts.rtpl")));
    args.replaceInStrings(QStringLiteral("WRITES"), m_folder.file(QStringLiteral("writes.rtpl")));
    TestFolder::writeFile(m_folder.file(QStringLiteral("shifts.rtpl")),
                          "[Report]\n[Variables]\nSQL = SELECT * FROM Shifts\n");
    TestFolder::writeFile(m_folder.file(QStringLiteral("writes.rtpl")),
                          "[Report]\n[Variables]\nSQL = UPDATE Employees SET Level = 'A' "
                          "RETURNING EmployeeID\n");
    args.last() = m_folder.file(args.last());
    const Run r = cli(QStringList{QStringLiteral("report")} + args);
    QCOMPARE(r.code, code);
    QString err = r.err;
    err.remove(QRegularExpression(QStringLiteral("QStandardPaths: [^\n]*\n")));
    if (message.contains(QLatin1Char('*'))) {
        // "*" stands for any text.
        const QStringList parts = message.split(QLatin1Char('*'));
        QVERIFY2(err.startsWith(parts.first()), qPrintable(err));
        QVERIFY2(err.trimmed().endsWith(parts.last().trimmed()), qPrintable(err));
    } else {
        QCOMPARE(err, message);
    }
    QVERIFY(!QFileInfo::exists(args.last()));
}

QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
