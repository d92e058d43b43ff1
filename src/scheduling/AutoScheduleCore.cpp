#include "scheduling/AutoScheduleCore.h"

#include "common/DataFns.h"

#include <algorithm>

namespace AutoScheduleCore {

namespace {

bool priorityLess(const Employee &a, const Employee &b)
{
    const bool an = a.priority.isNull() || !a.priority.isValid();
    const bool bn = b.priority.isNull() || !b.priority.isValid();
    if (an != bn)
        return an;
    if (!an) {
        const qint64 pa = a.priority.toLongLong(), pb = b.priority.toLongLong();
        if (pa != pb)
            return pa < pb;
    }
    return a.id < b.id;
}

qint64 scheduleDay(int schedule, int day)
{
    return qint64(schedule) * 8 + day;
}

} // namespace

TemplateState::TemplateState(const Snapshot &snapshot) : m_snapshot(snapshot)
{
    for (const Employee &e : snapshot.employees)
        m_employees.insert(e.id, &e);
    for (const Schedule &s : snapshot.schedules) {
        m_schedules.insert(s.id, &s);
        int mask = 0;
        for (int d : DaysOfText(s.days))
            if (d >= 0 && d <= 7)
                mask |= 1 << d;
        m_dayMask.insert(s.id, mask);
    }
    for (const Assignment &a : snapshot.assignments)
        place(a);
}

const Employee *TemplateState::employee(const QString &id) const
{
    return m_employees.value(id);
}

const Schedule *TemplateState::schedule(int id) const
{
    return m_schedules.value(id);
}

int TemplateState::hours(const QString &employee) const
{
    return PlacementCore::roundedHours(m_msByEmployee.value(employee));
}

bool TemplateState::hasReached(const Employee &employee, int limit) const
{
    return PlacementChecks::hoursRefuse(PlacementChecks::Mode::Assign, hours(employee.id), 0,
                                        limit);
}

bool TemplateState::offers(const Employee &employee, const Schedule &schedule,
                           PlacementChecks::Mode mode) const
{
    return schedule.hasShift &&
           PlacementChecks::categoryOffers(mode, employee.category, schedule.category);
}

bool TemplateState::isPlaced(const QString &employee, int schedule, int day) const
{
    return m_placed.contains({{schedule, day}, employee});
}

bool TemplateState::isFull(const Schedule &schedule, int day) const
{
    return schedule.peopleNeeded <= m_headCount.value(scheduleDay(schedule.id, day));
}

bool TemplateState::runsOn(const Schedule &schedule, int day) const
{
    return day >= 0 && day <= 7 && (m_dayMask.value(schedule.id) & (1 << day));
}

bool TemplateState::available(const Employee &employee, int day, const QTime &start,
                              const QTime &end) const
{
    auto it = m_availability.find(employee.id);
    if (it == m_availability.end()) {
        Availability a;
        a.rows = m_snapshot.availability.value(employee.id);
        std::stable_sort(a.rows.begin(), a.rows.end(), PlacementCore::availabilityIndexLess);
        it = m_availability.insert(employee.id, a);
    }
    // Few shifts and seven days: the answer for one weekday and pair of times is asked for many
    // schedules, so each is worked out once per employee.
    const auto ms = [](const QTime &t) {
        return quint64(t.isValid() ? t.msecsSinceStartOfDay() + 1 : 0);
    };
    const quint64 key = (quint64(day) << 56) | (ms(start) << 28) | ms(end);
    const auto known = it->answers.constFind(key);
    if (known != it->answers.constEnd())
        return known.value();
    const bool yes = PlacementCore::isAvailable(it->rows, day, start, end);
    it->answers.insert(key, yes);
    return yes;
}

PlacementChecks::Verdict TemplateState::refusal(const Employee &e, const Schedule &s, int day,
                                                int limit) const
{
    // The pass asks of day 0 of the date scale: no day off, and the working exceptions that
    // cover that day count as placed.
    struct Facts
    {
        const TemplateState &t;
        const Employee &e;
        const Schedule &s;
        int day;
        int lim;
        bool offered() const { return t.offers(e, s); }
        bool dayOff() const { return false; }
        bool alreadyPlaced() const
        {
            return t.isPlaced(e.id, s.id, day) ||
                   t.m_snapshot.workingExceptionsOnDayZero.contains({e.id, s.id});
        }
        bool runsOn() const { return t.runsOn(s, day); }
        bool available() const { return t.available(e, day, s.start, s.end); }
        int hoursPlaced() const { return t.hours(e.id); }
        int shiftHours() const { return 0; }
        int limit() const { return lim; }
        bool full() const { return t.isFull(s, day); }
    };
    return PlacementChecks::decide(PlacementChecks::Mode::Assign, Facts{*this, e, s, day, limit});
}

void TemplateState::place(const Assignment &a)
{
    // What the hours sum and the head count see: assignments whose schedule and shift exist.
    m_placed.insert({{a.scheduleId, a.day}, a.employeeId});
    const Schedule *s = m_schedules.value(a.scheduleId);
    if (!s || !s->hasShift)
        return;
    m_msByEmployee[a.employeeId] += PlacementCore::shiftLengthMs(s->start, s->end);
    if (!a.employeeId.isNull())
        ++m_headCount[scheduleDay(a.scheduleId, a.day)];
}

QList<Assignment> runPass(Snapshot &snap, bool useMaximum)
{
    TemplateState state(snap);
    QList<Employee> employees = snap.employees;
    std::stable_sort(employees.begin(), employees.end(), priorityLess);
    QList<const Schedule *> candidates;
    for (const Schedule &s : snap.schedules)
        if (s.hasShift)
            candidates.append(&s);
    std::sort(candidates.begin(), candidates.end(),
              [](const Schedule *a, const Schedule *b) { return a->id < b->id; });
    // The weekdays of each candidate, read from its Days text once rather than per employee.
    QList<QList<int>> candidateDays;
    candidateDays.reserve(candidates.size());
    for (const Schedule *s : candidates)
        candidateDays.append(DaysOfText(s->days));

    QList<Assignment> added;
    for (const Employee &e : employees) {
        const int limit = useMaximum ? e.maximumHours : e.minimumHours;
        // Once the limit is reached every further candidate is refused for it: stop asking.
        for (qsizetype c = 0; c < candidates.size() && !state.hasReached(e, limit); ++c) {
            const Schedule *s = candidates.at(c);
            if (!state.offers(e, *s))
                continue;
            const QList<int> &days = candidateDays.at(c);
            for (qsizetype i = 0; i < days.size() && !state.hasReached(e, limit); ++i) {
                const int d = days.at(i);
                if (state.refusal(e, *s, d, limit) != PlacementChecks::Verdict::WouldBePlaced)
                    continue;
                const Assignment a{s->id, e.id, d};
                added.append(a);
                snap.assignments.append(a);
                state.place(a);
            }
        }
    }
    return added;
}

} // namespace AutoScheduleCore
