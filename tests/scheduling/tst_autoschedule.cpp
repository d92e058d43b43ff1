// Automatic scheduling over real data folders: the passes, the assign command with its question,
// the one transaction of the command, and the in-memory passes compared with the step-by-step
// procedure that asks the tables for every check.

#include "ReferenceAssign.h"

#include "common/DataFns.h"
#include "data/engine/EngineError.h"
#include "data/engine/Table.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/PlacementRules.h"
#include "scheduling/WorkingTime.h"

#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>

namespace {

QString goldenPath()
{
    return testDataPath(QStringLiteral("golden_autoschedule/expected.csv"));
}

QStringList csvLines(const QStringList &templateRows)
{
    QStringList lines{QStringLiteral("ID,ScheduleID,EmployeeID,Day")};
    for (const QString &r : templateRows)
        lines << QString(r).replace(QLatin1Char('|'), QLatin1Char(','));
    return lines;
}

// A trigger, made by the test, that fails the insert once the table holds `rows` rows.
void failInsertAfter(DataFolder &f, int rows)
{
    QSqlQuery q(f.dm->DB.sqlDatabase());
    if (TestEngine::onServer()) {
        QVERIFY2(q.exec(QStringLiteral(
                            "CREATE OR REPLACE FUNCTION fail_insert() RETURNS trigger LANGUAGE "
                            "plpgsql AS $$ BEGIN IF (SELECT COUNT(*) FROM "
                            "\"ScheduledEmployees\") >= %1 THEN RAISE EXCEPTION "
                            "'injected failure'; END IF; RETURN NEW; END $$")
                            .arg(rows)),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON "
                                       "\"ScheduledEmployees\" FOR EACH ROW EXECUTE FUNCTION "
                                       "fail_insert()")),
                 qPrintable(q.lastError().text()));
        return;
    }
    const bool ok = q.exec(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON "
                                          "\"ScheduledEmployees\" WHEN (SELECT COUNT(*) FROM "
                                          "\"ScheduledEmployees\") >= %1 BEGIN SELECT RAISE(ABORT, "
                                          "'injected failure'); END")
                               .arg(rows));
    QVERIFY2(ok, qPrintable(q.lastError().text()));
}

// What a weekly template breaks, counted plainly from its rows: pairs of one person's shifts that
// share time (each shift laid out on a line of days, the other tried in its own week and the
// weeks either side) and people whose weekly hours pass their maximum.
struct Broken
{
    int overlaps = 0;
    int pastMaximum = 0;
    // The working-time rules that are on: pairs of shifts too close or on one day, people
    // working too many days in a row or hours a week.
    int shortRests = 0;
    int secondShifts = 0;
    int longRuns = 0;
    int longWeeks = 0;
};

template <class Rows> qint64 worked_ms(const Rows &rows)
{
    qint64 total = 0;
    for (const auto &r : rows)
        total += r.to - r.from;
    return total;
}

Broken brokenLimits(DataFolder &f, const WorkingTime::Rules &rules = {})
{
    struct Row
    {
        qint64 from, to;
    };
    constexpr qint64 Day = 24 * 3600 * 1000LL, Week = 7 * Day;
    QHash<QString, QList<Row>> shifts;
    QHash<QString, qint64> worked;
    for (const QString &line : f.rows(QStringLiteral(
             "SELECT RV.\"EmployeeID\", RV.\"Day\", Sh.\"StartTime\", Sh.\"EndTime\" FROM "
             "\"ScheduledEmployees\" RV JOIN \"Schedules\" Sc ON (Sc.\"ScheduleID\" = "
             "RV.\"ScheduleID\") JOIN \"Shifts\" Sh ON (Sh.\"Shift\" = Sc.\"Shift\")"))) {
        const QStringList v = line.split(QLatin1Char('|'));
        const QTime start = QTime::fromString(v[2].left(8), QStringLiteral("HH:mm:ss"));
        const QTime end = QTime::fromString(v[3].left(8), QStringLiteral("HH:mm:ss"));
        qint64 length = start.msecsTo(end);
        if (length < 0)
            length += Day;
        worked[v[0]] += length;
        const int day = v[1].toInt();
        if (day >= 1 && day <= 7 && length > 0) {
            const qint64 from = (day - 1) * Day + start.msecsSinceStartOfDay();
            shifts[v[0]].append({from, from + length});
        }
    }
    Broken b;
    for (auto it = shifts.cbegin(); it != shifts.cend(); ++it) {
        for (qsizetype i = 0; i < it->size(); ++i)
            for (qsizetype j = i + 1; j < it->size(); ++j)
                for (qint64 w : {-Week, qint64(0), Week}) {
                    const Row &x = it->at(i), &y = it->at(j);
                    if (x.from < y.to + w && y.from + w < x.to)
                        ++b.overlaps;
                    // The rest from either's end to the other's start, in this week or the next.
                    const qint64 rest = qMin(y.from + w - x.to, x.from - w - y.to);
                    if (rules.minimumRestMinutes > 0 && rest >= 0 &&
                        rest < rules.minimumRestMinutes * 60000LL)
                        ++b.shortRests;
                }
        bool worked[7] = {false, false, false, false, false, false, false};
        int count[7] = {0, 0, 0, 0, 0, 0, 0};
        for (const Row &r : *it) {
            worked[r.from / Day] = true;
            ++count[r.from / Day];
        }
        for (int d = 0; d < 7; ++d)
            if (rules.oneShiftPerDay && count[d] > 1)
                ++b.secondShifts;
        if (rules.maximumDaysInRow > 0) {
            // Two weeks laid end to end show every run of the repeating week.
            int run = 0, longest = 0;
            for (int d = 0; d < 14; ++d) {
                run = worked[d % 7] ? run + 1 : 0;
                longest = qMax(longest, run);
            }
            if (longest > rules.maximumDaysInRow)
                ++b.longRuns;
        }
        if (rules.maximumHoursIn7Days > 0 && worked_ms(*it) > rules.maximumHoursIn7Days * 3600000LL)
            ++b.longWeeks;
    }
    for (const QString &line :
         f.rows(QStringLiteral("SELECT \"EmployeeID\", \"MaximumHours\" FROM \"Employees\""))) {
        const QStringList v = line.split(QLatin1Char('|'));
        const int maximum = v[1] == QLatin1String("NULL") ? 0 : v[1].toInt();
        // Weekly hours are whole hours, a half going to the even one.
        const double hours = double(worked.value(v[0])) / 3600000.0;
        const double whole = std::floor(hours);
        const int rounded = int(
            hours - whole > 0.5 || (hours - whole == 0.5 && int(whole) % 2) ? whole + 1 : whole);
        if (rounded > maximum)
            ++b.pastMaximum;
    }
    return b;
}

const QString Done = QStringLiteral(
    "Scheduling is complete. Please check the schedule and make any adjustments manually.");

} // namespace

class TestAutoSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passesOvershootTheirLimitNeverTheMaximum();
    void keepOrDeleteAndRunTwice();
    void orderLimitsAndFilters();
    void command_data();
    void command();
    void failureLeavesTemplateAsItWas_data();
    void failureLeavesTemplateAsItWas();
    void commandFailureRestoresCursor();
    void sameRowsAsStepByStepProcedure_data();
    void sameRowsAsStepByStepProcedure();
    void goldenBusiness();
    void generatedBusinessesKeepEveryLimit_data();
    void generatedBusinessesKeepEveryLimit();
    void emptyWorkingTimeSectionChangesNothing();
};

void TestAutoSchedule::passesOvershootTheirLimitNeverTheMaximum()
{
    DataFolder f;
    f.shift(QStringLiteral("Nine"), tv(8), tv(17));
    f.shift(QStringLiteral("Eight"), tv(9), tv(17));
    f.shift(QStringLiteral("Six"), tv(9), tv(15));
    f.schedule(1, QStringLiteral("Nine"), QStringLiteral("MoTu"), 1);
    f.schedule(2, QStringLiteral("Eight"), QStringLiteral("WeThFr"), 1);
    f.schedule(3, QStringLiteral("Six"), QStringLiteral("Sa"), 1);
    f.employee(QStringLiteral("e"), 20, 40);
    f.available(QStringLiteral("e"), QVariant(), QVariant(), QVariant());
    f.place(1, QStringLiteral("e"), 2);
    f.place(1, QStringLiteral("e"), 3); // 18 hours placed

    QCOMPARE(AutoSchedule(*f, false, false), 1);
    QCOMPARE(ScheduledHours(*f, QStringLiteral("e")), 26);
    QCOMPARE(f.weeklyTemplate(), QStringList({"1|1|e|2", "2|1|e|3", "3|2|e|4"}));
    // The maximum pass never passes the maximum: Thursday makes 34, Friday's 8 hours would make
    // 42, so it goes on to Saturday's 6 and ends at 40.
    QCOMPARE(AutoSchedule(*f, false, true), 2);
    QCOMPARE(ScheduledHours(*f, QStringLiteral("e")), 40);
    QCOMPARE(f.weeklyTemplate().mid(3), QStringList({"4|2|e|5", "5|3|e|7"}));
    // Delete and minimum: an empty template, then 20 hours need three shifts (9 + 9 + 8).
    QCOMPARE(AutoSchedule(*f, true, false), 3);
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"ScheduleID\", \"Day\" FROM \"ScheduledEmployees\" ORDER BY \"ID\"")),
             QStringList({"1|2", "1|3", "2|4"}));
    // The minimum pass too stays within the maximum: with at most 24 hours the third shift
    // would make 26, so Saturday's 6 hours reach the minimum instead.
    f.exec(QStringLiteral("UPDATE \"Employees\" SET \"MaximumHours\" = 24"));
    QCOMPARE(AutoSchedule(*f, true, false), 3);
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"ScheduleID\", \"Day\" FROM \"ScheduledEmployees\" ORDER BY \"ID\"")),
             QStringList({"1|2", "1|3", "3|7"}));
}

void TestAutoSchedule::keepOrDeleteAndRunTwice()
{
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTuWe"), 1);
    f.schedule(2, QStringLiteral("Day"), QStringLiteral("Sa"), 1);
    f.employee(QStringLiteral("a"), 16, 24);
    f.available(QStringLiteral("a"), QVariant(), QVariant(), QVariant());
    // A hand-made placement the passes would never make: "b" is available nowhere.
    f.employee(QStringLiteral("b"), 0, 0);
    f.place(2, QStringLiteral("b"), 7);

    QCOMPARE(AssignEmployees(*f, false), 3);
    const QStringList kept{"1|2|b|7", "2|1|a|2", "3|1|a|3", "4|1|a|4"};
    QCOMPARE(f.weeklyTemplate(), kept);
    // A second run finds everything placed and counted: it adds nothing.
    QCOMPARE(AssignEmployees(*f, false), 0);
    QCOMPARE(f.weeklyTemplate(), kept);
    // Yes starts from an empty template: the hand-made row is gone.
    QCOMPARE(AssignEmployees(*f, true), 3);
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"ScheduleID\", \"EmployeeID\", \"Day\" FROM \"ScheduledEmployees\" "
                 "ORDER BY \"ID\"")),
             QStringList({"1|a|2", "1|a|3", "1|a|4"}));
    QCOMPARE(AssignEmployees(*f, false), 0);
}

void TestAutoSchedule::orderLimitsAndFilters()
{
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.shift(QStringLiteral("Mid"), tv(10), tv(18));
    f.shift(QStringLiteral("Night"), tv(22), tv(6));
    // One seat each, so the order of service decides who gets it.
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 1);
    f.schedule(2, QStringLiteral("Day"), QStringLiteral("Tu"), 1, QStringLiteral("Kitchen"));
    f.schedule(3, QStringLiteral("Day"), QStringLiteral("We"), 0);
    f.schedule(4, QStringLiteral("Day"), QStringLiteral("We"), QVariant());
    f.schedule(5, QStringLiteral("Mid"), QStringLiteral("Th"), 3); // overlaps 6
    f.schedule(6, QStringLiteral("Day"), QStringLiteral("Th"), 1);
    f.schedule(7, QStringLiteral("Gone"), QStringLiteral("Fr"), 3); // no such shift
    f.schedule(8, QStringLiteral("Night"), QStringLiteral("Sa"), 3);

    const QVariant any;
    // Priority 2 "b" and "a" tie: "a" goes first; priority 1 "z" before both.
    for (const char *id : {"b", "a", "z", "nomin", "nomax", "nowhere", "cook", "night", "spare"})
        f.available(QString::fromLatin1(id), any, any, any);
    f.employee(QStringLiteral("b"), 8, 8, 2);
    f.employee(QStringLiteral("a"), 8, 8, 2);
    f.employee(QStringLiteral("z"), 8, 8, 1, QStringLiteral("Kitchen"));
    f.employee(QStringLiteral("nomin"), 0, 16, 3);    // gets work in the second pass only
    f.employee(QStringLiteral("nomax"), 8, 0, 3);     // maximum 0: nothing, whatever the minimum
    f.employee(QStringLiteral("nowhere"), 40, 40, 0); // no availability rows after all
    f.exec(QStringLiteral("DELETE FROM \"EmployeesAvailable\" WHERE \"EmployeeID\" = 'nowhere'"));
    f.employee(QStringLiteral("cook"), 16, 16, 4, QStringLiteral("Kitchen"));
    f.employee(QStringLiteral("night"), 0, 8, 5);
    f.exec(
        QStringLiteral("UPDATE \"EmployeesAvailable\" SET \"TimeFrom\" = '21:00:00', \"TimeTo\" = "
                       "'07:00:00' WHERE \"EmployeeID\" = 'night'"));
    // Last in line: everything else is full, and the schedule without a shift is never offered.
    f.employee(QStringLiteral("spare"), 0, 8, 6);

    AssignEmployees(*f, false);
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"EmployeeID\", \"ScheduleID\", \"Day\" FROM \"ScheduledEmployees\" "
                 "ORDER BY \"ID\"")),
             QStringList({// minimum pass: z (Kitchen: only schedule 2), then a, b
                          "z|2|3", "a|1|2", "b|5|5",
                          // cook: Kitchen, schedule 2 full
                          // maximum pass: nomin never takes the overlapping seat of 6, but the
                          // night; the last seat of 5 goes to spare
                          "nomin|5|5", "nomin|8|7", "night|8|7", "spare|5|5"}));
}

void TestAutoSchedule::command_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Cancel changes nothing") << int(Prompter::Cancel) << QStringList({"1|2|b|7"});
    QTest::newRow("No keeps and adds")
        << int(Prompter::No) << QStringList({"1|2|b|7", "2|1|a|2", "3|1|a|3"});
    QTest::newRow("Yes starts empty")
        << int(Prompter::Yes) << QStringList({"2|1|a|2", "3|1|a|3", "4|2|a|7"});
}

void TestAutoSchedule::command()
{
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTu"), 1);
    f.schedule(2, QStringLiteral("Day"), QStringLiteral("Sa"), 1);
    f.employee(QStringLiteral("a"), 16, 24);
    f.available(QStringLiteral("a"), QVariant(), QVariant(), QVariant());
    f.place(2, QStringLiteral("b"), 7);

    QStringList events;
    f.prompter.expect(Prompter::Icon::Question, QStringLiteral("Confirmation"),
                      QStringLiteral("Delete existing schedule?"), Prompter::Answer(answer));
    if (answer != Prompter::Cancel)
        f.prompter.expect(Prompter::Icon::Information, QString(), Done);
    const bool ran = askAndAssignEmployees(*f, [&]() {
        events << QStringLiteral("refresh");
        QCOMPARE(f.cursor.depth, 1);           // still busy while the display refills
        QCOMPARE(f.prompter.seen().size(), 1); // before the completion message
    });
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.prompter.seen().first().buttons, Prompter::Buttons::YesNoCancel);
    QCOMPARE(ran, answer != Prompter::Cancel);
    QCOMPARE(events, ran ? QStringList{QStringLiteral("refresh")} : QStringList());
    QCOMPARE(f.cursor.waits, ran ? 1 : 0);
    QCOMPARE(f.cursor.depth, 0);
    QCOMPARE(f.weeklyTemplate(), expected);
}

void TestAutoSchedule::failureLeavesTemplateAsItWas_data()
{
    QTest::addColumn<bool>("deleteExisting");
    QTest::addColumn<int>("failing"); // which insert fails: 1-based, 0 for the last
    QTest::newRow("No, first insert fails") << false << 1;
    QTest::newRow("No, fourth insert fails") << false << 4;
    QTest::newRow("No, last insert fails") << false << 0;
    QTest::newRow("Yes, first insert fails") << true << 1;
    QTest::newRow("Yes, last insert fails") << true << 0;
}

void TestAutoSchedule::failureLeavesTemplateAsItWas()
{
    QFETCH(bool, deleteExisting);
    QFETCH(int, failing);
    DataFolder f;
    f.write(SeedData::generatedBusiness(60, 12, 7));
    AssignEmployees(*f, false);
    // Leave room for more, so that the failing run has work to do in both passes.
    f.exec(QStringLiteral("DELETE FROM \"ScheduledEmployees\" WHERE \"ID\" % 3 = 0"));
    f.exec(QStringLiteral("UPDATE \"Employees\" SET \"MaximumHours\" = \"MaximumHours\" + 8"));
    const QStringList before = f.weeklyTemplate();
    QVERIFY(before.size() > 20);
    // How many rows the command adds here: run it once inside a transaction that is rolled back.
    int wouldAdd = 0;
    {
        Transaction tx(f.dm->DB);
        wouldAdd = AssignEmployees(*f, deleteExisting);
    }
    QCOMPARE(f.weeklyTemplate(), before);
    QVERIFY(wouldAdd >= 4);
    const int kept = deleteExisting ? 0 : int(before.size());
    failInsertAfter(f, kept + (failing == 0 ? wouldAdd : failing) - 1);

    QString message;
    try {
        AssignEmployees(*f, deleteExisting);
        QFAIL("the injected failure did not surface");
    } catch (const EngineError &e) {
        message = e.message();
    }
    QVERIFY2(message.contains(QStringLiteral("injected failure")), qPrintable(message));
    QVERIFY(!f.dm->DB.inTransaction());
    QCOMPARE(f.weeklyTemplate(), before);

    // Another copy reading the file sees the same.
    QCOMPARE(DataFolder::templateIn(f.data.path()), before);

    // Without the trigger the same command goes through, with the same rows as it would have.
    f.exec(TestEngine::onServer()
               ? QStringLiteral("DROP TRIGGER fail_insert ON \"ScheduledEmployees\"")
               : QStringLiteral("DROP TRIGGER fail_insert"));
    QCOMPARE(AssignEmployees(*f, deleteExisting), wouldAdd);
}

void TestAutoSchedule::commandFailureRestoresCursor()
{
    DataFolder f;
    f.write(SeedData::generatedBusiness(30, 6, 3));
    failInsertAfter(f, 2);
    f.prompter.expect(Prompter::Icon::Question, QStringLiteral("Confirmation"),
                      QStringLiteral("Delete existing schedule?"), Prompter::Yes);
    bool refreshed = false;
    QVERIFY_THROWS_EXCEPTION(EngineError, askAndAssignEmployees(*f, [&]() { refreshed = true; }));
    QVERIFY_PROMPTS(f.prompter); // and no completion message
    QVERIFY(!refreshed);
    QCOMPARE(f.cursor.waits, 1);
    QCOMPARE(f.cursor.depth, 0);
    QVERIFY(f.weeklyTemplate().isEmpty());
}

void TestAutoSchedule::sameRowsAsStepByStepProcedure_data()
{
    // Small businesses, so the core tests stay quick; tst_autoschedule_large (label "slow") runs
    // one of 150 employees.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("prefilled");
    QTest::addColumn<bool>("deleteExisting");
    QTest::newRow("seed 1") << 1u << false << false;
    QTest::newRow("seed 2") << 2u << false << false;
    QTest::newRow("seed 3, template held, No") << 3u << true << false;
    QTest::newRow("seed 3, template held, Yes") << 3u << true << true;
}

void TestAutoSchedule::sameRowsAsStepByStepProcedure()
{
    QFETCH(quint32, seed);
    QFETCH(bool, prefilled);
    QFETCH(bool, deleteExisting);
    compareWithStepByStep(40, 10, seed, prefilled, deleteExisting);
}

void TestAutoSchedule::goldenBusiness()
{
    // The demo café with its exceptions around a fixed date; the command answered Yes.
    DataFolder f;
    f.write(SeedData::demoBusiness(QDate(2024, 5, 6)));
    AssignEmployees(*f, true);
    const QStringList lines = csvLines(f.weeklyTemplate());
    if (qEnvironmentVariableIsSet("ROSTAVO_WRITE_GOLDEN")) {
        QFile out(goldenPath());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        QSKIP("expected.csv written");
    }
    const QByteArray want = TestFolder::readFile(goldenPath());
    QVERIFY2(!want.isEmpty(), qPrintable(goldenPath()));
    QCOMPARE(lines, QString::fromUtf8(want).trimmed().split(QLatin1Char('\n')));
}

void TestAutoSchedule::generatedBusinessesKeepEveryLimit_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("deleteExisting");
    // The working-time rules: rest minutes, days in a row, hours in 7 days, one shift a day.
    QTest::addColumn<QList<int>>("rules");
    const QList<int> off{0, 0, 0, 0}, all{11 * 60, 5, 30, 1};
    QTest::newRow("seed 1, from empty") << 1u << true << off;
    QTest::newRow("seed 4, from empty") << 4u << true << off;
    QTest::newRow("seed 6, onto a planned week") << 6u << false << off;
    QTest::newRow("seed 1, every rule on") << 1u << true << all;
    QTest::newRow("seed 6, every rule on, onto a planned week") << 6u << false << all;
    QTest::newRow("seed 4, rest alone") << 4u << true << QList<int>{12 * 60, 0, 0, 0};
    QTest::newRow("seed 4, days in a row alone") << 4u << true << QList<int>{0, 3, 0, 0};
}

void TestAutoSchedule::generatedBusinessesKeepEveryLimit()
{
    // 200 employees and 60 schedules, where the passes used to put the same person on two
    // overlapping shifts and past his maximum hours.
    QFETCH(quint32, seed);
    QFETCH(bool, deleteExisting);
    QFETCH(QList<int>, rules);
    DataFolder f;
    f.write(SeedData::generatedBusiness(200, 60, seed));
    if (!deleteExisting) {
        AssignEmployees(*f, true);
        f.exec(QStringLiteral("DELETE FROM \"ScheduledEmployees\" WHERE \"ID\" % 4 = 0"));
    }
    // The rules are on from here: a template planned before them may break them, so only
    // counts that the run does not raise are asked of it.
    const Broken before = brokenLimits(f, {rules[0], rules[1], rules[2], rules[3] == 1});
    f.config->MinimumRest = quint16(rules[0]);
    f.config->MaximumDaysInRow = quint16(rules[1]);
    f.config->MaximumHoursIn7Days = quint16(rules[2]);
    f.config->OneShiftPerDay = rules[3] == 1;
    QVERIFY(AssignEmployees(*f, deleteExisting) > (deleteExisting ? 100 : 0));
    const WorkingTime::Rules on = WorkingTime::Rules::of(*f.config);
    const Broken b = brokenLimits(f, on);
    QCOMPARE(b.overlaps, 0);
    QCOMPARE(b.pastMaximum, 0);
    QCOMPARE(b.shortRests, deleteExisting ? 0 : before.shortRests);
    QCOMPARE(b.secondShifts, deleteExisting ? 0 : before.secondShifts);
    QCOMPARE(b.longRuns, deleteExisting ? 0 : before.longRuns);
    QCOMPARE(b.longWeeks, deleteExisting ? 0 : before.longWeeks);
}

void TestAutoSchedule::emptyWorkingTimeSectionChangesNothing()
{
    // The shared settings with an empty [WorkingTime] section (and one that turns every rule off
    // by 0) read as no rules at all: the same rows as without the section.
    const QList<SeedRow> business = SeedData::generatedBusiness(80, 20, 2);
    DataFolder plain, empty, zeros;
    for (DataFolder *f : {&plain, &empty, &zeros})
        f->write(business);
    QVERIFY(TestFolder::writeFile(empty.config->sharedIniPath(), "[WorkingTime]\n"));
    QVERIFY(TestFolder::writeFile(zeros.config->sharedIniPath(),
                                  "[WorkingTime]\nMinimumRest=0\nMaximumDaysInRow=0\n"
                                  "MaximumHoursIn7Days=0\nOneShiftPerDay=0\n"));
    for (DataFolder *f : {&plain, &empty, &zeros}) {
        f->config->ReadSharedSettings(TConfig::SharedRead::Always);
        QVERIFY(!WorkingTime::Rules::of(*f->config).any());
        QVERIFY(AssignEmployees(**f, true) > 80);
    }
    QCOMPARE(empty.weeklyTemplate(), plain.weeklyTemplate());
    QCOMPARE(zeros.weeklyTemplate(), plain.weeklyTemplate());
}

QTEST_GUILESS_MAIN(TestAutoSchedule)
#include "tst_autoschedule.moc"
