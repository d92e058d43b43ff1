#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

// Small pure helpers shared by the scheduling engine and the windows: weekday numbers and day
// codes as the tables store them, the SQL text of dates and times, week starts, and the text
// routines of CSV import/export, reports and the options dialog. No data access, no state.
//
// Weekday numbers run 1 = Sunday .. 7 = Saturday (ScheduledEmployees.Day and
// EmployeesAvailable.Day hold them). Day codes are "Su" "Mo" "Tu" "We" "Th" "Fr" "Sa"; a Days text
// is such codes written one after the other. A "blank" is any character whose code is below 33.
// Positions are 1-based where a function takes or gives one.

// --- Weekdays and Days texts ---

// The weekday number of a date (1 = Sunday .. 7 = Saturday); 0 for an invalid date.
int DayOfWeek(const QDate &date);
int DayOfWeek(const QDateTime &dateTime);

// The number of the first of "Su" "Mo" "Tu" "We" "Th" "Fr" "Sa" (tested in this order, case
// sensitive) that occurs anywhere in text; 0 when none does. So "Thursday" gives 5, and a caption
// holding "Sa" and "Su" gives 1.
int DayNumber(const QString &text);

// "Sunday" .. "Saturday" for 1..7 (never translated); empty for any other number.
QString DayName(int day);

// The first count characters of the day name; a day above 7 is first taken modulo 7 (8 is
// Sunday, 14 is nothing). Count 2 gives the day code, 3 the short name. Empty when no name results.
QString DayAbbrev(int day, int count);

// The weekday numbers of a Days text: pairs at positions 1, 3, 5 ... while the position is
// smaller than the text's length (a lone last character is ignored), each read with DayNumber.
// A pair that holds no day code gives 0, kept in its place.
QList<int> DaysOfText(const QString &days);

// Whether a schedule with this Days text runs on the weekday: the day's code occurs in the text.
bool DaysHoldDay(const QString &days, int day);

// --- Dates and times ---

// "yyyy-MM-dd" whatever the locale; empty for an invalid value.
QString SqlDateText(const QDate &date);
QString SqlDateText(const QDateTime &dateTime);

// "HH:mm:ss", 24-hour, whatever the locale; empty for an invalid value.
QString SqlTimeText(const QTime &time);
QString SqlTimeText(const QDateTime &dateTime);

// The latest date on or before the given one that falls on weekday first (1..7); the time of
// day is kept.
QDate WeekStart(int first, const QDate &date);
QDateTime WeekStart(int first, const QDateTime &dateTime);

// "True" or "False", the boolean literals of our SQL.
QString BoolText(bool value);

// Whether the locale writes times on the 24-hour clock (its time format has no AM/PM marker).
bool Uses24HourClock();
bool Uses24HourClock(const QLocale &locale);

// --- CSV lines ---

// The field with the zero-based index. Delimiters inside double quotes do not split, a doubled
// quote inside quotes is one literal quote, surrounding quotes are dropped and blanks trimmed.
// Empty when the line has fewer fields.
QString CsvField(const QString &line, QChar delimiter, int index);

// 0 for an empty line, else 1 + the delimiters outside double quotes.
int CsvFieldCount(const QString &line, QChar delimiter);

// The line with field index replaced by newValue. Quotes are not considered here. With fewer
// delimiters than index the new value is appended at the end of the line as it stands.
QString ReplaceCsvField(const QString &line, const QString &newValue, QChar delimiter, int index);

// --- Text ---

// first + separator + second when both are non-empty, else first + second.
QString JoinNonEmpty(const QString &first, const QString &separator, const QString &second);

// The first integer written in text (see the .cpp for the exact reading); 0 when there is none.
// A number beyond the int range gives the nearest int limit.
int FirstInteger(const QString &text);

// Non-empty and only "0".."9".
bool IsAllDigits(const QString &text);
bool IsDigitChar(QChar c);

// 1-based position of sought in text at or after start (0 counts as 1); 0 when absent.
int PosFrom(const QString &sought, const QString &text, int start);

// text with the first occurrence of oldText at or after start (1-based, 0 counts as 1) replaced
// by newText. Letters A..Z match without regard to case; the rest of the text is kept as it is.
QString ReplaceFirstNoCase(const QString &text, const QString &oldText, const QString &newText,
                           int start);

// text without its first occurrence of sought; unchanged when absent.
QString DeleteFirst(const QString &text, const QString &sought);

// text without leading blanks / no-break spaces (160) and without trailing blanks. A trailing
// no-break space is kept, and the leading scan never drops the last character.
QString TrimBlanks(const QString &text);

// Every character is a blank (true for the empty text).
bool IsBlank(const QString &text);

// The position in `ids` of the employee ID typed as `text`: the exact one, or when there is none
// the first that differs only in letter case ("ann" for "Ann"); -1 when none matches. IDs that
// differ only in case are different people, so an exact match always wins.
int IndexOfEmployeeId(const QStringList &ids, const QString &text);

// The word at the 1-based start position: empty when start is at or past the last character;
// otherwise blanks from start are skipped and characters up to the next blank are taken.
QString WordAt(const QString &text, int start);
