// The text table's reader over any file: every record line has as many cells as there are
// names, and what is written reads back the same, cell for cell.
#include "FuzzInput.h"
#include "csv/TextTable.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TStrGrid grid;
    try {
        grid.loadFromText(fuzzText(data, size));
    } catch (const TextTableError &) {
        return 0; // a quote that never closes: refused, and nothing held
    }
    if (grid.RowCount() > 0 && grid.rowTag(0) != 0)
        std::abort();
    TStrGrid again;
    again.loadFromText(grid.saveToText());
    if (again.RowCount() != grid.RowCount() || again.ColCount() != grid.ColCount())
        std::abort();
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) {
            if (again.cell(c, r) != grid.cell(c, r))
                std::abort();
        }
    }
    return 0;
}
