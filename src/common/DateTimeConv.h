#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// The day-count form of dates and times: days since 30 December 1899 with the time of day as the
// fraction. A date has no fraction; a time value is the fraction alone. Before the epoch the whole
// part is negative and the fraction still counts forward from midnight (-1.25 is 29 December 1899
// 06:00), as in the files this program has always read.
namespace DayCount {

QDate epoch();

double fromDate(const QDate &date);
double fromTime(const QTime &time);
double fromDateTime(const QDateTime &dateTime);

QDate toDate(double value);
QTime toTime(double value);
QDateTime toDateTime(double value);

} // namespace DayCount

// The canonical texts the database stores (and the SQL literal forms).
namespace StorageText {

QString date(const QDate &date);             // yyyy-MM-dd
QString time(const QTime &time);             // hh:mm:ss, 24-hour
QString dateTime(const QDateTime &dateTime); // yyyy-MM-dd hh:mm:ss.zzz

// Parsing accepts exactly the forms above; dateTime also accepts a value without milliseconds
// and a plain date (midnight). Invalid input gives an invalid value.
QDate parseDate(const QString &text);
QTime parseTime(const QString &text);
QDateTime parseDateTime(const QString &text);

// The time in a value read from the database: a QTime, the time of a QDateTime, or a stored
// time text. NULL, empty or unreadable gives an invalid time.
QTime timeOfValue(const QVariant &value);

} // namespace StorageText
