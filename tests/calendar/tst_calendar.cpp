// Calendar export: an employee's work on real dates as an iCalendar file. The fixture week's file
// is compared with a golden file (DTSTAMP masked) and parsed back with libical; exceptions and a
// shift past midnight are checked on the parsed events.
//
//   Shifts     Day 08:00-16:00, Late 16:00-22:00, Night 22:00-06:00
//   Schedules  1 "Front desk" Day Mo..Fr, 2 "Night watch" Night Sa, 3 "Bar, late; close" Late Fr
//   "Ann Lee"  Front desk Monday (comment) and Wednesday, Bar Friday (two-line comment), Night
//              watch Saturday
//   Bob        Front desk Monday
// Fixture week: Sunday 5 May .. Saturday 11 May 2024; the exception week follows it.

#include "scheduling/SchedulingFixture.h"

#include "calendar/CalendarExport.h"
#include "calendar/IcsWriter.h"
#include "calendar/WorkCalendar.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

#include "support/IcsCheck.h"

#include <libical/ical.h>

namespace {

const QString Ann = QStringLiteral("Ann Lee");
const QByteArray Berlin = "Europe/Berlin";

// Day numbers in place() count from Sunday as 1, so 2 is Monday, 4 Wednesday, 6 Friday and 7
// Saturday. The placements carry no date: they are a weekly template, which is why the tests can
// export any week or month from them.
void business(DataFolder &f)
{
    f.shift(QStringLiteral("Day"), tv(8), tv(16));
    f.shift(QStringLiteral("Late"), tv(16), tv(22));
    // An end earlier than the start means the shift runs past midnight, here eight hours by the
    // clock.
    f.shift(QStringLiteral("Night"), tv(22), tv(6));
    f.schedule(1, QStringLiteral("Day"), QStringLiteral("MoTuWeThFr"), 2, {}, {},
               QStringLiteral("Front desk"));
    f.schedule(2, QStringLiteral("Night"), QStringLiteral("Sa"), 1, {}, {},
               QStringLiteral("Night watch"));
    // The comma and the semicolon are there on purpose: iCalendar text has to escape both.
    f.schedule(3, QStringLiteral("Late"), QStringLiteral("Fr"), 1, {}, {},
               QStringLiteral("Bar, late; close"));
    f.employee(Ann, 0, 40);
    f.employee(QStringLiteral("Bob"), 0, 40);
    f.place(1, Ann, 2);
    f.place(1, Ann, 4);
    f.place(3, Ann, 6);
    f.place(2, Ann, 7);
    f.place(1, QStringLiteral("Bob"), 2);
    // Limited to Ann's Monday, so that her Wednesday event has no comment and Bob's row stays
    // without one.
    f.exec(QStringLiteral("UPDATE ScheduledEmployees SET Comment = ? WHERE EmployeeID = ? AND "
                          "ScheduleID = 1 AND Day = 2"),
           {QStringLiteral("Keys at reception"), Ann});
    // Schedule 3 has one placement, Ann's Friday, so the schedule number is enough to find it. The
    // line break in the text is real and must survive the export.
    f.exec(QStringLiteral("UPDATE ScheduledEmployees SET Comment = ? WHERE ScheduleID = 3"),
           {QStringLiteral("Close up\nCount the till")});
}

// Lets unique_ptr own a libical tree. Freeing the root frees the components and properties below
// it, so pointers taken from the tree must not be used after their root is gone.
struct ComponentFree
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// One VEVENT as libical reads it back, its times as moments (UTC seconds).
struct ParsedEvent
{
    // tzid is taken from DTSTART alone and stays empty when that has no TZID parameter, as with
    // UTC and floating times.
    QString uid, summary, description, tzid;
    qint64 start = 0, end = 0;
};

// Turns a DTSTART or DTEND into seconds since 1970. With a TZID the zone is looked up in the file,
// so 08:00 in Berlin on 6 May 2024 becomes 06:00 UTC; a time marked as UTC uses the UTC zone. A
// floating time has neither, so the zone stays null and the clock time is converted without a
// shift.
qint64 momentOf(icalcomponent *root, icalproperty *p)
{
    icaltimetype t = icalproperty_get_dtstart(p); // the same reader serves DTEND
    if (icalproperty_isa(p) == ICAL_DTEND_PROPERTY)
        t = icalproperty_get_dtend(p);
    icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    icaltimezone *zone = nullptr;
    if (tzid)
        zone = icalcomponent_get_timezone(root, icalparameter_get_tzid(tzid));
    else if (icaltime_is_utc(t))
        zone = icaltimezone_get_utc_timezone();
    return qint64(icaltime_as_timet_with_zone(t, zone));
}

// Parses the text with libical; fails the test on anything it cannot read.
QList<ParsedEvent> parse(const QByteArray &text, Component *keep = nullptr)
{
    QList<ParsedEvent> events;
    // Every file written is a valid calendar, as libical's checks see it.
    const QStringList problems = IcsCheck::problems(text);
    if (!problems.isEmpty()) {
        QTest::qFail(qPrintable(problems.join(QStringLiteral("; "))), __FILE__, __LINE__);
        return events;
    }
    Component root(icalparser_parse_string(text.constData()));
    if (!root) {
        QTest::qFail("libical could not parse the file", __FILE__, __LINE__);
        return events;
    }
    if (icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
        QTest::qFail("the file is no VCALENDAR", __FILE__, __LINE__);
        return events;
    }
    for (icalcomponent *ev = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
         ev; ev = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
        ParsedEvent e;
        e.uid = QString::fromUtf8(icalcomponent_get_uid(ev));
        e.summary = QString::fromUtf8(icalcomponent_get_summary(ev));
        const char *description = icalcomponent_get_description(ev);
        e.description = description ? QString::fromUtf8(description) : QString();
        icalproperty *start = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
        icalproperty *end = icalcomponent_get_first_property(ev, ICAL_DTEND_PROPERTY);
        if (!start || !end) {
            QTest::qFail("an event without DTSTART or DTEND", __FILE__, __LINE__);
            return events;
        }
        if (icalparameter *tz = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER))
            e.tzid = QString::fromUtf8(icalparameter_get_tzid(tz));
        e.start = momentOf(root.get(), start);
        e.end = momentOf(root.get(), end);
        events << e;
    }
    if (keep)
        *keep = std::move(root);
    return events;
}

// The expected moment, worked out by Qt and not by libical, so the two sides of a comparison come
// from different time zone code. In summer Berlin is two hours ahead of UTC, in winter one.
qint64 berlin(const QDate &d, const QTime &t)
{
    return QDateTime(d, t, QTimeZone(Berlin)).toSecsSinceEpoch();
}

// Builds the calendar straight from WorkCalendar and IcsWriter, without CalendarExport and its
// checks, so no file is written. The dates are both inclusive: a first equal to last exports that
// one day.
QByteArray exportOf(DataFolder &f, const QString &employee, const QDate &first, const QDate &last,
                    const QByteArray &zone = Berlin)
{
    IcsWriter::Calendar cal;
    cal.employeeId = employee;
    cal.first = first;
    cal.last = last;
    cal.zoneId = zone;
    // The time stamp comes from the fixture's clock, which a test can move on to get a later
    // export of the same data.
    cal.stamp = f.clock.now();
    cal.events = WorkCalendar::workEvents(*f, employee, first, last);
    return IcsWriter::calendarText(cal);
}

// Brings an export into the form the golden file is kept in: plain line feeds and no real time
// stamps. The multiline option lets ^ and $ match at each line, so the DTSTAMP of every event is
// masked and not just the first. Writing and comparing the golden file both go through here and
// must keep doing so.
QByteArray masked(QByteArray text)
{
    text.replace("\r\n", "\n");
    return QString::fromUtf8(text)
        .replace(
            QRegularExpression(QStringLiteral("^DTSTAMP:.*$"), QRegularExpression::MultilineOption),
            QStringLiteral("DTSTAMP:(masked)"))
        .toUtf8();
}

QString goldenPath()
{
    // Read when the test runs. If the variable is not set, the path lacks its base folder and the
    // open check in the golden test reports the path it tried.
    return qEnvironmentVariable("ROSTAVO_TEST_DATA") +
           QStringLiteral("/calendar_week/expected.ics");
}

} // namespace

class TestCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureWeekMatchesTheGoldenFile();
    void fixtureWeekParsesBackWithItsEvents();
    void exceptionWeekAppliesExceptionsAsTheViews();
    void nightShiftEndsTheNextDay();
    void reExportKeepsTheUids();
    void utcAndUnknownZones_data();
    void utcAndUnknownZones();
    void refusals_data();
    void refusals();
    void everyEmployeeGetsASafeFileOfHisOwn();
    void zoneBlockAndNameAreValid();
    void failedWriteLeavesTheEarlierFile();
};

void TestCalendar::fixtureWeekMatchesTheGoldenFile()
{
    DataFolder f;
    business(f);
    const QByteArray text = exportOf(f, Ann, QDate(2024, 5, 5), QDate(2024, 5, 11));
    // RFC 5545: every line ends in CRLF, none is longer than 75 octets.
    for (const QByteArray &line : text.split('\n')) {
        // Splitting at the line feed leaves an empty piece after the last line end.
        if (line.isEmpty())
            continue;
        QVERIFY2(line.endsWith('\r'), line.constData());
        // The carriage return is still part of the piece and is not counted: a full line has 76
        // bytes here, 75 of them content. The limit is in bytes, so a letter that takes two bytes
        // in UTF-8 counts twice.
        QVERIFY2(line.size() - 1 <= 75, line.constData());
    }
    // With this variable set the golden file is rewritten from the present output and then read
    // back below, so the comparison passes in such a run and says nothing about the content. The
    // new file has to be looked over by hand.
    if (qEnvironmentVariableIsSet("ROSTAVO_UPDATE_GOLDEN")) {
        // Lives only in this block, so it is closed and its data written out before the file is
        // opened again for reading.
        QFile out(goldenPath());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(masked(text));
    }
    QFile golden(goldenPath());
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(goldenPath()));
    QCOMPARE(QString::fromUtf8(masked(text)), QString::fromUtf8(golden.readAll()));
}

void TestCalendar::fixtureWeekParsesBackWithItsEvents()
{
    DataFolder f;
    business(f);
    // Keeps the parsed tree alive, as the time zone component below points into it.
    Component root;
    const QList<ParsedEvent> events =
        parse(exportOf(f, Ann, QDate(2024, 5, 5), QDate(2024, 5, 11)), &root);
    // Monday, Wednesday, Friday and Saturday. The count is checked first because a failure ends
    // the test here, before at() could go past the end of the list.
    QCOMPARE(events.size(), 4);
    // The zone goes with the file under its plain IANA name.
    icalcomponent *vtz = icalcomponent_get_first_component(root.get(), ICAL_VTIMEZONE_COMPONENT);
    QVERIFY(vtz);
    QCOMPARE(QString::fromUtf8(
                 icalproperty_get_tzid(icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))),
             QStringLiteral("Europe/Berlin"));

    const ParsedEvent &mon = events.at(0);
    QCOMPARE(mon.summary, QStringLiteral("Front desk"));
    QCOMPARE(mon.description, QStringLiteral("Keys at reception"));
    QCOMPARE(mon.tzid, QStringLiteral("Europe/Berlin"));
    QCOMPARE(mon.start, berlin(QDate(2024, 5, 6), QTime(8, 0)));
    QCOMPARE(mon.end, berlin(QDate(2024, 5, 6), QTime(16, 0)));
    // The UID is made of the date, the schedule number and the employee's ID, with the space
    // written as %20.
    QCOMPARE(mon.uid, QStringLiteral("20240506-1-Ann%20Lee@rostavo"));

    const ParsedEvent &wed = events.at(1);
    QCOMPARE(wed.summary, QStringLiteral("Front desk"));
    // Ann's comment belongs to her Monday on the same schedule and must not turn up on the
    // Wednesday.
    QVERIFY(wed.description.isEmpty());
    QCOMPARE(wed.start, berlin(QDate(2024, 5, 8), QTime(8, 0)));

    // Commas, semicolons and line breaks survive the escaping.
    const ParsedEvent &fri = events.at(2);
    QCOMPARE(fri.summary, QStringLiteral("Bar, late; close"));
    QCOMPARE(fri.description, QStringLiteral("Close up\nCount the till"));
    QCOMPARE(fri.start, berlin(QDate(2024, 5, 10), QTime(16, 0)));
    QCOMPARE(fri.end, berlin(QDate(2024, 5, 10), QTime(22, 0)));

    QCOMPARE(events.at(3).summary, QStringLiteral("Night watch"));
    QSet<QString> uids;
    for (const ParsedEvent &e : events)
        uids.insert(e.uid);
    // The set drops duplicates, so equal sizes mean that no two events share a UID.
    QCOMPARE(uids.size(), events.size());
}

// Lays exceptions over the weekly template. In the calls below, the first flag says whether the
// person works or is off, and the second, given just once, whether the exception is approved. The
// template gives Monday, Wednesday, Friday and Saturday; the exceptions add Tuesday and a Saturday
// Bar shift and take Wednesday away, which leaves five events.
void TestCalendar::exceptionWeekAppliesExceptionsAsTheViews()
{
    DataFolder f;
    business(f);
    // Monday 13: a working exception on a day the template works already adds nothing.
    f.exception(Ann, 1, QDate(2024, 5, 13), QDate(2024, 5, 13), true);
    // Tuesday 14: an extra day, with its reason and comments.
    f.exception(Ann, 1, QDate(2024, 5, 14), QDate(2024, 5, 14), true);
    // Only one exception starts on the 14th, so the date alone picks the right row.
    f.exec(QStringLiteral("UPDATE Exceptions SET Reason = ?, Comments = ? WHERE DateFrom = ?"),
           {QStringLiteral("Cover for Bob"), QStringLiteral("Swap agreed"),
            QStringLiteral("2024-05-14")});
    // Wednesday 15: a day off takes the work period away.
    f.exception(Ann, 1, QDate(2024, 5, 15), QDate(2024, 5, 15), false);
    // Thursday 16: not approved, so nothing; Friday 17: a day off from another schedule leaves
    // the Bar alone; Bob's exceptions are his own.
    f.exception(Ann, 1, QDate(2024, 5, 16), QDate(2024, 5, 16), true, false);
    f.exception(Ann, 1, QDate(2024, 5, 17), QDate(2024, 5, 17), false);
    // Covers the whole exported week, so Ann would get extra Front desk days if the employee were
    // not taken into account.
    f.exception(QStringLiteral("Bob"), 1, QDate(2024, 5, 12), QDate(2024, 5, 18), true);
    // Saturday 18 .. Monday 20: a working exception past the exported dates is cut at the last.
    f.exception(Ann, 3, QDate(2024, 5, 18), QDate(2024, 5, 20), true);

    // The period ends on Saturday the 18th. Of the three-day exception above only that day
    // remains, and it takes the Bar's hours although the Bar's template runs on Fridays alone.
    const QList<ParsedEvent> events =
        parse(exportOf(f, Ann, QDate(2024, 5, 12), QDate(2024, 5, 18)));
    QStringList got;
    // Shown in Berlin time, so that the list reads as the clock times of the shifts and not as
    // UTC.
    for (const ParsedEvent &e : events)
        got << QDateTime::fromSecsSinceEpoch(e.start, QTimeZone(Berlin))
                       .toString(QStringLiteral("ddd d HH:mm"), QCalendar()) +
                   QLatin1Char(' ') + e.summary;
    // The weekday names are produced by Qt on both sides, so the test does not spell them out. The
    // order counts too: on the 18th the 16:00 shift comes before the one at 22:00.
    QCOMPARE(got,
             (QStringList{
                 QDate(2024, 5, 13).toString(QStringLiteral("ddd")) + " 13 08:00 Front desk",
                 QDate(2024, 5, 14).toString(QStringLiteral("ddd")) + " 14 08:00 Front desk",
                 QDate(2024, 5, 17).toString(QStringLiteral("ddd")) + " 17 16:00 Bar, late; close",
                 QDate(2024, 5, 18).toString(QStringLiteral("ddd")) + " 18 16:00 Bar, late; close",
                 QDate(2024, 5, 18).toString(QStringLiteral("ddd")) + " 18 22:00 Night watch",
             }));
    // The reason comes first and the comments follow on a line of their own.
    QCOMPARE(events.at(1).description, QStringLiteral("Cover for Bob\nSwap agreed"));
    // A day added by an exception gets its UID by the same pattern as a template day.
    QCOMPARE(events.at(1).uid, QStringLiteral("20240514-1-Ann%20Lee@rostavo"));
}

void TestCalendar::nightShiftEndsTheNextDay()
{
    DataFolder f;
    business(f);
    // Saturday 30 March 2024: the night the clocks go forward in Berlin, 22:00 to 06:00 is seven
    // hours of real time.
    const QList<ParsedEvent> events =
        parse(exportOf(f, Ann, QDate(2024, 3, 30), QDate(2024, 3, 30)));
    // One date is exported, and the shift belongs to the day it starts on, although it ends on the
    // 31st, outside the period.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).summary, QStringLiteral("Night watch"));
    QCOMPARE(events.at(0).start, berlin(QDate(2024, 3, 30), QTime(22, 0)));
    QCOMPARE(events.at(0).end, berlin(QDate(2024, 3, 31), QTime(6, 0)));
    // 22:00 in winter time is 21:00 UTC and 06:00 in summer time is 04:00 UTC, which makes seven
    // hours or 25200 seconds.
    QCOMPARE(events.at(0).end - events.at(0).start, qint64(7 * 3600));
    // An ordinary Saturday: eight hours, ending on Sunday.
    const QList<ParsedEvent> may = parse(exportOf(f, Ann, QDate(2024, 5, 11), QDate(2024, 5, 11)));
    QCOMPARE(may.size(), 1);
    // No clock change here: 20:00 UTC to 04:00 UTC.
    QCOMPARE(may.at(0).end, berlin(QDate(2024, 5, 12), QTime(6, 0)));
}

// A calendar program recognises an event it already has by its UID. The UIDs must therefore depend
// on neither the time of the export nor the comments, both of which change between the two exports
// here.
void TestCalendar::reExportKeepsTheUids()
{
    DataFolder f;
    business(f);
    // Makes a fresh export with each call, so the second call sees the changed clock and comments.
    const auto uids = [&f]() {
        QStringList out;
        for (const ParsedEvent &e : parse(exportOf(f, Ann, QDate(2024, 5, 1), QDate(2024, 5, 31))))
            out << e.uid;
        return out;
    };
    const QStringList before = uids();
    // May 2024 gives Ann 18 events: four Mondays, five Wednesdays, five Fridays and four
    // Saturdays. The bound only makes sure that the comparison below has something to compare.
    QVERIFY(before.size() > 10);
    f.clock.set(f.clock.now().addDays(3));
    f.exec(QStringLiteral("UPDATE ScheduledEmployees SET Comment = 'Changed'"));
    QCOMPARE(uids(), before);
    // Bob works the same schedule on the same Monday as Ann, so the employee is all that can tell
    // the two UIDs apart.
    QVERIFY(!before.contains(IcsWriter::eventUid(QStringLiteral("Bob"), 1, QDate(2024, 5, 6))));
}

// UTC times end in Z. For a zone that is unknown or not given, the start is written as a floating
// time, with neither Z nor TZID, which a calendar program reads as its own local time.
void TestCalendar::utcAndUnknownZones_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("startLine");
    QTest::newRow("utc") << QByteArray("UTC") << QStringLiteral("DTSTART:20240506T080000Z");
    QTest::newRow("unknown: floating")
        << QByteArray("Nowhere/Atlantis") << QStringLiteral("DTSTART:20240506T080000");
    QTest::newRow("none: floating") << QByteArray() << QStringLiteral("DTSTART:20240506T080000");
}

void TestCalendar::utcAndUnknownZones()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, startLine);
    DataFolder f;
    business(f);
    const QByteArray text = exportOf(f, Ann, QDate(2024, 5, 6), QDate(2024, 5, 6), zone);
    // Whole lines are compared. A search within the text would find the floating form inside the
    // UTC line as well, since the two differ only in the final Z.
    QVERIFY2(QString::fromUtf8(text).split(QStringLiteral("\r\n")).contains(startLine), text);
    QVERIFY(!text.contains("VTIMEZONE"));
    QCOMPARE(parse(text).size(), 1);
}

void TestCalendar::refusals_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field");
    const QDate may1(2024, 5, 1), may31(2024, 5, 31);
    using F = CalendarExport::Field;
    QTest::newRow("no employee") << "" << may1 << may31 << "a.ics"
                                 << "Choose an employee." << int(F::Employee);
    QTest::newRow("no first date") << Ann << QDate() << may31 << "a.ics"
                                   << "Enter the first date of the period." << int(F::First);
    QTest::newRow("backwards") << Ann << may31 << may1 << "a.ics"
                               << "The first date is later than the last date." << int(F::Last);
    QTest::newRow("too long") << Ann << may1 << may1.addYears(6) << "a.ics"
                              << "The period is too long: export at most five years at a time."
                              << int(F::Last);
    QTest::newRow("no file") << Ann << may1 << may31 << " "
                             << "Choose a file to write." << int(F::Path);
    QTest::newRow("unknown") << "Zed" << may1 << may31 << "a.ics"
                             << "There is no employee \"Zed\"." << int(F::Employee);
    QTest::newRow("letter case counts") << "ann lee" << may1 << may31 << "a.ics"
                                        << "There is no employee \"ann lee\"." << int(F::Employee);
    // "--all" stands for every employee here.
    QTest::newRow("all into a file") << "--all" << may1 << may31 << "existing.ics"
                                     << "%1 is not a folder." << int(F::Path);
}

void TestCalendar::refusals()
{
    QFETCH(QString, employee);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(int, field);
    DataFolder f;
    business(f);
    TestFolder out;
    QFile existing(out.path() + QStringLiteral("existing.ics"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("BEGIN:VCALENDAR\r\n");
    existing.close();
    const bool everyone = employee == QLatin1String("--all");
    CalendarExport::Request r{everyone ? QString() : employee,
                              first,
                              last,
                              file.trimmed().isEmpty() ? file : out.path() + file,
                              Berlin,
                              everyone};
    const CalendarExport::Result result = CalendarExport::exportCalendar(*f, r);
    QVERIFY(!result.ok);
    QCOMPARE(result.message, message.contains(QStringLiteral("%1"))
                                 ? message.arg(QDir::toNativeSeparators(r.path))
                                 : message);
    QCOMPARE(int(result.field), field);
    QVERIFY(result.files.isEmpty());
    // Nothing was written, and the file that was there is as it was.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("existing.ics")});
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("BEGIN:VCALENDAR\r\n"));
}

void TestCalendar::everyEmployeeGetsASafeFileOfHisOwn()
{
    DataFolder f;
    business(f);
    // IDs that would name other places, or the same file, if taken as they are.
    f.employee(QStringLiteral("../evil"), 0, 40);
    f.employee(QStringLiteral("a/b"), 0, 40);
    f.employee(QStringLiteral("a_b"), 0, 40);
    f.place(1, QStringLiteral("../evil"), 3);
    TestFolder root;
    const QString folder = root.path() + QStringLiteral("calendars/out");
    const CalendarExport::Request r{
        QString(), QDate(2024, 5, 5), QDate(2024, 5, 11), folder, Berlin, true};
    const CalendarExport::Result result = CalendarExport::exportCalendar(*f, r);
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.events, 4 + 1 + 1);
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    QCOMPARE(names, (QStringList{"Ann Lee.ics", "Bob.ics", "_._evil.ics", "a_b-2.ics", "a_b.ics"}));
    // Nothing outside the folder.
    QCOMPARE(QDir(root.path() + QStringLiteral("calendars")).entryList(QDir::Files), QStringList());
    QFile evil(folder + QStringLiteral("/_._evil.ics"));
    QVERIFY(evil.open(QIODevice::ReadOnly));
    const QList<ParsedEvent> events = parse(evil.readAll());
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).uid, QStringLiteral("20240507-1-..%2Fevil@rostavo"));
    QCOMPARE(
        CalendarExport::summary(r, result),
        QStringLiteral("Wrote 5 files (6 events) to %1.").arg(QDir::toNativeSeparators(folder)));
}

void TestCalendar::failedWriteLeavesTheEarlierFile()
{
    DataFolder f;
    business(f);
    TestFolder out;
    const QString file = out.path() + QStringLiteral("ann.ics");
    CalendarExport::Request r{Ann, QDate(2024, 5, 5), QDate(2024, 5, 11), file, Berlin};
    QVERIFY(CalendarExport::exportCalendar(*f, r).ok);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    // Closed so that the test holds no handle on the file during the second export, and so that it
    // can be opened again at the end.
    written.close();
    QCOMPARE(parse(before).size(), 4);

    // A path that cannot be written (its folder is that very file): the export says so and the
    // file stays whole.
    r.path = file + QStringLiteral("/inner.ics");
    // The longer period would give different content, so the final comparison would notice if
    // anything had been written to the first file.
    r.last = QDate(2024, 5, 31);
    const CalendarExport::Result result = CalendarExport::exportCalendar(*f, r);
    QVERIFY(!result.ok);
    // Only the start of the message is fixed; what follows the path is left open.
    QVERIFY2(result.message.startsWith(QStringLiteral("Could not write ") +
                                       QDir::toNativeSeparators(r.path)),
             qPrintable(result.message));
    QCOMPARE(int(result.field), int(CalendarExport::Field::Path));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), before);
}

void TestCalendar::zoneBlockAndNameAreValid()
{
    // Across the change to summer time the zone block holds the winter offset it starts in and
    // the change, each as the kind of observance it is; the calendar's name is escaped text.
    DataFolder f;
    business(f);
    f.employee(QStringLiteral("O,Neil;x"), 0, 40);
    const QByteArray text =
        exportOf(f, QStringLiteral("O,Neil;x"), QDate(2024, 3, 25), QDate(2024, 4, 5));
    QCOMPARE(IcsCheck::problems(text), QStringList());
    QVERIFY2(text.contains("\r\nX-WR-CALNAME:Rostavo: O\\,Neil\\;x\r\nBEGIN:VTIMEZONE"),
             text.constData());
    QVERIFY(!text.contains("METHOD:"));
    const QByteArray zone =
        text.mid(text.indexOf("BEGIN:VTIMEZONE"),
                 text.indexOf("END:VTIMEZONE") - text.indexOf("BEGIN:VTIMEZONE"));
    QVERIFY2(
        zone.contains("BEGIN:STANDARD\r\nTZNAME:CET\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100"),
        zone.constData());
    QVERIFY2(zone.contains("BEGIN:DAYLIGHT\r\nTZNAME:CEST\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200"
                           "\r\nDTSTART:20240331T020000"),
             zone.constData());
    // In summer alone, one DAYLIGHT observance.
    const QByteArray summer =
        exportOf(f, QStringLiteral("O,Neil;x"), QDate(2024, 5, 6), QDate(2024, 5, 12));
    QCOMPARE(IcsCheck::problems(summer), QStringList());
    QVERIFY(
        summer.contains("BEGIN:DAYLIGHT\r\nTZNAME:CEST\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0200"));
    QVERIFY(!summer.contains("BEGIN:STANDARD"));
}

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
