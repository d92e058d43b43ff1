// The time clock and the staff message list without windows, over real data folders with a
// clock that stands still where each test puts it.

#include "scheduling/SchedulingFixture.h"

#include "common/DateTimeConv.h"
#include "scheduling/PlacementRules.h"
#include "scheduling/StaffMessages.h"
#include "timeclock/StaffMessageList.h"
#include "timeclock/TimeClock.h"

#include <QtTest>

#include <cmath>

namespace {

// The day at() puts its times on; the day after is reached with addDays(1).
const QDate Monday(2024, 5, 6);

QDateTime at(int h, int m = 0, int s = 0, int ms = 0)
{
    return QDateTime(Monday, QTime(h, m, s, ms));
}

// ID, EmployeeID, StartTime, EndTime of every punch, in ID order.
QStringList punches(DataFolder &f)
{
    return f.rows(QStringLiteral("SELECT \"ID\", \"EmployeeID\", \"StartTime\", \"EndTime\" FROM "
                                 "\"EmployeeTime\" ORDER BY \"ID\""));
}

// The form in which the tests expect times back from the table: 8:55:12 and 345 ms is
// "2024-05-06T08:55:12.345".
QString iso(const QDateTime &dt)
{
    return dt.toString(Qt::ISODateWithMs);
}

// Writes a row straight into the table, past TimeClock and its checks, as an earlier punch or one
// from another terminal. A null `end` leaves the punch open. IDs count up from 1 in the order of
// the calls, and the tests rely on that.
void punch(DataFolder &f, const QString &who, const QVariant &start, const QVariant &end)
{
    f.add("EmployeeTime", {{QStringLiteral("EmployeeID"), who},
                           {QStringLiteral("StartTime"), start},
                           {QStringLiteral("EndTime"), end}});
}

// Stores a message for `to`; a null `to` addresses it to nobody.
void message(DataFolder &f, const QString &to, const QDateTime &stamp, const QString &text,
             const QVariant &read)
{
    f.add("Messages", {{QStringLiteral("EmployeeID"), to},
                       {QStringLiteral("MessageTimeStamp"), stamp},
                       {QStringLiteral("Message"), text},
                       {QStringLiteral("Read"), read}});
}

// Puts text and read flag into one string per message, so that one comparison covers order,
// content and flag.
QStringList listed(const QList<StaffMessage> &messages)
{
    QStringList out;
    for (const StaffMessage &m : messages)
        out << m.text + (m.read ? QStringLiteral(" (read)") : QString());
    return out;
}

} // namespace

class TestTimeClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openPunch_data();
    void openPunch();
    void punchInThenOut();
    void punchOutIsNeverRefused();
    void otherTerminalGotThereFirst();
    void loginLoop_data();
    void loginLoop();
    void punchInWindowAroundMidnight_data();
    void punchInWindowAroundMidnight();
    void forgottenPunchOut_data();
    void forgottenPunchOut();
    void punchOutAtItsScheduledEnd();
    void punchListReadsPages();

    void messagesUnreadFirstNewestFirst();
    void recipientIsBoundAsAValue_data();
    void recipientIsBoundAsAValue();
    void markingRead();
};

// openId is the place of the open row in the list, counted from 1: with "Ann|7|8" and "Ann|9|-" it
// is 2, and sinceHour is 9. sinceHour means nothing where openId is -1.
void TestTimeClock::openPunch_data()
{
    QTest::addColumn<QStringList>("rows"); // employee|start hour or -|end hour or -
    QTest::addColumn<int>("openId");       // -1: clocked out
    QTest::addColumn<int>("sinceHour");

    QTest::newRow("no punches") << QStringList() << -1 << 0;
    QTest::newRow("closed punches only") << QStringList{"Ann|7|8", "Ann|9|12"} << -1 << 0;
    QTest::newRow("open punch") << QStringList{"Ann|7|8", "Ann|9|-"} << 2 << 9;
    QTest::newRow("another employee's open punch") << QStringList{"Bob|9|-"} << -1 << 0;
    QTest::newRow("IDs differ in letter case") << QStringList{"ann|9|-"} << -1 << 0;
    // A row without a start time must not hide the real open punch.
    QTest::newRow("open row without a start time first")
        << QStringList{"Ann|-|-", "Ann|10|-"} << 2 << 10;
    QTest::newRow("open row without a start time alone") << QStringList{"Ann|-|-"} << -1 << 0;
}

void TestTimeClock::openPunch()
{
    QFETCH(QStringList, rows);
    QFETCH(int, openId);
    QFETCH(int, sinceHour);
    DataFolder f(at(12));
    for (const QString &row : rows) {
        const QStringList p = row.split(QLatin1Char('|'));
        const auto hour = [](const QString &h) {
            return h == QLatin1String("-") ? QVariant() : QVariant(at(h.toInt()));
        };
        punch(f, p.at(0), hour(p.at(1)), hour(p.at(2)));
    }
    f.config->CurrentLoginID = QStringLiteral("Ann");
    TimeClock clock(*f);
    QVERIFY(clock.available());
    QCOMPARE(clock.openPunchId(), openId);
    QCOMPARE(clock.clockedIn(), openId >= 0);
    QCOMPARE(clock.clockedInSince(), openId >= 0 ? at(sinceHour) : QDateTime());
    // The clock reads through a table object of its own: the data module's, which the Data
    // Manager shows, is left as it was.
    QVERIFY(!f.dm->tblEmployeeTime.isOpen());
}

void TestTimeClock::punchInThenOut()
{
    DataFolder f(at(8, 55, 12, 345));
    punch(f, QStringLiteral("Bob"), at(8), QVariant());
    f.config->CurrentLoginID = QStringLiteral("Ann");
    {
        TimeClock clock(*f);
        QVERIFY(!clock.clockedIn());
        QDateTime when;
        QCOMPARE(clock.punchIn(&when), TimeClock::Result::PunchedIn);
        QCOMPARE(when, at(8, 55, 12, 345));
        QVERIFY(clock.clockedIn());
        QCOMPARE(clock.openPunchId(), 2);
        // A second punch-in is refused and writes nothing.
        QCOMPARE(clock.punchIn(), TimeClock::Result::AlreadyIn);
        QCOMPARE(clock.punchOut(), TimeClock::Result::PunchedOut);
        QCOMPARE(clock.punchOut(), TimeClock::Result::NotIn);
    }
    QCOMPARE(punches(f),
             QStringList({"1|Bob|" + iso(at(8)) + "|NULL",
                          "2|Ann|" + iso(at(8, 55, 12, 345)) + "|" + iso(at(8, 55, 12, 345))}));

    // The next window finds Ann clocked out, and the next day's punch-in and its punch-out a
    // shift later land on a new row.
    f.clock.set(at(9).addDays(1));
    TimeClock morning(*f);
    QVERIFY(!morning.clockedIn());
    QCOMPARE(morning.punchIn(), TimeClock::Result::PunchedIn);
    f.clock.set(at(17).addDays(1));
    TimeClock evening(*f);
    QCOMPARE(evening.clockedInSince(), at(9).addDays(1));
    QDateTime when;
    QCOMPARE(evening.punchOut(&when), TimeClock::Result::PunchedOut);
    QCOMPARE(when, at(17).addDays(1));
    QCOMPARE(punches(f).last(), "3|Ann|" + iso(at(9).addDays(1)) + "|" + iso(at(17).addDays(1)));
    QVERIFY(!f.dm->tblEmployeeTime.isOpen());
}

void TestTimeClock::punchOutIsNeverRefused()
{
    // Nothing scheduled and a punch-in window set: punching in is refused, punching out is not.
    DataFolder f(at(23));
    // With both sides set and no shift to measure from, no time of day lies inside a window.
    f.config->BeforeClockInWindow = 15;
    f.config->AfterClockInWindow = 10;
    f.config->CurrentLoginID = QStringLiteral("Ann");
    TimeClock out(*f);
    QCOMPARE(out.punchIn(), TimeClock::Result::OutsideWindow);
    QVERIFY(punches(f).isEmpty());

    // The open punch is written by hand, as punchIn() would refuse to make it at this hour.
    punch(f, QStringLiteral("Ann"), at(9), QVariant());
    TimeClock in(*f);
    QCOMPARE(in.punchOut(), TimeClock::Result::PunchedOut);
    QCOMPARE(punches(f), QStringList("1|Ann|" + iso(at(9)) + "|" + iso(at(23))));
}

void TestTimeClock::otherTerminalGotThereFirst()
{
    DataFolder f(at(9));
    f.config->CurrentLoginID = QStringLiteral("Ann");
    punch(f, QStringLiteral("Ann"), at(8), QVariant());

    // Another copy closes the open punch while this window is up: its end time stays.
    TimeClock clock(*f);
    QVERIFY(clock.clockedIn());
    f.exec(QStringLiteral("UPDATE \"EmployeeTime\" SET \"EndTime\" = ? WHERE \"ID\" = 1"),
           QVariantList{StorageText::dateTime(at(8, 30))});
    QCOMPARE(clock.punchOut(), TimeClock::Result::NotIn);
    QVERIFY(!clock.clockedIn());
    QCOMPARE(punches(f), QStringList("1|Ann|" + iso(at(8)) + "|" + iso(at(8, 30))));

    // Another copy punches Ann in while this window offers "In": no second open punch.
    TimeClock again(*f);
    QVERIFY(!again.clockedIn());
    punch(f, QStringLiteral("Ann"), at(8, 45), QVariant());
    QCOMPARE(again.punchIn(), TimeClock::Result::AlreadyIn);
    QCOMPARE(again.clockedInSince(), at(8, 45));
    QCOMPARE(punches(f).size(), 2);
}

// Ok shows the time clock and then the log-in dialog again; the other three results end the loop.
// Thus ok, ok, cancel shows two clocks and closes the main window, while Yes leaves that window as
// it is.
void TestTimeClock::loginLoop_data()
{
    QTest::addColumn<QList<int>>("results"); // dialog results in order
    QTest::addColumn<int>("clocks");         // time clock windows shown
    QTest::addColumn<int>("outcome");

    // The enums travel through the table as int; loginLoop() casts them back.
    const int ok = int(LoginResult::Ok), cancel = int(LoginResult::Cancel),
              abort = int(LoginResult::Abort), yes = int(LoginResult::Yes);
    const int close = int(LoginOutcome::CloseMainWindow), same = int(LoginOutcome::Unchanged);
    QTest::newRow("two punches, then cancel") << QList<int>{ok, ok, cancel} << 2 << close;
    QTest::newRow("cancel at once") << QList<int>{cancel} << 0 << close;
    QTest::newRow("administrator after a punch") << QList<int>{ok, yes} << 1 << same;
    QTest::newRow("cancelled password change") << QList<int>{ok, abort} << 1 << close;
}

void TestTimeClock::loginLoop()
{
    QFETCH(QList<int>, results);
    QFETCH(int, clocks);
    QFETCH(int, outcome);
    QList<int> left = results;
    int shown = 0;
    const LoginOutcome got = runTimeClockLoop(
        [&left]() {
            // qFail() does not stop the loop, so Cancel is returned to end it; otherwise it could
            // go on asking for ever.
            if (left.isEmpty()) {
                QTest::qFail("the log-in dialog was shown once too often", __FILE__, __LINE__);
                return LoginResult::Cancel;
            }
            return LoginResult(left.takeFirst());
        },
        [&shown]() { ++shown; });
    // Nothing may be left over, or the loop ended before the user was done.
    QVERIFY(left.isEmpty());
    QCOMPARE(shown, clocks);
    QCOMPARE(int(got), outcome);
}

void TestTimeClock::punchInWindowAroundMidnight_data()
{
    // Ann works one shift of the weekly template; Monday is weekday 2, Tuesday 3.
    QTest::addColumn<QTime>("shiftStart");
    QTest::addColumn<int>("shiftDay");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("allowed");
    const QDate tuesday = Monday.addDays(1);
    const QTime late(23, 55), midnight(0, 0);
    QTest::newRow("23:55, 15 before: 23:40") << late << 2 << 15 << 0 << at(23, 40) << true;
    QTest::newRow("23:55, 15 before: 23:39") << late << 2 << 15 << 0 << at(23, 39) << false;
    // After 0 leaves the rest of the shift's day open, not the next day.
    QTest::newRow("23:55, 15 before: 23:59") << late << 2 << 15 << 0 << at(23, 59) << true;
    QTest::newRow("23:55, 15 before: 00:01 the next day")
        << late << 2 << 15 << 0 << QDateTime(tuesday, QTime(0, 1)) << false;
    QTest::newRow("23:55, 15 before and 10 after: 00:05 the next day")
        << late << 2 << 15 << 10 << QDateTime(tuesday, QTime(0, 5)) << true;
    QTest::newRow("23:55, 15 before and 10 after: 00:06 the next day")
        << late << 2 << 15 << 10 << QDateTime(tuesday, QTime(0, 6)) << false;
    QTest::newRow("00:00, 10 after: 00:10")
        << midnight << 3 << 0 << 10 << QDateTime(tuesday, QTime(0, 10)) << true;
    QTest::newRow("00:00, 10 after: 00:11")
        << midnight << 3 << 0 << 10 << QDateTime(tuesday, QTime(0, 11)) << false;
    // Before 0 leaves the day open from its start: the evening before is another day.
    QTest::newRow("00:00, 10 after: 23:50 the evening before")
        << midnight << 3 << 0 << 10 << at(23, 50) << false;
    QTest::newRow("00:00, 15 before and 10 after: 23:45 the evening before")
        << midnight << 3 << 15 << 10 << at(23, 45) << true;
    QTest::newRow("00:00, 15 before and 10 after: 23:44 the evening before")
        << midnight << 3 << 15 << 10 << at(23, 44) << false;
    // Another day's shift does not open the window.
    QTest::newRow("00:00 on Wednesday, 15 before: Monday 23:50")
        << midnight << 4 << 15 << 10 << at(23, 50) << false;
}

void TestTimeClock::punchInWindowAroundMidnight()
{
    QFETCH(QTime, shiftStart);
    QFETCH(int, shiftDay);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QDateTime, now);
    QFETCH(bool, allowed);
    DataFolder f(now);
    f.employee(QStringLiteral("Ann"), 0, 40);
    f.shift(QStringLiteral("Night"), shiftStart, shiftStart.addSecs(8 * 3600));
    f.schedule(1, QStringLiteral("Night"), QStringLiteral("SuMoTuWeThFrSa"), 1);
    f.place(1, QStringLiteral("Ann"), shiftDay);
    f.config->BeforeClockInWindow = quint16(before);
    f.config->AfterClockInWindow = quint16(after);
    f.config->CurrentLoginID = QStringLiteral("Ann");
    QCOMPARE(MayClockInNow(*f), allowed);
    TimeClock clock(*f);
    QCOMPARE(clock.punchIn(),
             allowed ? TimeClock::Result::PunchedIn : TimeClock::Result::OutsideWindow);
    QCOMPARE(punches(f).size(), allowed ? 1 : 0);
}

void TestTimeClock::forgottenPunchOut_data()
{
    // Ann punched in at `in` (hours from Monday 00:00) and punches out `later` hours after it.
    // Her shifts: "start-end" in hours of the day, worked on Monday and Tuesday.
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("later");
    QTest::addColumn<int>("setting"); // ForgottenPunchOutHours
    QTest::addColumn<QStringList>("shifts");
    QTest::addColumn<bool>("forgotten");
    QTest::addColumn<double>("scheduledEnd"); // hours from Monday 00:00; -1: none
    const QStringList day{"9-17"}, night{"22-6"}, both{"6-14", "22-6"};
    QTest::newRow("a long day is no forgotten punch") << 9.0 << 15.0 << 16 << day << false << -1.0;
    QTest::newRow("16 hours exactly") << 9.0 << 16.0 << 16 << day << false << -1.0;
    QTest::newRow("one minute more") << 9.0 << 16.0 + 1.0 / 60 << 16 << day << true << 17.0;
    QTest::newRow("a whole day later") << 8.9 << 24.0 << 16 << day << true << 17.0;
    QTest::newRow("never asked with 0") << 9.0 << 40.0 << 0 << day << false << -1.0;
    QTest::newRow("a setting of its own") << 9.0 << 9.0 << 8 << day << true << 17.0;
    // A night shift ends the next morning; the shift nearest the punch-in counts.
    QTest::newRow("night shift") << 21.8 << 20.0 << 16 << night << true << 30.0;
    QTest::newRow("nearest of two") << 21.9 << 20.0 << 16 << both << true << 30.0;
    QTest::newRow("in just after midnight for the night shift")
        << 24.1 << 20.0 << 16 << night << true << 30.0;
    QTest::newRow("nothing scheduled") << 9.0 << 20.0 << 16 << QStringList() << true << -1.0;
    // The next shift that ends after the punch-in has not ended yet: no end to offer.
    QTest::newRow("punched in after the shift ended") << 17.5 << 20.0 << 16 << day << true << -1.0;
}

void TestTimeClock::forgottenPunchOut()
{
    QFETCH(double, in);
    QFETCH(double, later);
    QFETCH(int, setting);
    QFETCH(QStringList, shifts);
    QFETCH(bool, forgotten);
    QFETCH(double, scheduledEnd);
    const auto hours = [](double h) {
        return QDateTime(Monday, QTime(0, 0)).addSecs(qint64(std::llround(h * 3600)));
    };
    DataFolder f(hours(in + later));
    f.employee(QStringLiteral("Ann"), 0, 80);
    for (int i = 0; i < shifts.size(); ++i) {
        const QStringList span = shifts.at(i).split(QLatin1Char('-'));
        const QString name = QStringLiteral("S%1").arg(i);
        f.shift(name, tv(span.at(0).toInt()), tv(span.at(1).toInt()));
        f.schedule(i + 1, name, QStringLiteral("MoTu"), 1);
        f.place(i + 1, QStringLiteral("Ann"), 2);
        f.place(i + 1, QStringLiteral("Ann"), 3);
    }
    punch(f, QStringLiteral("Ann"), hours(in), QVariant());
    f.config->ForgottenPunchOutHours = quint16(setting);
    f.config->CurrentLoginID = QStringLiteral("Ann");
    TimeClock clock(*f);
    QCOMPARE(clock.punchOutLooksForgotten(), forgotten);
    if (forgotten) {
        QCOMPARE(clock.scheduledEndOfOpenPunch(),
                 scheduledEnd < 0 ? QDateTime() : hours(scheduledEnd));
        const QString asked = clock.forgottenPunchOutQuestion();
        QVERIFY2(asked.startsWith(QStringLiteral("You punched in at ") + PunchTimeText(hours(in)) +
                                  QStringLiteral(", more than %1 hours ago. Did you forget to "
                                                 "punch out?")
                                      .arg(setting)),
                 qPrintable(asked));
        QVERIFY(asked.contains(scheduledEnd < 0 ? QStringLiteral("Punch out now all the same?")
                                                : PunchTimeText(hours(scheduledEnd))));
    }
}

void TestTimeClock::punchOutAtItsScheduledEnd()
{
    DataFolder f(at(12).addDays(1));
    f.config->CurrentLoginID = QStringLiteral("Ann");
    punch(f, QStringLiteral("Ann"), at(9), QVariant());
    TimeClock clock(*f);
    // Not before the punch-in, not ahead of now.
    QCOMPARE(clock.punchOutAt(at(9)), TimeClock::Result::BadEndTime);
    QCOMPARE(clock.punchOutAt(at(13).addDays(1)), TimeClock::Result::BadEndTime);
    QCOMPARE(clock.punchOutAt(QDateTime()), TimeClock::Result::BadEndTime);
    QCOMPARE(punches(f), QStringList("1|Ann|" + iso(at(9)) + "|NULL"));
    QDateTime when;
    QCOMPARE(clock.punchOutAt(at(17), &when), TimeClock::Result::PunchedOut);
    QCOMPARE(when, at(17));
    QCOMPARE(punches(f), QStringList("1|Ann|" + iso(at(9)) + "|" + iso(at(17))));
    QCOMPARE(clock.punchOutAt(at(18)), TimeClock::Result::NotIn);
}

void TestTimeClock::punchListReadsPages()
{
    // More rows than a few pages, with gaps where rows were deleted: every row in ID order,
    // from either end, and nothing that came after the list was made.
    DataFolder f(at(9));
    const int rows = PunchList::PageRows * 5 + 37;
    Transaction tx(f.dm->DB);
    Query insert(f.dm->DB,
                 QStringLiteral("INSERT INTO \"EmployeeTime\" (\"EmployeeID\", \"StartTime\") "
                                "VALUES (?, ?)"),
                 {});
    for (int i = 0; i < rows + 20; ++i) {
        insert.bindAll({QStringLiteral("E%1").arg(i), StorageText::dateTime(at(8).addSecs(i))});
        insert.execute();
    }
    tx.commit();
    f.exec(QStringLiteral("DELETE FROM \"EmployeeTime\" WHERE \"ID\" % 50 = 0 OR \"ID\" > ?"),
           {rows + 20 - 20});
    const QStringList ids =
        f.rows(QStringLiteral("SELECT \"ID\" FROM \"EmployeeTime\" ORDER BY \"ID\""));
    PunchList list(*f);
    punch(f, QStringLiteral("Late"), at(10), QVariant()); // after the list was made
    QCOMPARE(list.count(), int(ids.size()));
    for (int r : {int(ids.size()) - 1, 0, PunchList::PageRows - 1, PunchList::PageRows,
                  int(ids.size()) / 2, int(ids.size()) / 2 + 1, 3 * PunchList::PageRows + 7}) {
        const Punch p = list.at(r);
        QCOMPARE(QString::number(p.id), ids.at(r));
        QCOMPARE(p.employeeId, QStringLiteral("E%1").arg(p.id - 1));
        QCOMPARE(p.startTime, at(8).addSecs(p.id - 1));
        QVERIFY(!p.endTime.isValid());
    }
    QCOMPARE(list.at(list.count()).id, 0);
    QCOMPARE(list.at(-1).id, 0);
}

void TestTimeClock::messagesUnreadFirstNewestFirst()
{
    DataFolder f;
    const QString tom = QStringLiteral("Tom");
    message(f, tom, at(8), QStringLiteral("old unread"), false);
    message(f, tom, at(9), QStringLiteral("old read"), true);
    message(f, tom, at(10), QStringLiteral("new unread"), false);
    message(f, tom, at(11), QStringLiteral("new read"), true);
    message(f, tom, at(10, 0, 0, 1), QStringLiteral("a millisecond later"), false);
    message(f, QStringLiteral("Ann"), at(12), QStringLiteral("for Ann"), false);
    // An empty Read is unread, by the rule of the check after log-in (on the server too, which
    // would sort an empty value last).
    message(f, tom, at(9, 30), QStringLiteral("read never set"), QVariant());
    QCOMPARE(listed(ListStaffMessages(*f, tom)),
             QStringList({"a millisecond later", "new unread", "read never set", "old unread",
                          "new read (read)", "old read (read)"}));
    QCOMPARE(ListStaffMessages(*f, tom).first().timeStamp, at(10, 0, 0, 1));
    QCOMPARE(CountUnreadMessages(*f, tom), 4);
}

// Were the second recipient pasted between quotes into a query, the condition would hold for each
// row and list everyone's messages; as a value it is just an ID nobody has.
void TestTimeClock::recipientIsBoundAsAValue_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("single quote") << "O'Brien" << QStringList{"to O'Brien"};
    QTest::newRow("quote that would end the text") << "x' OR '1'='1" << QStringList();
    // The message to nobody has NULL as its EmployeeID, which an SQL comparison with "=" does not
    // find, so this case needs a condition of its own.
    QTest::newRow("nobody logged in") << "" << QStringList{"to nobody"};
    QTest::newRow("letter case") << "o'brien" << QStringList();
}

void TestTimeClock::recipientIsBoundAsAValue()
{
    QFETCH(QString, recipient);
    QFETCH(QStringList, expected);
    DataFolder f;
    message(f, QStringLiteral("O'Brien"), at(8), QStringLiteral("to O'Brien"), false);
    message(f, QStringLiteral("Ann"), at(8), QStringLiteral("to Ann"), false);
    message(f, QString(), at(9), QStringLiteral("to nobody"), false);
    QCOMPARE(listed(ListStaffMessages(*f, recipient)), expected);
}

void TestTimeClock::markingRead()
{
    DataFolder f;
    const QString who = QStringLiteral("O'Brien");
    message(f, who, at(8), QStringLiteral("first"), false);
    message(f, who, at(8, 0, 0, 1), QStringLiteral("second"), false);
    message(f, QStringLiteral("Ann"), at(8), QStringLiteral("Ann's"), false);
    message(f, QString(), at(8), QStringLiteral("to nobody"), false);

    QVERIFY(MarkStaffMessageRead(*f, who, at(8, 0, 0, 1)));
    const QString readFlags = QStringLiteral("SELECT \"EmployeeID\", \"Message\", \"Read\" FROM "
                                             "\"Messages\" WHERE \"EmployeeID\" IS NOT NULL ORDER "
                                             "BY \"EmployeeID\", \"MessageTimeStamp\"");
    QCOMPARE(f.rows(readFlags),
             QStringList({"Ann|Ann's|false", "O'Brien|first|false", "O'Brien|second|true"}));
    // Nobody logged in: the message addressed to nobody.
    QVERIFY(MarkStaffMessageRead(*f, QString(), at(8)));
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT \"Read\" FROM \"Messages\" WHERE \"EmployeeID\" IS NULL")),
        QVariant(true));
    // Read already: true, and the row stays as it is.
    QVERIFY(MarkStaffMessageRead(*f, who, at(8, 0, 0, 1)));
    // Gone (deleted by another copy, say): false, nothing written.
    QVERIFY(!MarkStaffMessageRead(*f, who, at(7)));
    QCOMPARE(f.rows(readFlags),
             QStringList({"Ann|Ann's|false", "O'Brien|first|false", "O'Brien|second|true"}));
}

QTEST_GUILESS_MAIN(TestTimeClock)
#include "tst_timeclock.moc"
