// The one CSV reader over any text: the first byte picks the delimiter. No crash, no hang; records
// start on increasing lines within the text; and every record written back field by field (as
// the export and the text table write) reads back the same, quotes and all.
#include "FuzzInput.h"
#include "csv/CsvReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QChar delimiters[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'),
                                QLatin1Char(' '), QLatin1Char('|')};
    const QChar delimiter = delimiters[data[0] % 5];
    const QString text = fuzzText(data + 1, size - 1);
    QList<Csv::Record> records;
    try {
        records = Csv::readAll(text, delimiter);
    } catch (const Csv::ReadError &e) {
        if (e.line() < 1 || e.line() > text.size() + 1)
            std::abort();
        return 0;
    }
    int line = 0;
    QString written;
    QList<Csv::Record> kept;
    for (const Csv::Record &r : records) {
        if (r.line <= line || r.line > text.size() + 1 || r.lines < 1)
            std::abort();
        line = r.line;
        if (r.fields.isEmpty())
            continue; // a blank line is written as none
        QStringList fields;
        for (const Csv::Field &f : r.fields)
            fields << Csv::writeField(f.text, delimiter, f.quoted);
        // A record of one empty field would be a blank line: it is written quoted.
        if (fields.size() == 1 && fields.first().isEmpty())
            fields.first() = Csv::quoted(QString());
        written += fields.join(delimiter) + QStringLiteral("\r\n");
        kept << r;
    }
    const QList<Csv::Record> back = Csv::readAll(written, delimiter);
    if (back.size() != kept.size())
        std::abort();
    for (int i = 0; i < back.size(); ++i) {
        if (back.at(i).texts() != kept.at(i).texts())
            std::abort();
        for (int f = 0; f < back.at(i).fields.size(); ++f) {
            // What was quoted reads back as text; an empty field unquoted stays none.
            const Csv::Field &was = kept.at(i).fields.at(f);
            if (was.text.isEmpty() && back.at(i).fields.at(f).quoted != was.quoted &&
                kept.at(i).fields.size() > 1)
                std::abort();
        }
    }
    return 0;
}
