#include "calendar/CalendarExport.h"

#include "calendar/IcsWriter.h"
#include "calendar/WorkCalendar.h"
#include "common/Clock.h"
#include "data/engine/Query.h"
#include "data/fDM.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTimeZone>

namespace CalendarExport {

namespace {

// The sort order matters to exportCalendar(): it decides which of two clashing file names gets the
// number, so repeated exports of the same employees name the files alike.
QStringList employeeIds(TDM &dm)
{
    QStringList ids;
    Query q(dm.DB);
    q.setSql(QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" ORDER BY \"EmployeeID\""));
    q.open();
    for (int r = 0; r < q.recordCount(); ++r)
        ids << q.valueAt(r, 0).toString();
    q.close();
    return ids;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed open,
// short write or failed commit leaves the old file in place. The error pointer is written without
// a check and must not be null.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("Could not write %1: %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace

Refusal checkRequest(const Request &r)
{
    if (!r.everyone && r.employee.trimmed().isEmpty())
        return {QStringLiteral("Choose an employee."), Field::Employee};
    if (!r.first.isValid())
        return {QStringLiteral("Enter the first date of the period."), Field::First};
    if (!r.last.isValid())
        return {QStringLiteral("Enter the last date of the period."), Field::Last};
    if (r.first > r.last)
        return {QStringLiteral("The first date is later than the last date."), Field::Last};
    if (r.first.daysTo(r.last) >= MaximumDays)
        return {QStringLiteral("The period is too long: export at most five years at a time."),
                Field::Last};
    if (r.path.trimmed().isEmpty())
        return {r.everyone ? QStringLiteral("Choose a folder for the files.")
                           : QStringLiteral("Choose a file to write."),
                Field::Path};
    return {};
}

QString summary(const Request &request, const Result &result)
{
    const QString where = QDir::toNativeSeparators(request.path);
    if (request.everyone)
        return QStringLiteral("Wrote %1 files (%2 events) to %3.")
            .arg(result.files.size())
            .arg(result.events)
            .arg(where);
    return QStringLiteral("Wrote %1 events to %2.").arg(result.events).arg(where);
}

// Letters and digits of any script stay. Different IDs can give the same name, "A/B" and "A:B"
// both becoming "A_B.ics", which is why exportCalendar() keeps track of the names it has used.
QString fileNameFor(const QString &employeeId)
{
    QString name;
    for (const QChar c : employeeId)
        name += (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
                 c == QLatin1Char('_') || c == QLatin1Char('.'))
                    ? c
                    : QLatin1Char('_');
    name = name.trimmed();
    // Leading dots would hide the file or, alone, name a folder.
    while (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    // An ID of nothing but spaces is empty after trimming and becomes "_.ics".
    if (name.isEmpty())
        name = QStringLiteral("_");
    return name + QStringLiteral(".ics");
}

Result exportCalendar(TDM &dm, const Request &request)
{
    Result result;
    const Refusal refusal = checkRequest(request);
    if (!refusal.message.isEmpty()) {
        result.message = refusal.message;
        result.field = refusal.field;
        return result;
    }

    const bool all = request.everyone;
    const QStringList known = employeeIds(dm);
    if (!all && !known.contains(request.employee)) {
        result.message = QStringLiteral("There is no employee \"%1\".").arg(request.employee);
        result.field = Field::Employee;
        return result;
    }
    if (all) {
        const QFileInfo info(request.path);
        if (info.exists() && !info.isDir()) {
            result.message =
                QStringLiteral("%1 is not a folder.").arg(QDir::toNativeSeparators(request.path));
            result.field = Field::Path;
            return result;
        }
        if (!QDir().mkpath(request.path)) {
            result.message = QStringLiteral("Could not make the folder %1.")
                                 .arg(QDir::toNativeSeparators(request.path));
            result.field = Field::Path;
            return result;
        }
    }

    IcsWriter::Calendar cal;
    cal.first = request.first;
    cal.last = request.last;
    cal.zoneId = request.zoneId.isEmpty() ? QTimeZone::systemTimeZoneId() : request.zoneId;
    cal.stamp = dm.clock().now();

    QSet<QString> usedNames;
    const QStringList employees = all ? known : QStringList{request.employee};
    for (const QString &id : employees) {
        cal.employeeId = id;
        cal.events = WorkCalendar::workEvents(dm, id, request.first, request.last);
        QString path = request.path;
        if (all) {
            // Two IDs may come to the same file name; the later one gets a number.
            QString name = fileNameFor(id);
            for (int n = 2; usedNames.contains(name.toLower()); ++n)
                name = fileNameFor(id).chopped(4) + QStringLiteral("-%1.ics").arg(n);
            usedNames.insert(name.toLower());
            path = QDir(request.path).filePath(name);
        }
        if (!writeFile(path, IcsWriter::calendarText(cal), &result.message)) {
            result.field = Field::Path;
            return result;
        }
        result.files << path;
        result.events += int(cal.events.size());
    }
    result.ok = true;
    return result;
}

} // namespace CalendarExport
