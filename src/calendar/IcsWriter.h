#pragma once

#include "calendar/WorkCalendar.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// An employee's work as an iCalendar file (RFC 5545), written with libical: one VEVENT per work
// event, its times in the given time zone (a VTIMEZONE for the exported dates goes with them),
// the schedule's description as SUMMARY and the comment as DESCRIPTION. The UID names the
// employee, the schedule and the date, so a second export of the same work updates the events a
// calendar program already holds instead of adding them again.
namespace IcsWriter {

struct Calendar
{
    QString employeeId;
    QDate first, last; // the exported dates
    QList<WorkCalendar::WorkEvent> events;
    // An IANA zone ID ("Europe/Berlin"). "UTC" writes UTC times; an empty or unknown ID writes
    // floating local times, which calendar programs show as they stand.
    QByteArray zoneId;
    QDateTime stamp; // DTSTAMP, the moment of the export
};

// The event's UID: stable for the same employee, schedule and date.
QString eventUid(const QString &employeeId, int scheduleId, const QDate &date);

// The file's text, lines ending in CRLF and folded at 75 octets, as RFC 5545 asks.
QByteArray calendarText(const Calendar &calendar);

} // namespace IcsWriter
