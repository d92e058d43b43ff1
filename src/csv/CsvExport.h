#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

class DataSet;

// The export file: one line per row of a data set (a table in its current order and range, or a
// query result), fields separated by the delimiter, no header line, CR LF after every line.
// Strings in double quotes with inner quotes doubled; large objects (blobs) and every field named
// Password written as nothing; booleans True/False; whole numbers as digits; other numbers in
// general form with up to 15 significant digits and the decimal character; dates, times and
// date-times in the given patterns (date, blank, time). A field without a value, and an empty
// string, is written as nothing. Text is written as UTF-8, the system's code page here.
struct CsvExportFormat
{
    QChar delimiter = QLatin1Char(',');
    QString dateFormat; // Qt date pattern
    QString timeFormat; // Qt time pattern
    QChar decimalChar = QLatin1Char('.');

    // Comma, the short date and long time patterns and decimal separator of the system.
    static CsvExportFormat system();
};

// The file's bytes, from the first row of the data set to the last; the cursor does not move.
QByteArray CsvExportBytes(DataSet &dataSet, const CsvExportFormat &format);

// Writes the export file, created or replaced; the number of rows written. A file that cannot be
// written raises EngineError (WriteFailure) naming it, and an earlier file of that name stays as
// it was.
int ExportDataSetToCsv(DataSet &dataSet, const QString &fileName,
                       const CsvExportFormat &format = CsvExportFormat::system());
