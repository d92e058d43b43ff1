// rostavo-cli punch: the time clock's checks and messages without a window, on a real data folder.

#include "scheduling/SchedulingFixture.h"

#include "app/tools/CliCommands.h"
#include "timeclock/TimeClock.h"

#include <QtTest>

namespace {

// What one run of the command leaves behind: its exit code and the texts of both streams.
struct Run
{
    // No case here expects -1, so it cannot pass for a result.
    int code = -1;
    QString out, err;
};

Run cli(const QStringList &args)
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = runCli(args, out, err);
    out.flush();
    err.flush();
    return r;
}

} // namespace

class TestCliPunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inAndOut();
    void refusals_data();
    void refusals();
    void forgottenPunchOut();
};

// Goes through in, in, out, out: the exit code is 0 for a punch that was made and 1 for one
// refused. The quote in the name would end an SQL text it was pasted into.
void TestCliPunch::inAndOut()
{
    DataFolder f;
    f.employee(QStringLiteral("O'Brien"), 0, 40);
    const QString dir = f.data.path();
    const QString who = QStringLiteral("O'Brien");
    // A punch is open as long as its row has no EndTime.
    const QString open =
        QStringLiteral("SELECT EmployeeID FROM EmployeeTime WHERE EndTime IS NULL");

    Run r = cli({QStringLiteral("punch"), dir, who, QStringLiteral("in")});
    QCOMPARE(r.code, 0);
    // Only the words before the time are compared.
    QVERIFY2(r.out.startsWith(QStringLiteral("O'Brien punched in at ")), qPrintable(r.out));
    QCOMPARE(f.rows(open), QStringList(who));

    r = cli({QStringLiteral("punch"), dir, who, QStringLiteral("in")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("O'Brien is clocked in since ")), qPrintable(r.err));
    QVERIFY(r.err.endsWith(QStringLiteral("; nothing was changed.\n")));

    r = cli({QStringLiteral("punch"), dir, who, QStringLiteral("out")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("O'Brien punched out at ")), qPrintable(r.out));
    QVERIFY(f.rows(open).isEmpty());

    r = cli({QStringLiteral("punch"), dir, who, QStringLiteral("out")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err,
             QStringLiteral("rostavo-cli: O'Brien is not clocked in; nothing was changed.\n"));
    // One row in all: the refused punch-in added none, and the punch-out filled in the row of the
    // first.
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM EmployeeTime")), QStringList("1"));
}

void TestCliPunch::refusals_data()
{
    QTest::addColumn<QStringList>("args"); // DIR stands for the data folder
    QTest::addColumn<bool>("window");      // a punch-in window in the shared settings
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    const QString usage =
        QStringLiteral("Usage: rostavo-cli punch DIR EMPLOYEE in|out [--now|--scheduled-end]\n");
    QTest::newRow("outside the punch-in window")
        << QStringList{"DIR", "Ann", "in"} << true << 1
        << "rostavo-cli: Sorry you are outside the punch in window.\n";
    QTest::newRow("unknown employee")
        << QStringList{"DIR", "Nobody", "in"} << false << 1 << "rostavo-cli: Invalid LoginID.\n";
    QTest::newRow("letter case") << QStringList{"DIR", "ann", "out"} << false << 1
                                 << "rostavo-cli: Invalid LoginID.\n";
    QTest::newRow("neither in nor out")
        << QStringList{"DIR", "Ann", "sideways"} << false << 2 << usage;
    QTest::newRow("employee missing") << QStringList{"DIR", "in"} << false << 2 << usage;
    QTest::newRow("an option to punching in")
        << QStringList{"DIR", "Ann", "in", "--now"} << false << 2 << usage;
    QTest::newRow("an unknown option")
        << QStringList{"DIR", "Ann", "out", "--later"} << false << 2 << usage;
    QTest::newRow("not a data folder")
        << QStringList{"NOWHERE", "Ann", "in"} << false << 1 << "rostavo-cli: *";
}

void TestCliPunch::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(bool, window);
    QFETCH(int, code);
    QFETCH(QString, err);
    DataFolder f;
    f.employee(QStringLiteral("Ann"), 0, 40);
    if (window) {
        // Nothing is scheduled for Ann, so a window on one side refuses at any time of day.
        f.config->Initialize();
        // The command is handed the folder, not this config object, so the window has to reach it
        // through the shared settings.
        f.config->DataPath = f.data.path();
        f.config->BeforeClockInWindow = 15;
        f.config->WriteSharedSettings();
    }
    // This folder exists but is empty, so the refusal is about what it lacks, not about a missing
    // path.
    TestFolder elsewhere;
    args.replaceInStrings(QStringLiteral("NOWHERE"), elsewhere.path());
    args.replaceInStrings(QStringLiteral("DIR"), f.data.path());
    const Run r = cli(QStringList(QStringLiteral("punch")) + args);
    QCOMPARE(r.code, code);
    // The star is cut off and the rest compared as a prefix, here "rostavo-cli: ", as the wording
    // after it is left open.
    if (err.endsWith(QLatin1Char('*')))
        QVERIFY2(r.err.startsWith(err.chopped(1)), qPrintable(r.err));
    else
        QCOMPARE(r.err, err);
    // A refusal speaks on the error stream only and leaves no punch behind.
    QVERIFY(r.out.isEmpty());
    QVERIFY(f.rows(QStringLiteral("SELECT ID FROM EmployeeTime")).isEmpty());
}

void TestCliPunch::forgottenPunchOut()
{
    // Ann punched in 20 hours ago, on a shift of 8 hours; Bob 30 hours ago with nothing
    // scheduled. The command runs by the real clock, so the times are taken from it.
    DataFolder f;
    f.employee(QStringLiteral("Ann"), 0, 80);
    f.employee(QStringLiteral("Bob"), 0, 80);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime annIn(now.date(), QTime(now.time().hour(), now.time().minute()));
    const QDateTime annStart = annIn.addSecs(-20 * 3600);
    const QDateTime annEnd = annStart.addSecs(8 * 3600);
    static const char *codes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    const int weekday = annStart.date().dayOfWeek() % 7 + 1; // 1 = Sunday
    f.shift(QStringLiteral("Long"), annStart.time(), annEnd.time());
    f.schedule(1, QStringLiteral("Long"), QLatin1String(codes[weekday - 1]), 1);
    f.place(1, QStringLiteral("Ann"), weekday);
    f.add("EmployeeTime", {{"EmployeeID", "Ann"}, {"StartTime", annStart}});
    f.add("EmployeeTime", {{"EmployeeID", "Bob"}, {"StartTime", now.addSecs(-30 * 3600)}});
    const QString dir = f.data.path();
    const QString open = QStringLiteral(
        "SELECT \"EmployeeID\" FROM \"EmployeeTime\" WHERE \"EndTime\" IS NULL ORDER BY \"ID\"");

    // Asked, not answered: nothing changes, and the message says how to answer.
    Run r = cli({QStringLiteral("punch"), dir, QStringLiteral("Ann"), QStringLiteral("out")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("rostavo-cli: Ann punched in at ") + PunchTimeText(annStart) +
                        QStringLiteral(", more than 16 hours ago: was the punch-out forgotten? "
                                       "Give --scheduled-end to close the punch at the end of its "
                                       "shift (") +
                        PunchTimeText(annEnd) +
                        QStringLiteral("), or --now to punch out now; nothing was changed.\n"));
    r = cli({QStringLiteral("punch"), dir, QStringLiteral("Bob"), QStringLiteral("out")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.endsWith(QStringLiteral("was the punch-out forgotten? Give --now to punch out "
                                           "now; nothing was changed.\n")),
             qPrintable(r.err));
    r = cli({QStringLiteral("punch"), dir, QStringLiteral("Bob"), QStringLiteral("out"),
             QStringLiteral("--scheduled-end")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("rostavo-cli: No scheduled shift tells when the punch "
                                             "of Bob since ")),
             qPrintable(r.err));
    QCOMPARE(f.rows(open), QStringList({"Ann", "Bob"}));

    // Answered: Ann's punch ends where her shift did, Bob's now.
    r = cli({QStringLiteral("punch"), dir, QStringLiteral("Ann"), QStringLiteral("out"),
             QStringLiteral("--scheduled-end")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
             QStringLiteral("Ann punched out at ") + PunchTimeText(annEnd) + QStringLiteral(".\n"));
    r = cli({QStringLiteral("punch"), dir, QStringLiteral("Bob"), QStringLiteral("out"),
             QStringLiteral("--now")});
    QCOMPARE(r.code, 0);
    QVERIFY(f.rows(open).isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("SELECT \"EndTime\" FROM \"EmployeeTime\" WHERE "
                                     "\"EmployeeID\" = 'Ann'"))
                 .toDateTime(),
             annEnd);
}

QTEST_GUILESS_MAIN(TestCliPunch)
#include "tst_cli_punch.moc"
