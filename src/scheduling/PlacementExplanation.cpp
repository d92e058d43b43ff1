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

Explainer::Explainer(TDM &dm, const QString &employee, const QList<int> &weekdays)
    : m_dm(dm), m_only(employee), m_weekdays(weekdays)
{
    reload();
}

Explainer::~Explainer() = default;

void Explainer::reload()
{
    m_state.reset();
    m_snapshot = std::make_unique<AutoScheduleCore::Snapshot>(
        m_only ? LoadAutoScheduleSnapshotOf(m_dm, *m_only, m_weekdays)
               : LoadAutoScheduleSnapshot(m_dm));
    m_state = std::make_unique<AutoScheduleCore::TemplateState>(*m_snapshot);
    // The approved exceptions, once, in the order the rules read them.
    m_exceptions.clear();
    Query(m_dm.DB,
          QStringLiteral("SELECT \"EmployeeID\", \"ScheduleID\", \"DateFrom\", \"DateTo\", "
                         "\"Working\" FROM \"Exceptions\" WHERE \"Approved\" = TRUE") +
              (m_only ? QStringLiteral(" AND \"EmployeeID\" = ?") : QString()) +
              QStringLiteral(" ORDER BY \"ID\""),
          m_only ? QVariantList{*m_only} : QVariantList{})
        .forEachRow([this](const QueryRow &v) {
            m_exceptions[{v(0).toString(), v(1).toInt()}].append(
                {dateOf(v(2)), dateOf(v(3)), v(4).toBool()});
        });
}

bool Explainer::hasEmployee(const QString &employee) const
{
    return m_state->employeeIndex(employee) >= 0;
}

bool Explainer::hasException(const QString &employee, int schedule, bool working,
                             const QDate &date) const
{
    const auto found = m_exceptions.constFind({employee, schedule});
    if (found == m_exceptions.constEnd())
        return false;
    for (const Exception &x : *found)
        if (x.working == working && x.from.isValid() && x.to.isValid() && x.from <= date &&
            x.to >= date)
            return true;
    return false;
}

Verdict Explainer::templateVerdict(const QString &employee, int schedule, int weekday,
                                   int limit) const
{
    const int e = m_state->employeeIndex(employee);
    const int s = m_state->scheduleIndex(schedule);
    if (e < 0 || s < 0)
        return Verdict::NoCoveringSchedule;
    return m_state->refusal(e, s, weekday, limit < 0 ? m_state->employee(e).maximumHours : limit);
}

Verdict Explainer::verdictOn(const QString &employee, int schedule, const QDate &date,
                             Mode mode) const
{
    const int e = m_state->employeeIndex(employee);
    const int s = m_state->scheduleIndex(schedule);
    if (e < 0 || s < 0)
        return Verdict::NoCoveringSchedule;
    return verdictAt(e, s, date, mode);
}

Verdict Explainer::verdictAt(int e, int s, const QDate &date, Mode mode) const
{
    // The facts of the template in memory, the date's approved exceptions on top.
    struct Facts
    {
        const Explainer &x;
        const AutoScheduleCore::TemplateState &t;
        int e, s;
        const QString &id;
        int scheduleId;
        QDate date;
        int day;
        Mode mode;
        bool offered() const { return t.offers(e, s, mode); }
        bool dayOff() const { return x.hasException(id, scheduleId, false, date); }
        bool alreadyPlaced() const
        {
            return t.isPlaced(e, s, day) || (mode == Mode::Assign && t.worksOnDayZero(e, s)) ||
                   x.hasException(id, scheduleId, true, date);
        }
        bool runsOn() const { return t.runsOn(s, day); }
        bool available() const { return t.available(e, s, day); }
        int hoursPlaced() const { return t.hours(e); }
        int shiftHours() const { return t.shiftHours(s); }
        int limit() const { return t.employee(e).maximumHours; }
        bool full() const { return t.isFull(s, day); }
    };
    return PlacementChecks::decide(mode,
                                   Facts{*this, *m_state, e, s, m_state->employee(e).id,
                                         m_state->schedule(s).id, date, DayOfWeek(date), mode});
}

Line Explainer::lineFor(int e, int s, const QDate &date) const
{
    const AutoScheduleCore::Schedule &row = m_state->schedule(s);
    return {row.id, row.description, m_state->employee(e).id, verdictAt(e, s, date, Mode::ByHand),
            verdictAt(e, s, date, Mode::Assign)};
}

QList<Line> Explainer::explainDay(const QString &employee, const QDate &date) const
{
    QList<Line> lines;
    const int e = m_state->employeeIndex(employee);
    if (e < 0)
        return lines;
    // Schedules are numbered by ID.
    for (int s = 0; s < m_state->scheduleCount(); ++s)
        if (m_state->categoryOffers(e, s, Mode::ByHand))
            lines.append(lineFor(e, s, date));
    return lines;
}

QList<Line> Explainer::explainSlot(const QDate &date, const QTime &slotStart,
                                   const QTime &slotEnd) const
{
    const int weekday = DayOfWeek(date);
    QList<int> schedules; // by ID, as numbered
    for (int s = 0; s < m_state->scheduleCount(); ++s) {
        const AutoScheduleCore::Schedule &row = m_state->schedule(s);
        if (row.hasShift && m_state->runsOn(s, weekday) &&
            PlacementCore::shiftCoversSlot(row.start, row.end, slotStart, slotEnd))
            schedules.append(s);
    }
    QList<int> employees;
    for (int e = 0; e < m_state->employeeCount(); ++e)
        employees.append(e);
    std::sort(employees.begin(), employees.end(),
              [this](int a, int b) { return m_state->employee(a).id < m_state->employee(b).id; });

    QList<Line> lines;
    for (int s : schedules)
        for (int e : employees)
            if (m_state->offers(e, s, Mode::ByHand))
                lines.append(lineFor(e, s, date));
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
