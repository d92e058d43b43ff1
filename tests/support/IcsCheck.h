#pragma once

// For tests that write iCalendar files: what libical's parser and its RFC 5545 checks find
// wrong with a file, so every written .ics is validated as a calendar program would read it.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <libical/ical.h>

namespace IcsCheck {

namespace detail {

inline void walk(icalcomponent *c, QStringList &problems, QSet<QString> &zones, QSet<QString> &used)
{
    const QString kind = QString::fromLatin1(icalcomponent_kind_to_string(icalcomponent_isa(c)));
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        if (icalproperty_isa(p) == ICAL_XLICERROR_PROPERTY)
            problems << kind + QStringLiteral(": ") +
                            QString::fromUtf8(icalproperty_get_xlicerror(p));
        if (icalparameter *tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
            used << QString::fromUtf8(icalparameter_get_tzid(tz));
    }
    if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) {
        icalproperty *tzid = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
        if (!tzid)
            problems << QStringLiteral("VTIMEZONE without TZID");
        else
            zones << QString::fromUtf8(icalproperty_get_tzid(tzid));
        const int observances = icalcomponent_count_components(c, ICAL_XSTANDARD_COMPONENT) +
                                icalcomponent_count_components(c, ICAL_XDAYLIGHT_COMPONENT);
        if (observances == 0)
            problems << QStringLiteral("VTIMEZONE without STANDARD or DAYLIGHT");
    }
    for (icalcomponent *s = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); s;
         s = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        walk(s, problems, zones, used);
}

} // namespace detail

// Every fault found, empty for a valid calendar: unreadable text, a component or property out
// of place (libical's restriction checks), a time zone used but not defined or not complete.
inline QStringList problems(const QByteArray &text)
{
    QStringList out;
    icalcomponent *root = icalparser_parse_string(text.constData());
    if (!root)
        return {QStringLiteral("libical cannot parse the file")};
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT)
        out << QStringLiteral("not a VCALENDAR");
    if (!icalrestriction_check(root))
        out << QStringLiteral("fails the restrictions of RFC 5545");
    QSet<QString> zones, used;
    detail::walk(root, out, zones, used);
    for (const QString &z : used)
        if (!zones.contains(z))
            out << QStringLiteral("TZID %1 has no VTIMEZONE").arg(z);
    icalcomponent_free(root);
    return out;
}

} // namespace IcsCheck
