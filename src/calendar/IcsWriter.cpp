/*
 * Builds a tree of libical components for one employee's events and turns it into bytes. The zone
 * is settled first, because whether a VTIMEZONE could be made decides whether the event times may
 * refer to it by TZID. The root owns whatever is added to it, so freeing the root frees the zone
 * and the events as well.
 */
#include "calendar/IcsWriter.h"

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

// The zone's VTIMEZONE from the system's time zone data, cut to the exported dates and named by
// its plain IANA ID (libical's own IDs carry a prefix that calendar programs do not know).
Component zoneComponent(const QByteArray &zoneId, const QDate &first, const QDate &last)
{
    // A null result means no TZID may be written: UTC needs no definition, and an empty or unknown
    // ID has none.
    if (zoneId.isEmpty() || isUtc(zoneId))
        return nullptr;
    icaltimezone *zone = icaltimezone_get_builtin_timezone(zoneId.constData());
    if (!zone)
        return nullptr;
    icalcomponent *source = icaltimezone_get_component(zone);
    if (!source)
        return nullptr;
    // The built-in zone belongs to libical and is shared, so the cutting and renaming are done on
    // a clone. Otherwise a later export in the same run would get a zone already cut to these
    // dates.
    Component vtz(icalcomponent_new_clone(source));
    // A day either side: the first event may start the evening before in UTC, the last may end
    // the morning after.
    icaltimetype from = localTime(QDateTime(first.addDays(-2), QTime(0, 0)));
    icaltimetype to = localTime(QDateTime(last.addDays(2), QTime(0, 0)));
    icaltimezone_truncate_vtimezone(vtz.get(), from, to, 0);
    // This name must equal the TZID parameter that timeProperty() writes, or the events would
    // point to a zone the file does not define.
    icalproperty *tzid = icalcomponent_get_first_property(vtz.get(), ICAL_TZID_PROPERTY);
    if (tzid)
        icalproperty_set_tzid(tzid, zoneId.constData());
    else
        icalcomponent_add_property(vtz.get(), icalproperty_new_tzid(zoneId.constData()));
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
    // libical copies the strings it is given, so the temporary UTF-8 buffers below need to last
    // only for each call.
    Component root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(root.get(), icalproperty_new_prodid("-//Orvanta//Rostavo//EN"));
    icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(root.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(root.get(), icalproperty_new_method(ICAL_METHOD_PUBLISH));
    // The calendar's name where a program shows one (an extension most of them read).
    icalproperty *name =
        icalproperty_new_x((QStringLiteral("Rostavo: ") + cal.employeeId).toUtf8().constData());
    icalproperty_set_x_name(name, "X-WR-CALNAME");
    icalcomponent_add_property(root.get(), name);

    Component vtz = zoneComponent(cal.zoneId, cal.first, cal.last);
    // Must be read before release(), which leaves vtz null while the root takes over the
    // component.
    const bool withZone = bool(vtz);
    if (vtz)
        icalcomponent_add_component(root.get(), vtz.release());

    // DTSTAMP has to be in UTC whatever zone the events use, so this one is a real conversion.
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

    // The _r form returns a buffer that the caller owns. Its text is copied into the byte array
    // before the buffer goes back to libical.
    char *text = icalcomponent_as_ical_string_r(root.get());
    const QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

} // namespace IcsWriter
