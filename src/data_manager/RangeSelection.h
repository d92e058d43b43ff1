#pragma once

#include <QList>
#include <QString>

#include <functional>

// The Shift range of the Data Manager's grid: the rows between a Shift-click and the click
// before it are marked. The click before is known only by its anchor: the first field's text of
// the row clicked then and the mouse's height on the screen. The anchor lives as long as the
// program (from one opening of the window to the next).
namespace RangeSelection {

struct Anchor
{
    QString key;    // the first field's text of the row last clicked
    int height = 0; // the mouse's vertical screen position at that click
};

// The process-wide anchor; empty with height 0 before the first click.
Anchor &anchor();

// The rows to mark for a Shift-click on `clickedRow` at screen height `mouseHeight`: from the
// clicked row, one row at a time towards the previous click (up when that click was higher on
// the screen), each row reached marked, stopping on the first row whose first-field text equals
// the anchor key (when the clicked row holds it, nothing is marked) or at the first or last row.
// The clicked row itself is left to the grid's own marking.
QList<int> rowsToMark(int clickedRow, int rowCount, const Anchor &anchor, int mouseHeight,
                      const std::function<QString(int row)> &firstFieldText);

} // namespace RangeSelection
