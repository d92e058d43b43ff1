#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

class TDM;

// "Export calendar": employees' work between two dates as iCalendar files, for the main window's
// dialog and `rostavo-cli ics` alike, with the same checks and messages.
namespace CalendarExport {

// The longest period one export covers.
constexpr int MaximumDays = 5 * 366;

// The part of a request a refusal is about, so a dialog can point at it.
enum class Field { None, Employee, First, Last, Path };

struct Request
{
    QString employee; // an EmployeeID (any, "all" too); not read for everyone
    QDate first, last;
    // The file to write; for every employee the folder that receives "<EmployeeID>.ics" files
    // (made when missing).
    QString path;
    // An IANA zone ID; empty: the system's time zone.
    QByteArray zoneId;
    // Every employee, one file each in the folder `path`.
    bool everyone = false;
};

struct Result
{
    bool ok = false;
    QString message; // the refusal or failure when not ok
    Field field = Field::None;
    QStringList files; // the files written
    int events = 0;    // events in them all
};

struct Refusal
{
    QString message; // empty: nothing wrong
    Field field = Field::None;
};

// The first thing wrong with a request, checked before anything is read or written. An unknown
// employee is found by exportCalendar().
Refusal checkRequest(const Request &request);

// Checks and writes. Each file is replaced whole or not at all: a failure leaves an earlier
// file as it was. With several employees, files written before a failure stay and are listed.
Result exportCalendar(TDM &dm, const Request &request);

// What a successful export says: "Wrote 5 events to FILE." or "Wrote 3 files (12 events) to
// FOLDER.".
QString summary(const Request &request, const Result &result);

// A file name for the employee's calendar: characters that could leave the folder or trouble a
// file system become "_", so an ID never names another place.
QString fileNameFor(const QString &employeeId);

} // namespace CalendarExport
