// The scheduling commands of rostavo-cli on real data folders made by its own init and generate.

#include "SchedulingFixture.h"

#include "app/tools/CliCommands.h"
#include "calendar/WorkingTimeCheck.h"
#include "scheduling/RotationCore.h"
#include "settings/SharedStore.h"

#include <QDir>
#include <QtTest>

namespace {

// The code starts at -1, which is neither success nor one of the exit codes tested here, so an
// unset result cannot pass for one.
struct Run
{
    int code = -1;
    QString out, err;
};

// Runs the command inside the test process, with its output caught in strings instead of going to
// the console.
Run cli(const QStringList &args)
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = runCli(args, out, err);
    // The streams buffer their text, so without the flushes the strings could still be incomplete
    // when the result is returned.
    out.flush();
    err.flush();
    return r;
}

// A new folder inside a scratch folder, made by the command line.
QString made(const TestFolder &root, const QStringList &command)
{
    const QString dir = root.path() + QStringLiteral("data");
    // The folder goes straight after the command name, before its options: {init, --demo} runs as
    // init, folder, --demo.
    const Run r = cli(QStringList{command.first(), dir} + command.mid(1));
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    // A failed command gives an empty string, which callers check before they use the folder; the
    // warning above keeps the command's own error text in the test log.
    return r.code == 0 ? dir : QString();
}

// (schedule, employee, day) of every placement, in ID order.
QStringList placements(const QString &dir)
{
    // Dropping the ID lets two templates compare equal when the same placements were stored under
    // different IDs: "9|1|E001|2" becomes "1|E001|2".
    QStringList out;
    for (const QString &row : DataFolder::templateIn(dir))
        out << row.section(QLatin1Char('|'), 1);
    return out;
}

// Reads the expected rows that tst_autoschedule also compares with, and turns them from CSV into
// the form templateIn gives, so "1,1,E001,2" becomes "1|1|E001|2".
QStringList golden()
{
    const QByteArray text =
        TestFolder::readFile(testDataPath(QStringLiteral("golden_autoschedule/expected.csv")));
    // Without trimming, the newline at the end of the file would add an empty last row. A split of
    // empty text still gives one element, so removing the header works even then and leaves an
    // empty list.
    QStringList rows = QString::fromUtf8(text).trimmed().split(QLatin1Char('\n'));
    rows.removeFirst(); // header
    for (QString &r : rows)
        r.replace(QLatin1Char(','), QLatin1Char('|'));
    return rows;
}

// Opens its own connection for each call, so it reads what the last command left in the folder; a
// NULL shift shows as nothing after the bar.
QStringList scheduleShifts(const QString &dir)
{
    Database db(dir);
    db.connect();
    Query q(db);
    q.setSql(QStringLiteral(
        "SELECT \"ScheduleID\", \"Shift\" FROM \"Schedules\" ORDER BY \"ScheduleID\""));
    q.open();
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.valueAt(r, 0).toString() + QLatin1Char('|') + q.valueAt(r, 1).toString();
    return out;
}

} // namespace

class TestCliScheduling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void autoscheduleDemoIsTheGolden();
    void checkListsEveryBreachOnce();
    void autoscheduleGeneratedIsDeterministic();
    void refusesWhatIsNotADataFolder_data();
    void refusesWhatIsNotADataFolder();
    void understaffedSummary();
    void rotateSummary();
};

// Follows one demo folder through three states: as made by init, after a run that finds nothing to
// add, and after a run that empties the template first.
void TestCliScheduling::autoscheduleDemoIsTheGolden()
{
    // init --demo fills the weekly template with the assign command itself.
    TestFolder one;
    const QString a = made(one, {QStringLiteral("init"), QStringLiteral("--demo")});
    QVERIFY(!a.isEmpty());
    const QStringList want = golden();
    QCOMPARE(DataFolder::templateIn(a), want);

    // Again without --delete: everything is placed already.
    Run r = cli({QStringLiteral("autoschedule"), a});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("Scheduling is complete: 0 placements added.\n"));
    QCOMPARE(DataFolder::templateIn(a), want);

    // --delete: the same placements from an emptied template, under new IDs.
    r = cli({QStringLiteral("autoschedule"), a, QStringLiteral("--delete")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Scheduling is complete: %1 placements added to an emptied "
                                   "schedule.\n")
                        .arg(want.size()));
    QStringList again;
    for (const QString &row : want)
        again << row.section(QLatin1Char('|'), 1);
    QCOMPARE(placements(a), again);
    // Deleting rows does not restart the numbering: with N rows under IDs 1 to N, the first row of
    // the new template gets N + 1.
    QCOMPARE(DataFolder::templateIn(a).first().section(QLatin1Char('|'), 0, 0),
             QString::number(want.size() + 1));
}

// Two folders generated from the same seed must end with identical rows, IDs included, although
// only the second run uses --delete. That holds because the generated template starts empty;
// deleted rows would have used up IDs.
void TestCliScheduling::autoscheduleGeneratedIsDeterministic()
{
    const QStringList generate{QStringLiteral("generate"), QStringLiteral("--employees"),
                               QStringLiteral("200"),      QStringLiteral("--schedules"),
                               QStringLiteral("40"),       QStringLiteral("--seed"),
                               QStringLiteral("5")};
    TestFolder one, two;
    const QString a = made(one, generate);
    const QString b = made(two, generate);
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    QCOMPARE(cli({QStringLiteral("autoschedule"), a}).code, 0);
    const Run r = cli({QStringLiteral("autoschedule"), b, QStringLiteral("--delete")});
    QCOMPARE(r.code, 0);
    const QStringList rows = DataFolder::templateIn(a);
    // Guards against a comparison of two empty or nearly empty templates, which would prove
    // little.
    QVERIFY(rows.size() > 100);
    QCOMPARE(DataFolder::templateIn(b), rows);
    QCOMPARE(r.out, QStringLiteral("Scheduling is complete: %1 placements added to an emptied "
                                   "schedule.\n")
                        .arg(rows.size()));
}

// The three commands share the same refusal, so one test body runs once for each of them.
void TestCliScheduling::refusesWhatIsNotADataFolder_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("autoschedule") << "autoschedule";
    QTest::newRow("understaffed") << "understaffed";
    QTest::newRow("rotate") << "rotate";
}

void TestCliScheduling::refusesWhatIsNotADataFolder()
{
    QFETCH(QString, command);
    TestFolder root;
    // An empty folder, a folder that does not exist, and a database without the program's tables.
    const QString empty = root.makeDir(QStringLiteral("empty"));
    const QString missing = root.path() + QStringLiteral("missing");
    const QString foreign = root.makeDir(QStringLiteral("foreign"));
    {
        // Makes a real database that has only the Messages table, so a command that merely looked
        // for the file would accept this folder.
        Database::create(foreign, {*Schema::table(QStringLiteral("Messages"))});
    }
    for (const QString &dir : {empty, missing, foreign}) {
        const Run r = cli({command, dir});
        // Exit code 1 means the command was understood but refused; the explanation goes to the
        // error stream and normal output stays empty.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith(QStringLiteral("rostavo-cli: ")) &&
                     r.err.contains(QStringLiteral(" is not a data folder (it holds no Rostavo.db "
                                                   "with the program's tables).")),
                 qPrintable(r.err));
        // The message has to name the folder as an absolute path with the platform's separators,
        // whatever form was typed.
        QVERIFY2(r.err.contains(QDir::toNativeSeparators(QDir(dir).absolutePath())),
                 qPrintable(r.err));
    }
    // A refused command must not create the folder it was asked to open.
    QVERIFY(!QFileInfo::exists(missing));
    // Leaving out the folder is a usage error with its own code, 2, so scripts can tell it from a
    // folder that was refused.
    QCOMPARE(cli({command}).code, 2);
}

void TestCliScheduling::understaffedSummary()
{
    TestFolder root;
    const QString dir =
        made(root, {QStringLiteral("generate"), QStringLiteral("--employees"), QStringLiteral("50"),
                    QStringLiteral("--schedules"), QStringLiteral("10")});
    QVERIFY(!dir.isEmpty());
    Run r = cli({QStringLiteral("understaffed"), dir});
    QCOMPARE(r.code, 0);
    Database db(dir);
    db.connect();
    Query q(db);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM \"Messages\""));
    q.open();
    // The count comes from the table rather than from the command's output. It can equal the
    // reported number only because a generated folder starts without messages.
    const int posted = q.valueAt(0, 0).toInt();
    // Ends the read before the next command opens the same database, so that an active query
    // cannot stand in the way of its writes.
    q.close();
    QVERIFY(posted > 0);
    QCOMPARE(r.out, QStringLiteral("Understaffing check done: %1 messages posted.\n").arg(posted));
    // The second run finds the same shortages already reported and posts nothing again.
    r = cli({QStringLiteral("understaffed"), dir});
    QCOMPARE(r.out, QStringLiteral("Understaffing check done: 0 messages posted.\n"));
}

// Checks the three outcomes of the command in turn: rotation switched off, a rotation that is due,
// and a repeat with nothing due.
void TestCliScheduling::rotateSummary()
{
    TestFolder root, program, userRoot;
    const QString dir = made(root, {QStringLiteral("init"), QStringLiteral("--demo")});
    QVERIFY(!dir.isEmpty());
    const QStringList before = scheduleShifts(dir);
    QCOMPARE(before.first(), QStringLiteral("1|Day"));

    Run r = cli({QStringLiteral("rotate"), dir});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
             QStringLiteral("Shift rotation is off in this data folder; nothing was changed.\n"));
    QCOMPARE(scheduleShifts(dir), before);

    // Turn rotation on in the folder's shared settings, from the default date.
    ScriptedPrompter prompter;
    TConfig cfg(&prompter, program.path(), userRoot.path());
    cfg.DataPath = dir + QLatin1Char('/');
    // Reading first keeps the other shared settings as they are, because the write below stores
    // the whole set and not just the two values changed here.
    cfg.ReadSharedSettings();
    cfg.RotateShifts = true;
    cfg.RotationPeriod = 7;
    cfg.WriteSharedSettings();
    QVERIFY_PROMPTS(prompter);

    r = cli({QStringLiteral("rotate"), dir});
    QCOMPARE(r.code, 0);
    // The command works from the current date, so the expected date is calculated the same way, in
    // steps of 7 days from 1 January of year 1, and not written as a constant.
    const QDate last = RotationCore::advancedDate(QDate(1, 1, 1), 7, QDate::currentDate());
    QCOMPARE(r.out, QStringLiteral("Shifts rotated; next rotation from %1.\n")
                        .arg(last.addDays(7).toString(Qt::ISODate)));
    // The demo's Day, Evening and Night rotate; Brunch stays.
    QCOMPARE(scheduleShifts(dir), QStringList({"1|Evening", "2|Evening", "3|Evening", "4|Night",
                                               "5|Night", "6|Brunch", "7|Day", "8|Brunch"}));
    // The first rotation stored its new date, so a repeat straight afterwards is not due and
    // schedule 1 stays on Evening instead of moving on to Night.
    r = cli({QStringLiteral("rotate"), dir});
    QCOMPARE(r.out, QStringLiteral("No rotation due or nothing to rotate; nothing was changed.\n"));
    QCOMPARE(scheduleShifts(dir).first(), QStringLiteral("1|Evening"));
}

void TestCliScheduling::checkListsEveryBreachOnce()
{
    // A roster in which each employee breaks one rule once in the week of Monday 6 May 2024
    // (the template repeats every week; "extra" breaks his only by an approved extra day).
    DataFolder f;
    f.shift(QStringLiteral("Late"), tv(14), tv(22));
    f.shift(QStringLiteral("Early"), tv(6), tv(14));
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.shift(QStringLiteral("Mid"), tv(12), tv(20));
    f.shift(QStringLiteral("Dawn"), tv(0), tv(2));
    f.shift(QStringLiteral("Long"), tv(8), tv(19));
    const QList<std::tuple<int, const char *, const char *, const char *>> schedules{
        {1, "Late", "Mo", "Late"},         {2, "Early", "Tu", "Early"},
        {3, "Day", "MoTuWeThFrSa", "Day"}, {4, "Mid", "Tu", "Mid"},
        {5, "Dawn", "We", "Dawn"},         {6, "Late", "We", "Evening"},
        {7, "Long", "MoTuWeThFr", "Long"}};
    for (const auto &[id, shift, days, description] : schedules)
        f.schedule(id, QString::fromLatin1(shift), QString::fromLatin1(days), 5, QVariant(),
                   QVariant(), QString::fromLatin1(description));
    for (const char *id : {"clean", "days", "double", "extra", "hours", "overlap", "rest"})
        f.employee(QString::fromLatin1(id), 0, 60);
    f.place(1, QStringLiteral("rest"), 2);
    f.place(2, QStringLiteral("rest"), 3);
    f.place(1, QStringLiteral("extra"), 2);
    f.exception(QStringLiteral("extra"), 2, QDate(2024, 5, 7), QDate(2024, 5, 7), true);
    for (int d = 2; d <= 7; ++d)
        f.place(3, QStringLiteral("days"), d);
    f.place(3, QStringLiteral("overlap"), 3);
    f.place(4, QStringLiteral("overlap"), 3);
    f.place(5, QStringLiteral("double"), 4);
    f.place(6, QStringLiteral("double"), 4);
    for (int d = 2; d <= 6; ++d)
        f.place(7, QStringLiteral("hours"), d);
    f.place(3, QStringLiteral("clean"), 2);
    const QString dir = f.data.path();
    const QStringList week{QStringLiteral("--from"), QStringLiteral("2024-05-06"),
                           QStringLiteral("--to"), QStringLiteral("2024-05-12")};

    // Every rule off: two shifts at the same time are a breach all the same.
    Run r = cli(QStringList{QStringLiteral("check"), dir} + week);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("overlap 2024-05-07: Works the Day shift of 2024-05-07 and the "
                                   "Mid shift of 2024-05-07 at the same time.\n1 breach of the "
                                   "working-time rules from 2024-05-06 to 2024-05-12.\n"));

    // The understaffing check tells "rest"'s manager of the coming week's breach once.
    f.exec(
        QStringLiteral("UPDATE \"Employees\" SET \"Manager\" = 'M' WHERE \"EmployeeID\" = 'rest'"));
    f.config->MinimumRest = 660;
    QCOMPARE(WorkingTimeCheck::PostComingWeeksBreaches(*f), 1);
    QCOMPARE(WorkingTimeCheck::PostComingWeeksBreaches(*f), 0);
    QCOMPARE(f.rows(QStringLiteral("SELECT \"EmployeeID\", \"Message\" FROM \"Messages\"")),
             QStringList({"M|Working time: rest 2024-05-06..2024-05-07: Only 8 h rest after the "
                          "Late shift of 2024-05-06 before the Early shift of 2024-05-07 (11 h "
                          "required)."}));
    f.config->MinimumRest = 0;

    // A day with nothing wrong (still with every rule off); and dates that are no dates.
    r = cli({QStringLiteral("check"), dir, QStringLiteral("--from"), QStringLiteral("2024-05-12"),
             QStringLiteral("--to"), QStringLiteral("2024-05-12")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("0 breaches of the working-time rules from 2024-05-12 to "
                                   "2024-05-12.\n"));
    r = cli({QStringLiteral("check"), dir, QStringLiteral("--from"), QStringLiteral("12/05/2024"),
             QStringLiteral("--to"), QStringLiteral("2024-05-12")});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("yyyy-MM-dd")));

    // The rules on in the folder's shared settings (its file, or the server's table).
    {
        ScriptedPrompter prompter;
        TConfig cfg(&prompter, f.program.path(), f.userRoot.path());
        cfg.DataPath = dir;
        cfg.ReadSharedSettings();
        cfg.MinimumRest = 660;
        cfg.MaximumDaysInRow = 5;
        cfg.MaximumHoursIn7Days = 50;
        cfg.OneShiftPerDay = true;
        QVERIFY(cfg.WriteSharedSettings());
        QVERIFY_PROMPTS(prompter);
    }
    r = cli(QStringList{QStringLiteral("check"), dir} + week);
    QCOMPARE(r.code, 1);
    QCOMPARE(
        r.out.split(QLatin1Char('\n')),
        QStringList({"days 2024-05-06..2024-05-11: Works 6 days in a row (at most 5).",
                     "double 2024-05-08: Works the Dawn shift of 2024-05-08 and the Evening "
                     "shift of 2024-05-08 (at most one shift a day).",
                     "extra 2024-05-06..2024-05-07: Only 8 h rest after the Late shift of "
                     "2024-05-06 before the Early shift of 2024-05-07 (11 h required).",
                     "hours 2024-04-30..2024-05-18: Works 55 h in 7 days (at most 50 h).",
                     "overlap 2024-05-07: Works the Day shift of 2024-05-07 and the Mid shift "
                     "of 2024-05-07 at the same time.",
                     "rest 2024-05-06..2024-05-07: Only 8 h rest after the Late shift of "
                     "2024-05-06 before the Early shift of 2024-05-07 (11 h required).",
                     "6 breaches of the working-time rules from 2024-05-06 to 2024-05-12.", ""}));

    // A rule typed in a form it cannot take is off, and the check says so rather than call the
    // roster clean: the other rules' breaches are still listed, and the exit code is 1.
    {
        const std::unique_ptr<SharedStore::Texts> stored = SharedStore::load(dir);
        stored->setText(QStringLiteral("WorkingTime"), QStringLiteral("MinimumRest"),
                        QStringLiteral("11h"));
        QString why;
        QVERIFY2(stored->save(&why), qPrintable(why));
    }
    r = cli(QStringList{QStringLiteral("check"), dir} + week);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("rostavo-cli: [WorkingTime] MinimumRest=11h is not a value "
                                   "that rule takes, so it is not checked.\n"));
    QVERIFY(!r.out.contains(QStringLiteral("rest after")));
    QVERIFY(r.out.contains(QStringLiteral("Works 6 days in a row")));
}

QTEST_GUILESS_MAIN(TestCliScheduling)
#include "tst_cli_scheduling.moc"
