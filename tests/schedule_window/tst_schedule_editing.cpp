// Editing the schedule by hand, below the window: the commands of the two pop-up menus, the drop
// of a dragged item, the exception dialog's OK button and taking every edit back, each over a
// real data folder (see EditingFixture.h for the business and its week).

#include "EditingFixture.h"

#include "data/SeedData.h"
#include "schedule_window/logic/EditRecord.h"
#include "schedule_window/logic/ExceptionEntry.h"
#include "schedule_window/logic/ScheduleEditing.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/PlacementCore.h"
#include "scheduling/PlacementRules.h"

#include <QtTest>

using namespace EditingFixture;
using namespace ScheduleEditing;
using Icon = Prompter::Icon;
using ViewLogic::GridState;
using ViewLogic::ItemKind;

namespace {

const QString NoWork = QStringLiteral("There is no work scheduled for this employee at this time.");
const QString HasOff = QStringLiteral("Person has a non-working exception at this time.");
const QString Conflict = QStringLiteral(
    "Person cannot be scheduled due to time conflict with work period in selected area.");
const QString NotAvailable = QStringLiteral("Person is not available to work at this time.");
const QString TooMany =
    QStringLiteral("Person is working too many hours already to work at this time.");
const QString Enough = QStringLiteral("There are enough people already working at this time.");
const QString SelectFirst = QStringLiteral("An item must be selected first.");

const QTime Eight(8, 0);
const QTime Sixteen(16, 0);

// In the week view the positions are the days Sunday .. Saturday.
constexpr int Sun = 0, Mon = 1, Tue = 2, Wed = 3, Sat = 6;

Item workPeriod(int id, int position = 0)
{
    return {ItemKind::WorkPeriod, id, position};
}

} // namespace

class TestScheduleEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addRefusalsInOrder_data();
    void addRefusalsInOrder();
    void addResolvesTheCell_data();
    void addResolvesTheCell();
    void addDoesNothingOffTheColumnsOrWhileDragging();

    void moveChecksAndPutsBack_data();
    void moveChecksAndPutsBack();
    void moveWritesTheCoveringSchedule();
    void moveInTheWeekOfEverybodyKeepsThePerson_data();
    void moveInTheWeekOfEverybodyKeepsThePerson();
    void moveLeavesTheMovedRowOutOfItsOwnCounts_data();
    void moveLeavesTheMovedRowOutOfItsOwnCounts();
    void moveInItsOwnColumnSnapsBack_data();
    void moveInItsOwnColumnSnapsBack();
    void demoEmployeesMoveTheirOwnShifts();
    void moveDecidesAsPlacingByHandWithoutTheRow();
    void moveOfAVanishedRow();

    void deleteLooksInTheTableOfTheKind();
    void deleteRefusalsAndAnswerNo();
    void deleteFillsVacanciesInOneTransaction();
    void failedVacancyFillLeavesTheScheduleAsItWas();

    void addExceptionChecks();
    void createExceptionDates_data();
    void createExceptionDates();
    void createExceptionRefusals();
    void cancelledExceptionDialogStillFillsVacancies();

    void removeExceptionRemovesTheWholeVacation();
    void removeExceptionNeedsAnApprovedDayOff();

    void exceptionOkRefusals_data();
    void exceptionOkRefusals();
    void exceptionStoredApprovedForAdministrators();
    void managersExceptionIsARequest();
    void exceptionForTheExactPerson_data();
    void exceptionForTheExactPerson();
    void exceptionFailureStoresNothing();

    void undoAndRedoEveryEdit_data();
    void undoAndRedoEveryEdit();
    void undoRefusesWhenTheRowsChangedSince();
    void undoNeverMakesASecondPlacement_data();
    void undoNeverMakesASecondPlacement();
};

// --- Add to schedule ---------------------------------------------------------------------------

void TestScheduleEditing::addRefusalsInOrder_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<int>("position"); // in the week view of 5 .. 11 May
    QTest::addColumn<QTime>("top");
    QTest::addColumn<QString>("message");

    QTest::newRow("no schedule before eight") << "Ann" << Tue << QTime(6, 0) << NoWork;
    QTest::newRow("no schedule on Saturday morning") << "Ann" << Sat << Eight << NoWork;
    // Bob is off Prep on Tuesday 7 May; he is also free and available, so only that refuses.
    QTest::newRow("day off") << "Bob" << Tue << Eight << HasOff;
    QTest::newRow("already there") << "Ann" << Mon << Eight << Conflict;
    // Bob already works Prep on Wednesday, which is also full: the conflict comes first.
    QTest::newRow("already there, before full") << "Bob" << Wed << Eight << Conflict;
    QTest::newRow("not available") << "Cid" << Tue << Eight << NotAvailable;
    // Cid may work Mondays from nine: the eight-hour shift from eight is not covered.
    QTest::newRow("not available for the whole shift")
        << "Cid" << Mon << QTime(9, 0) << NotAvailable;
    QTest::newRow("too many hours") << "Dan" << Mon << Eight << TooMany;
    // Dan's four hours refuse before Wednesday's full Prep does.
    QTest::newRow("too many hours, before full") << "Dan" << Wed << Eight << TooMany;
    QTest::newRow("full") << "Ann" << Wed << QTime(12, 30) << Enough;
}

void TestScheduleEditing::addRefusalsInOrder()
{
    QFETCH(QString, person);
    QFETCH(int, position);
    QFETCH(QTime, top);
    QFETCH(QString, message);

    Fixture f;
    const QStringList before = f.scheduled();
    f.prompter.expect(Icon::Information, QString(), message);
    const Outcome out =
        addWorkPeriod(*f.dm, f.view(GridState::Week, Today, person), cell(position, top), false);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!out.written);
    QCOMPARE(out.refill, Refill::None);
    QVERIFY(out.edit.isEmpty());
    QCOMPARE(f.scheduled(), before);
}

void TestScheduleEditing::addResolvesTheCell_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("sidebar");
    QTest::addColumn<int>("position");
    QTest::addColumn<QTime>("top");
    QTest::addColumn<QString>("added");

    // The combo's person is Eve throughout: the people views take the person from the column.
    QTest::newRow("people view, first column")
        << int(GridState::People) << 0 << 0 << Sixteen << "4|2|Ann|2|";
    QTest::newRow("people view, sidebar right")
        << int(GridState::People) << 2 << 0 << Sixteen << "4|2|Ann|2|";
    QTest::newRow("people-week, Sunday of the second person")
        << int(GridState::PeopleWeek) << 0 << 7 << Sixteen << "4|2|Bob|1|";
    QTest::newRow("people-week, Saturday of the second person, sidebar right")
        << int(GridState::PeopleWeek) << 2 << 13 << Sixteen << "4|2|Bob|7|";
    // Today's column carries the highlight markup; it still reads as Monday.
    QTest::newRow("week view, today's column")
        << int(GridState::Week) << 0 << Mon << Sixteen << "4|2|Eve|2|";
    QTest::newRow("week view, Sunday")
        << int(GridState::Week) << 0 << Sun << QTime(18, 0) << "4|2|Eve|1|";
    QTest::newRow("single day") << int(GridState::Day) << 0 << 0 << Eight << "4|1|Eve|2|";
}

void TestScheduleEditing::addResolvesTheCell()
{
    QFETCH(int, state);
    QFETCH(int, sidebar);
    QFETCH(int, position);
    QFETCH(QTime, top);
    QFETCH(QString, added);

    Fixture f;
    const View v = f.view(GridState(state), Today, QStringLiteral("Eve"), sidebar);
    if (GridState(state) == GridState::Week)
        QCOMPARE(v.layout.captions.at(Mon + v.layout.leading),
                 ViewLogic::todayHighlight(QStringLiteral("Mon")));
    const QStringList before = f.scheduled();
    const Outcome out = addWorkPeriod(*f.dm, v, cell(position, top), false);
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.written);
    QCOMPARE(out.refill, Refill::Fill);
    QCOMPARE(f.scheduled(), before + QStringList{added});
    QCOMPARE(out.edit.changes.size(), 1);
    QCOMPARE(out.edit.changes.first().id, qint64(4));
    QVERIFY(!out.edit.changes.first().before);
}

void TestScheduleEditing::addDoesNothingOffTheColumnsOrWhileDragging()
{
    Fixture f;
    const QStringList before = f.scheduled();
    const View week = f.view(GridState::Week, Today, QStringLiteral("Eve"));
    QVERIFY(!addWorkPeriod(*f.dm, week, cell(Tue, Eight), true).written);
    QVERIFY(!addWorkPeriod(*f.dm, week, cell(-1, Eight), false).written);
    QVERIFY(!addWorkPeriod(*f.dm, week, cell(int(week.layout.captions.size()) + 1, Eight), false)
                 .written);
    // Within the caption count but past the last column: nobody to place.
    QVERIFY(!addWorkPeriod(*f.dm, week, cell(7, Eight), false).written);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.scheduled(), before);
}

// --- Dragging a work period --------------------------------------------------------------------

void TestScheduleEditing::moveChecksAndPutsBack_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("fromPos");
    QTest::addColumn<int>("toPos");
    QTest::addColumn<QString>("message"); // empty: put back without a word
    QTest::addColumn<QTime>("backStart");
    QTest::addColumn<QTime>("backEnd");

    const QDate wed(2024, 5, 8);
    const QString ann = QStringLiteral("Ann");
    // Ann's Monday Prep, shown 08:00-16:00; the drag starts from rows 09:00-12:00 to see which
    // times it goes back to.
    QTest::newRow("into a full day") << int(GridState::Week) << Today << ann << "S" << 1 << Mon
                                     << Wed << Enough << Eight << Sixteen;
    // No schedule covers the day shift on Saturday: the item keeps its own times.
    QTest::newRow("into an uncovered day") << int(GridState::Week) << Today << ann << "S" << 1
                                           << Mon << Sat << NoWork << QTime(9, 0) << QTime(12, 0);
    // People view of Wednesday: Bob's Prep onto Eve, who works Prep that day already. (Prep is
    // full too; the conflict is what refuses.)
    QTest::newRow("onto someone already on that schedule that day")
        << int(GridState::People) << wed << ann << "S" << 2 << 1 << 4 << Conflict << Eight
        << Sixteen;
    // People view of Tuesday 7 May, when Bob is off Prep: Ann's Prep onto him is refused as
    // placing him by hand is.
    QTest::newRow("to someone with a day off from the schedule")
        << int(GridState::People) << QDate(2024, 5, 7) << ann << "S" << 1 << 0 << 1 << HasOff
        << Eight << Sixteen;
    // People view of Monday: positions are Ann, Bob, Cid, Dan, Eve, Mia.
    QTest::newRow("to someone not available") << int(GridState::People) << Today << ann << "S" << 1
                                              << 0 << 2 << NotAvailable << Eight << Sixteen;
    QTest::newRow("to someone with too many hours") << int(GridState::People) << Today << ann << "S"
                                                    << 1 << 0 << 3 << TooMany << Eight << Sixteen;
    QTest::newRow("an exception never moves")
        << int(GridState::Week) << Today << ann << "N" << 1 << Tue << Mon << QString()
        << QTime(9, 0) << QTime(12, 0);
    QTest::newRow("a working exception never moves")
        << int(GridState::Week) << Today << ann << "E" << 1 << Tue << Mon << QString()
        << QTime(9, 0) << QTime(12, 0);
    QTest::newRow("an item without a source ID") << int(GridState::Week) << Today << ann << "S" << 0
                                                 << Mon << Tue << QString() << Eight << Sixteen;
    QTest::newRow("past the last column") << int(GridState::Week) << Today << ann << "S" << 1 << Mon
                                          << 7 << QString() << QTime(9, 0) << QTime(12, 0);
}

void TestScheduleEditing::moveChecksAndPutsBack()
{
    QFETCH(int, state);
    QFETCH(QDate, date);
    QFETCH(QString, person);
    QFETCH(QString, kind); // the letter the item shows
    QFETCH(int, id);
    QFETCH(int, fromPos);
    QFETCH(int, toPos);
    QFETCH(QString, message);
    QFETCH(QTime, backStart);
    QFETCH(QTime, backEnd);

    Fixture f;
    const QStringList before = f.scheduled();
    const QStringList exceptionsBefore = f.exceptions();
    if (!message.isEmpty())
        f.prompter.expect(Icon::Information, QString(), message);
    const Outcome out = moveWorkPeriod(
        *f.dm, f.view(GridState(state), date, person),
        {*ViewLogic::itemKindOf(kind), id, QTime(9, 0), QTime(12, 0), fromPos, toPos});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.putBack);
    QCOMPARE(out.backPosition, fromPos);
    QCOMPARE(out.backStart, backStart);
    QCOMPARE(out.backEnd, backEnd);
    QVERIFY(!out.written);
    QVERIFY(out.edit.isEmpty());
    QCOMPARE(f.scheduled(), before);
    QCOMPARE(f.exceptions(), exceptionsBefore);
}

void TestScheduleEditing::moveWritesTheCoveringSchedule()
{
    Fixture f;
    // Ann's Monday Prep to Tuesday in the week view.
    Outcome out = moveWorkPeriod(*f.dm, f.view(GridState::Week),
                                 {ItemKind::WorkPeriod, 1, Eight, Sixteen, Mon, Tue});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.written);
    QVERIFY(!out.putBack);
    QCOMPARE(out.refill, Refill::Fill);
    QCOMPARE(f.scheduled().first(), QStringLiteral("1|1|Ann|3|"));
    QCOMPARE(f.cursor.waits, 1);
    QCOMPARE(f.cursor.depth, 0);

    // A weekend Prep: dropped on Saturday, the row becomes that schedule's, not a Monday-to-
    // Friday row working on a Saturday.
    f.exec(QStringLiteral("INSERT INTO Schedules (ScheduleID, Description, Shift, PeopleNeeded, "
                          "Days) VALUES (3, 'Weekend prep', 'Day', 1, 'SaSu')"));
    out = moveWorkPeriod(*f.dm, f.view(GridState::Week),
                         {ItemKind::WorkPeriod, 1, Eight, Sixteen, Tue, Sat});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.written);
    QCOMPARE(f.scheduled().first(), QStringLiteral("1|3|Ann|7|"));

    // Then to Bob in the people view of Tuesday 14 May, dragged from the evening: the row takes
    // the schedule covering those times.
    out = moveWorkPeriod(*f.dm, f.view(GridState::People, QDate(2024, 5, 14)),
                         {ItemKind::WorkPeriod, 1, Sixteen, QTime(22, 0), 0, 1});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.written);
    QCOMPARE(f.scheduled().first(), QStringLiteral("1|2|Bob|3|"));
    QCOMPARE(out.edit.changes.size(), 1);
    QCOMPARE(out.edit.changes.first().before->value(2).toString(), QStringLiteral("Ann"));
    QCOMPARE(out.edit.changes.first().after->value(2).toString(), QStringLiteral("Bob"));
    QCOMPARE(out.edit.changes.first().after->value(1).toInt(), 2);
}

void TestScheduleEditing::moveInTheWeekOfEverybodyKeepsThePerson_data()
{
    QTest::addColumn<int>("toPos");
    QTest::addColumn<QString>("message"); // empty: moved
    QTest::addColumn<QString>("row");     // Bob's work period afterwards
    // With the person box empty the week shows everybody's items side by side in each day's
    // column: Bob's Wednesday Prep dragged to another day stays his, checked as placing him.
    QTest::newRow("to a day he is free") << 4 << QString() << QStringLiteral("2|1|Bob|5|");
    QTest::newRow("to the day he is off") << Tue << HasOff << QStringLiteral("2|1|Bob|4|");
}

void TestScheduleEditing::moveInTheWeekOfEverybodyKeepsThePerson()
{
    QFETCH(int, toPos);
    QFETCH(QString, message);
    QFETCH(QString, row);
    Fixture f;
    if (!message.isEmpty())
        f.prompter.expect(Icon::Information, QString(), message);
    const Outcome out = moveWorkPeriod(*f.dm, f.view(GridState::Week, Today, QString()),
                                       {ItemKind::WorkPeriod, 2, Eight, Sixteen, Wed, toPos});
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(out.written, message.isEmpty());
    QCOMPARE(f.scheduled().value(1), row);
}

void TestScheduleEditing::moveLeavesTheMovedRowOutOfItsOwnCounts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("fromPos");
    QTest::addColumn<int>("toPos");
    QTest::addColumn<QString>("moved");

    // Ann at her maximum of 8 hours moves her own Monday to Tuesday: her hours stay as they are.
    QTest::newRow("hours: the same person on another day")
        << int(GridState::Week) << Today << 1 << Mon << Tue << "1|1|Ann|3|";
    // Wednesday's Prep is full with Bob and Eve; Bob's place goes to Mia, and the count stays.
    QTest::newRow("head count: another person on the same schedule and day")
        << int(GridState::People) << QDate(2024, 5, 8) << 2 << 1 << 5 << "2|1|Mia|4|";
}

void TestScheduleEditing::moveLeavesTheMovedRowOutOfItsOwnCounts()
{
    QFETCH(int, state);
    QFETCH(QDate, date);
    QFETCH(int, id);
    QFETCH(int, fromPos);
    QFETCH(int, toPos);
    QFETCH(QString, moved);

    Fixture f;
    f.exec(QStringLiteral("UPDATE Employees SET MaximumHours = 8 WHERE EmployeeID = 'Ann'"));
    const Outcome out = moveWorkPeriod(*f.dm, f.view(GridState(state), date),
                                       {ItemKind::WorkPeriod, id, Eight, Sixteen, fromPos, toPos});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.written);
    QVERIFY(f.scheduled().contains(moved));
    QCOMPARE(f.scheduled().size(), 3);
}

void TestScheduleEditing::moveInItsOwnColumnSnapsBack_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("person");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("position");

    // The drag starts from rows 09:00-12:00; the item goes back to its shift's 08:00-16:00.
    QTest::newRow("week view") << int(GridState::Week) << Today << "Ann" << 1 << Mon;
    QTest::newRow("single day") << int(GridState::Day) << Today << "Ann" << 1 << 0;
    QTest::newRow("people view") << int(GridState::People) << Today << "Eve" << 1 << 0;
    QTest::newRow("people-week view") << int(GridState::PeopleWeek) << Today << "Ann" << 2 << 10;
    // Wednesday's Prep is full, which the row itself makes so: still no word.
    QTest::newRow("in a full schedule") << int(GridState::Week) << Today << "Eve" << 3 << Wed;
    // Dan at his 4 hours, had he an 8-hour shift: his own row does not count twice.
    QTest::newRow("over the hours limit") << int(GridState::Week) << Today << "Dan" << 4 << Tue;
}

void TestScheduleEditing::moveInItsOwnColumnSnapsBack()
{
    QFETCH(int, state);
    QFETCH(QDate, date);
    QFETCH(QString, person);
    QFETCH(int, id);
    QFETCH(int, position);

    Fixture f;
    f.exec(QStringLiteral("INSERT INTO ScheduledEmployees (ScheduleID, EmployeeID, Day) VALUES "
                          "(1, 'Dan', 3)"));
    const QStringList before = f.scheduled();
    const Outcome out =
        moveWorkPeriod(*f.dm, f.view(GridState(state), date, person),
                       {ItemKind::WorkPeriod, id, QTime(9, 0), QTime(12, 0), position, position});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.putBack);
    QCOMPARE(out.backPosition, position);
    QCOMPARE(out.backStart, Eight);
    QCOMPARE(out.backEnd, Sixteen);
    QVERIFY(!out.written);
    QVERIFY(out.edit.isEmpty());
    QCOMPARE(out.refill, Refill::None);
    QCOMPARE(f.scheduled(), before);
}

namespace {

// Takes every refusal of a drop as it comes: the demo trace below tries every day for every
// shift, so which drops are refused is what it looks at, not a script of them. Anything but a
// plain message fails the test.
class RefusalLog : public Prompter
{
public:
    QStringList texts;
    Answer show(const Prompt &prompt) override
    {
        if (prompt.kind != Kind::Message || prompt.icon != Icon::Information)
            QTest::qFail(qPrintable(QStringLiteral("unexpected prompt: ") + describe(prompt)),
                         __FILE__, __LINE__);
        texts << prompt.text;
        return Ok;
    }
};

struct Placed
{
    qint64 id;
    QString person;
    int schedule;
    int day;
};

QList<Placed> placements(TDM &dm, const QString &where = QString(), const QVariantList &values = {})
{
    Query q(dm.DB);
    q.setSql(QStringLiteral("SELECT ID, EmployeeID, ScheduleID, Day FROM ScheduledEmployees ") +
             where + QStringLiteral(" ORDER BY ID"));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    q.open();
    QList<Placed> out;
    for (int r = 0; r < q.recordCount(); ++r)
        out.append({q.valueAt(r, 0).toLongLong(), q.valueAt(r, 1).toString(),
                    q.valueAt(r, 2).toInt(), q.valueAt(r, 3).toInt()});
    return out;
}

// The one placement of a person on a schedule and day; ID 0 when there is none.
Placed placement(TDM &dm, const QString &person, int schedule, int day)
{
    const QList<Placed> found =
        placements(dm, QStringLiteral("WHERE EmployeeID = ? AND ScheduleID = ? AND Day = ?"),
                   {person, schedule, day});
    return found.size() == 1 ? found.first() : Placed{0, person, schedule, day};
}

} // namespace

void TestScheduleEditing::demoEmployeesMoveTheirOwnShifts()
{
    // The demo café after "Assign Employees to Schedule" (answered Yes): every schedule staffed,
    // most employees at or near their maximum hours.
    Fixture f(SeedData::demoBusiness(Today));
    QVERIFY(AssignEmployees(*f.dm, true) > 0);
    RefusalLog log;
    TDM dm(*f.config, Ports{&log, &f.clock, &f.cursor});
    dm.DB.setFolder(f.data);
    dm.DB.connect();
    const QStringList assigned = f.scheduled();

    // Each employee, in his own week view, drags his first shift to every other day. Most days
    // are refused (full, already worked, not available); his hours never refuse a day whose
    // shift is no longer than the one he moves, since the moved shift is not counted twice.
    // (The last shift automatic scheduling gives may carry someone past his maximum: he stays
    // refused.)
    QSet<QString> tried;
    for (const Placed &p : placements(dm)) {
        if (tried.contains(p.person))
            continue;
        tried.insert(p.person);
        QTime start, end;
        QVERIFY(GetScheduleTimes(dm, p.schedule, start, end));
        const qint64 length = PlacementCore::shiftLengthMs(start, end);
        const bool overMaximum = WouldExceedMaximumHours(dm, p.person, 0);
        for (int day = 1; day <= 7; ++day) {
            if (day == p.day)
                continue;
            log.texts.clear();
            const Outcome out =
                moveWorkPeriod(dm, f.view(GridState::Week, Today, p.person),
                               {ItemKind::WorkPeriod, int(p.id), start, end, p.day - 1, day - 1});
            if (out.written) {
                QVERIFY(log.texts.isEmpty());
                QCOMPARE(EditRecords::undo(dm, out.edit), EditRecords::Applied::Done);
                continue;
            }
            QCOMPARE(log.texts.size(), 1);
            QVERIFY2(log.texts.first() != TooMany || overMaximum ||
                         PlacementCore::shiftLengthMs(out.backStart, out.backEnd) > length,
                     qPrintable(QStringLiteral("%1's shift from day %2 to day %3")
                                    .arg(p.person)
                                    .arg(p.day)
                                    .arg(day)));
        }
    }
    QCOMPARE(tried.size(), 12);
    QCOMPARE(f.scheduled(), assigned);
    log.texts.clear();

    // Maria (no category) works the coffee bar Monday to Thursday and the weekend coffee bar on
    // Saturday: 40 hours, her maximum. Chloe's Friday coffee bar is given up.
    const QString maria = QStringLiteral("MariaLopez");
    QCOMPARE(ScheduledHours(dm, maria), 40);
    const Placed chloeFriday = placement(dm, QStringLiteral("ChloeNguyen"), 1, 6);
    QVERIFY(chloeFriday.id != 0);
    f.exec(QStringLiteral("DELETE FROM ScheduledEmployees WHERE ID = %1").arg(chloeFriday.id));

    // Maria moves her Saturday to that Friday: it becomes a coffee bar shift, not a weekend one
    // on a Friday.
    const Placed saturday = placement(dm, maria, 2, 7);
    QVERIFY(saturday.id != 0);
    const QTime seven(7, 0), fifteen(15, 0);
    Outcome out = moveWorkPeriod(dm, f.view(GridState::Week, Today, maria),
                                 {ItemKind::WorkPeriod, int(saturday.id), seven, fifteen, 6, 5});
    QVERIFY2(log.texts.isEmpty(), qPrintable(log.texts.join(QLatin1Char('\n'))));
    QVERIFY(out.written);
    QCOMPARE(placement(dm, maria, 1, 6).id, saturday.id);

    // And her Thursday to the Saturday left short: a weekend coffee bar shift again.
    const Placed thursday = placement(dm, maria, 1, 5);
    QVERIFY(thursday.id != 0);
    out = moveWorkPeriod(dm, f.view(GridState::Week, Today, maria),
                         {ItemKind::WorkPeriod, int(thursday.id), seven, fifteen, 4, 6});
    QVERIFY2(log.texts.isEmpty(), qPrintable(log.texts.join(QLatin1Char('\n'))));
    QVERIFY(out.written);
    QCOMPARE(placement(dm, maria, 2, 7).id, thursday.id);
    QCOMPARE(ScheduledHours(dm, maria), 40);
    QVERIFY(IsScheduleFull(dm, 1, 6));
    QVERIFY(IsScheduleFull(dm, 2, 7));
    QVERIFY_PROMPTS(f.prompter);
}

void TestScheduleEditing::moveDecidesAsPlacingByHandWithoutTheRow()
{
    // A generated business planned by the assign command, with approved days off and extra days
    // in the shown week and a few low hour limits. Work periods are dragged to other people and
    // days of the people-week view: each drop is refused with the message placing the person by
    // hand gives (the same checks in the same order) on a template without the moved row, or
    // made where that would place him.
    Fixture f(SeedData::generatedBusiness(20, 4, 9u));
    QVERIFY(AssignEmployees(*f.dm, true) > 0);
    RefusalLog log;
    TDM dm(*f.config, Ports{&log, &f.clock, &f.cursor});
    dm.DB.setFolder(f.data);
    dm.DB.connect();
    QStringList people;
    Query(dm.DB, QStringLiteral("SELECT EmployeeID FROM Employees ORDER BY EmployeeID"), {})
        .forEachRow([&people](const QueryRow &v) { people << v(0).toString(); });
    QList<int> schedules;
    Query(dm.DB, QStringLiteral("SELECT ScheduleID FROM Schedules ORDER BY ScheduleID"), {})
        .forEachRow([&schedules](const QueryRow &v) { schedules << v(0).toInt(); });
    const QDate sunday(2024, 5, 5);
    for (int i = 0; i < people.size(); ++i) {
        const QDate day = sunday.addDays(i % 7);
        f.exec(QStringLiteral("INSERT INTO Exceptions (EmployeeID, ScheduleID, DateFrom, DateTo, "
                              "Working, Approved) VALUES ('%1', %2, '%3', '%3', %4, 1)")
                   .arg(people.at(i))
                   .arg(schedules.at(i % schedules.size()))
                   .arg(day.toString(Qt::ISODate))
                   .arg(i % 3 == 0 ? 1 : 0));
    }
    f.exec(QStringLiteral("UPDATE Employees SET MaximumHours = 12 WHERE EmployeeID IN "
                          "(SELECT EmployeeID FROM Employees ORDER BY EmployeeID LIMIT 4)"));

    ViewLogic::LayoutInput in;
    in.state = GridState::PeopleWeek;
    in.selectedDate = Today;
    in.today = Today;
    in.people = people;
    in.gridWidth = 40 * 7 * int(people.size());
    in.minColWidth = 40;
    const View view{ViewLogic::LayoutGrid(in), people.first()};
    const int positions = 7 * int(people.size());

    QHash<QString, int> seen;
    int tried = 0;
    for (const Placed &p : placements(dm)) {
        QTime start, end;
        QVERIFY(GetScheduleTimes(dm, p.schedule, start, end));
        const int from = int(people.indexOf(p.person)) * 7 + p.day - 1;
        for (int k = 1; k < positions; k += 13) {
            const int to = (from + k + tried) % positions;
            if (to == from)
                continue;
            const auto target =
                ViewLogic::resolveCell(view.layout, view.selectedPerson, to, start, end);
            QVERIFY(target);
            // Placing by hand with the row gone, taken back again.
            QString expected;
            {
                Transaction tx(dm.DB);
                Query(dm.DB, QStringLiteral("DELETE FROM ScheduledEmployees WHERE ID = ?"), {p.id})
                    .execute();
                QTime a = start, b = end;
                const int s =
                    FindCoveringSchedule(dm, target->dayName, target->person, a, b, p.schedule);
                expected = s == -1 ? NoWork
                                   : CheckPlacementOn(dm, target->person, s, target->dayNumber,
                                                      target->date)
                                         .message;
            }
            log.texts.clear();
            const Outcome out =
                moveWorkPeriod(dm, view, {ItemKind::WorkPeriod, int(p.id), start, end, from, to});
            const QString where = QStringLiteral("%1's row %2 to %3 on %4")
                                      .arg(p.person)
                                      .arg(p.id)
                                      .arg(target->person, target->date.toString(Qt::ISODate));
            QVERIFY2(out.written == expected.isEmpty(),
                     qPrintable(where + QStringLiteral(": ") + expected));
            QVERIFY2(log.texts == (expected.isEmpty() ? QStringList() : QStringList{expected}),
                     qPrintable(where + QStringLiteral(": ") + log.texts.join(QLatin1Char('|')) +
                                QStringLiteral(" instead of ") + expected));
            ++seen[expected];
            ++tried;
            if (out.written)
                QCOMPARE(EditRecords::undo(dm, out.edit), EditRecords::Applied::Done);
        }
    }
    // The drops meet every check.
    for (const QString &m : {QString(), NoWork, HasOff, Conflict, NotAvailable, TooMany, Enough})
        QVERIFY2(seen.value(m) > 0, qPrintable(m + QStringLiteral(" never came")));
    QVERIFY_PROMPTS(f.prompter);
}

void TestScheduleEditing::moveOfAVanishedRow()
{
    Fixture f;
    f.prompter.expect(Icon::Information, QString(), "Work period ID: 42 not found in database.");
    Outcome out = moveWorkPeriod(*f.dm, f.view(GridState::Week),
                                 {ItemKind::WorkPeriod, 42, Eight, Sixteen, Mon, Tue});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!out.written);
    QVERIFY(!out.putBack);
    QCOMPARE(f.cursor.depth, 0);
    // In everybody's week the row would name the person: gone, it is said so, nothing else.
    f.prompter.expect(Icon::Information, QString(), "Work period ID: 42 not found in database.");
    out = moveWorkPeriod(*f.dm, f.view(GridState::Week, Today, QString()),
                         {ItemKind::WorkPeriod, 42, Eight, Sixteen, Mon, Tue});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!out.written);
}

// --- Delete ------------------------------------------------------------------------------------

void TestScheduleEditing::deleteLooksInTheTableOfTheKind()
{
    Fixture f;
    const QStringList scheduled = f.scheduled();
    const QStringList exceptions = f.exceptions();
    QVERIFY(scheduled.first().startsWith(QLatin1String("1|")));
    QVERIFY(exceptions.first().startsWith(QLatin1String("1|")));

    // Exception 1 and work period 1 share the number: the item's kind decides.
    f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                          "Are you sure you want to delete this work period?", Prompter::Yes);
    Outcome out = deleteWorkPeriod(*f.dm, f.view(GridState::Week),
                                   Item{ItemKind::NonWorkingException, 1, Tue});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.written);
    QCOMPARE(out.refill, Refill::Fill); // its other days go, the work it hid comes back
    QCOMPARE(f.scheduled(), scheduled);
    QCOMPARE(f.exceptions(), exceptions.mid(1));
    QCOMPARE(out.edit.changes.first().table, QStringLiteral("Exceptions"));

    // A work period in the month view: refill, since the calendar shows it on several days.
    f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                          "Are you sure you want to delete this work period?", Prompter::Yes);
    out = deleteWorkPeriod(*f.dm, f.view(GridState::Month), workPeriod(1));
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(out.refill, Refill::Fill);
    QCOMPARE(f.scheduled(), scheduled.mid(1));
    QCOMPARE(f.cursor.depth, 0);

    // In the time grid a work period's item alone goes; an exception refills in every view.
    const struct
    {
        GridState state;
        Item item;
        Refill refill;
    } cases[] = {
        {GridState::Week, workPeriod(2, Wed), Refill::RemoveItem},
        {GridState::People, workPeriod(3, 4), Refill::RemoveItem},
        {GridState::PeopleWeek, Item{ItemKind::NonWorkingException, 2, 29}, Refill::Fill},
        {GridState::Day, Item{ItemKind::WorkingException, 3, 0}, Refill::Fill},
    };
    for (const auto &c : cases) {
        f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                              "Are you sure you want to delete this work period?", Prompter::Yes);
        out = deleteWorkPeriod(*f.dm, f.view(c.state), c.item);
        QVERIFY_PROMPTS(f.prompter);
        QVERIFY(out.written);
        QCOMPARE(out.refill, c.refill);
    }
    QVERIFY(f.scheduled().isEmpty());
    QVERIFY(f.exceptions().isEmpty());
}

void TestScheduleEditing::deleteRefusalsAndAnswerNo()
{
    Fixture f;
    const QStringList scheduled = f.scheduled();
    const QStringList exceptions = f.exceptions();
    f.prompter.expect(Icon::Information, QString(), SelectFirst)
        .expect(Icon::Information, QString(), "Work period ID: 9 not found in database.")
        .expect(Icon::Information, QString(), "Work period ID: 3 not found in database.")
        .expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                    "Are you sure you want to delete this work period?", Prompter::No);
    const View v = f.view(GridState::Week);
    QVERIFY(!deleteWorkPeriod(*f.dm, v, std::nullopt).written);
    QVERIFY(!deleteWorkPeriod(*f.dm, v, workPeriod(9)).written);
    // Another copy deletes exception 3; work period 3 still exists, and is not the one meant.
    f.exec(QStringLiteral("DELETE FROM Exceptions WHERE ID = 3"));
    QVERIFY(!deleteWorkPeriod(*f.dm, v, Item{ItemKind::WorkingException, 3, Mon}).written);
    QVERIFY(!deleteWorkPeriod(*f.dm, v, workPeriod(3)).written);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.scheduled(), scheduled);
    QCOMPARE(f.exceptions(), exceptions.mid(0, 2));
    QCOMPARE(f.cursor.depth, 0);
}

void TestScheduleEditing::deleteFillsVacanciesInOneTransaction()
{
    Fixture f;
    f.config->AutomaticallyFillVacancies = true;
    // Deleting Bob's Wednesday leaves Prep one short there; the minimum-hours pass fills what
    // it can.
    f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                          "Are you sure you want to delete this work period?", Prompter::Yes);
    const Outcome out = deleteWorkPeriod(*f.dm, f.view(GridState::Week), workPeriod(2, Wed));
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(out.refill, Refill::Fill);
    const QStringList after = f.scheduled();
    QVERIFY(!after.contains(QStringLiteral("2|1|Bob|4|")));
    QVERIFY2(after.size() > 2, qPrintable(after.join(QLatin1Char(' '))));
    // The record holds the delete and every row the fill added.
    QCOMPARE(out.edit.changes.size(), 1 + (after.size() - 2));
    for (int i = 1; i < out.edit.changes.size(); ++i) {
        QVERIFY(!out.edit.changes.at(i).before);
        QVERIFY(out.edit.changes.at(i).id > 3);
    }
}

void TestScheduleEditing::failedVacancyFillLeavesTheScheduleAsItWas()
{
    Fixture f;
    f.config->AutomaticallyFillVacancies = true;
    f.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ScheduledEmployees "
                          "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
    const QStringList before = f.scheduled();
    f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                          "Are you sure you want to delete this work period?", Prompter::Yes);
    bool threw = false;
    try {
        deleteWorkPeriod(*f.dm, f.view(GridState::Week), workPeriod(2, Wed));
    } catch (const EngineError &) {
        threw = true;
    }
    QVERIFY(threw);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.scheduled(), before);
    QVERIFY(!f.dm->DB.inTransaction());
    QCOMPARE(f.cursor.depth, 0);

    // A refused insert of "Add to schedule" leaves the table ready for the next command.
    threw = false;
    try {
        addWorkPeriod(*f.dm, f.view(GridState::Week, Today, QStringLiteral("Eve")),
                      cell(Mon, Eight), false);
    } catch (const EngineError &) {
        threw = true;
    }
    QVERIFY(threw);
    QCOMPARE(f.scheduled(), before);
    QCOMPARE(f.dm->tblScheduledEmployees.state(), DataSet::State::Browse);
    QVERIFY(!f.dm->DB.inTransaction());
}

// --- Exceptions from the grid ------------------------------------------------------------------

void TestScheduleEditing::addExceptionChecks()
{
    Fixture f;
    const View week = f.view(GridState::Week, Today, QStringLiteral("Ann"));

    // Ann works Prep on Monday already.
    f.prompter.expect(Icon::Information, QString(), Conflict);
    QVERIFY(!addWorkingException(*f.dm, week, cell(Mon, Eight)).openException);
    // Nothing covers Saturday morning.
    f.prompter.expect(Icon::Information, QString(), NoWork);
    QVERIFY(!addWorkingException(*f.dm, week, cell(Sat, Eight)).openException);
    // Wednesday's Prep is full: asked, and No ends it.
    const QString full = QStringLiteral("There are enough people already working at this time. "
                                        "Are you sure you want to create this exception?");
    f.prompter.expect(Icon::Question, "Confirmation", full, Prompter::No);
    QVERIFY(!addWorkingException(*f.dm, week, cell(Wed, Eight)).openException);
    QVERIFY(f.prompter.seen().last().systemModal);
    f.prompter.expect(Icon::Question, "Confirmation", full, Prompter::Yes);
    Outcome out = addWorkingException(*f.dm, week, cell(Wed, Eight));
    QVERIFY(out.openException);
    QCOMPARE(out.openException->person, QStringLiteral("Ann"));
    QCOMPARE(out.openException->schedule, QStringLiteral("1"));
    QCOMPARE(out.openException->dateFrom, QDate(2024, 5, 8));
    QCOMPARE(out.openException->dateTo, QDate(2024, 5, 8));
    QVERIFY(out.openException->working);
    QVERIFY(!out.openException->fillVacancies);
    QCOMPARE(out.refill, Refill::Fill);
    QVERIFY(!out.written);

    // Off the columns: nothing at all.
    QVERIFY(!addWorkingException(*f.dm, week, cell(-1, Eight)).openException);

    // In the people-week view the day number is the date's: Sunday evening of the second person.
    out = addWorkingException(*f.dm, f.view(GridState::PeopleWeek), cell(7, Sixteen));
    QVERIFY(out.openException);
    QCOMPARE(out.openException->person, QStringLiteral("Bob"));
    QCOMPARE(out.openException->schedule, QStringLiteral("2"));
    QCOMPARE(out.openException->dateFrom, QDate(2024, 5, 5));
    QVERIFY_PROMPTS(f.prompter);
}

void TestScheduleEditing::createExceptionDates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("position");
    QTest::addColumn<QDate>("date");

    const QDate selected(2024, 5, 15); // a Wednesday
    QTest::newRow("week: week start + position") << int(GridState::Week) << 2 << QDate(2024, 5, 14);
    QTest::newRow("people-week: position mod 7")
        << int(GridState::PeopleWeek) << 9 << QDate(2024, 5, 14);
    QTest::newRow("month: the day pressed") << int(GridState::Month) << 0 << QDate(2024, 5, 27);
    QTest::newRow("single day: the selected date") << int(GridState::Day) << 0 << selected;
    QTest::newRow("people: the selected date") << int(GridState::People) << 4 << selected;
}

void TestScheduleEditing::createExceptionDates()
{
    QFETCH(int, state);
    QFETCH(int, position);
    QFETCH(QDate, date);

    Fixture f;
    f.config->AutomaticallyFillVacancies = true;
    const Outcome out = addDayOff(*f.dm, f.view(GridState(state), QDate(2024, 5, 15)),
                                  workPeriod(3, position), QDate(2024, 5, 27));
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.openException);
    QCOMPARE(out.openException->person, QStringLiteral("Eve"));
    QCOMPARE(out.openException->schedule, QStringLiteral("1"));
    QCOMPARE(out.openException->dateFrom, date);
    QCOMPARE(out.openException->dateTo, date);
    QVERIFY(!out.openException->working);
    QVERIFY(out.openException->fillVacancies);
    QCOMPARE(out.refill, Refill::Fill);
    QCOMPARE(f.cursor.depth, 0);
}

void TestScheduleEditing::createExceptionRefusals()
{
    Fixture f;
    const QString notWork = QStringLiteral("This item is an exception not a work period.");
    f.prompter.expect(Icon::Information, QString(), SelectFirst)
        .expect(Icon::Information, QString(), notWork)
        .expect(Icon::Information, QString(), notWork);
    const View v = f.view(GridState::Week);
    QVERIFY(!addDayOff(*f.dm, v, std::nullopt, {}).openException);
    // Exception 1 has the number of a work period that exists: still not a work period.
    QVERIFY(!addDayOff(*f.dm, v, Item{ItemKind::NonWorkingException, 1, Tue}, {}).openException);
    QVERIFY(!addDayOff(*f.dm, v, workPeriod(77), {}).openException);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.cursor.depth, 0);
    QVERIFY(!addDayOff(*f.dm, v, workPeriod(1, Mon), {}).openException->fillVacancies);
}

void TestScheduleEditing::cancelledExceptionDialogStillFillsVacancies()
{
    Fixture f;
    ExceptionRequest request{
        QStringLiteral("Eve"), QStringLiteral("1"), Today, Today, false, false};
    QVERIFY(afterExceptionDialogCancelled(*f.dm, request).isEmpty());
    const QStringList before = f.scheduled();
    request.fillVacancies = true;
    const EditRecord fill = afterExceptionDialogCancelled(*f.dm, request);
    QVERIFY(!fill.isEmpty());
    QCOMPARE(f.scheduled().size(), before.size() + fill.changes.size());
    QCOMPARE(EditRecords::undo(*f.dm, fill), EditRecords::Applied::Done);
    QCOMPARE(f.scheduled(), before);
}

void TestScheduleEditing::removeExceptionRemovesTheWholeVacation()
{
    Fixture f;
    const QStringList before = f.exceptions();
    // Thursday 16 May, in the middle of Eve's two weeks off.
    f.prompter.expect(Icon::Information, QString(), "Exception deleted");
    const Outcome out =
        removeDayOff(*f.dm, f.view(GridState::Week, QDate(2024, 5, 16), QStringLiteral("Eve")),
                     cell(4, QTime(10, 0)));
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(out.written);
    QCOMPARE(out.refill, Refill::Fill);
    QCOMPARE(f.exceptions(), QStringList({before.at(0), before.at(2)}));
    QCOMPARE(out.edit.changes.size(), 1);
    QCOMPARE(out.edit.changes.first().id, qint64(2));
}

void TestScheduleEditing::removeExceptionNeedsAnApprovedDayOff()
{
    Fixture f;
    const QStringList before = f.exceptions();
    const QString none = QStringLiteral("There is no non-working exception in selected area.");
    f.prompter.expect(Icon::Information, QString(), none)
        .expect(Icon::Information, QString(), none);
    // Ann has no day off; Dan's exception is a working one and not approved.
    QVERIFY(!removeDayOff(*f.dm, f.view(GridState::Week), cell(Tue, Eight)).written);
    QVERIFY(!removeDayOff(*f.dm, f.view(GridState::Week, QDate(2024, 5, 20), QStringLiteral("Dan")),
                          cell(Mon, Eight))
                 .written);
    QVERIFY(!removeDayOff(*f.dm, f.view(GridState::Week), cell(99, Eight)).written);
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(f.exceptions(), before);
}

// --- The exception dialog's OK -----------------------------------------------------------------

void TestScheduleEditing::exceptionOkRefusals_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("working");
    QTest::addColumn<QString>("message");

    const QDate mon(2024, 5, 6), tue(2024, 5, 7);
    QTest::newRow("unknown person") << "Zed"
                                    << "1" << mon << mon << false << "Zed is not a valid employee.";
    QTest::newRow("unknown schedule") << "Ann"
                                      << "7" << mon << mon << false << "7 is not a valid schedule.";
    QTest::newRow("schedule must match the list")
        << "Ann"
        << "01" << mon << mon << false << "01 is not a valid schedule.";
    QTest::newRow("dates reversed") << "Ann"
                                    << "1" << tue << mon << false
                                    << "The exception From date cannot be later than the End date.";
    QTest::newRow("working where already working")
        << "Ann"
        << "1" << mon << mon << true
        << "You cannot create a working exception when the person is already working.";
    QTest::newRow("day off over a day not worked")
        << "Ann"
        << "1" << mon << tue << false
        << "You cannot create a non-working exception when the person is not working.";
    // Dan's unapproved request covers 20 and 21 May; one day of overlap is enough.
    QTest::newRow("overlaps an unapproved request")
        << "Dan"
        << "1" << QDate(2024, 5, 21) << QDate(2024, 5, 22) << true
        << "An exception already exists for this person at this time.";
}

void TestScheduleEditing::exceptionOkRefusals()
{
    QFETCH(QString, person);
    QFETCH(QString, schedule);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, working);
    QFETCH(QString, message);

    Fixture f;
    const QStringList before = f.exceptions();
    f.prompter.expect(Icon::Information, QString(), message);
    const auto result = ExceptionEntry::storeException(
        *f.dm, {person, schedule, from, to, QString(), QString(), working}, people(),
        {QStringLiteral("1"), QStringLiteral("2")});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!result.stored);
    QCOMPARE(f.exceptions(), before);
    QVERIFY(f.messages().isEmpty());
}

void TestScheduleEditing::exceptionStoredApprovedForAdministrators()
{
    Fixture f;
    // Ann's Monday off: a one-day exception, typed in lower case.
    const auto result =
        ExceptionEntry::storeException(*f.dm,
                                       {QStringLiteral("ann"), QStringLiteral("1"), Today, Today,
                                        QStringLiteral("Sick"), QString(), false},
                                       people(), {QStringLiteral("1"), QStringLiteral("2")});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(result.stored);
    QCOMPARE(result.id, qint64(4));
    QCOMPARE(f.exceptions().last(),
             QStringLiteral("4|Ann|1|2024-05-06|2024-05-06|||false|Sick||true"));
    QVERIFY(f.messages().isEmpty());
    QCOMPARE(result.edit.changes.size(), 1);
    QCOMPARE(f.dm->tblExceptions.indexName(), QString());

    // The same dates with "Working" would have been refused; a working day on Tuesday is fine.
    const auto working = ExceptionEntry::storeException(*f.dm,
                                                        {QStringLiteral("Ann"), QStringLiteral("1"),
                                                         QDate(2024, 5, 7), QDate(2024, 5, 7),
                                                         QString(), QStringLiteral("Cover"), true},
                                                        people(), {QStringLiteral("1")});
    QVERIFY(working.stored);
    QCOMPARE(f.exceptions().last(),
             QStringLiteral("5|Ann|1|2024-05-07|2024-05-07|||true||Cover|true"));
}

void TestScheduleEditing::managersExceptionIsARequest()
{
    Fixture f;
    f.config->CurrentLoginID = QStringLiteral("Mia");
    f.config->CurrentLevel = QLatin1Char('M');
    const auto result = ExceptionEntry::storeException(
        *f.dm,
        {QStringLiteral("Ann"), QStringLiteral("1"), Today, Today, QString(), QString(), false},
        people(), {QStringLiteral("1")});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(result.stored);
    QVERIFY(f.exceptions().last().endsWith(QLatin1String("|false")));
    QCOMPARE(f.messages(),
             QStringList{"Mia: Mia has requested time off for Ann from  06/05/2024 to 06/05/2024"});
    QCOMPARE(ExceptionEntry::requestMessage(QStringLiteral("Tom"), true, QStringLiteral("Bob"),
                                            QDate(2024, 5, 1), QDate(2024, 5, 3)),
             QStringLiteral("Tom has requested work time for Bob from  01/05/2024 to 03/05/2024"));

    // A person without a manager: stored unapproved, nobody told.
    f.config->CurrentLevel = QLatin1Char('U');
    QVERIFY(ExceptionEntry::storeException(*f.dm,
                                           {QStringLiteral("Bob"), QStringLiteral("1"),
                                            QDate(2024, 5, 8), QDate(2024, 5, 8), QString(),
                                            QString(), false},
                                           people(), {QStringLiteral("1")})
                .stored);
    QCOMPARE(f.messages().size(), 1);
}

void TestScheduleEditing::exceptionForTheExactPerson_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("manager");
    QTest::newRow("Ann, listed after ANN") << "Ann"
                                           << "Ann"
                                           << "Mia";
    QTest::newRow("ANN") << "ANN"
                         << "ANN"
                         << "Bob";
    QTest::newRow("neither exactly: the first listed") << "ann"
                                                       << "ANN"
                                                       << "Bob";
}

void TestScheduleEditing::exceptionForTheExactPerson()
{
    QFETCH(QString, typed);
    QFETCH(QString, person);
    QFETCH(QString, manager);

    // "ANN" is another account than "Ann", with another manager; both work Prep on Monday.
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO Employees (EmployeeID, MaximumHours, Manager) VALUES "
                          "('ANN', 40, 'Bob')"));
    f.exec(QStringLiteral("INSERT INTO ScheduledEmployees (ScheduleID, EmployeeID, Day) VALUES "
                          "(1, 'ANN', 2)"));
    f.config->CurrentLoginID = QStringLiteral("Cid");
    f.config->CurrentLevel = QLatin1Char('U');
    const QStringList listed = QStringList{QStringLiteral("ANN")} + people(); // in key order
    const auto result = ExceptionEntry::storeException(
        *f.dm, {typed, QStringLiteral("1"), Today, Today, QString(), QString(), false}, listed,
        {QStringLiteral("1")});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(result.stored);
    QVERIFY(f.exceptions().last().startsWith(QStringLiteral("4|%1|1|").arg(person)));
    QCOMPARE(f.messages(),
             QStringList{QStringLiteral("%1: Cid has requested time off for %2 from  06/05/2024 to "
                                        "06/05/2024")
                             .arg(manager, person)});
}

void TestScheduleEditing::exceptionFailureStoresNothing()
{
    Fixture f;
    f.config->CurrentLoginID = QStringLiteral("Mia");
    f.config->CurrentLevel = QLatin1Char('M');
    f.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Messages "
                          "BEGIN SELECT RAISE(ABORT, 'no messages today'); END"));
    const QStringList before = f.exceptions();
    f.prompter.expect(Icon::Error, QString(), "*");
    const auto result = ExceptionEntry::storeException(
        *f.dm,
        {QStringLiteral("Ann"), QStringLiteral("1"), Today, Today, QString(), QString(), false},
        people(), {QStringLiteral("1")});
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(f.prompter.seen().last().text.contains(QLatin1String("no messages today")));
    QVERIFY(!result.stored);
    // The row went with the failed message: pressing OK again is not refused as an overlap.
    QCOMPARE(f.exceptions(), before);
    QVERIFY(!f.dm->DB.inTransaction());
    f.exec(QStringLiteral("DROP TRIGGER refuse"));
    QVERIFY(ExceptionEntry::storeException(*f.dm,
                                           {QStringLiteral("Ann"), QStringLiteral("1"), Today,
                                            Today, QString(), QString(), false},
                                           people(), {QStringLiteral("1")})
                .stored);
}

// --- Undo and redo -----------------------------------------------------------------------------

void TestScheduleEditing::undoAndRedoEveryEdit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("add") << "add";
    QTest::newRow("move") << "move";
    QTest::newRow("delete work period") << "delete";
    QTest::newRow("delete with vacancy fill") << "delete-fill";
    QTest::newRow("delete exception") << "delete-exception";
    QTest::newRow("exception with vacancy fill") << "exception-fill";
    QTest::newRow("remove exception") << "remove";
}

void TestScheduleEditing::undoAndRedoEveryEdit()
{
    QFETCH(QString, edit);
    Fixture f;
    const QStringList scheduledBefore = f.scheduled();
    const QStringList exceptionsBefore = f.exceptions();
    const QString confirm = QStringLiteral("Are you sure you want to delete this work period?");

    EditRecord record;
    if (edit == QLatin1String("add")) {
        record = addWorkPeriod(*f.dm, f.view(GridState::Week, Today, QStringLiteral("Eve")),
                               cell(Mon, Eight), false)
                     .edit;
    } else if (edit == QLatin1String("move")) {
        record = moveWorkPeriod(*f.dm, f.view(GridState::Week),
                                {ItemKind::WorkPeriod, 1, Eight, Sixteen, Mon, Tue})
                     .edit;
    } else if (edit.startsWith(QLatin1String("delete"))) {
        f.config->AutomaticallyFillVacancies = edit == QLatin1String("delete-fill");
        f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period", confirm,
                              Prompter::Yes);
        const Item item = edit == QLatin1String("delete-exception")
                              ? Item{ItemKind::NonWorkingException, 2, Mon}
                              : workPeriod(2, Wed);
        record = deleteWorkPeriod(*f.dm, f.view(GridState::Week), item).edit;
    } else if (edit == QLatin1String("exception-fill")) {
        // Eve's Wednesday off from her work period, with the vacancy fill in the same write.
        f.config->AutomaticallyFillVacancies = true;
        const Outcome out = addDayOff(*f.dm, f.view(GridState::Week), workPeriod(3, Wed), {});
        QVERIFY(out.openException);
        const ExceptionRequest &r = *out.openException;
        const auto stored = ExceptionEntry::storeException(
            *f.dm, {r.person, r.schedule, r.dateFrom, r.dateTo, QString(), QString(), r.working},
            people(), {QStringLiteral("1"), QStringLiteral("2")},
            [&] { return EditRecords::fillVacancies(*f.dm); });
        QVERIFY(stored.stored);
        record = stored.edit;
        QVERIFY(record.changes.size() > 1);
    } else {
        f.prompter.expect(Icon::Information, QString(), "Exception deleted");
        record =
            removeDayOff(*f.dm, f.view(GridState::Week, QDate(2024, 5, 16), QStringLiteral("Eve")),
                         cell(4, QTime(10, 0)))
                .edit;
    }
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!record.isEmpty());
    const QStringList scheduledAfter = f.scheduled();
    const QStringList exceptionsAfter = f.exceptions();
    QVERIFY(scheduledAfter != scheduledBefore || exceptionsAfter != exceptionsBefore);

    // Undo gives back exactly the rows there were, under their own IDs.
    QCOMPARE(EditRecords::undo(*f.dm, record), EditRecords::Applied::Done);
    QCOMPARE(f.scheduled(), scheduledBefore);
    QCOMPARE(f.exceptions(), exceptionsBefore);
    // Redo makes the same rows again, and undo works a second time.
    QCOMPARE(EditRecords::redo(*f.dm, record), EditRecords::Applied::Done);
    QCOMPARE(f.scheduled(), scheduledAfter);
    QCOMPARE(f.exceptions(), exceptionsAfter);
    QCOMPARE(EditRecords::undo(*f.dm, record), EditRecords::Applied::Done);
    QCOMPARE(f.scheduled(), scheduledBefore);
    QCOMPARE(f.exceptions(), exceptionsBefore);
    QVERIFY_PROMPTS(f.prompter);
}

void TestScheduleEditing::undoRefusesWhenTheRowsChangedSince()
{
    Fixture f;
    f.config->AutomaticallyFillVacancies = true;
    f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                          "Are you sure you want to delete this work period?", Prompter::Yes);
    const EditRecord record =
        deleteWorkPeriod(*f.dm, f.view(GridState::Week), workPeriod(2, Wed)).edit;
    QVERIFY(record.changes.size() > 1);
    // Someone changes a row the vacancy fill added: taking the delete back would undo their
    // change too, so nothing is written.
    const qint64 filled = record.changes.last().id;
    f.exec(
        QStringLiteral("UPDATE ScheduledEmployees SET Comment = 'mine' WHERE ID = %1").arg(filled));
    const QStringList changed = f.scheduled();
    QCOMPARE(EditRecords::undo(*f.dm, record), EditRecords::Applied::Changed);
    QCOMPARE(f.scheduled(), changed);
    // And a redo is refused when the deleted row's ID is back in use.
    const EditRecord add =
        addWorkPeriod(*f.dm, f.view(GridState::Week, Today, QStringLiteral("Bob")),
                      cell(Mon, Sixteen), false)
            .edit;
    QCOMPARE(EditRecords::undo(*f.dm, add), EditRecords::Applied::Done);
    f.exec(QStringLiteral("INSERT INTO ScheduledEmployees (ID, ScheduleID, EmployeeID, Day) "
                          "VALUES (%1, 2, 'Cid', 1)")
               .arg(add.changes.first().id));
    const QStringList taken = f.scheduled();
    QCOMPARE(EditRecords::redo(*f.dm, add), EditRecords::Applied::Changed);
    QCOMPARE(f.scheduled(), taken);
    QVERIFY_PROMPTS(f.prompter);
}

void TestScheduleEditing::undoNeverMakesASecondPlacement_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("backwards"); // undo; else undo, the clash, then redo
    QTest::addColumn<QString>("clash");  // what someone else writes after the edit

    // Bob's Wednesday Prep deleted, and placed again by someone else (the assign command, say).
    QTest::newRow("undo a delete") << "delete" << true
                                   << "INSERT INTO ScheduledEmployees (ScheduleID, EmployeeID, "
                                      "Day) VALUES (1, 'Bob', 4)";
    // Ann's Monday moved to Tuesday, and Ann placed on Monday's Prep again.
    QTest::newRow("undo a move") << "move" << true
                                 << "INSERT INTO ScheduledEmployees (ScheduleID, EmployeeID, Day) "
                                    "VALUES (1, 'Ann', 2)";
    // Eve added to Monday's Prep, taken back, and placed there by someone else.
    QTest::newRow("redo an add") << "add" << false
                                 << "INSERT INTO ScheduledEmployees (ScheduleID, EmployeeID, Day) "
                                    "VALUES (1, 'Eve', 2)";
    // Eve's vacation deleted, and a day off inside it entered again.
    QTest::newRow("undo an exception's delete")
        << "delete-exception" << true
        << "INSERT INTO Exceptions (EmployeeID, ScheduleID, DateFrom, DateTo, Working, Approved) "
           "VALUES ('Eve', 1, '2024-05-22', '2024-05-22', 0, 1)";
}

void TestScheduleEditing::undoNeverMakesASecondPlacement()
{
    QFETCH(QString, edit);
    QFETCH(bool, backwards);
    QFETCH(QString, clash);

    Fixture f;
    EditRecord record;
    if (edit == QLatin1String("add")) {
        record = addWorkPeriod(*f.dm, f.view(GridState::Week, Today, QStringLiteral("Eve")),
                               cell(Mon, Eight), false)
                     .edit;
    } else if (edit == QLatin1String("move")) {
        record = moveWorkPeriod(*f.dm, f.view(GridState::Week),
                                {ItemKind::WorkPeriod, 1, Eight, Sixteen, Mon, Tue})
                     .edit;
    } else {
        f.prompter.expectTask(Icon::Question, "Confirm Delete", "Delete work period",
                              "Are you sure you want to delete this work period?", Prompter::Yes);
        const Item item = edit == QLatin1String("delete")
                              ? workPeriod(2, Wed)
                              : Item{ItemKind::NonWorkingException, 2, Mon};
        record = deleteWorkPeriod(*f.dm, f.view(GridState::Week), item).edit;
    }
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(!record.isEmpty());
    if (!backwards)
        QCOMPARE(EditRecords::undo(*f.dm, record), EditRecords::Applied::Done);
    f.exec(clash);
    const QStringList scheduled = f.scheduled();
    const QStringList exceptions = f.exceptions();
    QCOMPARE(backwards ? EditRecords::undo(*f.dm, record) : EditRecords::redo(*f.dm, record),
             EditRecords::Applied::Changed);
    QCOMPARE(f.scheduled(), scheduled);
    QCOMPARE(f.exceptions(), exceptions);
    QVERIFY(!f.dm->DB.inTransaction());
}

QTEST_GUILESS_MAIN(TestScheduleEditing)
#include "tst_schedule_editing.moc"
