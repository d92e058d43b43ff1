#include "schedule_window/logic/ScheduleEditing.h"

#include "common/DataFns.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/OpenTableSafely.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "scheduling/PlacementMessages.h"
#include "scheduling/PlacementRules.h"
#include "settings/Config.h"

namespace ScheduleEditing {

namespace {

using ViewLogic::GridState;

const QString ScheduledEmployees = QStringLiteral("ScheduledEmployees");
const QString Exceptions = QStringLiteral("Exceptions");

QString timeConflictText()
{
    return TranslateText(QStringLiteral(
        "Person cannot be scheduled due to time conflict with work period in selected area."));
}

QString notFoundText(int id)
{
    return TranslateText(QStringLiteral("Work period ID:")) + QStringLiteral(" ") +
           QString::number(id) + QStringLiteral(" ") +
           TranslateText(QStringLiteral("not found in database."));
}

// The cell a pop-up command acts on; none when p lies outside the columns.
std::optional<ViewLogic::ResolvedCell> resolve(const View &view, const Cell &cell)
{
    if (cell.position < 0 || cell.position > view.layout.captions.size())
        return std::nullopt;
    return ViewLogic::resolveCell(view.layout, view.selectedPerson, cell.position, cell.rowTop,
                                  cell.rowBottom);
}

// The table object of the data module, opened; nullptr when it could not be (already shown).
Table *opened(TDM &dm, Table &table)
{
    OpenTableSafely(table, dm.prompter());
    return table.isOpen() ? &table : nullptr;
}

QVariantList currentValues(const Table &table)
{
    QVariantList values;
    for (int i = 0; i < table.fieldCount(); ++i)
        values << table.value(i);
    return values;
}

bool isWorkPeriod(ViewLogic::ItemKind kind)
{
    return kind == ViewLogic::ItemKind::WorkPeriod;
}

// The date of an item of the grid: the day of its column in the week views, the day last pressed
// in the month calendar, the selected date in the single-day and people views.
QDate itemDate(const View &view, const Item &item, const QDate &monthClickDate)
{
    const QDate selected = view.layout.selectedDate;
    switch (view.layout.state) {
    case GridState::Week:
        return WeekStart(1, selected).addDays(item.position);
    case GridState::PeopleWeek:
        return WeekStart(1, selected).addDays(item.position % 7);
    case GridState::WorkWeek:
        return WeekStart(2, selected).addDays(item.position);
    case GridState::Month:
        return monthClickDate;
    default:
        return selected;
    }
}

} // namespace

Outcome addWorkPeriod(TDM &dm, const View &view, const Cell &cell, bool moveInProgress)
{
    Outcome outcome;
    if (moveInProgress)
        return outcome;
    const auto target = resolve(view, cell);
    if (!target)
        return outcome;

    const Placement placement = CheckPlacement(dm, target->person, target->dayName,
                                               target->startTime, target->endTime, target->date);
    if (!placement.ok) {
        dm.prompter().information(placement.message);
        return outcome;
    }

    Table *table = opened(dm, dm.tblScheduledEmployees);
    if (!table)
        return outcome;
    table->setIndexName(QString());
    try {
        Transaction tx(dm.DB);
        table->append();
        table->setValue(QStringLiteral("ScheduleID"), placement.schedule);
        table->setValue(QStringLiteral("EmployeeID"), target->person);
        table->setValue(QStringLiteral("Day"), placement.day);
        table->post();
        const qint64 id = table->value(QStringLiteral("ID")).toLongLong();
        outcome.edit.text = EditText::Add;
        outcome.edit.changes.append(
            {ScheduledEmployees, id, std::nullopt, EditRecords::readRow(*table, id)});
        tx.commit();
    } catch (...) {
        if (table->state() != DataSet::State::Browse)
            table->cancel();
        throw;
    }

    outcome.written = true;
    outcome.refill = Refill::Fill;
    return outcome;
}

Outcome moveWorkPeriod(TDM &dm, const View &view, const Move &move)
{
    Outcome outcome;
    auto putBack = [&](const QTime &start, const QTime &end) {
        outcome.putBack = true;
        outcome.backStart = start;
        outcome.backEnd = end;
        outcome.backPosition = move.fromPos;
        return outcome;
    };

    // Exceptions are dated: they never move.
    if (!isWorkPeriod(move.kind))
        return putBack(move.fromBegin, move.fromEnd);

    // The schedule and person the work period is on now; -1 and none when its row cannot be
    // read.
    int ownSchedule = -1;
    std::optional<QString> ownPerson;
    if (move.sourceId != 0) {
        if (Table *table = opened(dm, dm.tblScheduledEmployees)) {
            if (const auto row = EditRecords::readRow(*table, move.sourceId)) {
                const QVariant id = row->value(table->fieldIndex(QStringLiteral("ScheduleID")));
                ownSchedule = id.isNull() ? -1 : id.toInt();
                ownPerson = row->value(table->fieldIndex(QStringLiteral("EmployeeID"))).toString();
            }
        }
    }

    // Dragged up or down in its own column: the same person and day, so nothing moves. The item
    // goes back to its shift's times, whatever rows it was let go on.
    if (move.toPos == move.fromPos) {
        QTime start = move.fromBegin;
        QTime end = move.fromEnd;
        if (ownSchedule != -1)
            GetScheduleTimes(dm, ownSchedule, start, end);
        return putBack(start, end);
    }

    // The target's person and day; the times are the item's own.
    auto target = ViewLogic::resolveCell(view.layout, view.selectedPerson, move.toPos,
                                         move.fromBegin, move.fromEnd);
    if (!target)
        return putBack(move.fromBegin, move.fromEnd);
    // Columns of days with the person box empty show everybody's items side by side: a period
    // moved to another day stays its own person's.
    if (target->person.isEmpty()) {
        if (!ownPerson && move.sourceId != 0) {
            dm.prompter().information(notFoundText(move.sourceId));
            return outcome;
        }
        target->person = ownPerson.value_or(QString());
    }
    QTime start = move.fromBegin;
    QTime end = move.fromEnd;
    // The row takes the schedule that covers its times for the target person and day (its own
    // where that runs on the day), and the checks are made against that schedule. The row itself
    // does not count against the target: its hours and its place in a head count go with it.
    const int schedule =
        FindCoveringSchedule(dm, target->dayName, target->person, start, end, ownSchedule);

    // Then the checks of placing by hand, in their order and with their messages.
    const QString refusal = schedule == -1
                                ? PlacementMessages::noCoveringSchedule()
                                : CheckPlacementOn(dm, target->person, schedule, target->dayNumber,
                                                   target->date, move.sourceId)
                                      .message;
    if (!refusal.isEmpty())
        dm.prompter().information(refusal);
    if (!refusal.isEmpty() || move.sourceId == 0)
        return putBack(start, end);

    WaitCursorGuard wait(dm.cursor());
    Table *table = opened(dm, dm.tblScheduledEmployees);
    if (!table)
        return putBack(start, end);
    table->setIndexName(QString());
    if (!table->findKey({move.sourceId})) {
        dm.prompter().information(notFoundText(move.sourceId));
        return outcome;
    }
    // The row lock is taken before the transaction, so a question about a row another copy is
    // editing never keeps the database locked while it waits for an answer.
    if (!table->edit())
        return putBack(start, end); // the user gave up on a locked row: nothing changed
    try {
        const QVariantList before = currentValues(*table);
        Transaction tx(dm.DB);
        table->setValue(QStringLiteral("ScheduleID"), schedule);
        table->setValue(QStringLiteral("EmployeeID"), target->person);
        table->setValue(QStringLiteral("Day"), target->dayNumber);
        table->post();
        outcome.edit.text = EditText::Move;
        outcome.edit.changes.append({ScheduledEmployees, move.sourceId, before,
                                     EditRecords::readRow(*table, move.sourceId)});
        tx.commit();
    } catch (...) {
        if (table->state() != DataSet::State::Browse)
            table->cancel();
        throw;
    }
    outcome.written = true;
    // Drawn afresh: the row may now be on another schedule, with other times and colour.
    outcome.refill = Refill::Fill;
    return outcome;
}

Outcome deleteWorkPeriod(TDM &dm, const View &view, const std::optional<Item> &item)
{
    Outcome outcome;
    Prompter &prompter = dm.prompter();
    if (!item) {
        prompter.information(TranslateText(QStringLiteral("An item must be selected first.")));
        return outcome;
    }

    WaitCursorGuard wait(dm.cursor());
    // IDs of the two tables are separate counters: the kind says which table the ID belongs to.
    const bool workPeriod = isWorkPeriod(item->kind);
    const QString tableName = workPeriod ? ScheduledEmployees : Exceptions;
    Table *table = opened(dm, workPeriod ? dm.tblScheduledEmployees : dm.tblExceptions);
    if (!table)
        return outcome;
    if (!EditRecords::readRow(*table, item->sourceId)) {
        prompter.information(notFoundText(item->sourceId));
        return outcome;
    }
    if (prompter.taskDialog(
            TranslateText(QStringLiteral("Confirm Delete")),
            TranslateText(QStringLiteral("Delete work period")),
            TranslateText(QStringLiteral("Are you sure you want to delete this work period?")),
            Prompter::Buttons::YesNo, Prompter::Icon::Question) != Prompter::Yes)
        return outcome;

    const bool fill = dm.config().AutomaticallyFillVacancies;
    Transaction tx(dm.DB);
    // Read again: another copy may have deleted it while the question was open.
    const auto before = EditRecords::readRow(*table, item->sourceId);
    if (!before) {
        prompter.information(notFoundText(item->sourceId));
        return outcome;
    }
    table->deleteRecord();
    outcome.edit.text = workPeriod ? EditText::Delete : EditText::DeleteException;
    outcome.edit.changes.append({tableName, item->sourceId, before, std::nullopt});
    if (fill)
        outcome.edit.append(EditRecords::fillVacancies(dm));
    tx.commit();

    outcome.written = true;
    // An exception is drawn on each of its days and hides the work periods it takes the person
    // off: only a work period's own item can simply go.
    if (fill || !workPeriod || view.layout.state == GridState::Month)
        outcome.refill = Refill::Fill;
    else
        outcome.refill = Refill::RemoveItem;
    return outcome;
}

Outcome addWorkingException(TDM &dm, const View &view, const Cell &cell)
{
    Outcome outcome;
    const auto target = resolve(view, cell);
    if (!target)
        return outcome;
    const int day = DayOfWeek(target->date);
    QTime start = target->startTime;
    QTime end = target->endTime;
    const int schedule = FindCoveringSchedule(dm, target->dayName, target->person, start, end);

    Prompter &prompter = dm.prompter();
    if (IsAlreadyScheduled(dm, target->person, schedule, day, target->date)) {
        prompter.information(timeConflictText());
        return outcome;
    }
    if (schedule == -1) {
        prompter.information(
            QStringLiteral("There is no work scheduled for this employee at this time."));
        return outcome;
    }
    if (IsScheduleFull(dm, schedule, day) &&
        prompter.askYesNo(TranslateText(QStringLiteral(
                              "There are enough people already working at this time. Are you "
                              "sure you want to create this exception?")),
                          TranslateText(QStringLiteral("Confirmation")), Prompter::Icon::Question,
                          true) != Prompter::Yes)
        return outcome;

    outcome.openException = ExceptionRequest{
        target->person, QString::number(schedule), target->date, target->date, true, false};
    outcome.refill = Refill::Fill;
    return outcome;
}

Outcome addDayOff(TDM &dm, const View &view, const std::optional<Item> &item,
                  const QDate &monthClickDate)
{
    Outcome outcome;
    Prompter &prompter = dm.prompter();
    if (!item) {
        prompter.information(TranslateText(QStringLiteral("An item must be selected first.")));
        return outcome;
    }

    WaitCursorGuard wait(dm.cursor());
    std::optional<QVariantList> row;
    Table *table = nullptr;
    if (isWorkPeriod(item->kind)) {
        table = opened(dm, dm.tblScheduledEmployees);
        if (!table)
            return outcome;
        row = EditRecords::readRow(*table, item->sourceId);
    }
    if (!row) {
        prompter.information(
            TranslateText(QStringLiteral("This item is an exception not a work period.")));
        return outcome;
    }
    const QDate date = itemDate(view, *item, monthClickDate);
    outcome.openException = ExceptionRequest{
        row->value(table->fieldIndex(QStringLiteral("EmployeeID"))).toString(),
        QString::number(row->value(table->fieldIndex(QStringLiteral("ScheduleID"))).toInt()),
        date,
        date,
        false,
        dm.config().AutomaticallyFillVacancies};
    outcome.refill = Refill::Fill;
    return outcome;
}

EditRecord afterExceptionDialogCancelled(TDM &dm, const ExceptionRequest &request)
{
    if (!request.fillVacancies)
        return {};
    WaitCursorGuard wait(dm.cursor());
    Transaction tx(dm.DB);
    EditRecord edit = EditRecords::fillVacancies(dm);
    tx.commit();
    edit.text = EditText::FillVacancies;
    return edit;
}

Outcome removeDayOff(TDM &dm, const View &view, const Cell &cell)
{
    Outcome outcome;
    const auto target = resolve(view, cell);
    if (!target)
        return outcome;
    QTime start = target->startTime;
    QTime end = target->endTime;
    const int schedule = FindCoveringSchedule(dm, target->dayName, target->person, start, end);
    Prompter &prompter = dm.prompter();
    if (!HasException(dm, target->person, schedule, false, target->date)) {
        prompter.information(
            TranslateText(QStringLiteral("There is no non-working exception in selected area.")));
        return outcome;
    }

    Table *table = opened(dm, dm.tblExceptions);
    if (!table)
        return outcome;
    const QString where =
        QStringLiteral(" FROM \"Exceptions\" WHERE \"Approved\" = TRUE AND \"EmployeeID\" = ? AND "
                       "\"ScheduleID\" = ? AND "
                       "\"DateFrom\" <= ? AND \"DateTo\" >= ? AND \"Working\" = FALSE");
    const QVariantList values{target->person, schedule, SqlDateText(target->date),
                              SqlDateText(target->date)};

    Transaction tx(dm.DB);
    QList<qint64> ids;
    Query(dm.DB, QStringLiteral("SELECT \"ID\"") + where + QStringLiteral(" ORDER BY \"ID\""),
          values)
        .forEachRow([&ids](const QueryRow &v) { ids << v(0).toLongLong(); });
    outcome.edit.text = EditText::RemoveException;
    for (qint64 id : ids)
        outcome.edit.changes.append(
            {Exceptions, id, EditRecords::readRow(*table, id), std::nullopt});
    // The whole exception goes, not only the day of the cell.
    Query(dm.DB, QStringLiteral("DELETE") + where, values).execute();
    tx.commit();

    outcome.written = true;
    prompter.information(QStringLiteral("Exception deleted"));
    outcome.refill = Refill::Fill;
    return outcome;
}

} // namespace ScheduleEditing
