#pragma once

#include "scheduling/AutoScheduleCore.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <optional>

class TDM;

// Why a person is or is not placed on a schedule: for each candidate, the first placement check
// that refuses it, or that he would be placed there, both for placing by hand and for the assign
// command (PlacementChecks: the same checks in the same order; the two differ in which schedules
// they offer and in the limit of hours). The template's part of the answer is taken over one load
// of the tables (AutoScheduleCore::TemplateState); a date adds its approved exceptions on top, as
// the views apply them.
namespace PlacementExplanation {

using Verdict = PlacementChecks::Verdict;
using Mode = PlacementChecks::Mode;

// The check's message, as the placement rules word it, or "would be placed".
QString verdictText(Verdict verdict);

struct Line
{
    int scheduleId = 0;
    QString description; // the schedule's
    QString employeeId;
    Verdict byHand = Verdict::WouldBePlaced;
    Verdict assign = Verdict::WouldBePlaced;

    // The verdict, or where the two ways differ "by hand: <verdict> The assign command:
    // <verdict>" ("; the assign command: " after "would be placed").
    QString verdictText() const;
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
    // Reads only what explaining one employee takes (his own rows, the schedules offered to
    // him, the template's head counts on the given weekdays, or every weekday when none are
    // given), so that it is as quick on a business of any size: it answers about him alone, on
    // those weekdays.
    Explainer(TDM &dm, const QString &employee, const QList<int> &weekdays = {});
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
    // On a date, by hand or as the assign command decides: the checks with the date's approved
    // exceptions (a day off, an extra working day) on top of the template.
    Verdict verdictOn(const QString &employee, int schedule, const QDate &date,
                      Mode mode = Mode::Assign) const;

    // Every schedule offered to the employee by hand (his category's and those without one; all
    // of them for an employee without one), by number, on the date. Empty for an unknown
    // employee.
    QList<Line> explainDay(const QString &employee, const QDate &date) const;
    // The schedules whose shift covers the slot on the date's weekday, by number, each with every
    // employee it is offered to by hand, by ID.
    QList<Line> explainSlot(const QDate &date, const QTime &slotStart, const QTime &slotEnd) const;

private:
    struct Exception
    {
        QDate from, to;
        bool working = false;
    };
    bool hasException(const QString &employee, int schedule, bool working, const QDate &date) const;
    // By index of the template's numbering.
    Verdict verdictAt(int employee, int schedule, const QDate &date, Mode mode) const;
    Line lineFor(int employee, int schedule, const QDate &date) const;

    TDM &m_dm;
    std::optional<QString> m_only; // the one employee read, when not all are
    QList<int> m_weekdays;         // his weekdays read, when not all are
    std::unique_ptr<AutoScheduleCore::Snapshot> m_snapshot;
    std::unique_ptr<AutoScheduleCore::TemplateState> m_state;
    QHash<QPair<QString, int>, QList<Exception>> m_exceptions; // approved, by employee, schedule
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
