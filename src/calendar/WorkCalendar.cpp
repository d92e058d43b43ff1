/*
 * Works out the dates on which an employee works from two sources: weekly placements in schedules,
 * and approved exceptions marked as working. Placements are spread over the period first and
 * exceptions second, and both record date and schedule in one shared set. A schedule thus appears
 * at most once a day, and a placement wins over an exception for the same day. The events are
 * sorted at the end, as the two passes add them separately.
 */
#include "calendar/WorkCalendar.h"

#include "common/DataFns.h"
#include "common/DateTimeConv.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "scheduling/PlacementRules.h"

#include <QSet>

#include <algorithm>

namespace WorkCalendar {

namespace {

// Accepts a real date value or its stored text; NULL gives an invalid date, which callers have to
// test for.
QDate dateOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return StorageText::parseDate(v.toString());
}

// Blank parts are left out, so a missing reason or comment leaves no empty line. Parts that are
// kept are not trimmed.
QString joinLines(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept.join(QLatin1Char('\n'));
}

} // namespace

QDateTime WorkEvent::startsAt() const
{
    return QDateTime(date, start);
}

// An end earlier than the start means the shift runs past midnight: 22:00 to 06:00 on 3 March ends
// at 06:00 on 4 March. The event still belongs to the date it starts on.
QDateTime WorkEvent::endsAt() const
{
    return QDateTime(end > start ? date : (end < start ? date.addDays(1) : date), end);
}

QList<WorkEvent> workEvents(TDM &dm, const QString &employee, const QDate &first, const QDate &last)
{
    QList<WorkEvent> events;
    if (!first.isValid() || !last.isValid() || first > last)
        return events;
    QSet<QPair<qint64, int>> taken; // (Julian day, schedule)

    // One weekly placement with its shift times; day is a weekday in the numbering of DayOfWeek().
    struct Period
    {
        int schedule, day;
        QString comment, description;
        QTime start, end;
    };
    // The placements are read once and then matched against each date, so this query does not run
    // again per day. Their order by ID decides which comment is kept when the same schedule is
    // placed twice on a weekday.
    QList<Period> periods;
    {
        Query q(dm.DB);
        q.setSql(QStringLiteral("SELECT Se.\"ScheduleID\", Se.\"Day\", Se.\"Comment\", "
                                "Sc.\"Description\", Sh.\"StartTime\", Sh.\"EndTime\" "
                                "FROM \"ScheduledEmployees\" Se JOIN \"Schedules\" Sc ON "
                                "(Sc.\"ScheduleID\" = Se.\"ScheduleID\") "
                                "JOIN \"Shifts\" Sh ON (Sc.\"Shift\" = Sh.\"Shift\") WHERE "
                                "Se.\"EmployeeID\" = ? ORDER BY Se.\"ID\""));
        q.bindValue(0, employee);
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            periods.append({q.valueAt(r, 0).toInt(), q.valueAt(r, 1).toInt(),
                            q.valueAt(r, 2).toString(), q.valueAt(r, 3).toString(),
                            StorageText::timeOfValue(q.valueAt(r, 4)),
                            StorageText::timeOfValue(q.valueAt(r, 5))});
        q.close();
    }
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const int weekday = DayOfWeek(d);
        for (const Period &p : periods) {
            // A shift without a valid start or end cannot become an event and is passed over.
            if (p.day != weekday || !p.start.isValid() || !p.end.isValid())
                continue;
            if (taken.contains({d.toJulianDay(), p.schedule}))
                continue;
            // The weekday alone is not enough; this check can still rule the date out. Such a date
            // is not entered in the set, so an exception below may add it.
            if (!IsWorkingOnDate(dm, employee, p.schedule, d))
                continue;
            taken.insert({d.toJulianDay(), p.schedule});
            events.append({employee, p.schedule, p.description, p.comment, d, p.start, p.end});
        }
    }

    // The two date conditions pick exceptions that overlap the period, not just those inside it. A
    // row with a NULL date fails the comparison and is not returned.
    Query q(dm.DB);
    q.setSql(QStringLiteral("SELECT E.\"ScheduleID\", E.\"DateFrom\", E.\"DateTo\", E.\"Reason\", "
                            "E.\"Comments\", Sc.\"Description\", "
                            "Sh.\"StartTime\", Sh.\"EndTime\" FROM \"Exceptions\" E JOIN "
                            "\"Schedules\" Sc ON (Sc.\"ScheduleID\" = "
                            "E.\"ScheduleID\") JOIN \"Shifts\" Sh ON (Sc.\"Shift\" = Sh.\"Shift\") "
                            "WHERE E.\"EmployeeID\" = ? AND "
                            "E.\"Approved\" = TRUE AND E.\"Working\" = TRUE AND E.\"DateTo\" >= ? "
                            "AND E.\"DateFrom\" <= ? ORDER BY E.\"ID\""));
    q.bindValue(0, employee);
    q.bindValue(1, SqlDateText(first));
    q.bindValue(2, SqlDateText(last));
    q.open();
    for (int r = 0; r < q.recordCount(); ++r) {
        const int schedule = q.valueAt(r, 0).toInt();
        // Cuts the exception to the period: one from 10 to 20 March, in an export of 15 to 31
        // March, gives 15 to 20 March.
        const QDate from = std::max(dateOf(q.valueAt(r, 1)), first);
        const QDate to = std::min(dateOf(q.valueAt(r, 2)), last);
        const QTime start = StorageText::timeOfValue(q.valueAt(r, 6));
        const QTime end = StorageText::timeOfValue(q.valueAt(r, 7));
        if (!from.isValid() || !to.isValid() || !start.isValid() || !end.isValid())
            continue;
        const QString text = joinLines({q.valueAt(r, 3).toString(), q.valueAt(r, 4).toString()});
        // Each date in the range counts, whatever its weekday. Where two exceptions for one
        // schedule overlap, the one with the lower ID supplies the text.
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            if (taken.contains({d.toJulianDay(), schedule}))
                continue;
            taken.insert({d.toJulianDay(), schedule});
            events.append({employee, schedule, q.valueAt(r, 5).toString(), text, d, start, end});
        }
    }
    q.close();

    // Date and schedule together are unique here, so these three keys settle the order completely
    // and the same data is listed the same way each time.
    std::stable_sort(events.begin(), events.end(), [](const WorkEvent &a, const WorkEvent &b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.start != b.start)
            return a.start < b.start;
        return a.scheduleId < b.scheduleId;
    });
    return events;
}

} // namespace WorkCalendar
