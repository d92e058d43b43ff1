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

// The runs of days on which a shift starts (events by start), first and last day of each.
QList<QPair<QDate, QDate>> runsOf(const QList<WorkCalendar::WorkEvent> &events)
{
    QList<QDate> days;
    for (const WorkCalendar::WorkEvent &e : events)
        if (days.isEmpty() || days.last() != e.date)
            days << e.date;
    QList<QPair<QDate, QDate>> runs;
    for (qsizetype i = 0; i < days.size();) {
        qsizetype j = i;
        while (j + 1 < days.size() && days.at(j).daysTo(days.at(j + 1)) == 1)
            ++j;
        runs.append({days.at(i), days.at(j)});
        i = j + 1;
    }
    return runs;
}

// The employee's work that a check of `from` .. `to` reads (a rule reaches across the dates: 7
// days running, a run of days), by start.
QList<WorkCalendar::WorkEvent> eventsAround(TDM &dm, const WorkingTime::Rules &rules,
                                            const QString &employee, const QDate &from,
                                            const QDate &to)
{
    const int reach = std::max(6, rules.maximumDaysInRow);
    QList<WorkCalendar::WorkEvent> events =
        WorkCalendar::workEvents(dm, employee, from.addDays(-reach), to.addDays(reach));
    std::stable_sort(events.begin(), events.end(),
                     [](const WorkCalendar::WorkEvent &a, const WorkCalendar::WorkEvent &b) {
                         return a.startsAt() < b.startsAt();
                     });
    return events;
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
        for (const auto &[first, last] : runsOf(events)) {
            const int run = int(first.daysTo(last) + 1);
            if (run > rules.maximumDaysInRow)
                add(first, last, Kind::DaysInRow,
                    QStringLiteral("Works %1 days in a row (at most %2).")
                        .arg(run)
                        .arg(rules.maximumDaysInRow));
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
    const QList<WorkCalendar::WorkEvent> events = eventsAround(dm, rules, employee, from, to);
    QList<Breach> his;
    checkEmployee(employee, events, rules, from, to, his);
    std::stable_sort(his.begin(), his.end(),
                     [](const Breach &a, const Breach &b) { return a.first < b.first; });
    return his;
}

namespace {

QStringList employeesOf(TDM &dm, const QString &employee)
{
    if (!employee.isEmpty())
        return {employee};
    QStringList employees;
    Query(dm.DB, QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" ORDER BY \"EmployeeID\""),
          {})
        .forEachRow([&employees](const QueryRow &v) { employees << v(0).toString(); });
    return employees;
}

} // namespace

QList<Week> weeks(TDM &dm, const WorkingTime::Rules &rules, const QString &employee,
                  const QDate &from, const QDate &to)
{
    // Whole weeks, Monday to Sunday.
    const QDate first = from.addDays(1 - from.dayOfWeek());
    const QDate last = to.addDays(7 - to.dayOfWeek());
    QList<Week> found;
    for (const QString &id : employeesOf(dm, employee)) {
        const QList<WorkCalendar::WorkEvent> events = eventsAround(dm, rules, id, first, last);
        QList<Breach> his;
        checkEmployee(id, events, rules, first, last, his);
        std::stable_sort(his.begin(), his.end(),
                         [](const Breach &a, const Breach &b) { return a.first < b.first; });
        const QList<QPair<QDate, QDate>> runs = runsOf(events);
        for (QDate monday = first; monday <= last; monday = monday.addDays(7)) {
            const QDate sunday = monday.addDays(6);
            Week w;
            w.employeeId = id;
            w.monday = monday;
            for (qsizetype i = 0; i < events.size(); ++i) {
                const WorkCalendar::WorkEvent &e = events.at(i);
                if (e.date < monday || e.date > sunday)
                    continue;
                ++w.shifts;
                w.workedMs += e.startsAt().msecsTo(e.endsAt());
                if (i > 0) {
                    const qint64 rest =
                        std::max<qint64>(0, events.at(i - 1).endsAt().msecsTo(e.startsAt()));
                    if (w.shortestRestMs < 0 || rest < w.shortestRestMs)
                        w.shortestRestMs = rest;
                }
            }
            for (const auto &[runFirst, runLast] : runs)
                if (touches(runFirst, runLast, monday, sunday))
                    w.daysInRow = std::max(w.daysInRow, int(runFirst.daysTo(runLast) + 1));
            for (const Breach &b : his)
                if (touches(b.first, b.last, monday, sunday))
                    w.breaches.append(b);
            if (w.shifts > 0 || !w.breaches.isEmpty())
                found.append(w);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Week &a, const Week &b) { return a.monday < b.monday; });
    return found;
}

QList<Breach> breaches(TDM &dm, const WorkingTime::Rules &rules, const QDate &from, const QDate &to)
{
    QList<Breach> found;
    for (const QString &employee : employeesOf(dm, QString()))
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

QString datedText(const Breach &b)
{
    QString dates = dateText(b.first);
    if (b.last != b.first)
        dates += QStringLiteral("..") + dateText(b.last);
    return dates + QStringLiteral(": ") + b.text;
}

QString lineOf(const Breach &b)
{
    return b.employeeId + QLatin1Char(' ') + datedText(b);
}

} // namespace WorkingTimeCheck
