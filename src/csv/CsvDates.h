#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// Dates and times in delimited files, written by the export and read by the import.
//
// A Qt pattern ("dd.MM.yyyy", "HH 'h' mm 'min' ss 's'", "AP h시 m분 s초") is written and read
// through the locale, so that whatever the export writes under a locale (its native digits, its
// words, its AM/PM markers) the import reads back under the same locale. A time is written with
// seconds and milliseconds added to the pattern when the value holds them, and read with the
// same widenings.
//
// The import wizard's own formats ("mm/dd/yyyy", "h:m:s.zzz ampm": lower-case m for months,
// "ampm" for a marker) describe a file from elsewhere: they are read as the exports of this
// locale first, when the order of day, month and year agrees, and otherwise by the order alone
// (one to four digits per part, a two-digit year in 1950..2049; hours, minutes, optional seconds
// and fraction, an optional AM/PM marker).
//
// An invalid value is the answer for a text that does not hold a date (time) in the format.

// Whether a date format is the wizard's (lower-case m for the month) rather than Qt's.
bool IsWizardDateFormat(const QString &format);
// Whether a time format is the wizard's ("h:m:s.zzz ampm" and the like) rather than Qt's.
bool IsWizardTimeFormat(const QString &format);

QString FormatCsvDate(const QDate &date, const QString &format,
                      const QLocale &locale = QLocale::system());
QString FormatCsvTime(const QTime &time, const QString &format,
                      const QLocale &locale = QLocale::system());
// The date, a blank, and the time.
QString FormatCsvDateTime(const QDateTime &value, const QString &dateFormat,
                          const QString &timeFormat, const QLocale &locale = QLocale::system());

QDate ParseCsvDate(const QString &text, const QString &format,
                   const QLocale &locale = QLocale::system());
QTime ParseCsvTime(const QString &text, const QString &format,
                   const QLocale &locale = QLocale::system());
// A date alone reads as midnight of that day.
QDateTime ParseCsvDateTime(const QString &text, const QString &dateFormat,
                           const QString &timeFormat, const QLocale &locale = QLocale::system());
