#pragma once

#include "csv/CsvDates.h"
#include "csv/CsvReader.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class Database;

// The engine's import of delimited text into a table: one row per record, read with the one CSV
// reader (Csv::Reader), so quoted line breaks, doubled quotes and blanks read as everywhere else.
//
// With headers the first record names the fields (case-insensitive; a column without a name is
// skipped, an unknown name refuses the import); without them the columns fill the table's fields
// in order. A quoted field is text (empty or not); an unquoted empty field stores no value, except
// in a required field that has a default, which gets that default. Dates, times and date-times
// are read in the given formats with the locale that wrote them (its digits, words and AM/PM
// markers), numbers with the given decimal character, booleans as True/False (1/0, Yes/No). A
// Password value is stored as its argon2id hash, as a typed password is (a hash is kept).
//
// The import is one transaction: the first record that does not fit (a value of the wrong type or
// too long, a duplicate key, a missing required value, a value beyond the table's fields) ends it
// with EngineError naming the line of the user's file, the field and the value, and the table is
// left as it was.
struct CsvImportOptions
{
    QChar delimiter = QLatin1Char(',');
    QChar quote = QLatin1Char('"'); // null: nothing is quoted
    bool useHeaders = false;
    // Either Qt's patterns ("dd/MM/yyyy", "h:mm:ss AP"), read with the system's locale as the
    // export writes them, or the wizard's ("mm/dd/yyyy", "h:m:s ampm"); see CsvDates.h.
    QString dateFormat;
    QString timeFormat;
    QChar decimalChar = QLatin1Char('.');
    // The file's encoding where its bytes are not UTF-8 ("ISO-8859-1", "windows-1252", ...);
    // empty: the system's 8-bit code page, when it is not UTF-8 itself. See DecodeCsvBytes.
    QString encoding;

    // What the export writes: comma, no header line, the system's patterns and decimal character.
    static CsvImportOptions system();
};

// The number of rows added.
int ImportCsvText(Database &db, const QString &table, const QString &text,
                  const CsvImportOptions &options);
// Records already read (the wizard's arranged rows, with the lines they came from).
int ImportCsvRecords(Database &db, const QString &table, const QList<Csv::Record> &records,
                     const CsvImportOptions &options);
// Reads the file (see DecodeCsvBytes); a file that cannot be read raises EngineError
// (ReadFailure).
int ImportCsvFile(Database &db, const QString &table, const QString &fileName,
                  const CsvImportOptions &options);
