#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

class TDM;
class Table;

// What one edit of the schedule did to the tables, row by row, so that it can be taken back and
// done again exactly: each changed row with its ID and its values (in the table's field order)
// before and after. A row that did not exist on one side has no values there.
struct RowChange
{
    QString table; // "ScheduledEmployees" or "Exceptions"
    qint64 id = 0;
    std::optional<QVariantList> before;
    std::optional<QVariantList> after;
};

struct EditRecord
{
    QString text; // what the edit was, for the Undo and Redo menu items
    QList<RowChange> changes;

    bool isEmpty() const { return changes.isEmpty(); }
    void append(const EditRecord &other) { changes += other.changes; }
};

namespace EditRecords {

// The table object of the data module that holds `table`'s rows (the two tables this window
// edits); nullptr for any other name.
Table *tableFor(TDM &dm, const QString &table);

// The row with that ID as it is stored now, in field order; none when there is no such row. The
// table is opened when needed and left on its primary index without a range.
std::optional<QVariantList> readRow(Table &table, qint64 id);

// The rows that automatic scheduling (one pass up to the minimum hours, keeping the schedule)
// adds now, recorded as new rows. Runs in the caller's transaction.
EditRecord fillVacancies(TDM &dm);

enum class Applied {
    Done,      // every row is as it was before (undo) or after (redo) the edit
    Changed,   // a row is no longer as the edit left it: nothing was written
    Abandoned, // the user gave up on a row another copy has locked: nothing was written
};

// Puts the rows back as they were before the edit (undo) or after it (redo), in one transaction.
// Refuses, writing nothing, when a row is no longer as the edit left it: another window or
// another copy of the program changed it since, and taking the edit back would overwrite that.
// Refuses too when another row now holds what a row would be put back as (the same schedule,
// person and day; an exception of the same person and schedule over any of the same days).
// IDs are kept: a deleted row comes back under its own ID.
Applied undo(TDM &dm, const EditRecord &record);
Applied redo(TDM &dm, const EditRecord &record);

// The message shown when an edit can no longer be taken back or done again.
QString conflictMessage();

} // namespace EditRecords
