#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class Database;

// The engine's import of delimited text into a table: one row per record of the file.
//
// With headers the first record names the fields (case-insensitive; a column without a name is
// skipped, an unknown name refuses the import); without them the columns fill the table's fields
// in order. Values are read with the CSV reading rules (CsvField: double quotes, doubled inner
// quotes, blanks trimmed), and a record continues past a line break inside a quoted field. An
// empty value stores no value, except in a required field that has a default, which gets that
// default. Dates, times and date-times are read in the given formats, numbers with the given
// decimal character, booleans as True/False (1/0, Yes/No). A Password value is stored as its
// argon2id hash, as a typed password is (a value that is a hash already is kept).
//
// The import is one transaction: the first record that does not fit (a value of the wrong type or
// too long, a duplicate key, a missing required value, more values than fields) ends it with
// EngineError naming the line, the field and the value, and the table is left as it was.
struct CsvImportOptions
{
    QChar delimiter = QLatin1Char(',');
    bool useHeaders = false;
    // Either Qt's patterns ("dd/MM/yyyy", "h:mm:ss AP") or the wizard's ("mm/dd/yyyy",
    // "h:m:s ampm"): only the order of day, month and year counts, and a time is hours, minutes,
    // optional seconds and fraction, optional AM/PM marker.
    QString dateFormat;
    QString timeFormat;
    QChar decimalChar = QLatin1Char('.');

    // What the export writes: comma, no header line, the system's patterns and decimal character.
    static CsvImportOptions system();
};

// The number of rows added.
int ImportCsvText(Database &db, const QString &table, const QString &text,
                  const CsvImportOptions &options);
// Reads the file (UTF-8); a file that cannot be read raises EngineError (ReadFailure).
int ImportCsvFile(Database &db, const QString &table, const QString &fileName,
                  const CsvImportOptions &options);

// The readers of the import, for the wizard's checks and the tests. Invalid when the text does
// not hold a date (time) in that format.
QDate ParseCsvDate(const QString &text, const QString &format);
QTime ParseCsvTime(const QString &text, const QString &format);
