#pragma once

#include "csv/CsvReader.h"

#include <QChar>
#include <QString>
#include <QStringList>

// The import wizard's guesses, widget-free: which delimiter separates a file's fields, and which
// date order and time format its values use. Each guess only narrows a list of candidates; the
// wizard shows what is left.
namespace ImportGuess {

enum class Delimiter { Tab, Semicolon, Comma, Space, Other };
// Tab if the text holds one; else semicolon, comma, blank in that order; else Other.
Delimiter GuessDelimiter(const QString &text);
// The character of a choice; for Other the first character of `other` (empty: none, a null QChar).
QChar DelimiterChar(Delimiter choice, const QString &other = QString());

// The candidates, in the order the guess prefers them.
QStringList DateOrderCandidates();  // "MDY", "YMD", "DMY", "DYM", "MYD", "YDM"
QStringList TimeFormatCandidates(); // "h:m:s.zzz ampm" ... "h:m"

// Removes the date orders `text` rules out. When the text has the form of a date up to its third
// part, its separator is recorded in `dateSeparator` (whatever the outcome). A text whose parts a
// colon separates is a time and rules out nothing.
void DateTest(const QString &text, QStringList &dateOrders, QString &dateSeparator);
// Removes the time formats `text` rules out.
void TimeTest(const QString &text, QStringList &timeFormats);

struct Formats
{
    QStringList dateOrders = DateOrderCandidates();
    QStringList timeFormats = TimeFormatCandidates();
    QString dateSeparator; // the one recorded last; empty when none was
};
// Runs the tests over every field of the records (as the one CSV reader reads them; as many
// fields as the first record has) until both lists hold one candidate each.
Formats GuessFormats(const QList<Csv::Record> &records);

// The date order a short date pattern writes ("M/d/yyyy" gives "MDY"); empty when it names no
// order of the list. Both Qt's patterns (month "M") and the wizard's (month "m") are read.
QString DateOrderOfPattern(const QString &pattern);
// The first character of the pattern that is not a letter (the date or time separator); a null
// QChar when there is none.
QChar SeparatorOfPattern(const QString &pattern);

// The date format of the wizard's dates page: the order's letters in lower case joined by the
// delimiter; "d" -> "dd" and "m" -> "mm" with leading zeros, "y" -> "yyyy" with four-digit years.
// MDY, both on, "-" gives "mm-dd-yyyy".
QString BuildDateFormat(const QString &order, QChar delimiter, bool leadingZeros,
                        bool fourDigitYears);
// The time format box's text with every ":" replaced by the delimiter.
QString BuildTimeFormat(const QString &box, QChar delimiter);

} // namespace ImportGuess
