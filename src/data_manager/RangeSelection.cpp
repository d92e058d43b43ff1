/*
 * Keeps one remembered click for the whole program and walks row by row from a later click towards
 * it.
 */
#include "data_manager/RangeSelection.h"

namespace RangeSelection {

Anchor &anchor()
{
    static Anchor a;
    return a;
}

QList<int> rowsToMark(int clickedRow, int rowCount, const Anchor &anchor, int mouseHeight,
                      const std::function<QString(int row)> &firstFieldText)
{
    QList<int> rows;
    if (clickedRow < 0 || clickedRow >= rowCount)
        return rows;
    // Screen height grows downwards: an anchor at 100 and a click at 160 walk up, equal heights
    // walk down.
    const int step = anchor.height < mouseHeight ? -1 : 1;
    int row = clickedRow;
    while (firstFieldText(row) != anchor.key) {
        const int next = row + step;
        if (next < 0 || next >= rowCount)
            break; // past the first or last row
        row = next;
        rows << row;
    }
    return rows;
}

} // namespace RangeSelection
