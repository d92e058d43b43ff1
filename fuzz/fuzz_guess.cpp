// The import wizard's guesses over any file: records, delimiter, date and time candidates. The
// candidate lists only ever shrink.
#include "FuzzInput.h"
#include "csv/CsvReader.h"
#include "csv/ImportGuess.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    const QChar delimiter =
        ImportGuess::DelimiterChar(ImportGuess::GuessDelimiter(text), QStringLiteral("|"));
    QList<Csv::Record> records;
    try {
        records = Csv::readAll(text, delimiter, QLatin1Char('"'), 200);
    } catch (const Csv::ReadError &) {
        return 0;
    }
    const ImportGuess::Formats f = ImportGuess::GuessFormats(records);
    if (f.dateOrders.size() > 6 || f.timeFormats.size() > 6 || f.dateSeparator.size() > 1)
        std::abort();
    QStringList orders = ImportGuess::DateOrderCandidates();
    QStringList times = ImportGuess::TimeFormatCandidates();
    QString separator;
    ImportGuess::DateTest(text, orders, separator);
    ImportGuess::TimeTest(text, times);
    ImportGuess::DateOrderOfPattern(text);
    ImportGuess::BuildDateFormat(text.left(3), delimiter, true, true);
    return 0;
}
