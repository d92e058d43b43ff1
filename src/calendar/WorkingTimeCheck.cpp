#include "calendar/WorkingTimeCheck.h"

#include "calendar/WorkCalendar.h"
#include "common/Clock.h"
#include "common/TimeUnits.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "scheduling/PlacementRules.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"

#include <algorithm>

namespace WorkingTimeCheck {

namespace {

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// "the Bar shift of 2024-05-07"
QString shiftText(const WorkCalendar::WorkEvent &e)
{
    return QStringLiteral("the ") + e.summary + QStringLiteral(" shift of ") + dateText(e.date);
}

bool touches(const QDate &first, const QDate &last, const QDate &from, const QDate &to)
{
    return first <= to && last >= from;
}

void checkEmployee(const QString &employee, const QList<WorkCalendar::WorkEvent> &events,
                   const WorkingTime::Rules &rules, const QDate &from, const QDate &to,
                   QList<Breach> &found)
{
    // The shifts of a breach: the two it is between, or every one from `first` to `last`.
    const auto add = [&](const QDate &first, const QDate &last, Kind kind, const QString &text,
                         const QList<const WorkCalendar::WorkEvent *> &pair = {}) {
        if (!touches(first, last, from, to))
            return;
        Breach b{employee, first, last, kind, text, {}};
        if (!pair.isEmpty()) {
            for (const WorkCalendar::WorkEvent *e : pair)
                b.shifts.append({e->scheduleId, e->date});
        } else {
            for (const WorkCalendar::WorkEvent &e : events)
                if (e.date >= first && e.date <= last)
                    b.shifts.append({e.scheduleId, e.date});
        }
        found.append(b);
    };
    // Shift by shift, each with the one before it.
    for (qsizetype i = 1; i < events.size(); ++i) {
        const WorkCalendar::WorkEvent &a = events.at(i - 1), &b = events.at(i);
        const qint64 rest = a.endsAt().msecsTo(b.startsAt());
        if (rest < 0) {
            add(a.date, b.date, Kind::Overlap,
                QStringLiteral("Works ") + shiftText(a) + QStringLiteral(" and ") + shiftText(b) +
                    QStringLiteral(" at the same time."),
                {&a, &b});
            continue;
        }
        if (rules.oneShiftPerDay && a.date == b.date) {
            add(a.date, b.date, Kind::OneShiftPerDay,
                QStringLiteral("Works ") + shiftText(a) + QStringLiteral(" and ") + shiftText(b) +
                    QStringLiteral(" (at most one shift a day)."),
                {&a, &b});
        }
        const qint64 required = qint64(rules.minimumRestMinutes) * TimeUnits::MsPerMinute;
        if (required > 0 && rest < required) {
            add(a.date, b.date, Kind::MinimumRest,
                QStringLiteral("Only ") + WorkingTime::durationText(rest) +
                    QStringLiteral(" rest after ") + shiftText(a) + QStringLiteral(" before ") +
                    shiftText(b) + QStringLiteral(" (") + WorkingTime::durationText(required) +
                    QStringLiteral(" required)."),
                {&a, &b});
        }
    }
    // Runs of days on which a shift starts.
    if (rules.maximumDaysInRow > 0) {
        QList<QDate> days;
        for (const WorkCalendar::WorkEvent &e : events)
            if (days.isEmpty() || days.last() != e.date)
                days << e.date;
        for (qsizetype i = 0; i < days.size();) {
            qsizetype j = i;
            while (j + 1 < days.size() && days.at(j).daysTo(days.at(j + 1)) == 1)
                ++j;
            const int run = int(j - i + 1);
            if (run > rules.maximumDaysInRow)
                add(days.at(i), days.at(j), Kind::DaysInRow,
                    QStringLiteral("Works %1 days in a row (at most %2).")
                        .arg(run)
                        .arg(rules.maximumDaysInRow));
            i = j + 1;
        }
    }
    // Every 7 days running: the hours of the shifts that start in them. Windows that break the
    // rule one after another are one breach, with the most hours of them.
    if (rules.maximumHoursIn7Days > 0 && !events.isEmpty()) {
        const qint64 limit = qint64(rules.maximumHoursIn7Days) * TimeUnits::MsPerHour;
        QDate runFirst;
        QDate runLast;
        qint64 most = 0;
        const auto close = [&]() {
            if (!runFirst.isValid())
                return;
            add(runFirst, runLast, Kind::HoursIn7Days,
                QStringLiteral("Works ") + WorkingTime::durationText(most) +
                    QStringLiteral(" in 7 days (at most %1 h).").arg(rules.maximumHoursIn7Days));
            runFirst = QDate();
            most = 0;
        };
        for (QDate start = from.addDays(-6); start <= to; start = start.addDays(1)) {
            const QDate end = start.addDays(6);
            qint64 worked = 0;
            for (const WorkCalendar::WorkEvent &e : events)
                if (e.date >= start && e.date <= end)
                    worked += e.startsAt().msecsTo(e.endsAt());
            if (worked > limit) {
                if (!runFirst.isValid())
                    runFirst = start;
                runLast = end;
                most = std::max(most, worked);
            } else {
                close();
            }
        }
        close();
    }
}

} // namespace

QList<Breach> breachesOf(TDM &dm, const WorkingTime::Rules &rules, const QString &employee,
                         const QDate &from, const QDate &to)
{
    // The work a rule reaches from the dates asked about: 7 days running, or a run of days.
    const int reach = std::max(6, rules.maximumDaysInRow);
    QList<WorkCalendar::WorkEvent> events =
        WorkCalendar::workEvents(dm, employee, from.addDays(-reach), to.addDays(reach));
    std::stable_sort(events.begin(), events.end(),
                     [](const WorkCalendar::WorkEvent &a, const WorkCalendar::WorkEvent &b) {
                         return a.startsAt() < b.startsAt();
                     });
    QList<Breach> his;
    checkEmployee(employee, events, rules, from, to, his);
    std::stable_sort(his.begin(), his.end(),
                     [](const Breach &a, const Breach &b) { return a.first < b.first; });
    return his;
}

QList<Breach> breaches(TDM &dm, const WorkingTime::Rules &rules, const QDate &from, const QDate &to)
{
    QList<Breach> found;
    QStringList employees;
    Query(dm.DB, QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" ORDER BY \"EmployeeID\""),
          {})
        .forEachRow([&employees](const QueryRow &v) { employees << v(0).toString(); });
    for (const QString &employee : employees)
        found += breachesOf(dm, rules, employee, from, to);
    return found;
}

int PostComingWeeksBreaches(TDM &dm)
{
    const WorkingTime::Rules rules = WorkingTime::Rules::of(dm.config());
    if (!rules.any())
        return 0;
    const QDate today = dm.clock().today();
    int posted = 0;
    for (const Breach &b : breaches(dm, rules, today, today.addDays(6))) {
        const QString manager = GetEmployeeManager(dm, b.employeeId);
        // The message's field holds 255 characters.
        if (!manager.isEmpty() &&
            PostStaffMessage(dm, manager,
                             QString(QStringLiteral("Working time: ") + lineOf(b)).left(255)))
            ++posted;
    }
    return posted;
}

QString lineOf(const Breach &b)
{
    QString dates = dateText(b.first);
    if (b.last != b.first)
        dates += QStringLiteral("..") + dateText(b.last);
    return b.employeeId + QLatin1Char(' ') + dates + QStringLiteral(": ") + b.text;
}

} // namespace WorkingTimeCheck
