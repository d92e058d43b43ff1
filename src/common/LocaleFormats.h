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

namespace LocaleFormats {

// The short date format: the system's, normalised (NormaliseShortDateFormat), with a two-digit
// year widened to four digits (a year written as "01" cannot be read back as year 1 or 2001 with
// certainty).
QString shortDateFormat();
void setShortDateFormat(const QString &format); // empty: back to the normalised system format
// The system's own short date format, year widened but month names kept: the form in which
// builds that did not normalise everywhere wrote some dates.
QString systemShortDateFormat();

// The system's long time format without its time-zone part, which no stored value carries.
QString longTimeFormat();
void setLongTimeFormat(const QString &format); // empty: back to the system's

QString formatShortDate(const QDate &date);
QString formatLongTime(const QTime &time);
// Reads a date in the short date format, or else in the system's own form (systemShortDateFormat)
// as earlier builds wrote it. Invalid when neither reads it.
QDate parseShortDate(const QString &text);
QTime parseLongTime(const QString &text);

} // namespace LocaleFormats
