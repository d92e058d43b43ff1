#pragma once

#include "schedule_window/grid/MonthGeometry.h"
#include "schedule_window/grid/TimeGridGeometry.h"

#include <QDate>
#include <QVector>

// Where the arrow keys take the selection of the schedule's grids, worked out from the laid-out
// items alone.
//
// In the time grid the selection is an item or a cell. Along time (Up and Down while time runs
// down) it goes from a cell to the next row's cell, or to the item that covers that row, and
// from an item to the row just past its end or before its start. Across the positions (Left and
// Right) each position offers the items side by side in lane order and then its cell, so that a
// cell under items (the free strip beside them, where the mouse reaches it too) can be chosen:
//
//   row  Mon         Tue       From A, Right goes to B (the next lane of the items beside A),
//    8   .   .  .    D  .      then to Mon's cell in row 9 (A's first), then to Tue's row 9: D.
//    9   A   .  .    D  .      From D, Down goes to row 10, past D's end. From Tue's row 10,
//   10   A   B  .    .  .      Left goes to Mon's cell in row 10, then to B, then to A.
//   11   A   .  .    .  .      From A, Down goes to C; from C, Down to Mon's row 14.
//   12   C   .  .    .  .
//   13   C   .  .    .  .
//
// In the month calendar the selection is a day, or an item on that day: Left and Right go to the
// day before or after; Up and Down go through each day from its number down its bars, then on to
// the same weekday of the week below (or up to the week above).
namespace GridNavigation {

// A selection in the time grid: an item when `item` >= 0, otherwise the cell.
struct Selection
{
    int item = -1;
    GridCell cell;
    bool isValid() const { return item >= 0 || cell.isValid(); }
    bool operator==(const Selection &o) const { return item == o.item && cell == o.cell; }
};

enum class Step { Earlier, Later, PreviousPosition, NextPosition, FirstRow, LastRow };

// The rows an item covers for the keyboard: [first, end), at least one row.
int firstRowOf(const ItemBox &box);
int endRowOf(const ItemBox &box);

// The row a selection stands at: the cell's, or the item's first shown row.
int rowOf(const TimeGridGeometry &geometry, const QVector<ItemBox> &boxes,
          const Selection &selection);

// Where `step` goes from `from` (by `rows` rows for Earlier and Later). The same selection when
// it can go no further. Items that lie in no position or outside the shown rows are skipped.
Selection step(const TimeGridGeometry &geometry, const QVector<ItemBox> &boxes,
               const Selection &from, Step step, int rows = 1);

// A selection in the month calendar: a day, and an item on it when `item` >= 0.
struct MonthSelection
{
    QDate date;
    int item = -1;
    bool operator==(const MonthSelection &o) const { return date == o.date && item == o.item; }
};

enum class MonthStep { PreviousDay, NextDay, Up, Down };

// The items whose bars lie on a day and fit in it, in lane order; none for a day not shown.
QVector<int> barsOn(const MonthGeometry &geometry, const QVector<MonthGeometry::Segment> &segments,
                    const QDate &date);

// Where `step` goes in the calendar laid out by `geometry` with these bars (only the lanes that
// fit count). The date may leave the shown days; the caller then shows its month.
MonthSelection monthStep(const MonthGeometry &geometry,
                         const QVector<MonthGeometry::Segment> &segments,
                         const MonthSelection &from, MonthStep step);

} // namespace GridNavigation
