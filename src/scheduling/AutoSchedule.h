#pragma once

#include "scheduling/AutoScheduleCore.h"

#include <functional>

class TDM;

// Automatic scheduling over the data module's tables. Each pass loads what it needs once and
// decides in memory (AutoScheduleCore), taking exactly the decisions of the placement rules.

// One pass: `deleteExisting` clears the weekly template first, `useMaximum` fills up to each
// employee's maximum hours instead of the minimum. Runs in one transaction unless the caller has
// one open. Returns the number of rows added.
int AutoSchedule(TDM &dm, bool deleteExisting, bool useMaximum);

// Both passes of the assign command (minimum, then maximum) in one transaction: a failure leaves
// the template exactly as it was. Returns the number of rows added. A change is reported to the
// data module (noteScheduleRewritten), since no undo stack records it.
int AssignEmployees(TDM &dm, bool deleteExisting);

// The "Assign Employees to Schedule" command: asks whether to delete the existing schedule, runs
// both passes with the wait cursor, refreshes the display and reports completion. False when the
// user cancelled.
bool askAndAssignEmployees(TDM &dm, const std::function<void()> &refreshDisplay);

// Everything a pass reads, loaded from the tables as the passes load it; the placement
// explanation decides on the same load.
AutoScheduleCore::Snapshot LoadAutoScheduleSnapshot(TDM &dm);
// The same for one employee alone: his row, availability, placements and working exceptions,
// the schedules offered to him (by hand, which offers what the assign command offers and more)
// and those he works whatever their category (their hours are his),
// and the whole template's head counts on the given weekdays (every weekday when none are
// given). A business of any size answers his questions as fast as a small one; a question about
// another employee, schedule or weekday has no answer in it.
AutoScheduleCore::Snapshot LoadAutoScheduleSnapshotOf(TDM &dm, const QString &employee,
                                                      const QList<int> &weekdays = {});
