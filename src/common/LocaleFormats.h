#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The regional formats the program writes and reads dates and times in (settings files, CSV
// export, messages). One process-wide value each. The short date format is normalised here, once,
// for every process alike (the program, rostavo-cli, the tests), so that a settings file that one
// of them writes the others read.
// The normalisation: a month written as a name ("MMMM" or "MMM") becomes a two-digit month
// number. "MMMM" loses its two middle letters; then an "MMM" loses one.
QString NormaliseShortDateFormat(const QString &format);

class QLocale;

namespace LocaleFormats {

// The formats below for any locale (the system's is the one the program uses; the tests and the
// fuzzers walk others).
QString shortDateFormatOf(const QLocale &locale);
QString longTimeFormatOf(const QLocale &locale);

// A time pattern widened for a value that holds more than the pattern writes: seconds after the
// minutes, milliseconds after the seconds. Letters in quotes are text, not fields, so the French
// "HH 'h' mm 'min' ss 's'" takes its milliseconds after "ss", not after the quoted "s".
QString widenTimeFormat(const QString &pattern, bool seconds, bool milliseconds);

// The short date format: the system's, normalised (NormaliseShortDateFormat), with a two-digit
// year widened to four digits (a year written as "01" cannot be read back as year 1 or 2001 with
// certainty).
QString shortDateFormat();
void setShortDateFormat(const QString &format); // empty: back to the normalised system format
// The system's own short date format, year widened but month names kept: the form in which
// builds that did not normalise everywhere wrote some dates.
QString systemShortDateFormat();

// The system's long time format without its time-zone part, which no stored value carries (with
// the brackets that held it: "H:mm:ss (t)" becomes "H:mm:ss").
QString longTimeFormat();
void setLongTimeFormat(const QString &format); // empty: back to the system's

QString formatShortDate(const QDate &date);
QString formatLongTime(const QTime &time);
// Reads a date in the short date format, or else in the system's own form (systemShortDateFormat)
// as earlier builds wrote it. Invalid when neither reads it.
QDate parseShortDate(const QString &text);
// Reads a time in the long time format, or in the form earlier builds wrote (the zone's empty
// brackets left in).
QTime parseLongTime(const QString &text);

} // namespace LocaleFormats
