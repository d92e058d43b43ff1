#pragma once

#include "scheduling/AutoScheduleCore.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class TDM;

// Why a person is or is not placed on a schedule: for each candidate, the first placement rule
// that refuses it, or that the assign command would place him there. The template's part of the
// answer is the assign command's own decision (AutoScheduleCore::TemplateState over the same
// load of the tables), taken as its last pass takes it: up to the employee's maximum hours. A date
// adds its approved exceptions on top, as the views apply them.
namespace PlacementExplanation {

// In the order the rules are asked; the first that applies is the answer.
enum class Verdict {
    WouldBePlaced,
    NoCoveringSchedule,  // not a schedule the employee is offered, no shift, or not on that day
    NonWorkingException, // an approved day off from the schedule on the date
    AlreadyScheduled,    // placed there already (the weekly template or a working exception)
    NotAvailable,
    TooManyHours, // the employee has his maximum hours already
    ScheduleFull,
};

// The rule's message, as the placement rules word it, or "would be placed".
QString verdictText(Verdict verdict);

struct Line
{
    int scheduleId = 0;
    QString description; // the schedule's
    QString employeeId;
    Verdict verdict = Verdict::WouldBePlaced;

    // "<ScheduleID> <Description>: <verdict>"
    QString scheduleText() const;
    // "<EmployeeID>: <verdict>"
    QString employeeText() const;
};

class Explainer
{
public:
    // Reads the tables once; reload() reads them again after a change.
    explicit Explainer(TDM &dm);
    ~Explainer();
    Explainer(const Explainer &) = delete;
    Explainer &operator=(const Explainer &) = delete;
    void reload();

    bool hasEmployee(const QString &employee) const;

    // The assign command's decision for the employee, schedule and weekday on the template as it
    // stands, with the employee's maximum hours as the limit (as its last pass has it), or the
    // given limit of hours (its first pass has the minimum).
    Verdict templateVerdict(const QString &employee, int schedule, int weekday,
                            int limit = -1) const;
    // On a date: a schedule not offered that weekday, then the date's approved exceptions (a day
    // off, an extra working day), then the template's decision.
    Verdict verdictOn(const QString &employee, int schedule, const QDate &date) const;

    // Every schedule of the employee's category (all of them for an employee without one), by
    // number, on the date. Empty for an unknown employee.
    QList<Line> explainDay(const QString &employee, const QDate &date) const;
    // The schedules whose shift covers the slot on the date's weekday, by number, each with every
    // employee the assign command offers it to (its category, and those without one), by ID.
    QList<Line> explainSlot(const QDate &date, const QTime &slotStart, const QTime &slotEnd) const;

private:
    TDM &m_dm;
    std::unique_ptr<AutoScheduleCore::Snapshot> m_snapshot;
    std::unique_ptr<AutoScheduleCore::TemplateState> m_state;
    QHash<int, QString> m_descriptions;
};

// A titled list of lines, as the explanation window shows it.
struct Section
{
    QString title;
    QStringList lines;
};

// Person > Explain week: the seven days from `weekStart`, each titled with its weekday and date
// and listing explainDay's lines ("<ScheduleID> <Description>: <verdict>").
QList<Section> explainWeek(const Explainer &explainer, const QString &employee,
                           const QDate &weekStart);
// "Why is nobody placed here?": one section per schedule covering the cell ("<ScheduleID>
// <Description>"), listing "<EmployeeID>: <verdict>"; one section saying so when none covers it.
QList<Section> explainCell(const Explainer &explainer, const QDate &date, const QTime &slotStart,
                           const QTime &slotEnd);
// The text when no schedule covers a cell.
QString noScheduleText();

} // namespace PlacementExplanation
