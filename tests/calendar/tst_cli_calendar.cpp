// rostavo-cli ics and explain on a real data folder.
//
//   Shifts     Day 08:00-16:00, Late 16:00-22:00
//   Schedules  1 "Prep" Day Mo..Fr, 1 person, Kitchen; 2 "Bar" Late daily, Floor;
//              3 "Wash" Late MoTu, 1 person, Kitchen
//   Employees  Cook (Kitchen) on Prep Monday; Sous (Kitchen) on Prep Tuesday; Host (Floor)
//   Everyone is always available and may work 40 hours.

#include "scheduling/SchedulingFixture.h"

#include "app/tools/CliCommands.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include "support/IcsCheck.h"

#include <libical/ical.h>

namespace {

struct Run
{
    // Stays at -1 until runCli has returned a value.
    int code = -1;
    QString out, err;
};

// Runs a command inside the test process with its two outputs caught in strings. The arguments
// start with the command itself, without a program name.
Run cli(const QStringList &args)
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = runCli(args, out, err);
    // A text stream holds text back in a buffer, so without the flushes the strings could be
    // returned incomplete.
    out.flush();
    err.flush();
    return r;
}

// The number after the weekdays is how many people a schedule needs. Prep needs one, so on Monday
// Cook fills it and on Tuesday Sous does; the explain rows depend on this.
void business(DataFolder &f)
{
    f.shift(QStringLiteral("Day"), tv(8), tv(16));
    f.shift(QStringLiteral("Late"), tv(16), tv(22));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTuWeThFr"), 1, QStringLiteral("Kitchen"),
               {}, QStringLiteral("Prep"));
    f.schedule(2, QStringLiteral("Late"), QStringLiteral("SuMoTuWeThFrSa"), 2,
               QStringLiteral("Floor"), {}, QStringLiteral("Bar"));
    f.schedule(3, QStringLiteral("Late"), QStringLiteral("MoTu"), 1, QStringLiteral("Kitchen"), {},
               QStringLiteral("Wash"));
    f.employee(QStringLiteral("Cook"), 0, 40, 1, QStringLiteral("Kitchen"));
    f.employee(QStringLiteral("Sous"), 0, 40, 1, QStringLiteral("Kitchen"));
    f.employee(QStringLiteral("Host"), 0, 40, 1, QStringLiteral("Floor"));
    // Without availability, explain would have a further reason to turn people down, and the rows
    // that expect "would be placed" could not hold.
    for (const char *id : {"Cook", "Sous", "Host"})
        f.available(QString::fromLatin1(id), QVariant(), QVariant(), QVariant());
    f.place(1, QStringLiteral("Cook"), 2);
    f.place(1, QStringLiteral("Sous"), 3);
}

int eventsIn(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = in.readAll();
    if (!IcsCheck::problems(text).isEmpty())
        return -1; // not a valid calendar
    icalcomponent *root = icalparser_parse_string(text.constData());
    if (!root)
        return -1;
    const int n = icalcomponent_count_components(root, ICAL_VEVENT_COMPONENT);
    icalcomponent_free(root);
    return n;
}

} // namespace

class TestCliCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void icsWritesTheEmployeesMonth();
    void icsForEveryEmployee();
    void explainPrintsALinePerScheduleOfTheCategory_data();
    void explainPrintsALinePerScheduleOfTheCategory();
    void refusals_data();
    void refusals();
    void helpListsTheCommands();
};

void TestCliCalendar::icsWritesTheEmployeesMonth()
{
    DataFolder f;
    business(f);
    TestFolder out;
    const QString file = out.path() + QStringLiteral("cook.ics");
    const Run r = cli({"ics", f.data.path(), "Cook", "2024-05-01", "2024-05-31", file});
    // Checked before the exit code, so that a failing run shows its error text first.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // Mondays of May 2024: 6, 13, 20 and 27.
    QCOMPARE(r.out, QStringLiteral("Wrote 4 events to %1.\n").arg(QDir::toNativeSeparators(file)));
    QCOMPARE(eventsIn(file), 4);
}

void TestCliCalendar::icsForEveryEmployee()
{
    DataFolder f;
    business(f);
    TestFolder out;
    const QString folder = out.path() + QStringLiteral("staff");
    Run r = cli({"ics", f.data.path(), "--all", "2024-05-06", "2024-05-12", folder});
    QCOMPARE(r.code, 0);
    QCOMPARE(
        r.out,
        QStringLiteral("Wrote 3 files (2 events) to %1.\n").arg(QDir::toNativeSeparators(folder)));
    QCOMPARE(eventsIn(folder + QStringLiteral("/Cook.ics")), 1);
    QCOMPARE(eventsIn(folder + QStringLiteral("/Sous.ics")), 1);
    QCOMPARE(eventsIn(folder + QStringLiteral("/Host.ics")), 0);

    // An employee named "all" is one employee: his own file.
    f.employee(QStringLiteral("all"), 0, 40, 1, QStringLiteral("Kitchen"));
    f.place(1, QStringLiteral("all"), 4);
    const QString file = out.path() + QStringLiteral("all.ics");
    r = cli({"ics", f.data.path(), "all", "2024-05-06", "2024-05-12", file});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("Wrote 1 events to %1.\n").arg(QDir::toNativeSeparators(file)));
    QCOMPARE(eventsIn(file), 1);
}

void TestCliCalendar::explainPrintsALinePerScheduleOfTheCategory_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("out");
    const QString already = QStringLiteral(
        "Person cannot be scheduled due to time conflict with work period in selected area.");
    const QString none =
        QStringLiteral("There is no work scheduled for this employee at this time.");
    // Prep is refused because Cook already works it that day. Wash starts at 16:00, just when Prep
    // ends, and shifts that only touch do not conflict.
    QTest::newRow("Cook, Monday") << "Cook"
                                  << "2024-05-06"
                                  << "1 Prep: " + already + "\n3 Wash: would be placed\n";
    // Sous already fills the one place on Prep, while Wash runs on Tuesdays and is still empty.
    QTest::newRow("Cook, Tuesday")
        << "Cook"
        << "2024-05-07"
        << "1 Prep: There are enough people already working at this time.\n3 Wash: would be "
           "placed\n";
    // Prep runs Monday to Friday and Wash on Monday and Tuesday. Both are still listed, each with
    // its reason, and the Bar is left out because it belongs to the other category.
    QTest::newRow("Cook, Sunday") << "Cook"
                                  << "2024-05-05"
                                  << "1 Prep: " + none + "\n3 Wash: " + none + "\n";
    // The Bar is the only schedule in Host's category, runs daily and has nobody on it yet.
    QTest::newRow("Host, Sunday") << "Host"
                                  << "2024-05-05"
                                  << "2 Bar: would be placed\n";
}

void TestCliCalendar::explainPrintsALinePerScheduleOfTheCategory()
{
    QFETCH(QString, employee);
    QFETCH(QString, date);
    QFETCH(QString, out);
    DataFolder f;
    business(f);
    const Run r = cli({"explain", f.data.path(), employee, date});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // The whole output is compared, so an extra line, a different order or a missing final line
    // break fails the test.
    QCOMPARE(r.out, out);
}

void TestCliCalendar::refusals_data()
{
    QTest::addColumn<QStringList>("args"); // "DIR" stands for the data folder, "OUT" for a file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::newRow("ics: too few") << QStringList{"ics", "DIR", "Cook", "2024-05-01"} << 2
                                  << "Usage: rostavo-cli ics DIR EMPLOYEE|--all FROM TO FILE";
    QTest::newRow("ics: unknown option")
        << QStringList{"ics", "DIR", "--every", "2024-05-01", "2024-05-31", "OUT"} << 2
        << "Usage: rostavo-cli ics DIR EMPLOYEE|--all FROM TO FILE";
    QTest::newRow("ics: not a date")
        << QStringList{"ics", "DIR", "Cook", "1/5/2024", "2024-05-31", "OUT"} << 2
        << "rostavo-cli: 1/5/2024 is not a date (write it yyyy-MM-dd).";
    QTest::newRow("ics: backwards")
        << QStringList{"ics", "DIR", "Cook", "2024-05-31", "2024-05-01", "OUT"} << 1
        << "rostavo-cli: The first date is later than the last date.";
    QTest::newRow("ics: unknown employee")
        << QStringList{"ics", "DIR", "Zed", "2024-05-01", "2024-05-31", "OUT"} << 1
        << "rostavo-cli: There is no employee \"Zed\".";
    QTest::newRow("ics: not a data folder")
        << QStringList{"ics", "OUT", "Cook", "2024-05-01", "2024-05-31", "OUT"} << 1
        << "is not a data folder";
    QTest::newRow("explain: too many") << QStringList{"explain", "DIR", "Cook", "2024-05-06", "x"}
                                       << 2 << "Usage: rostavo-cli explain DIR EMPLOYEE DATE";
    QTest::newRow("explain: not a date") << QStringList{"explain", "DIR", "Cook", "Monday"} << 2
                                         << "rostavo-cli: Monday is not a date";
    QTest::newRow("explain: unknown employee")
        << QStringList{"explain", "DIR", "cook", "2024-05-06"} << 1
        << "rostavo-cli: There is no employee \"cook\".";
}

void TestCliCalendar::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    DataFolder f;
    business(f);
    TestFolder out;
    const QString file = out.path() + QStringLiteral("out.ics");
    // The real paths exist only once the folders have been made, so they replace the place markers
    // here. The replacement works inside each argument, so no other argument may contain DIR or
    // OUT in capitals.
    args.replaceInStrings(QStringLiteral("DIR"), f.data.path());
    args.replaceInStrings(QStringLiteral("OUT"), file);
    const Run r = cli(args);
    QCOMPARE(r.code, code);
    // A search and not a comparison, because some rows give only part of the message.
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // A refusal leaves no output file behind, not even an empty one.
    QVERIFY(!QFile::exists(file));
}

void TestCliCalendar::helpListsTheCommands()
{
    const Run r = cli({"--help"});
    QVERIFY(r.out.contains(QStringLiteral("ics DIR EMPLOYEE|--all FROM TO FILE")));
    QVERIFY(r.out.contains(QStringLiteral("explain DIR EMPLOYEE DATE")));
}

QTEST_GUILESS_MAIN(TestCliCalendar)
#include "tst_cli_calendar.moc"
