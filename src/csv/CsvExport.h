#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

class DataSet;

// The export file: one line per row of a data set (a table in its current order and range, or a
// query result), fields separated by the delimiter, no header line, CR LF after every line.
// Strings in double quotes with inner quotes doubled (an empty string as two quotes, so that it
// reads back as text); a field without a value as nothing; large objects (blobs) and passwords
// written as nothing, also under another name (a column that comes from Employees.Password, or
// holds a password hash); booleans True/False; whole numbers as digits; other numbers in general
// form with up to 15 significant digits and the decimal character; dates, times and date-times in
// the given patterns with the system's locale (date, blank, time), as the import reads them back.
//
// The rows are read in one read transaction (a snapshot), so rows another copy changes meanwhile
// never come out half-read; a read error fails the export. Text is written as UTF-8, or in a named
// 8-bit encoding, which refuses a value it cannot write.
struct CsvExportFormat
{
    QChar delimiter = QLatin1Char(',');
    QString dateFormat; // Qt date pattern
    QString timeFormat; // Qt time pattern
    QChar decimalChar = QLatin1Char('.');
    QString encoding; // empty or "UTF-8": UTF-8

    // Comma, the short date and long time patterns and decimal separator of the system.
    static CsvExportFormat system();
};

// The file's bytes, from the first row of the data set to the last; the cursor does not move. An
// unknown encoding, or a value it cannot write, raises EngineError (InvalidValue) naming it.
QByteArray CsvExportBytes(DataSet &dataSet, const CsvExportFormat &format, int *rows = nullptr);

// Writes the export file, created or replaced; the number of rows written. A file that cannot be
// written, or a failed read, raises EngineError and an earlier file of that name stays as it was.
int ExportDataSetToCsv(DataSet &dataSet, const QString &fileName,
                       const CsvExportFormat &format = CsvExportFormat::system());
