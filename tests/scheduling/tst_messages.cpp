// Staff messages and the understaffing check over a real data folder, with a clock that stands
// still where each test puts it.

#include "SchedulingFixture.h"

#include "scheduling/StaffMessages.h"
#include "timeclock/StaffMessageList.h"

#include <QtTest>

namespace {

// Builds small businesses in a DataFolder, runs the understaffing check or posts messages
// directly, and compares the results with the rows left in the Messages table. Each test creates
// its own folder, so no rows carry over from one test to the next. Times are offsets from one
// fixed Monday, and time passes only when a test sets f.clock. A folder created without a time
// stands at 09:00 on that Monday, which the expected timestamps rely on.
const QDate Monday(2024, 5, 6);

// Negative offsets reach back before the Monday: at(-2, 23, 59, 59, 999) is the last millisecond
// of Saturday 4 May.
QDateTime at(int dayOffset, int h, int m = 0, int s = 0, int ms = 0)
{
    return QDateTime(Monday.addDays(dayOffset), QTime(h, m, s, ms));
}

// Sorting by time stamp first gives the order of posting; the recipient decides only between equal
// stamps.
QStringList messages(DataFolder &f)
{
    return f.rows(QStringLiteral("SELECT \"EmployeeID\", \"Message\" FROM \"Messages\" ORDER BY "
                                 "\"MessageTimeStamp\", \"EmployeeID\""));
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void understaffedMessageExactly();
    void onlyShortDaysWithAManagerAreReported();
    void twoManagersAndTwoDays();
    void shortageRepeatedAfterADayBetween();
    void duplicateWindow_data();
    void duplicateWindow();
    void postsInTheSameMillisecondDoNotCollide();
    void unreadCountsAnEmptyRead();
};

void TestMessages::understaffedMessageExactly()
{
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 3, QVariant(), QStringLiteral("M"),
               QStringLiteral("Front desk"));
    // Weekdays count from Sunday as 1, so 2 is Monday. One person placed out of three leaves the
    // schedule short.
    f.place(1, QStringLiteral("a"), 2);

    // The two spaces after "schedule" and the fixed "are" belong to the expected text, which is
    // compared character by character.
    const QString text = QStringLiteral(
        "The Front desk schedule  requires 3 people on Monday but only 1 are working.");
    // The arguments are the schedule's name, the people required, the weekday number and the
    // people working.
    QCOMPARE(UnderstaffedMessage(QStringLiteral("Front desk"), 3, 2, 1), text);
    QCOMPARE(CheckUnderstaffedSchedules(*f), 1);
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"EmployeeID\", \"MessageTimeStamp\", \"Message\", \"Read\" FROM "
                 "\"Messages\"")),
             QStringList({QStringLiteral("M|") + at(0, 9).toString(Qt::ISODateWithMs) +
                          QStringLiteral("|") + text + QStringLiteral("|false")}));
}

void TestMessages::onlyShortDaysWithAManagerAreReported()
{
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    const QString m = QStringLiteral("M");
    // Schedules 1 and 2 are both short of two people, but a NULL or an empty manager leaves nobody
    // to write to.
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 2, QVariant(), QVariant(),
               QStringLiteral("No manager"));
    f.schedule(2, QStringLiteral("Day"), QStringLiteral("Mo"), 2, QVariant(), QStringLiteral(""),
               QStringLiteral("Empty manager"));
    // With zero or NULL people required, having nobody placed is no shortage.
    f.schedule(3, QStringLiteral("Day"), QStringLiteral("Mo"), 0, QVariant(), m,
               QStringLiteral("Needs nobody"));
    f.schedule(4, QStringLiteral("Day"), QStringLiteral("Mo"), QVariant(), QVariant(), m,
               QStringLiteral("Needs NULL"));
    f.schedule(5, QStringLiteral("Day"), QStringLiteral("MoTu"), 1, QVariant(), m,
               QStringLiteral("Staffed"));
    f.schedule(6, QStringLiteral("Day"), QStringLiteral("Mo"), 1, QVariant(), m,
               QStringLiteral("Short"));
    f.place(5, QStringLiteral("a"), 2);
    f.place(5, QStringLiteral("b"), 3);
    // Exceptions and placements on other days do not count for the weekly template's day.
    f.exception(QStringLiteral("a"), 5, Monday, Monday, false);
    // If this exception or the Tuesday placement below counted towards Monday, schedule 6 would
    // have its one person and the message would disappear.
    f.exception(QStringLiteral("c"), 6, Monday, Monday, true);
    f.place(6, QStringLiteral("c"), 3);

    QCOMPARE(CheckUnderstaffedSchedules(*f), 1);
    QCOMPARE(
        messages(f),
        QStringList({"M|The Short schedule  requires 1 people on Monday but only 0 are working."}));
}

void TestMessages::twoManagersAndTwoDays()
{
    DataFolder f;
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    // The same shortage in two schedules with two managers, and one schedule short on two days.
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Sa"), 2, QVariant(), QStringLiteral("M1"),
               QStringLiteral("Till"));
    f.schedule(2, QStringLiteral("Day"), QStringLiteral("Sa"), 2, QVariant(), QStringLiteral("M2"),
               QStringLiteral("Till"));
    f.schedule(3, QStringLiteral("Day"), QStringLiteral("MoTu"), 1, QVariant(),
               QStringLiteral("M1"), QStringLiteral("Stock"));

    // Another message to M1 in this very millisecond: his new ones are stamped after it, one
    // millisecond apart.
    f.add("Messages", {{"EmployeeID", "M1"}, {"MessageTimeStamp", at(0, 9)}, {"Message", "hi"}});

    QCOMPARE(CheckUnderstaffedSchedules(*f), 4);
    const QString ms = at(0, 9).toString(Qt::ISODate) + QLatin1Char('.');
    QCOMPARE(
        f.rows(QStringLiteral(
            "SELECT \"EmployeeID\", \"MessageTimeStamp\", \"Message\" FROM \"Messages\" "
            "ORDER BY \"EmployeeID\", \"MessageTimeStamp\"")),
        QStringList(
            {"M1|" + ms + "000|hi",
             "M1|" + ms +
                 "001|The Till schedule  requires 2 people on Saturday but only 0 are working.",
             "M1|" + ms +
                 "002|The Stock schedule  requires 1 people on Monday but only 0 are working.",
             "M1|" + ms +
                 "003|The Stock schedule  requires 1 people on Tuesday but only 0 are working.",
             "M2|" + ms +
                 "000|The Till schedule  requires 2 people on Saturday but only 0 are working."}));
    QCOMPARE(CheckUnderstaffedSchedules(*f), 0);
}

void TestMessages::shortageRepeatedAfterADayBetween()
{
    DataFolder f(at(0, 9));
    f.shift(QStringLiteral("Day"), tv(9), tv(17));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("Mo"), 3, QVariant(), QStringLiteral("M"));
    f.place(1, QStringLiteral("a"), 2);

    QCOMPARE(CheckUnderstaffedSchedules(*f), 1); // first reported Monday 09:00
    f.clock.set(at(0, 10));
    QCOMPARE(CheckUnderstaffedSchedules(*f), 0);
    f.clock.set(at(0, 23, 59, 59, 999));
    QCOMPARE(CheckUnderstaffedSchedules(*f), 0);
    f.clock.set(at(1, 9));
    QCOMPARE(CheckUnderstaffedSchedules(*f), 0); // Tuesday: yesterday's message still counts
    f.clock.set(at(1, 23, 59, 59, 999));
    QCOMPARE(CheckUnderstaffedSchedules(*f), 0);
    // At Wednesday 00:00 "yesterday" is Tuesday, so Monday's 09:00 message has dropped out of the
    // window and the shortage is reported again.
    f.clock.set(at(2, 0));
    QCOMPARE(CheckUnderstaffedSchedules(*f), 1); // the first check on Wednesday
    // The message from midnight now holds back the next one.
    f.clock.set(at(2, 1));
    QCOMPARE(CheckUnderstaffedSchedules(*f), 0);
    QCOMPARE(
        f.rows(QStringLiteral("SELECT \"MessageTimeStamp\" FROM \"Messages\" ORDER BY 1")),
        QStringList({at(0, 9).toString(Qt::ISODateWithMs), at(2, 0).toString(Qt::ISODateWithMs)}));
}

void TestMessages::duplicateWindow_data()
{
    QTest::addColumn<QDateTime>("earlier"); // when the first message was posted
    QTest::addColumn<QString>("earlierTo");
    QTest::addColumn<QString>("earlierText");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("posted");
    const QString m = QStringLiteral("M"), text = QStringLiteral("Short on Monday");
    QTest::newRow("same moment") << at(0, 9) << m << text << at(0, 9) << false;
    // The window goes by calendar days, not hours: this message is 47 hours 59 minutes old and
    // still counts.
    QTest::newRow("start of yesterday, included")
        << at(-1, 0) << m << text << at(0, 23, 59) << false;
    // Only a millisecond over 24 hours old, yet it falls on the day before yesterday, so the text
    // is posted again.
    QTest::newRow("just before yesterday")
        << at(-2, 23, 59, 59, 999) << m << text << at(0, 0) << true;
    // Moved on by a collision in the same millisecond, or from a copy whose clock runs ahead.
    QTest::newRow("stamped after now") << at(0, 10) << m << text << at(0, 9) << false;
    QTest::newRow("other text") << at(0, 8) << m << QStringLiteral("Other") << at(0, 9) << true;
    QTest::newRow("other recipient") << at(0, 8) << QStringLiteral("N") << text << at(0, 9) << true;
}

void TestMessages::duplicateWindow()
{
    QFETCH(QDateTime, earlier);
    QFETCH(QString, earlierTo);
    QFETCH(QString, earlierText);
    QFETCH(QDateTime, now);
    QFETCH(bool, posted);
    DataFolder f(earlier);
    QVERIFY(PostStaffMessage(*f, earlierTo, earlierText));
    // In the "stamped after now" row this moves the clock backwards, from 10:00 to 09:00.
    f.clock.set(now);
    QCOMPARE(PostStaffMessage(*f, QStringLiteral("M"), QStringLiteral("Short on Monday")), posted);
    // Counting the rows ties the return value to the table: a refused message must leave nothing
    // behind.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Messages\"")).toInt(), posted ? 2 : 1);
}

void TestMessages::postsInTheSameMillisecondDoNotCollide()
{
    DataFolder f;
    QVERIFY(PostStaffMessage(*f, QStringLiteral("M"), QStringLiteral("first")));
    QVERIFY(PostStaffMessage(*f, QStringLiteral("M"), QStringLiteral("second")));
    // Stamps need to differ only within one recipient, so N's message keeps .000 although M
    // already has one there.
    QVERIFY(PostStaffMessage(*f, QStringLiteral("N"), QStringLiteral("first")));
    // Another running copy posting in the same millisecond, with a clock that agrees.
    TConfig otherConfig(&f.prompter, f.program.path(), f.userRoot.path());
    // Sharing the data path makes the second data module work on the same Messages table.
    otherConfig.DataPath = f.data.path();
    std::unique_ptr<TDM> other = f.openDataModule(otherConfig);
    QVERIFY(PostStaffMessage(*other, QStringLiteral("M"), QStringLiteral("third")));
    // The duplicate is recognised across copies, even though its stamp, .001, lies after the
    // current time.
    QVERIFY(!PostStaffMessage(*other, QStringLiteral("M"), QStringLiteral("second")));

    // Qt::ISODate leaves out the milliseconds, so each expected row can add its own.
    const QString ms = at(0, 9).toString(Qt::ISODate);
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT \"EmployeeID\", \"MessageTimeStamp\", \"Message\" FROM \"Messages\" "
                 "ORDER BY \"EmployeeID\", \"MessageTimeStamp\"")),
             QStringList({"M|" + ms + ".000|first", "M|" + ms + ".001|second",
                          "M|" + ms + ".002|third", "N|" + ms + ".000|first"}));
}

void TestMessages::unreadCountsAnEmptyRead()
{
    DataFolder f;
    f.config->CurrentLoginID = QStringLiteral("M");
    auto message = [&f](const char *to, int minute, const QVariant &read) {
        f.add("Messages", {{"EmployeeID", to},
                           {"MessageTimeStamp", at(0, 8, minute)},
                           {"Message", "hello"},
                           {"Read", read}});
    };
    QVERIFY(!HasUnreadMessages(*f));
    message("M", 2, true);
    message("N", 3, false);
    QVERIFY(!HasUnreadMessages(*f));
    message("M", 4, false);
    QVERIFY(HasUnreadMessages(*f));
    QCOMPARE(CountUnreadMessages(*f, QStringLiteral("M")), 1);
    // An empty Read is unread, as the Messages window lists it.
    message("M", 1, QVariant());
    QCOMPARE(CountUnreadMessages(*f, QStringLiteral("M")), 2);
    f.config->CurrentLoginID = QStringLiteral("O");
    message("O", 5, QVariant());
    QVERIFY(HasUnreadMessages(*f));
    // The Messages window's list by the same rule, on the server too (which would sort an empty
    // Read last): unread first, newest first.
    QStringList listed;
    for (const StaffMessage &m : ListStaffMessages(*f, QStringLiteral("M")))
        listed << m.timeStamp.toString(QStringLiteral("mm")) + (m.read ? "r" : "u");
    QCOMPARE(listed, QStringList({"04u", "01u", "02r"}));
    // A message posted the ordinary way is unread.
    DataFolder g;
    g.config->CurrentLoginID = QStringLiteral("M");
    QVERIFY(PostStaffMessage(*g, QStringLiteral("M"), QStringLiteral("hello")));
    QVERIFY(HasUnreadMessages(*g));
    g.config->CurrentLoginID = QStringLiteral("N");
    QVERIFY(!HasUnreadMessages(*g));
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
