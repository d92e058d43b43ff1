// CsvField, CsvFieldCount and ReplaceCsvField over any line: the first byte picks the delimiter,
// the second the field index; no crash, no hang, and a few relations that always hold.
#include "FuzzInput.h"
#include "common/DataFns.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QChar delimiters[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'),
                                QLatin1Char(' '), QLatin1Char('"')};
    const QChar delimiter = delimiters[data[0] % 5];
    const int index = data[1] % 16;
    const QString line = fuzzText(data + 2, size - 2);
    const int count = CsvFieldCount(line, delimiter);
    if (line.isEmpty() != (count == 0))
        std::abort();
    for (int i = 0; i <= count && i < 32; ++i)
        CsvField(line, delimiter, i);
    const QString field = CsvField(line, delimiter, index);
    if (field.size() > line.size())
        std::abort();
    const QString replaced = ReplaceCsvField(line, QStringLiteral("X"), delimiter, index);
    if (replaced.size() > line.size() + 1)
        std::abort();
    TrimBlanks(line);
    return 0;
}
