#include "calendar/IcsWriter.h"

#include <QTimeZone>
#include <QUrl>

#include <libical/ical.h>

#include <memory>

namespace IcsWriter {

namespace {

// Freeing a component frees its children too. One that has been added to a parent must therefore
// be released from its Component, or it would be freed twice.
struct ComponentFree
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Copies the clock reading only: the zone of the QDateTime and its milliseconds are dropped. With
// no zone set, libical writes the time without a "Z"; is_date = 0 keeps midnight a date with a
// time.
icaltimetype localTime(const QDateTime &at)
{
    icaltimetype t = icaltime_null_time();
    t.year = at.date().year();
    t.month = at.date().month();
    t.day = at.date().day();
    t.hour = at.time().hour();
    t.minute = at.time().minute();
    t.second = at.time().second();
    t.is_date = 0;
    return t;
}

// The value is converted before its fields are copied; setting the UTC zone then makes libical
// write the trailing "Z".
icaltimetype utcTime(const QDateTime &at)
{
    icaltimetype t = localTime(at.toUTC());
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

bool isUtc(const QByteArray &zoneId)
{
    return zoneId == "UTC" || zoneId == "Etc/UTC" || zoneId == "Etc/GMT" || zoneId == "GMT" ||
           zoneId == "Etc/Universal" || zoneId == "Etc/Zulu";
}

// One observance of a VTIMEZONE: from its onset (local time before it) on, the offset `to`.
icalcomponent *observance(bool daylight, const QString &name, int from, int to,
                          const QDateTime &onsetLocal)
{
    icalcomponent *c =
        icalcomponent_new(daylight ? ICAL_XDAYLIGHT_COMPONENT : ICAL_XSTANDARD_COMPONENT);
    if (!name.isEmpty())
        icalcomponent_add_property(c, icalproperty_new_tzname(name.toUtf8().constData()));
    icalcomponent_add_property(c, icalproperty_new_tzoffsetfrom(from));
    icalcomponent_add_property(c, icalproperty_new_tzoffsetto(to));
    icalcomponent_add_property(c, icalproperty_new_dtstart(localTime(onsetLocal)));
    return c;
}

// The zone's VTIMEZONE for the exported dates, from the system's time zone data (the same data
// the event times come from), named by its plain IANA ID: the offset in force when the period
// starts, then each change within it, each a STANDARD or a DAYLIGHT observance as it is.
Component zoneComponent(const QByteArray &zoneId, const QDate &first, const QDate &last)
{
    if (zoneId.isEmpty() || isUtc(zoneId))
        return nullptr;
    const QTimeZone zone(zoneId);
    if (!zone.isValid())
        return nullptr;
    // A day either side: the first event may start the evening before in UTC, the last may end
    // the morning after.
    const QDateTime from(first.addDays(-2), QTime(0, 0), Qt::UTC);
    const QDateTime to(last.addDays(2), QTime(0, 0), Qt::UTC);
    Component vtz(icalcomponent_new(ICAL_VTIMEZONE_COMPONENT));
    icalcomponent_add_property(vtz.get(), icalproperty_new_tzid(zoneId.constData()));
    const QTimeZone::OffsetData start = zone.offsetData(from);
    const QDateTime startLocal = from.toOffsetFromUtc(start.offsetFromUtc);
    icalcomponent_add_component(vtz.get(),
                                observance(zone.isDaylightTime(from), start.abbreviation,
                                           start.offsetFromUtc, start.offsetFromUtc,
                                           QDateTime(startLocal.date(), startLocal.time())));
    int before = start.offsetFromUtc;
    for (const QTimeZone::OffsetData &t : zone.transitions(from, to)) {
        const QDateTime onset = t.atUtc.toOffsetFromUtc(before);
        icalcomponent_add_component(vtz.get(), observance(t.daylightTimeOffset != 0, t.abbreviation,
                                                          before, t.offsetFromUtc,
                                                          QDateTime(onset.date(), onset.time())));
        before = t.offsetFromUtc;
    }
    return vtz;
}

// Writes one of three forms. For 22:00 on 3 March 2025 they are 20250303T220000Z in UTC, the same
// digits without "Z" plus a TZID parameter when the zone is in the file, and the bare digits when
// it is not.
icalproperty *timeProperty(icalproperty *(*make)(icaltimetype), const QDateTime &at,
                           const QByteArray &zoneId, bool withZone)
{
    // The clock reading is labelled as UTC, not converted: 22:00 stays 22:00 whatever zone the
    // computer is in.
    if (isUtc(zoneId))
        return make(utcTime(QDateTime(at.date(), at.time(), Qt::UTC)));
    icalproperty *p = make(localTime(at));
    if (withZone)
        icalproperty_add_parameter(p, icalparameter_new_tzid(zoneId.constData()));
    return p;
}

// TEXT as RFC 5545 writes it.
QByteArray escapedText(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\' || c == ';' || c == ',')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c != '\r')
            out += c;
    }
    return out;
}

// A content line folded at 75 octets, never inside a character, ending in CRLF.
QByteArray foldedLine(const QByteArray &line)
{
    QByteArray out;
    int width = 0;
    for (int i = 0; i < line.size(); ++i) {
        const bool continuation = (uchar(line.at(i)) & 0xC0) == 0x80;
        if (width >= 74 && !continuation) {
            out += "\r\n ";
            width = 1;
        }
        out += line.at(i);
        ++width;
    }
    return out + "\r\n";
}

} // namespace

// Employee "A B", schedule 7, on 3 March 2025 gives "20250303-7-A%20B@rostavo". Changing this
// format would make calendar programs take events they already hold for new ones.
QString eventUid(const QString &employeeId, int scheduleId, const QDate &date)
{
    // The ID may hold any character; percent-encoding keeps the UID plain ASCII and unambiguous.
    return date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
           QString::number(scheduleId) + QLatin1Char('-') +
           QString::fromLatin1(QUrl::toPercentEncoding(employeeId)) + QStringLiteral("@rostavo");
}

QByteArray calendarText(const Calendar &cal)
{
    Component root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(root.get(), icalproperty_new_prodid("-//Orvanta//Rostavo//EN"));
    icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(root.get(), icalproperty_new_calscale("GREGORIAN"));
    // No METHOD: a file to import is no scheduling message (PUBLISH would ask for an ORGANIZER
    // in every event).

    Component vtz = zoneComponent(cal.zoneId, cal.first, cal.last);
    const bool withZone = bool(vtz);
    if (vtz)
        icalcomponent_add_component(root.get(), vtz.release());

    const icaltimetype stamp = utcTime(cal.stamp);
    for (const WorkCalendar::WorkEvent &e : cal.events) {
        icalcomponent *ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(
            ev, icalproperty_new_uid(
                    eventUid(e.employeeId, e.scheduleId, e.date).toUtf8().constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
        icalcomponent_add_property(
            ev, timeProperty(icalproperty_new_dtstart, e.startsAt(), cal.zoneId, withZone));
        icalcomponent_add_property(
            ev, timeProperty(icalproperty_new_dtend, e.endsAt(), cal.zoneId, withZone));
        icalcomponent_add_property(ev, icalproperty_new_summary(e.summary.toUtf8().constData()));
        if (!e.description.isEmpty())
            icalcomponent_add_property(
                ev, icalproperty_new_description(e.description.toUtf8().constData()));
        icalcomponent_add_component(root.get(), ev);
    }

    char *text = icalcomponent_as_ical_string_r(root.get());
    QByteArray out(text);
    icalmemory_free_buffer(text);
    // The calendar's name where a program shows one, an extension most of them read. libical
    // writes an extension's value unescaped, so the line is ours: text with "\\", ";", "," and
    // line breaks escaped (an ID may hold them), folded as RFC 5545 asks.
    const int at = int(out.indexOf("BEGIN:VTIMEZONE"));
    const int before = at >= 0 ? at : int(out.indexOf("BEGIN:VEVENT"));
    out.insert(
        before >= 0 ? before : int(out.lastIndexOf("END:VCALENDAR")),
        foldedLine("X-WR-CALNAME:" + escapedText(QStringLiteral("Rostavo: ") + cal.employeeId)));
    return out;
}

} // namespace IcsWriter
