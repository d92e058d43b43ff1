#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The regional formats the program writes and reads dates and times in (settings files, CSV
// export, messages). One process-wide value each, as the program normalises the short date
// format once at start-up.
// The short date format the whole program shows: a month written as a name ("MMMM" or "MMM")
// becomes a two-digit month number. "MMMM" loses its two middle letters; then an "MMM" loses one.
QString NormaliseShortDateFormat(const QString &format);

namespace LocaleFormats {

// The system's short date format. A two-digit year is widened to four digits: a year written as
// "01" cannot be read back as year 1 or 2001 with certainty.
QString shortDateFormat();
void setShortDateFormat(const QString &format); // empty: back to the system's

// The system's long time format without its time-zone part, which no stored value carries.
QString longTimeFormat();
void setLongTimeFormat(const QString &format); // empty: back to the system's

QString formatShortDate(const QDate &date);
QString formatLongTime(const QTime &time);
QDate parseShortDate(const QString &text);
QTime parseLongTime(const QString &text);

} // namespace LocaleFormats
