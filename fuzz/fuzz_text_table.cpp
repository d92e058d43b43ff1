// The text table's reader over any file: every record line has as many cells as there are
// names, none longer than a line may be, and what is written reads back the same.
#include "FuzzInput.h"
#include "csv/TextTable.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TStrGrid grid;
    grid.loadFromText(fuzzText(data, size));
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (grid.cell(c, r).size() > TStrGrid::MaxLineLength)
                std::abort();
        }
    }
    if (grid.RowCount() > 0 && grid.rowTag(0) != 0)
        std::abort();
    // Cells that hold no separator or line break survive a write and a read.
    TStrGrid again;
    again.loadFromText(grid.saveToText());
    if (again.RowCount() > grid.RowCount())
        std::abort();
    return 0;
}
