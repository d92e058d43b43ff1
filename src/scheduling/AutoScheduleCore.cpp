#include "scheduling/AutoScheduleCore.h"

#include "common/DataFns.h"

#include <algorithm>

namespace AutoScheduleCore {

namespace {

struct ScheduleDay
{
    int schedule;
    int day;
    bool operator==(const ScheduleDay &o) const { return schedule == o.schedule && day == o.day; }
};
size_t qHash(const ScheduleDay &k, size_t seed = 0)
{
    return ::qHash(qint64(k.schedule) * 8 + k.day, seed);
}

struct Key
{
    int schedule;
    QString employee;
    int day;
    bool operator==(const Key &o) const
    {
        return schedule == o.schedule && day == o.day && employee == o.employee;
    }
};
size_t qHash(const Key &k, size_t seed = 0)
{
    return ::qHash(k.employee, seed) ^ ::qHash(qint64(k.schedule) * 8 + k.day, seed);
}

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

} // namespace

QList<Assignment> runPass(Snapshot &snap, bool useMaximum)
{
    QHash<int, const Schedule *> byId;
    for (const Schedule &s : snap.schedules)
        byId.insert(s.id, &s);

    // What the hours sum and the head count see: assignments whose schedule and shift exist.
    QHash<QString, qint64> msByEmployee;
    QHash<ScheduleDay, int> headCount;
    QSet<Key> placed;
    auto count = [&](const Assignment &a) {
        placed.insert({a.scheduleId, a.employeeId, a.day});
        const Schedule *s = byId.value(a.scheduleId);
        if (!s || !s->hasShift)
            return;
        msByEmployee[a.employeeId] += PlacementCore::shiftLengthMs(s->start, s->end);
        if (!a.employeeId.isNull())
            ++headCount[{a.scheduleId, a.day}];
    };
    for (const Assignment &a : snap.assignments)
        count(a);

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
        int hours = PlacementCore::roundedHours(msByEmployee.value(e.id));
        if (hours >= limit)
            continue;
        QList<PlacementCore::AvailabilityRow> avail = snap.availability.value(e.id);
        std::stable_sort(avail.begin(), avail.end(), PlacementCore::availabilityIndexLess);
        // Few shifts and seven days: the answer for one weekday and pair of times is asked for
        // many schedules, so each is worked out once per employee.
        QHash<quint64, bool> availableOn;
        auto available = [&](int d, const QTime &start, const QTime &end) {
            const auto ms = [](const QTime &t) {
                return quint64(t.isValid() ? t.msecsSinceStartOfDay() + 1 : 0);
            };
            const quint64 key = (quint64(d) << 56) | (ms(start) << 28) | ms(end);
            const auto it = availableOn.constFind(key);
            if (it != availableOn.constEnd())
                return it.value();
            const bool yes = PlacementCore::isAvailable(avail, d, start, end);
            availableOn.insert(key, yes);
            return yes;
        };

        for (qsizetype c = 0; c < candidates.size(); ++c) {
            const Schedule *s = candidates.at(c);
            if (hours >= limit)
                break;
            if (!e.category.isEmpty() && s->category != e.category)
                continue;
            const QList<int> &days = candidateDays.at(c);
            for (qsizetype i = 0; i < days.size() && hours < limit; ++i) {
                const int d = days.at(i);
                if (!available(d, s->start, s->end))
                    continue;
                if (s->peopleNeeded <= headCount.value({s->id, d}))
                    continue;
                if (placed.contains({s->id, e.id, d}) ||
                    snap.workingExceptionsOnDayZero.contains({e.id, s->id}))
                    continue;
                const Assignment a{s->id, e.id, d};
                added.append(a);
                snap.assignments.append(a);
                count(a);
                hours = PlacementCore::roundedHours(msByEmployee.value(e.id));
            }
        }
    }
    return added;
}

} // namespace AutoScheduleCore
