// The time clock and the staff message list without windows, over real data folders with a
// clock that stands still where each test puts it.

#include "scheduling/SchedulingFixture.h"

#include "common/DateTimeConv.h"
#include "timeclock/StaffMessageList.h"
#include "timeclock/TimeClock.h"

#include <QtTest>

namespace {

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

QString iso(const QDateTime &dt)
{
    return dt.toString(Qt::ISODateWithMs);
}

void punch(DataFolder &f, const QString &who, const QVariant &start, const QVariant &end)
{
    f.add("EmployeeTime", {{QStringLiteral("EmployeeID"), who},
                           {QStringLiteral("StartTime"), start},
                           {QStringLiteral("EndTime"), end}});
}

void message(DataFolder &f, const QString &to, const QDateTime &stamp, const QString &text,
             const QVariant &read)
{
    f.add("Messages", {{QStringLiteral("EmployeeID"), to},
                       {QStringLiteral("MessageTimeStamp"), stamp},
                       {QStringLiteral("Message"), text},
                       {QStringLiteral("Read"), read}});
}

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

    void messagesUnreadFirstNewestFirst();
    void recipientIsBoundAsAValue_data();
    void recipientIsBoundAsAValue();
    void markingRead();
};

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
    // The table is back on its primary index, on the open row.
    QCOMPARE(f.dm->tblEmployeeTime.indexName(), QString());
    if (openId >= 0)
        QCOMPARE(f.dm->tblEmployeeTime.asInteger(QStringLiteral("ID")), openId);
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
    QCOMPARE(f.dm->tblEmployeeTime.state(), DataSet::State::Browse);
}

void TestTimeClock::punchOutIsNeverRefused()
{
    // Nothing scheduled and a punch-in window set: punching in is refused, punching out is not.
    DataFolder f(at(23));
    f.config->BeforeClockInWindow = 15;
    f.config->AfterClockInWindow = 10;
    f.config->CurrentLoginID = QStringLiteral("Ann");
    TimeClock out(*f);
    QCOMPARE(out.punchIn(), TimeClock::Result::OutsideWindow);
    QVERIFY(punches(f).isEmpty());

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

void TestTimeClock::loginLoop_data()
{
    QTest::addColumn<QList<int>>("results"); // dialog results in order
    QTest::addColumn<int>("clocks");         // time clock windows shown
    QTest::addColumn<int>("outcome");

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
            if (left.isEmpty()) {
                QTest::qFail("the log-in dialog was shown once too often", __FILE__, __LINE__);
                return LoginResult::Cancel;
            }
            return LoginResult(left.takeFirst());
        },
        [&shown]() { ++shown; });
    QVERIFY(left.isEmpty());
    QCOMPARE(shown, clocks);
    QCOMPARE(int(got), outcome);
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
    // One never marked either way (Read NULL) comes before all, on the server too.
    message(f, tom, at(7), QStringLiteral("never marked"), QVariant());
    QCOMPARE(listed(ListStaffMessages(*f, tom)),
             QStringList({"never marked", "a millisecond later", "new unread", "old unread",
                          "new read (read)", "old read (read)"}));
    QCOMPARE(ListStaffMessages(*f, tom).at(1).timeStamp, at(10, 0, 0, 1));
}

void TestTimeClock::recipientIsBoundAsAValue_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("single quote") << "O'Brien" << QStringList{"to O'Brien"};
    QTest::newRow("quote that would end the text") << "x' OR '1'='1" << QStringList();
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
    const QString readFlags = QStringLiteral(
        "SELECT \"EmployeeID\", \"Message\", \"Read\" FROM \"Messages\" WHERE \"EmployeeID\" "
        "IS NOT NULL ORDER BY \"EmployeeID\", \"MessageTimeStamp\"");
    QCOMPARE(f.rows(readFlags),
             QStringList({"Ann|Ann's|false", "O'Brien|first|false", "O'Brien|second|true"}));
    // Nobody logged in: the message addressed to nobody.
    QVERIFY(MarkStaffMessageRead(*f, QString(), at(8)));
    QCOMPARE(f.scalar(QStringLiteral("SELECT \"Read\" FROM \"Messages\" WHERE \"EmployeeID\" IS "
                                     "NULL")),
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
