// The commands about scheduling, the time clock and calendars: autoschedule, understaffed,
// rotate, punch, ics, explain, check.

#include "app/tools/CliRun.h"
#include "app/tools/CliSupport.h"

#include "calendar/CalendarExport.h"
#include "calendar/WorkingTimeCheck.h"
#include "common/DataFns.h"
#include "data/engine/Query.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/PlacementExplanation.h"
#include "scheduling/ShiftRotation.h"
#include "scheduling/StaffMessages.h"
#include "settings/SettingKeys.h"
#include "settings/SharedStore.h"
#include "timeclock/TimeClock.h"

using namespace CliSupport;

namespace CliRun {

// autoschedule DIR [--delete]: both passes of the assign command.
int autoschedule(const CliCall &call, QTextStream &out, QTextStream &err)
{
    if (call.positional.size() != 1)
        return call.usageError(err);
    int rc = 0;
    auto s = openFolder(call.positional.first(), err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const bool del = call.has(QStringLiteral("--delete"));
        const int added = AssignEmployees(*s->dm, del);
        out << "Scheduling is complete: " << added << " placements added"
            << (del ? " to an emptied schedule" : "") << ".\n";
        return 0;
    });
}

// understaffed DIR: one understaffing check, its messages posted.
int understaffed(const CliCall &call, QTextStream &out, QTextStream &err)
{
    if (call.positional.size() != 1)
        return call.usageError(err);
    int rc = 0;
    auto s = openFolder(call.positional.first(), err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const int posted =
            CheckUnderstaffedSchedules(*s->dm) + WorkingTimeCheck::PostComingWeeksBreaches(*s->dm);
        out << "Understaffing check done: " << posted << " messages posted.\n";
        return 0;
    });
}

// rotate DIR: one tick of shift rotation with the folder's shared settings.
int rotate(const CliCall &call, QTextStream &out, QTextStream &err)
{
    if (call.positional.size() != 1)
        return call.usageError(err);
    int rc = 0;
    auto s = openFolder(call.positional.first(), err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        TConfig &cfg = s->config;
        if (!cfg.RotateShifts || cfg.RotationPeriod == 0) {
            out << "Shift rotation is off in this data folder; nothing was changed.\n";
            return 0;
        }
        if (TimerRotateShiftsTimer(*s->dm))
            out << "Shifts rotated; next rotation from "
                << cfg.LastRotationDate.addDays(cfg.RotationPeriod).toString(Qt::ISODate) << ".\n";
        else
            out << "No rotation due or nothing to rotate; nothing was changed.\n";
        return 0;
    });
}

// punch DIR EMPLOYEE in|out [--now|--scheduled-end]: the time clock without its window, with its
// checks: punching in only while clocked out and within the punch-in window, punching out only
// while clocked in, and a punch-out long after the punch-in only as one of the options says.
int punch(const CliCall &call, QTextStream &out, QTextStream &err)
{
    const QStringList &args = call.positional;
    const bool now = call.has(QStringLiteral("--now"));
    const bool toEnd = call.has(QStringLiteral("--scheduled-end"));
    if (args.size() != 3 ||
        (args.at(2) != QLatin1String("in") && args.at(2) != QLatin1String("out")) ||
        ((now || toEnd) && args.at(2) != QLatin1String("out")) || (now && toEnd))
        return call.usageError(err);
    const QString how =
        now ? QStringLiteral("--now") : (toEnd ? QStringLiteral("--scheduled-end") : QString());
    int rc = 0;
    auto s = openFolder(args.at(0), err, &rc);
    if (!s)
        return rc;
    const QString employee = args.at(1);
    const bool in = args.at(2) == QLatin1String("in");
    return guarded(err, [&]() {
        Query q(s->dm->DB);
        q.setSql(
            QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" WHERE \"EmployeeID\" = ?"));
        q.bindValue(0, employee);
        q.open();
        const bool known = q.recordCount() > 0;
        q.close();
        if (!known) {
            err << "rostavo-cli: Invalid LoginID.\n";
            return 1;
        }
        s->config.CurrentLoginID = employee;
        TimeClock clock(*s->dm);
        QDateTime at;
        // The question the window asks about a forgotten punch-out is answered on the command
        // line: without one of the two options nothing is changed.
        const QDateTime scheduledEnd = in ? QDateTime() : clock.scheduledEndOfOpenPunch();
        if (!in && how.isEmpty() && clock.punchOutLooksForgotten()) {
            err << "rostavo-cli: " << employee << " punched in at "
                << PunchTimeText(clock.clockedInSince()) << ", more than "
                << s->config.ForgottenPunchOutHours
                << " hours ago: was the punch-out forgotten? Give ";
            if (scheduledEnd.isValid())
                err << "--scheduled-end to close the punch at the end of its shift ("
                    << PunchTimeText(scheduledEnd) << "), or ";
            err << "--now to punch out now; nothing was changed.\n";
            return 1;
        }
        if (how == QLatin1String("--scheduled-end") && clock.clockedIn() &&
            !scheduledEnd.isValid()) {
            err << "rostavo-cli: No scheduled shift tells when the punch of " << employee
                << " since " << PunchTimeText(clock.clockedInSince())
                << " ended; nothing was changed.\n";
            return 1;
        }
        const TimeClock::Result result =
            in ? clock.punchIn(&at)
               : (how == QLatin1String("--scheduled-end") ? clock.punchOutAt(scheduledEnd, &at)
                                                          : clock.punchOut(&at));
        switch (result) {
        case TimeClock::Result::PunchedIn:
            out << employee << " punched in at " << PunchTimeText(at) << ".\n";
            return 0;
        case TimeClock::Result::PunchedOut:
            out << employee << " punched out at " << PunchTimeText(at) << ".\n";
            return 0;
        case TimeClock::Result::OutsideWindow:
            err << "rostavo-cli: " << TimeClock::outsideWindowText() << '\n';
            return 1;
        case TimeClock::Result::AlreadyIn:
            err << "rostavo-cli: " << employee << " is clocked in since "
                << PunchTimeText(clock.clockedInSince()) << "; nothing was changed.\n";
            return 1;
        case TimeClock::Result::NotIn:
            err << "rostavo-cli: " << employee << " is not clocked in; nothing was changed.\n";
            return 1;
        case TimeClock::Result::BadEndTime:
        case TimeClock::Result::Unavailable:
            break;
        }
        return 1;
    });
}

// ics DIR EMPLOYEE FROM TO FILE: the employee's work FROM .. TO as an iCalendar file;
// ics DIR --all FROM TO FOLDER writes one file per employee into the folder.
int ics(const CliCall &call, QTextStream &out, QTextStream &err)
{
    // DIR EMPLOYEE FROM TO FILE, or with --all in place of EMPLOYEE: DIR FROM TO FOLDER.
    CalendarExport::Request request;
    request.everyone = call.has(QStringLiteral("--all"));
    QStringList args = call.positional;
    if (args.size() != (request.everyone ? 4 : 5))
        return call.usageError(err);
    if (request.everyone)
        args.insert(1, QString());
    else
        request.employee = args.at(1);
    request.first = dateArgument(args.at(2));
    request.last = dateArgument(args.at(3));
    request.path = args.at(4);
    for (int i : {2, 3})
        if (!dateArgument(args.at(i)).isValid()) {
            err << "rostavo-cli: " << args.at(i) << " is not a date (write it yyyy-MM-dd).\n";
            return 2;
        }
    int rc = 0;
    auto s = openFolder(args.first(), err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const CalendarExport::Result result = CalendarExport::exportCalendar(*s->dm, request);
        if (!result.ok) {
            err << "rostavo-cli: " << result.message << '\n';
            return 1;
        }
        out << CalendarExport::summary(request, result) << '\n';
        return 0;
    });
}

// explain DIR EMPLOYEE DATE: one line per schedule offered to the employee by hand, with the
// first placement check that refuses it on that date or "would be placed".
int explain(const CliCall &call, QTextStream &out, QTextStream &err)
{
    const QStringList &args = call.positional;
    if (args.size() != 3)
        return call.usageError(err);
    const QDate date = dateArgument(args.at(2));
    if (!date.isValid()) {
        err << "rostavo-cli: " << args.at(2) << " is not a date (write it yyyy-MM-dd).\n";
        return 2;
    }
    int rc = 0;
    auto s = openFolder(args.first(), err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const PlacementExplanation::Explainer explainer(*s->dm, args.at(1), {DayOfWeek(date)});
        if (!explainer.hasEmployee(args.at(1))) {
            err << "rostavo-cli: There is no employee \"" << args.at(1) << "\".\n";
            return 1;
        }
        for (const PlacementExplanation::Line &line : explainer.explainDay(args.at(1), date))
            out << line.scheduleText() << '\n';
        return 0;
    });
}

// check DIR --from DATE --to DATE: every breach of the working-time rules (and every two shifts
// of one person at the same time) in the work of those dates; exit code 1 when there is any.
int check(const CliCall &call, QTextStream &out, QTextStream &err)
{
    const QString fromText = call.value(QStringLiteral("--from"));
    const QString toText = call.value(QStringLiteral("--to"));
    if (call.positional.size() != 1 || fromText.isEmpty() || toText.isEmpty())
        return call.usageError(err);
    const QDate from = dateArgument(fromText), to = dateArgument(toText);
    if (!from.isValid() || !to.isValid()) {
        err << "rostavo-cli: dates are written yyyy-MM-dd, as 2024-05-06.\n";
        return 2;
    }
    if (from > to) {
        err << "rostavo-cli: the --from date comes after the --to date.\n";
        return 2;
    }
    int rc = 0;
    auto s = openFolder(call.positional.first(), err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        // A rule whose stored value does not read is off; a check that says nothing of it would
        // call a roster clean that the business meant to hold to that rule.
        int unreadable = 0;
        const std::unique_ptr<SharedStore::Texts> stored = SharedStore::load(s->config.DataPath);
        for (const char *name :
             {"MinimumRest", "MaximumDaysInRow", "MaximumHoursIn7Days", "OneShiftPerDay"}) {
            const SettingKeys::Key &key = SettingKeys::key(name);
            const std::optional<QString> text = stored->text(key.sectionName(), key.keyName());
            if (text && !text->trimmed().isEmpty() && !SettingKeys::parse(key, *text)) {
                err << "rostavo-cli: [" << key.sectionName() << "] " << key.keyName() << "="
                    << *text << " is not a value that rule takes, so it is not checked.\n";
                ++unreadable;
            }
        }
        const QList<WorkingTimeCheck::Breach> found =
            WorkingTimeCheck::breaches(*s->dm, WorkingTime::Rules::of(s->config), from, to);
        for (const WorkingTimeCheck::Breach &b : found)
            out << WorkingTimeCheck::lineOf(b) << '\n';
        out << found.size() << (found.size() == 1 ? " breach" : " breaches")
            << " of the working-time rules from " << fromText << " to " << toText << ".\n";
        return found.isEmpty() && unreadable == 0 ? 0 : 1;
    });
}

} // namespace CliRun
