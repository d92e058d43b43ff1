/*
 * Explains in words what automatic scheduling would decide. Explainer loads its snapshot the way
 * the passes do and asks the same TemplateState, then lets exceptions on a concrete date override
 * the weekly answer. Each verdict becomes a Line; explainWeek groups the lines of one employee by
 * date, and explainCell groups those of one grid slot by schedule. Weekly answers reflect the
 * tables as of the last reload, so a changed template needs another reload before it shows.
 */
#include "scheduling/PlacementExplanation.h"

#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/PlacementCore.h"
#include "scheduling/PlacementMessages.h"
#include "scheduling/PlacementRules.h"

#include <algorithm>

namespace PlacementExplanation {

using AutoScheduleCore::Refusal;

// A verdict that no case handles gives an empty text.
QString verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::WouldBePlaced:
        return QStringLiteral("would be placed");
    case Verdict::NoCoveringSchedule:
        return PlacementMessages::noCoveringSchedule();
    case Verdict::NonWorkingException:
        return PlacementMessages::nonWorkingException();
    case Verdict::AlreadyScheduled:
        return PlacementMessages::alreadyScheduled();
    case Verdict::NotAvailable:
        return PlacementMessages::notAvailable();
    case Verdict::TooManyHours:
        return PlacementMessages::tooManyHours();
    case Verdict::ScheduleFull:
        return PlacementMessages::scheduleFull();
    }
    return QString();
}

QString Line::scheduleText() const
{
    return QString::number(scheduleId) + QLatin1Char(' ') + description + QStringLiteral(": ") +
           verdictText(verdict);
}

QString Line::employeeText() const
{
    return employeeId + QStringLiteral(": ") + verdictText(verdict);
}

Explainer::Explainer(TDM &dm) : m_dm(dm)
{
    reload();
}

Explainer::~Explainer() = default;

void Explainer::reload()
{
    // The state refers to the old snapshot and points into its lists, so it is dropped before that
    // snapshot is replaced.
    m_state.reset();
    m_snapshot = std::make_unique<AutoScheduleCore::Snapshot>(LoadAutoScheduleSnapshot(m_dm));
    m_state = std::make_unique<AutoScheduleCore::TemplateState>(*m_snapshot);
    m_descriptions.clear();
    // The snapshot carries no descriptions, so they are read separately and looked up by schedule
    // ID.
    Query q(m_dm.DB);
    q.setSql(QStringLiteral("SELECT \"ScheduleID\", \"Description\" FROM \"Schedules\""));
    q.open();
    for (int r = 0; r < q.recordCount(); ++r)
        m_descriptions.insert(q.valueAt(r, 0).toInt(), q.valueAt(r, 1).toString());
    q.close();
}

bool Explainer::hasEmployee(const QString &employee) const
{
    return m_state->employee(employee) != nullptr;
}

// A negative limit stands for the employee's own maximum. Passing the minimum instead asks what a
// pass that fills only to the minimum would decide.
Verdict Explainer::templateVerdict(const QString &employee, int schedule, int weekday,
                                   int limit) const
{
    const AutoScheduleCore::Employee *e = m_state->employee(employee);
    const AutoScheduleCore::Schedule *s = m_state->schedule(schedule);
    // An unknown employee or schedule gets the same verdict as a schedule that is not offered.
    if (!e || !s)
        return Verdict::NoCoveringSchedule;
    switch (m_state->refusal(*e, *s, weekday, limit < 0 ? e->maximumHours : limit)) {
    case Refusal::None:
        return Verdict::WouldBePlaced;
    case Refusal::NotOffered:
        return Verdict::NoCoveringSchedule;
    case Refusal::AlreadyScheduled:
        return Verdict::AlreadyScheduled;
    case Refusal::NotAvailable:
        return Verdict::NotAvailable;
    case Refusal::HoursReached:
        return Verdict::TooManyHours;
    case Refusal::ScheduleFull:
        return Verdict::ScheduleFull;
    }
    return Verdict::NoCoveringSchedule;
}

// Exceptions on the date override the weekly answer, except when the schedule is not offered at
// all. A ScheduleFull from the template thus turns into NonWorkingException when one applies, and
// a non-working exception wins over a working one because it is asked first.
Verdict Explainer::verdictOn(const QString &employee, int schedule, const QDate &date) const
{
    const Verdict weekly = templateVerdict(employee, schedule, DayOfWeek(date));
    if (weekly == Verdict::NoCoveringSchedule)
        return weekly;
    // The same questions the views and the manual placement ask of the date.
    if (HasException(m_dm, employee, schedule, false, date))
        return Verdict::NonWorkingException;
    if (HasException(m_dm, employee, schedule, true, date))
        return Verdict::AlreadyScheduled;
    return weekly;
}

// Lists the schedules of the employee's category, including those without a shift or not running
// that day, which come out as NoCoveringSchedule. An employee without a category gets all
// schedules, an unknown one an empty list.
QList<Line> Explainer::explainDay(const QString &employee, const QDate &date) const
{
    QList<Line> lines;
    const AutoScheduleCore::Employee *e = m_state->employee(employee);
    if (!e)
        return lines;
    for (const AutoScheduleCore::Schedule &s : m_snapshot->schedules) {
        if (!e->category.isEmpty() && s.category != e->category)
            continue;
        lines.append({s.id, m_descriptions.value(s.id), employee, verdictOn(employee, s.id, date)});
    }
    // The snapshot keeps load order, which the query leaves open, so the lines are sorted by ID.
    std::sort(lines.begin(), lines.end(),
              [](const Line &a, const Line &b) { return a.scheduleId < b.scheduleId; });
    return lines;
}

// Picks the schedules whose shift covers the slot on that weekday and pairs each with the
// employees it is offered to. Two schedules open to the same three employees give six lines, with
// those of one schedule together, as explainCell needs them.
QList<Line> Explainer::explainSlot(const QDate &date, const QTime &slotStart,
                                   const QTime &slotEnd) const
{
    const int weekday = DayOfWeek(date);
    QList<const AutoScheduleCore::Schedule *> schedules;
    for (const AutoScheduleCore::Schedule &s : m_snapshot->schedules)
        if (s.hasShift && m_state->runsOn(s, weekday) &&
            PlacementCore::shiftCoversSlot(s.start, s.end, slotStart, slotEnd))
            schedules.append(&s);
    std::sort(schedules.begin(), schedules.end(),
              [](const auto *a, const auto *b) { return a->id < b->id; });
    QList<const AutoScheduleCore::Employee *> employees;
    for (const AutoScheduleCore::Employee &e : m_snapshot->employees)
        employees.append(&e);
    std::sort(employees.begin(), employees.end(),
              [](const auto *a, const auto *b) { return a->id < b->id; });

    QList<Line> lines;
    for (const AutoScheduleCore::Schedule *s : schedules)
        for (const AutoScheduleCore::Employee *e : employees)
            if (m_state->offers(*e, *s))
                lines.append(
                    {s->id, m_descriptions.value(s->id), e->id, verdictOn(e->id, s->id, date)});
    return lines;
}

// Returns seven sections starting at weekStart, whichever weekday that is; a day without lines
// keeps its heading.
QList<Section> explainWeek(const Explainer &explainer, const QString &employee,
                           const QDate &weekStart)
{
    QList<Section> sections;
    for (int i = 0; i < 7; ++i) {
        const QDate date = weekStart.addDays(i);
        Section section{
            DayName(DayOfWeek(date)) + QLatin1Char(' ') + LocaleFormats::formatShortDate(date), {}};
        for (const Line &line : explainer.explainDay(employee, date))
            section.lines << line.scheduleText();
        sections << section;
    }
    return sections;
}

QString noScheduleText()
{
    return QStringLiteral("No schedule runs at this time.");
}

QList<Section> explainCell(const Explainer &explainer, const QDate &date, const QTime &slotStart,
                           const QTime &slotEnd)
{
    QList<Section> sections;
    for (const Line &line : explainer.explainSlot(date, slotStart, slotEnd)) {
        const QString title =
            QString::number(line.scheduleId) + QLatin1Char(' ') + line.description;
        // A new section starts when the title changes, which works because the lines arrive
        // grouped by schedule. The ID in the title keeps two schedules with the same description
        // apart.
        if (sections.isEmpty() || sections.last().title != title)
            sections << Section{title, {}};
        sections.last().lines << line.employeeText();
    }
    if (sections.isEmpty())
        sections << Section{noScheduleText(), {}};
    return sections;
}

} // namespace PlacementExplanation
