#include "scheduling/AutoScheduleCore.h"

#include "common/DataFns.h"

#include <algorithm>

namespace AutoScheduleCore {

namespace {

bool isWeekday(int day)
{
    return day >= 0 && day <= 7;
}

// The candidates of a pass in ID order, with the ones that can take nobody more skipped in
// near-constant time: next[i] is i while candidate i is open, else a later one (a disjoint-set
// forest with path halving, so a long run of closed candidates is crossed once).
class OpenList
{
public:
    void add(int schedule) { m_items.push_back(schedule); }
    void finish()
    {
        m_next.resize(m_items.size() + 1);
        for (size_t i = 0; i < m_next.size(); ++i)
            m_next[i] = int(i);
    }
    int size() const { return int(m_items.size()); }
    int at(int i) const { return m_items[size_t(i)]; }
    // The first open position at or after i (size() when none).
    int open(int i)
    {
        while (m_next[size_t(i)] != i) {
            m_next[size_t(i)] = m_next[size_t(m_next[size_t(i)])];
            i = m_next[size_t(i)];
        }
        return i;
    }
    void close(int i) { m_next[size_t(i)] = i + 1; }

private:
    std::vector<int> m_items;
    std::vector<int> m_next;
};

} // namespace

TemplateState::TemplateState(const Snapshot &snapshot) : m_snapshot(snapshot)
{
    QHash<QString, int> categories;
    const auto categoryOf = [&categories](const QString &name) {
        if (name.isEmpty())
            return -1;
        auto it = categories.constFind(name);
        if (it == categories.constEnd())
            it = categories.insert(name, int(categories.size()));
        return it.value();
    };

    m_employees.resize(size_t(snapshot.employees.size()));
    m_employeeIndex.reserve(snapshot.employees.size());
    for (qsizetype i = 0; i < snapshot.employees.size(); ++i) {
        const Employee &row = snapshot.employees.at(i);
        EmployeeState &e = m_employees[size_t(i)];
        e.row = &row;
        e.category = categoryOf(row.category);
        m_employeeIndex.insert(row.id, int(i));
        const auto rows = snapshot.availability.constFind(row.id);
        if (rows != snapshot.availability.constEnd()) {
            e.availFirst = qsizetype(m_availability.size());
            e.availCount = rows->size();
            m_availability.insert(m_availability.end(), rows->cbegin(), rows->cend());
            std::stable_sort(m_availability.begin() + e.availFirst, m_availability.end(),
                             PlacementCore::availabilityIndexLess);
        }
    }

    // Schedules by ID, so that the candidates' order is the index order.
    std::vector<const Schedule *> byId;
    byId.reserve(size_t(snapshot.schedules.size()));
    for (const Schedule &s : snapshot.schedules)
        byId.push_back(&s);
    std::stable_sort(byId.begin(), byId.end(),
                     [](const Schedule *a, const Schedule *b) { return a->id < b->id; });
    QHash<QPair<qint64, qint64>, int> shiftTimes;
    m_schedules.resize(byId.size());
    m_scheduleIndex.reserve(qsizetype(byId.size()));
    for (size_t i = 0; i < byId.size(); ++i) {
        const Schedule &row = *byId[i];
        ScheduleState &s = m_schedules[i];
        s.row = &row;
        m_scheduleIndex.insert(row.id, int(i));
        s.category = categoryOf(row.category);
        s.needed = row.peopleNeeded;
        for (int d : DaysOfText(row.days)) {
            s.days.push_back(qint8(d));
            if (isWeekday(d))
                s.runMask |= quint16(1u << d);
        }
        if (row.hasShift) {
            s.offeredByHand = row.start.isValid() && row.end.isValid();
            s.startMs = PlacementCore::msOf(row.start);
            s.endMs = PlacementCore::msOf(row.end);
            s.lengthMs = PlacementCore::shiftLengthMs(row.start, row.end);
            s.hours = PlacementCore::roundedHours(s.lengthMs);
            auto known = shiftTimes.constFind({s.startMs, s.endMs});
            if (known == shiftTimes.constEnd())
                known = shiftTimes.insert({s.startMs, s.endMs}, int(shiftTimes.size()));
            s.shift = known.value();
        }
        for (int d = 0; d < 8; ++d)
            if (s.needed <= 0)
                s.fullMask |= quint16(1u << d);
    }
    m_categories = int(categories.size());
    m_shiftTimes = int(shiftTimes.size());

    for (const Assignment &a : snapshot.assignments) {
        const int s = scheduleIndex(a.scheduleId);
        if (s < 0)
            continue; // no schedule: neither hours nor a place anyone asks about
        const int e = employeeIndex(a.employeeId);
        const bool counted = m_schedules[size_t(s)].row->hasShift;
        if (e >= 0) {
            EmployeeState &es = m_employees[size_t(e)];
            const quint64 key = placeKey(s, a.day);
            const auto at = std::lower_bound(es.placed.begin(), es.placed.end(), key);
            if (at == es.placed.end() || *at != key)
                es.placed.insert(at, key);
            if (counted) {
                es.ms += m_schedules[size_t(s)].lengthMs;
                es.hours = PlacementCore::roundedHours(es.ms);
            }
        }
        if (counted && !snapshot.headCounts && !a.employeeId.isNull())
            count(s, a.day, 1);
    }
    if (snapshot.headCounts) {
        for (const HeadCount &c : *snapshot.headCounts) {
            const int s = scheduleIndex(c.scheduleId);
            if (s >= 0 && m_schedules[size_t(s)].row->hasShift)
                count(s, c.day, c.people);
        }
    }
    for (const auto &[employee, schedule] : snapshot.workingExceptionsOnDayZero) {
        const int e = employeeIndex(employee), s = scheduleIndex(schedule);
        if (e >= 0 && s >= 0) {
            std::vector<int> &list = m_employees[size_t(e)].dayZero;
            list.insert(std::lower_bound(list.begin(), list.end(), s), s);
        }
    }
}

int TemplateState::employeeIndex(const QString &id) const
{
    return m_employeeIndex.value(id, -1);
}

int TemplateState::scheduleIndex(int id) const
{
    return m_scheduleIndex.value(id, -1);
}

void TemplateState::count(int s, int day, int people)
{
    // Only weekdays a schedule can run on are ever asked about.
    if (!isWeekday(day))
        return;
    ScheduleState &st = m_schedules[size_t(s)];
    st.headCount[day] += people;
    if (st.needed <= st.headCount[day])
        st.fullMask |= quint16(1u << day);
}

bool TemplateState::closed(int s) const
{
    const ScheduleState &st = m_schedules[size_t(s)];
    return (st.runMask & ~st.fullMask) == 0;
}

bool TemplateState::offers(int e, int s, Mode mode) const
{
    const ScheduleState &st = m_schedules[size_t(s)];
    const bool shift = mode == Mode::ByHand ? st.offeredByHand : st.row->hasShift;
    return shift && categoryOffers(e, s, mode);
}

bool TemplateState::categoryOffers(int e, int s, Mode mode) const
{
    return PlacementChecks::categoryOffers(mode, m_employees[size_t(e)].category,
                                           m_schedules[size_t(s)].category);
}

bool TemplateState::runsOn(int s, int day) const
{
    return isWeekday(day) && (m_schedules[size_t(s)].runMask & (1u << day));
}

bool TemplateState::isPlaced(int e, int s, int day) const
{
    const std::vector<quint64> &placed = m_employees[size_t(e)].placed;
    return std::binary_search(placed.begin(), placed.end(), placeKey(s, day));
}

bool TemplateState::worksOnDayZero(int e, int s) const
{
    const std::vector<int> &list = m_employees[size_t(e)].dayZero;
    return !list.empty() && std::binary_search(list.begin(), list.end(), s);
}

bool TemplateState::available(int e, int s, int day) const
{
    const EmployeeState &es = m_employees[size_t(e)];
    const ScheduleState &st = m_schedules[size_t(s)];
    const auto work = [&]() {
        return PlacementCore::isAvailable(m_availability.data() + es.availFirst, es.availCount, day,
                                          st.startMs, st.endMs);
    };
    if (st.shift < 0 || !isWeekday(day))
        return work();
    // Few shifts and eight weekdays: the answer for one of them is asked for many schedules, so
    // each is worked out once per employee.
    if (es.availCache.empty())
        es.availCache.assign(size_t(m_shiftTimes), 0);
    quint16 &bits = es.availCache[size_t(st.shift)];
    if (!(bits & (1u << day)))
        bits |= quint16((1u << day) | (work() ? 1u << (8 + day) : 0u));
    return bits & (1u << (8 + day));
}

bool TemplateState::isFull(int s, int day) const
{
    const ScheduleState &st = m_schedules[size_t(s)];
    return isWeekday(day) ? bool(st.fullMask & (1u << day)) : st.needed <= 0;
}

bool TemplateState::hasReached(int e, int limit) const
{
    return PlacementChecks::hoursRefuse(Mode::Assign, hours(e), 0, limit);
}

PlacementChecks::Verdict TemplateState::refusal(int e, int s, int day, int limit) const
{
    struct Facts
    {
        const TemplateState &t;
        int e, s, day, lim;
        bool offered() const { return t.offers(e, s, Mode::Assign); }
        bool dayOff() const { return false; }
        bool alreadyPlaced() const { return t.isPlaced(e, s, day) || t.worksOnDayZero(e, s); }
        bool runsOn() const { return t.runsOn(s, day); }
        bool available() const { return t.available(e, s, day); }
        int hoursPlaced() const { return t.hours(e); }
        int shiftHours() const { return 0; }
        int limit() const { return lim; }
        bool full() const { return t.isFull(s, day); }
    };
    return PlacementChecks::decide(Mode::Assign, Facts{*this, e, s, day, limit});
}

void TemplateState::place(int e, int s, int day)
{
    EmployeeState &es = m_employees[size_t(e)];
    const quint64 key = placeKey(s, day);
    const auto at = std::lower_bound(es.placed.begin(), es.placed.end(), key);
    if (at == es.placed.end() || *at != key)
        es.placed.insert(at, key);
    const ScheduleState &st = m_schedules[size_t(s)];
    if (!st.row->hasShift)
        return;
    es.ms += st.lengthMs;
    es.hours = PlacementCore::roundedHours(es.ms);
    count(s, day, 1);
}

QList<Assignment> TemplateState::pass(bool useMaximum)
{
    if (m_order.empty()) {
        // The order of the "Priority" index: NULL first, then by priority, then by ID.
        struct Key
        {
            bool hasPriority;
            qint64 priority;
            const QString *id;
        };
        std::vector<Key> keys(m_employees.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            const QVariant &p = m_employees[i].row->priority;
            const bool has = p.isValid() && !p.isNull();
            keys[i] = {has, has ? p.toLongLong() : 0, &m_employees[i].row->id};
        }
        m_order.resize(m_employees.size());
        for (size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = int(i);
        std::stable_sort(m_order.begin(), m_order.end(), [&keys](int a, int b) {
            const Key &x = keys[size_t(a)], &y = keys[size_t(b)];
            if (x.hasPriority != y.hasPriority)
                return !x.hasPriority;
            if (x.priority != y.priority)
                return x.priority < y.priority;
            return *x.id < *y.id;
        });
    }

    // The schedules each employee is offered, by ID: every one with a shift for an employee
    // without a category, else his category's (PlacementChecks::categoryOffers).
    OpenList all;
    std::vector<OpenList> byCategory(static_cast<size_t>(m_categories));
    std::vector<int> atInAll(m_schedules.size(), -1), atInCategory(m_schedules.size(), -1);
    for (int s = 0; s < scheduleCount(); ++s) {
        const ScheduleState &st = m_schedules[size_t(s)];
        if (!st.row->hasShift)
            continue;
        atInAll[size_t(s)] = all.size();
        all.add(s);
        if (st.category >= 0) {
            atInCategory[size_t(s)] = byCategory[size_t(st.category)].size();
            byCategory[size_t(st.category)].add(s);
        }
    }
    all.finish();
    for (OpenList &list : byCategory)
        list.finish();
    // A schedule full on every day it runs refuses everyone (ScheduleFull, or a check before
    // it): it is passed over from then on.
    const auto closeIfFull = [&](int s) {
        if (!closed(s))
            return;
        all.close(atInAll[size_t(s)]);
        const int c = m_schedules[size_t(s)].category;
        if (c >= 0)
            byCategory[size_t(c)].close(atInCategory[size_t(s)]);
    };
    for (int i = 0; i < all.size(); ++i)
        closeIfFull(all.at(i));

    QList<Assignment> added;
    for (int e : m_order) {
        const Employee &row = *m_employees[size_t(e)].row;
        const int limit = useMaximum ? row.maximumHours : row.minimumHours;
        const int category = m_employees[size_t(e)].category;
        OpenList &list = category < 0 ? all : byCategory[size_t(category)];
        // Once the limit is reached every further candidate is refused for it: stop asking.
        for (int i = list.open(0); i < list.size() && !hasReached(e, limit); i = list.open(i + 1)) {
            const int s = list.at(i);
            for (const qint8 d : m_schedules[size_t(s)].days) {
                if (hasReached(e, limit))
                    break;
                if (refusal(e, s, d, limit) != Verdict::WouldBePlaced)
                    continue;
                place(e, s, d);
                added.append(Assignment{m_schedules[size_t(s)].row->id, row.id, d});
                closeIfFull(s);
            }
        }
    }
    return added;
}

QList<Assignment> runPass(Snapshot &snap, bool useMaximum)
{
    TemplateState state(snap);
    const QList<Assignment> added = state.pass(useMaximum);
    snap.assignments += added;
    return added;
}

QList<Assignment> runBothPasses(Snapshot &snap)
{
    TemplateState state(snap);
    QList<Assignment> added = state.pass(false);
    added += state.pass(true);
    snap.assignments += added;
    return added;
}

} // namespace AutoScheduleCore
