#include "scheduling/PlacementExplanation.h"

#include "common/DataFns.h"
#include "common/DateTimeConv.h"
#include "common/LocaleFormats.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/PlacementCore.h"
#include "scheduling/PlacementMessages.h"
#include "scheduling/PlacementRules.h"

#include <algorithm>

namespace PlacementExplanation {

namespace {

// A date as either engine gives it: a date of the server, or the file's stored text.
QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return StorageText::parseDate(v.toString().left(10));
}

} // namespace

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

QString Line::verdictText() const
{
    if (byHand == assign)
        return PlacementExplanation::verdictText(byHand);
    const QString hand = PlacementExplanation::verdictText(byHand);
    return QStringLiteral("by hand: ") + hand +
           (hand.endsWith(QLatin1Char('.')) ? QStringLiteral(" The assign command: ")
                                            : QStringLiteral("; the assign command: ")) +
           PlacementExplanation::verdictText(assign);
}

QString Line::scheduleText() const
{
    return QString::number(scheduleId) + QLatin1Char(' ') + description + QStringLiteral(": ") +
           verdictText();
}

QString Line::employeeText() const
{
    return employeeId + QStringLiteral(": ") + verdictText();
}

Explainer::Explainer(TDM &dm) : m_dm(dm)
{
    reload();
}

Explainer::~Explainer() = default;

void Explainer::reload()
{
    m_state.reset();
    m_snapshot = std::make_unique<AutoScheduleCore::Snapshot>(LoadAutoScheduleSnapshot(m_dm));
    m_state = std::make_unique<AutoScheduleCore::TemplateState>(*m_snapshot);
    m_descriptions.clear();
    Query(m_dm.DB, QStringLiteral("SELECT \"ScheduleID\", \"Description\" FROM \"Schedules\""), {})
        .forEachRow(
            [this](const QueryRow &v) { m_descriptions.insert(v(0).toInt(), v(1).toString()); });
    // The approved exceptions, once, in the order the rules read them.
    m_exceptions.clear();
    Query(m_dm.DB,
          QStringLiteral("SELECT \"EmployeeID\", \"ScheduleID\", \"DateFrom\", \"DateTo\", "
                         "\"Working\" FROM \"Exceptions\" WHERE \"Approved\" = TRUE ORDER BY "
                         "\"ID\""),
          {})
        .forEachRow([this](const QueryRow &v) {
            m_exceptions[{v(0).toString(), v(1).toInt()}].append(
                {dateOf(v(2)), dateOf(v(3)), v(4).toBool()});
        });
}

bool Explainer::hasEmployee(const QString &employee) const
{
    return m_state->employee(employee) != nullptr;
}

bool Explainer::hasException(const QString &employee, int schedule, bool working,
                             const QDate &date) const
{
    for (const Exception &x : m_exceptions.value({employee, schedule}))
        if (x.working == working && x.from.isValid() && x.to.isValid() && x.from <= date &&
            x.to >= date)
            return true;
    return false;
}

Verdict Explainer::templateVerdict(const QString &employee, int schedule, int weekday,
                                   int limit) const
{
    const AutoScheduleCore::Employee *e = m_state->employee(employee);
    const AutoScheduleCore::Schedule *s = m_state->schedule(schedule);
    if (!e || !s)
        return Verdict::NoCoveringSchedule;
    return m_state->refusal(*e, *s, weekday, limit < 0 ? e->maximumHours : limit);
}

Verdict Explainer::verdictOn(const QString &employee, int schedule, const QDate &date,
                             Mode mode) const
{
    const AutoScheduleCore::Employee *e = m_state->employee(employee);
    const AutoScheduleCore::Schedule *s = m_state->schedule(schedule);
    if (!e || !s)
        return Verdict::NoCoveringSchedule;
    // The facts of the template in memory, the date's approved exceptions on top.
    struct Facts
    {
        const Explainer &x;
        const AutoScheduleCore::Employee &e;
        const AutoScheduleCore::Schedule &s;
        QDate date;
        int day;
        Mode mode;
        bool offered() const { return x.m_state->offers(e, s, mode); }
        bool dayOff() const { return x.hasException(e.id, s.id, false, date); }
        bool alreadyPlaced() const
        {
            return x.m_state->isPlaced(e.id, s.id, day) ||
                   (mode == Mode::Assign &&
                    x.m_snapshot->workingExceptionsOnDayZero.contains({e.id, s.id})) ||
                   x.hasException(e.id, s.id, true, date);
        }
        bool runsOn() const { return x.m_state->runsOn(s, day); }
        bool available() const { return x.m_state->available(e, day, s.start, s.end); }
        int hoursPlaced() const { return x.m_state->hours(e.id); }
        int shiftHours() const
        {
            return PlacementCore::roundedHours(PlacementCore::shiftLengthMs(s.start, s.end));
        }
        int limit() const { return e.maximumHours; }
        bool full() const { return x.m_state->isFull(s, day); }
    };
    return PlacementChecks::decide(mode, Facts{*this, *e, *s, date, DayOfWeek(date), mode});
}

Line Explainer::lineFor(const AutoScheduleCore::Employee &e, const AutoScheduleCore::Schedule &s,
                        const QDate &date) const
{
    return {s.id, m_descriptions.value(s.id), e.id, verdictOn(e.id, s.id, date, Mode::ByHand),
            verdictOn(e.id, s.id, date, Mode::Assign)};
}

QList<Line> Explainer::explainDay(const QString &employee, const QDate &date) const
{
    QList<Line> lines;
    const AutoScheduleCore::Employee *e = m_state->employee(employee);
    if (!e)
        return lines;
    for (const AutoScheduleCore::Schedule &s : m_snapshot->schedules)
        if (PlacementChecks::categoryOffers(Mode::ByHand, e->category, s.category))
            lines.append(lineFor(*e, s, date));
    std::sort(lines.begin(), lines.end(),
              [](const Line &a, const Line &b) { return a.scheduleId < b.scheduleId; });
    return lines;
}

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
            if (m_state->offers(*e, *s, Mode::ByHand))
                lines.append(lineFor(*e, *s, date));
    return lines;
}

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
        if (sections.isEmpty() || sections.last().title != title)
            sections << Section{title, {}};
        sections.last().lines << line.employeeText();
    }
    if (sections.isEmpty())
        sections << Section{noScheduleText(), {}};
    return sections;
}

} // namespace PlacementExplanation
