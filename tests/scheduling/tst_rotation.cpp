// Shift rotation over a real data folder and its shared settings file.

#include "SchedulingFixture.h"

#include "data/engine/FolderLock.h"
#include "scheduling/ShiftRotation.h"
#include "settings/SharedStore.h"

#include "settings/IniFile.h"

#include <QFileInfo>
#include <QtTest>

namespace {

// Schedule number -> shift, in schedule order.
QStringList scheduleShifts(DataFolder &f)
{
    // Each row comes back as its columns joined with "|", and a NULL prints as NULL. ORDER BY
    // keeps the lists comparable and makes the first entry schedule 1, which several tests look at
    // alone.
    return f.rows(QStringLiteral(
        "SELECT \"ScheduleID\", \"Shift\" FROM \"Schedules\" ORDER BY \"ScheduleID\""));
}

// Day (1), Evening (2) and Night (3) with one schedule each, and Brunch (0) with one.
void dayEveningNight(DataFolder &f)
{
    f.shift(QStringLiteral("Day"), tv(7), tv(15), 1);
    f.shift(QStringLiteral("Evening"), tv(15), tv(23), 2);
    f.shift(QStringLiteral("Night"), tv(23), tv(7), 3);
    // The 0 keeps Brunch out of the cycle, so schedule 4 must still show Brunch after each step.
    f.shift(QStringLiteral("Brunch"), tv(9), tv(14), 0);
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 1);
    f.schedule(2, QStringLiteral("Evening"), QStringLiteral("Mo"), 1);
    f.schedule(3, QStringLiteral("Night"), QStringLiteral("Mo"), 1);
    f.schedule(4, QStringLiteral("Brunch"), QStringLiteral("Mo"), 1);
}

// The rotation settings as a fresh settings object reads them back from the data folder.
QDate savedRotationDate(DataFolder &f)
{
    // A separate object shows what the file holds, not what f.config has in memory. DataPath has
    // to be set before the read, because the shared settings belong to the data folder.
    TConfig fresh(&f.prompter, f.program.path(), f.userRoot.path());
    fresh.DataPath = f.data.path();
    fresh.ReadSharedSettings();
    return fresh.LastRotationDate;
}

// Sets the fields in memory and writes nothing, so unless a test saves the settings itself, a date
// found in the shared file was put there by a tick. A period of 0 turns rotation off just as
// RotateShifts = false does.
void rotationOn(DataFolder &f, int period, const QDate &last)
{
    f.config->RotateShifts = true;
    f.config->RotationPeriod = quint16(period);
    f.config->LastRotationDate = last;
}

// The sections of a folder's Rostavo.Ini, in file order.
QStringList iniSections(const QString &folder)
{
    QStringList out;
    for (const QByteArray &line :
         TestFolder::readFile(folder + QStringLiteral("Rostavo.Ini")).split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('['))
            out << QString::fromUtf8(t);
    }
    return out;
}

} // namespace

class TestRotation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cycleMovesEveryScheduleOneStep();
    void sharedShiftSequenceZeroAndOrphans();
    void rotationOrder();
    void singleRotatingShiftCounts();
    void nothingToRotate_data();
    void nothingToRotate();
    void tickByPeriod_data();
    void tickByPeriod();
    void defaultDateRotatesOnceToLatestBoundary();
    void oneStepPerTick();
    void timers();
    void copiesShareTheRotationDate();
    void ticksFollowAnotherCopysRotationSettings();
    void rotationLock();
    void savingSettingsKeepsTheSharedRotationDate_data();
    void savingSettingsKeepsTheSharedRotationDate();
    void savingSettingsWaitsForTheRotationLock();
    void foldersNamingOneServerShareOneBusiness();
    void settingsOfAnOlderServerFolderMoveToTheServer();
};

void TestRotation::cycleMovesEveryScheduleOneStep()
{
    DataFolder f;
    dayEveningNight(f);
    f.place(1, QStringLiteral("a"), 2);
    f.place(3, QStringLiteral("b"), 2);
    const QStringList weekly = f.weeklyTemplate();

    // Each step moves a schedule to the next shift in sequence and from the last one back to the
    // first, so with three rotating shifts the third step restores the start.
    QVERIFY(RotateShiftSchedules(*f));
    QCOMPARE(scheduleShifts(f), QStringList({"1|Evening", "2|Night", "3|Day", "4|Brunch"}));
    QVERIFY(RotateShiftSchedules(*f));
    QCOMPARE(scheduleShifts(f), QStringList({"1|Night", "2|Day", "3|Evening", "4|Brunch"}));
    QVERIFY(RotateShiftSchedules(*f));
    QCOMPARE(scheduleShifts(f), QStringList({"1|Day", "2|Evening", "3|Night", "4|Brunch"}));
    // People move with their schedules: the template itself is untouched.
    QCOMPARE(f.weeklyTemplate(), weekly);
}

void TestRotation::sharedShiftSequenceZeroAndOrphans()
{
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(7), tv(15), 1);
    f.shift(QStringLiteral("Evening"), tv(15), tv(23), 2);
    f.shift(QStringLiteral("Brunch"), tv(9), tv(14), 0);
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 1);
    f.schedule(2, QStringLiteral("Day"), QStringLiteral("Tu"), 1);
    f.schedule(3, QStringLiteral("Brunch"), QStringLiteral("Mo"), 1);
    f.schedule(4, QStringLiteral("Evening"), QStringLiteral("Mo"), 1);
    f.schedule(5, QStringLiteral("Gone"), QStringLiteral("Mo"), 1); // no such shift
    // Added without a Shift value, so the column stays NULL. Such a schedule, like one that names
    // a missing shift, is left as it is.
    f.add("Schedules", {{"ScheduleID", 6}, {"Description", "No shift"}, {"Days", "Mo"}});

    // Schedules 1 and 2 go from Day to Evening while schedule 4 goes from Evening to Day. Updating
    // shift by shift, without regard to where each schedule stood before the step, would carry 1
    // and 2 to Evening and straight back to Day.
    QVERIFY(RotateShiftSchedules(*f));
    QCOMPARE(scheduleShifts(f),
             QStringList({"1|Evening", "2|Evening", "3|Brunch", "4|Day", "5|Gone", "6|NULL"}));
}

void TestRotation::rotationOrder()
{
    DataFolder f;
    // Equal Sequence values go by name; 0 takes no part; 65535 is the last that does.
    f.shift(QStringLiteral("Zeta"), tv(1), tv(2), 2);
    f.shift(QStringLiteral("Alpha"), tv(1), tv(2), 2);
    f.shift(QStringLiteral("Mid"), tv(1), tv(2), 1);
    f.shift(QStringLiteral("Off"), tv(1), tv(2), 0);
    f.shift(QStringLiteral("Big"), tv(1), tv(2), 65535);
    // Zeta was written before Alpha, so the order must come from the sequence and the name and not
    // from the order of writing.
    QCOMPARE(ListRotatingShifts(*f), QStringList({"Mid", "Alpha", "Zeta", "Big"}));
    f.schedule(1, QStringLiteral("Zeta"), QStringLiteral("Mo"), 1);
    f.schedule(2, QStringLiteral("Alpha"), QStringLiteral("Mo"), 1);
    f.schedule(3, QStringLiteral("Big"), QStringLiteral("Mo"), 1);
    // In that order Zeta is followed by Big, Alpha by Zeta, and Big wraps round to Mid.
    QVERIFY(RotateShiftSchedules(*f));
    QCOMPARE(scheduleShifts(f), QStringList({"1|Big", "2|Zeta", "3|Mid"}));
}

void TestRotation::singleRotatingShiftCounts()
{
    DataFolder f(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    f.shift(QStringLiteral("Day"), tv(7), tv(15), 1);
    f.shift(QStringLiteral("Brunch"), tv(9), tv(14), 0);
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 1);
    f.schedule(2, QStringLiteral("Brunch"), QStringLiteral("Mo"), 1);
    rotationOn(f, 7, QDate(2024, 3, 1));

    QVERIFY(RotateShiftSchedules(*f)); // onto itself, and that counts
    QCOMPARE(scheduleShifts(f), QStringList({"1|Day", "2|Brunch"}));
    // From 1 to 20 March are 19 days, two whole weeks and 5 days, so the date advances by 14 days
    // to 15 March. Had a step onto the same shift counted as nothing, the date would have stayed.
    TimerRotateShiftsTimer(*f);
    QCOMPARE(f.config->LastRotationDate, QDate(2024, 3, 15));
    QCOMPARE(savedRotationDate(f), QDate(2024, 3, 15));
    QVERIFY_PROMPTS(f.prompter);
}

void TestRotation::nothingToRotate_data()
{
    QTest::addColumn<bool>("rotatingShifts");
    QTest::newRow("no rotating shift") << false;
    QTest::newRow("no schedule on a rotating shift") << true;
}

void TestRotation::nothingToRotate()
{
    QFETCH(bool, rotatingShifts);
    DataFolder f(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    f.shift(QStringLiteral("Day"), tv(7), tv(15), rotatingShifts ? 1 : 0);
    f.shift(QStringLiteral("Evening"), tv(15), tv(23), rotatingShifts ? 2 : 0);
    f.shift(QStringLiteral("Brunch"), tv(9), tv(14), 0);
    f.schedule(1, QStringLiteral("Brunch"), QStringLiteral("Mo"), 1);
    rotationOn(f, 7, QDate(2024, 3, 1));

    // A step that moves no schedule returns false, and the tick then leaves the date alone in
    // memory and in the file, although 19 days have passed. The period stays due, so a schedule
    // put on a rotating shift later can still be moved by a later tick.
    QVERIFY(!RotateShiftSchedules(*f));
    TimerRotateShiftsTimer(*f);
    QCOMPARE(f.config->LastRotationDate, QDate(2024, 3, 1));
    QVERIFY(!TestFolder::readFile(f.config->sharedIniPath()).contains("LastRotationDate"));
    QCOMPARE(scheduleShifts(f), QStringList({"1|Brunch"}));
}

// The column last is the date expected after the tick; each row starts from 1 March with a period
// of 7 days. On 7 March 6 days have passed, on 8 March 7, which is enough. 28 February lies before
// the start, and the tick does nothing.
void TestRotation::tickByPeriod_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("schedule1"); // Day before the tick
    QTest::newRow("20 March: one step, date 15 March")
        << QDate(2024, 3, 20) << QDate(2024, 3, 15) << "Evening";
    QTest::newRow("7 March: not due") << QDate(2024, 3, 7) << QDate(2024, 3, 1) << "Day";
    QTest::newRow("8 March: due on the boundary")
        << QDate(2024, 3, 8) << QDate(2024, 3, 8) << "Evening";
    QTest::newRow("28 February: before the last rotation")
        << QDate(2024, 2, 28) << QDate(2024, 3, 1) << "Day";
}

void TestRotation::tickByPeriod()
{
    QFETCH(QDate, today);
    QFETCH(QDate, last);
    QFETCH(QString, schedule1);
    DataFolder f(QDateTime(today, QTime(10, 0)));
    dayEveningNight(f);
    rotationOn(f, 7, QDate(2024, 3, 1));

    TimerRotateShiftsTimer(*f);
    QCOMPARE(f.config->LastRotationDate, last);
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|") + schedule1);
    if (last != QDate(2024, 3, 1))
        QCOMPARE(savedRotationDate(f), last);
    else
        QVERIFY(!TestFolder::readFile(f.config->sharedIniPath()).contains("LastRotationDate"));
    QVERIFY_PROMPTS(f.prompter);
}

void TestRotation::defaultDateRotatesOnceToLatestBoundary()
{
    const QDate today(2024, 3, 20);
    DataFolder f(QDateTime(today, QTime(10, 0)));
    dayEveningNight(f);
    f.config->ReadSharedSettings(); // no file yet: the defaults
    QCOMPARE(f.config->LastRotationDate, QDate(1, 1, 1));
    f.config->RotateShifts = true;
    f.config->RotationPeriod = 7;

    TimerRotateShiftsTimer(*f);
    QCOMPARE(scheduleShifts(f), QStringList({"1|Evening", "2|Night", "3|Day", "4|Brunch"}));
    const QDate last = f.config->LastRotationDate;
    // The date lands a whole number of weeks after 1 January of year 1: 105566 weeks lead to 18
    // March 2024, two days before today. The checks state this as a range and a remainder instead
    // of naming the date.
    QVERIFY(last <= today && last.addDays(7) > today);
    QCOMPARE(QDate(1, 1, 1).daysTo(last) % 7, 0);
    QCOMPARE(savedRotationDate(f), last);
    QVERIFY_PROMPTS(f.prompter);
}

void TestRotation::oneStepPerTick()
{
    // Eleven whole periods have passed since 1 January: still one step, then nothing that day.
    DataFolder f(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    dayEveningNight(f);
    rotationOn(f, 7, QDate(2024, 1, 1));

    // 79 days lie between the dates, so 11 times 7 = 77 days are added and the date becomes 18
    // March. The missed steps are not made up: schedule 1 moves once, from Day to Evening.
    TimerRotateShiftsTimer(*f);
    QCOMPARE(f.config->LastRotationDate, QDate(2024, 3, 18));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Evening"));
    TimerRotateShiftsTimer(*f);
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Evening"));
    // Exactly 7 days after 18 March the next step is due, and half past midnight is late enough
    // because whole days are counted.
    f.clock.set(QDateTime(QDate(2024, 3, 25), QTime(0, 30)));
    TimerRotateShiftsTimer(*f);
    QCOMPARE(f.config->LastRotationDate, QDate(2024, 3, 25));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Night"));
}

void TestRotation::timers()
{
    DataFolder f(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    dayEveningNight(f);
    InstallSchedulingTimers(*f);
    // 3500000 ms is 58 minutes and 20 seconds, so ticks come a little less than an hour apart.
    QCOMPARE(f.dm->TimerRotateShifts.interval(), 3500000);

    // Off: start-up step 7 enables nothing and rotates nothing.
    rotationOn(f, 0, QDate(2024, 3, 1));
    // The two switches are tried one at a time: first a period of 0 with RotateShifts on, then a
    // period of 7 with RotateShifts off. Either one alone must keep the timer stopped.
    f.dm->startRotation();
    QVERIFY(!f.dm->TimerRotateShifts.isActive());
    f.config->RotationPeriod = 7;
    f.config->RotateShifts = false;
    UpdateRotationTimer(*f);
    QVERIFY(!f.dm->TimerRotateShifts.isActive());
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Day"));

    // On: the timer runs, and start-up runs one tick at once.
    f.config->RotateShifts = true;
    f.dm->startRotation();
    QVERIFY(f.dm->TimerRotateShifts.isActive());
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Evening"));
    QCOMPARE(f.config->LastRotationDate, QDate(2024, 3, 15));

    // The timer's own ticks rotate when the next period has come.
    f.clock.set(QDateTime(QDate(2024, 3, 22), QTime(10, 0)));
    // Restarted with 1 ms so that QTRY_COMPARE, which runs the event loop while it waits, sees a
    // real timeout. The tick that rotates sets the date to 22 March, so the ones that follow find
    // nothing due and schedule 1 stays on Night.
    f.dm->TimerRotateShifts.start(1);
    QTRY_COMPARE(scheduleShifts(f).first(), QStringLiteral("1|Night"));
    f.config->RotationPeriod = 0;
    UpdateRotationTimer(*f);
    QVERIFY(!f.dm->TimerRotateShifts.isActive());

    // Start-up step 8 and the hourly timer run the understaffing check.
    f.config->RotateShifts = false;
    // Nobody is placed on the four schedules, but schedule 1 alone has a manager here, and one
    // message is expected.
    f.exec(QStringLiteral("UPDATE \"Schedules\" SET \"Manager\" = 'M' WHERE \"ScheduleID\" = 1"));
    f.dm->checkUnderstaffed();
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Messages\"")).toInt(), 1);
}

void TestRotation::copiesShareTheRotationDate()
{
    DataFolder f(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    dayEveningNight(f);
    rotationOn(f, 7, QDate(2024, 3, 1));
    f.config->WriteSharedSettings();
    // Another running copy read the same settings at its start.
    TConfig other(&f.prompter, f.program.path(), f.userRoot.path());
    other.DataPath = f.data.path();
    other.ReadSharedSettings();
    std::unique_ptr<TDM> otherDm = f.openDataModule(other);
    // Meanwhile an administrator changed another shared setting at a third copy.
    TConfig admin(&f.prompter, f.program.path(), f.userRoot.path());
    admin.DataPath = f.data.path();
    admin.ReadSharedSettings();
    admin.MinColWidth = 55;
    QVERIFY(admin.WriteSharedSettings());

    QVERIFY(TimerRotateShiftsTimer(*f));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Evening"));
    // The other copy's tick reads the date the first one wrote: the period is not over.
    QVERIFY(!TimerRotateShiftsTimer(*otherDm));
    QCOMPARE(other.LastRotationDate, QDate(2024, 3, 15));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Evening"));
    // The tick wrote its date alone, leaving what others wrote.
    TConfig fresh(&f.prompter, f.program.path(), f.userRoot.path());
    fresh.DataPath = f.data.path();
    fresh.ReadSharedSettings();
    QCOMPARE(fresh.LastRotationDate, QDate(2024, 3, 15));
    QCOMPARE(fresh.MinColWidth, quint16(55));
    QVERIFY_PROMPTS(f.prompter);
}

void TestRotation::ticksFollowAnotherCopysRotationSettings()
{
    // This copy started with rotation on, every 7 days from 1 March; its timer runs.
    DataFolder f(QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    dayEveningNight(f);
    rotationOn(f, 7, QDate(2024, 3, 1));
    QVERIFY(f.config->WriteSharedSettings());
    TConfig admin(&f.prompter, f.program.path(), f.userRoot.path());
    admin.DataPath = f.data.path();
    admin.ReadSharedSettings();

    // An administrator at another copy switches rotation off: this copy's tick rotates nothing.
    admin.RotateShifts = false;
    QVERIFY(admin.WriteSharedSettings());
    QVERIFY(!TimerRotateShiftsTimer(*f));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Day"));
    QCOMPARE(f.config->RotateShifts, false);

    // ... or on again every 14 days: not due before 15 March.
    admin.RotateShifts = true;
    admin.RotationPeriod = 14;
    QVERIFY(admin.WriteSharedSettings());
    QVERIFY(!TimerRotateShiftsTimer(*f));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Day"));
    QCOMPARE(f.config->RotationPeriod, quint16(14));
    f.clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    QVERIFY(TimerRotateShiftsTimer(*f));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Evening"));
    QCOMPARE(savedRotationDate(f), QDate(2024, 3, 15));
    QVERIFY_PROMPTS(f.prompter);
}

void TestRotation::rotationLock()
{
    // One holder at a time; another waits for it and gives up after its time.
    DataFolder f;
    FolderLock held(f.data.path(), FolderLock::SharedSettings);
    QVERIFY(held.acquire(0));
    QVERIFY(QFileInfo::exists(f.data.path() + QStringLiteral("Rostavo.db-locks/Rotation.lck")));
    FolderLock other(f.data.path(), FolderLock::SharedSettings);
    QVERIFY(!other.acquire(50));
    held.release();
    QVERIFY(other.acquire(0));
    QVERIFY(other.isHeld());
}

void TestRotation::savingSettingsKeepsTheSharedRotationDate_data()
{
    QTest::addColumn<bool>("userSetDate");
    QTest::addColumn<QDate>("fileDate");  // in the file afterwards
    QTest::addColumn<QDate>("fieldDate"); // in the saving copy's settings afterwards
    // This copy read 1 March and its user set 10 March, or did not; another copy rotated on
    // 15 March meanwhile.
    QTest::newRow("date untouched: the other copy's stays")
        << false << QDate(2024, 3, 15) << QDate(2024, 3, 15);
    QTest::newRow("date set by the user: written")
        << true << QDate(2024, 3, 10) << QDate(2024, 3, 10);
}

void TestRotation::savingSettingsKeepsTheSharedRotationDate()
{
    QFETCH(bool, userSetDate);
    QFETCH(QDate, fileDate);
    QFETCH(QDate, fieldDate);
    DataFolder f(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    dayEveningNight(f);
    rotationOn(f, 7, QDate(2024, 3, 1));
    f.config->WriteSharedSettings();
    TConfig other(&f.prompter, f.program.path(), f.userRoot.path());
    other.DataPath = f.data.path();
    other.ReadSharedSettings();
    std::unique_ptr<TDM> otherDm = f.openDataModule(other);
    QVERIFY(TimerRotateShiftsTimer(*otherDm));
    QCOMPARE(other.LastRotationDate, QDate(2024, 3, 15));

    // This copy still holds 1 March; its user changes another setting and saves.
    f.config->MinColWidth = 55;
    if (userSetDate)
        f.config->LastRotationDate = QDate(2024, 3, 10);
    QVERIFY(f.config->WriteSharedSettings());
    QCOMPARE(savedRotationDate(f), fileDate);
    QCOMPARE(f.config->LastRotationDate, fieldDate);
    TConfig fresh(&f.prompter, f.program.path(), f.userRoot.path());
    fresh.DataPath = f.data.path();
    fresh.ReadSharedSettings();
    QCOMPARE(fresh.MinColWidth, quint16(55));
    // Without a user's date no tick rotates twice in the period.
    if (!userSetDate)
        QVERIFY(!TimerRotateShiftsTimer(*f));
    QVERIFY_PROMPTS(f.prompter);
}

void TestRotation::savingSettingsWaitsForTheRotationLock()
{
    // While another copy rotates, the settings are not written over its date: the save waits for
    // the lock and, when it stays taken, says so and writes nothing.
    DataFolder f;
    f.config->WriteSharedSettings();
    const QByteArray before = TestFolder::readFile(f.config->sharedIniPath());
    // The lock of the folder's shared settings, or on a server the server's.
    std::unique_ptr<SharedStore::Lock> rotating = SharedStore::lock(f.data.path(), 0);
    QVERIFY(rotating);
    f.config->MinColWidth = 77;
    f.prompter.expect(Prompter::Icon::Error, QStringLiteral("Write error"),
                      QStringLiteral("Another running copy of the program is saving the shared "
                                     "settings of this data folder or rotating its shifts, so the "
                                     "settings were not saved; try again in a moment."));
    QVERIFY(!f.config->WriteSharedSettings(50));
    QVERIFY_PROMPTS(f.prompter);
    QCOMPARE(TestFolder::readFile(f.config->sharedIniPath()), before);
    const auto savedWidth = [&]() {
        TConfig fresh(&f.prompter, f.program.path(), f.userRoot.path());
        fresh.DataPath = f.data.path();
        fresh.ReadSharedSettings();
        return fresh.MinColWidth;
    };
    QVERIFY(savedWidth() != 77);

    // The change stays pending and goes with the next write.
    QCOMPARE(f.config->MinColWidth, quint16(77));
    rotating.reset();
    QVERIFY(f.config->WriteSharedSettings(50));
    QCOMPARE(savedWidth(), quint16(77));
}

void TestRotation::foldersNamingOneServerShareOneBusiness()
{
    if (!TestEngine::onServer())
        QSKIP("two folders share one business only through a server");
    DataFolder f(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    dayEveningNight(f);
    rotationOn(f, 7, QDate(2024, 3, 1));
    f.config->MinColWidth = 61;
    QVERIFY(f.config->WriteSharedSettings());
    // The folder keeps only where its tables are.
    QCOMPARE(iniSections(f.data.path()), QStringList{QStringLiteral("[Database]")});

    // A second folder (another site) names the same server.
    TestFolder site;
    QVERIFY(
        TestFolder::writeFile(site.file(QStringLiteral("Rostavo.Ini")),
                              TestFolder::readFile(f.data.path() + QStringLiteral("Rostavo.Ini"))));
    TConfig other(&f.prompter, f.program.path(), f.userRoot.path());
    other.DataPath = site.path();
    other.ReadSharedSettings();
    QVERIFY(other.RotateShifts);
    QCOMPARE(other.RotationPeriod, quint16(7));
    QCOMPARE(other.MinColWidth, quint16(61));
    auto otherDm = std::make_unique<TDM>(other, Ports{&f.prompter, &f.clock, &f.cursor});
    otherDm->TimerCheckForUnderstaffedSchedules.stop();
    TestEngine::attach(otherDm->DB, site.path());
    otherDm->DB.connect();

    // Both tick; the shifts move once.
    QVERIFY(TimerRotateShiftsTimer(*f));
    QVERIFY(!TimerRotateShiftsTimer(*otherDm));
    QCOMPARE(other.LastRotationDate, QDate(2024, 3, 15));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Evening"));
    // Whichever ticks first rotates, once, for both.
    f.clock.set(QDateTime(QDate(2024, 3, 23), QTime(10, 0)));
    QVERIFY(TimerRotateShiftsTimer(*otherDm));
    QVERIFY(!TimerRotateShiftsTimer(*f));
    QCOMPARE(f.config->LastRotationDate, QDate(2024, 3, 22));
    QCOMPARE(scheduleShifts(f).first(), QStringLiteral("1|Night"));

    // The log-in switch is the business's: set at one site, on at the other; no file for it.
    f.config->Secure.Enabled = true;
    f.config->Secure.SaveSecurity(f.data.path(), f.prompter);
    other.Secure.Enabled = false;
    other.Secure.EnsureSecurityFile(site.path(), f.prompter);
    other.Secure.LoadSecurity(site.path(), f.prompter);
    QVERIFY(other.Secure.Enabled);
    QVERIFY(!QFileInfo::exists(site.file(QStringLiteral("rostavo.sec"))));
    QVERIFY(!QFileInfo::exists(f.data.path() + QStringLiteral("rostavo.sec")));
    QCOMPARE(iniSections(f.data.path()), QStringList{QStringLiteral("[Database]")});
    QCOMPARE(iniSections(site.path()), QStringList{QStringLiteral("[Database]")});
    QVERIFY_PROMPTS(f.prompter);
}

void TestRotation::settingsOfAnOlderServerFolderMoveToTheServer()
{
    if (!TestEngine::onServer())
        QSKIP("a folder of its own keeps its settings in its Rostavo.Ini");
    // A folder an earlier version moved to the server: its shared settings are still in its
    // Rostavo.Ini and its log-in switch in rostavo.sec; the server has no settings table.
    DataFolder f;
    f.exec(QStringLiteral("DROP TABLE \"SharedSettings\""));
    const QString ini = f.data.path() + QStringLiteral("Rostavo.Ini");
    QVERIFY(TestFolder::writeFile(ini, TestFolder::readFile(ini) +
                                           "\n[Options]\nRotateShifts=1\nRotationPeriod=14\n"));
    QVERIFY(TestFolder::writeFile(f.data.path() + QStringLiteral("rostavo.sec"), QByteArray("\x04"
                                                                                            "1.00"
                                                                                            "\x01",
                                                                                            6)));

    // The first copy to read them puts them on the server, for every folder naming it.
    f.config->ReadSharedSettings();
    QVERIFY(f.config->RotateShifts);
    QCOMPARE(f.config->RotationPeriod, quint16(14));
    QCOMPARE(iniSections(f.data.path()), QStringList{QStringLiteral("[Database]")});
    TestFolder site;
    QVERIFY(
        TestFolder::writeFile(site.file(QStringLiteral("Rostavo.Ini")), TestFolder::readFile(ini)));
    TConfig other(&f.prompter, f.program.path(), f.userRoot.path());
    other.DataPath = site.path();
    other.ReadSharedSettings();
    QCOMPARE(other.RotationPeriod, quint16(14));
    other.Secure.LoadSecurity(site.path(), f.prompter);
    QVERIFY(other.Secure.Enabled);
    QVERIFY_PROMPTS(f.prompter);
}

QTEST_GUILESS_MAIN(TestRotation)
#include "tst_rotation.moc"
