#include "scheduling/PlacementRules.h"

#include "common/Clock.h"
#include "common/DataFns.h"
#include "common/DateTimeConv.h"
#include "common/Translate.h"
#include "data/engine/SqlText.h"
#include "data/fDM.h"
#include "scheduling/PlacementChecks.h"
#include "scheduling/PlacementCore.h"
#include "scheduling/PlacementMessages.h"
#include "settings/Config.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The approved exceptions of a person and schedule covering a date, with `extra` conditions.
void selectExceptionsOn(Query &q, const QString &employee, int schedule, const QDate &date,
                        const QString &extra, const QVariantList &extraValues)
{
    const QString d = SqlDateText(date);
    q.setSql(QStringLiteral("SELECT \"Working\" FROM \"Exceptions\" WHERE \"Approved\" = TRUE AND "
                            "\"EmployeeID\" = ? "
                            "AND \"ScheduleID\" = ? AND \"DateFrom\" <= ? AND \"DateTo\" >= ?") +
             extra + QStringLiteral(" ORDER BY \"ID\""));
    // The date is bound twice, which makes both ends inclusive: an exception from 3 to 5 March
    // covers the 3rd, 4th and 5th. The extra values go last because their placeholders follow the
    // four fixed ones.
    q.bindAll(QVariantList{employee, schedule, d, d} + extraValues);
}

} // namespace

namespace PlacementRules {
// Exceptions are looked up on this date like on any other, so a caller that passes it matches only
// those whose range includes that day.
QDate dayZero()
{
    return QDate(1899, 12, 30);
}
} // namespace PlacementRules

bool IsAvailable(TDM &dm, const QString &employee, const QString &dayText, const QTime &start,
                 const QTime &end)
{
    QList<PlacementCore::AvailabilityRow> rows;
    Query(dm.DB,
          QStringLiteral("SELECT \"Day\", \"TimeFrom\", \"TimeTo\" FROM \"EmployeesAvailable\" "
                         "WHERE \"EmployeeID\" "
                         "= ?"),
          {employee})
        .forEachRow([&rows](const QueryRow &v) {
            rows.append(PlacementCore::AvailabilityRow::fromValues(
                v(0), QVariant(StorageText::timeOfValue(v(1))),
                QVariant(StorageText::timeOfValue(v(2)))));
        });
    std::stable_sort(rows.begin(), rows.end(), PlacementCore::availabilityIndexLess);
    return PlacementCore::isAvailable(rows, DayNumber(dayText), PlacementCore::msOf(start),
                                      PlacementCore::msOf(end));
}

// The condition that leaves a row out of a count over ScheduledEmployees RV, with its value.
static QString leavingOut(qint64 leaveOut, QVariantList &values)
{
    // The value is appended behind those already in the list, so the returned text must end the
    // SQL, where its placeholder comes last too.
    if (leaveOut == 0)
        return QString();
    values << leaveOut;
    return QStringLiteral(" AND RV.\"ID\" <> ?");
}

int ScheduledHours(TDM &dm, const QString &employee, qint64 leaveOut)
{
    return PlacementCore::roundedHours(ScheduledMs(dm, employee, leaveOut));
}

qint64 ScheduledMs(TDM &dm, const QString &employee, qint64 leaveOut)
{
    QVariantList values{employee};
    const QString without = leavingOut(leaveOut, values);
    qint64 total = 0;
    Query(dm.DB,
          QStringLiteral("SELECT \"StartTime\", \"EndTime\" FROM \"Shifts\" Sh, \"Schedules\" Sc, "
                         "\"ScheduledEmployees\" RV WHERE Sc.\"Shift\" = Sh.\"Shift\" AND "
                         "Sc.\"ScheduleID\" = RV.\"ScheduleID\" AND RV.\"EmployeeID\" = ?") +
              without,
          values)
        .forEachRow([&total](const QueryRow &v) {
            total += PlacementCore::shiftLengthMs(StorageText::timeOfValue(v(0)),
                                                  StorageText::timeOfValue(v(1)));
        });
    return total;
}

QList<WeekShift> PlacedWeekShifts(TDM &dm, const QString &employee, qint64 leaveOut)
{
    QVariantList values{employee};
    const QString without = leavingOut(leaveOut, values);
    QList<WeekShift> shifts;
    Query(dm.DB,
          QStringLiteral(
              "SELECT RV.\"ScheduleID\", RV.\"Day\", Sh.\"StartTime\", Sh.\"EndTime\", "
              "Sh.\"Shift\" FROM \"Shifts\" Sh, \"Schedules\" Sc, \"ScheduledEmployees\" RV WHERE "
              "Sc.\"Shift\" = Sh.\"Shift\" AND Sc.\"ScheduleID\" = RV.\"ScheduleID\" AND "
              "RV.\"EmployeeID\" = ? AND RV.\"Day\" IS NOT NULL") +
              without + QStringLiteral(" ORDER BY RV.\"ID\""),
          values)
        .forEachRow([&shifts](const QueryRow &v) {
            const QTime start = StorageText::timeOfValue(v(2));
            const QTime end = StorageText::timeOfValue(v(3));
            shifts.append({v(0).toInt(), v(1).toInt(),
                           PlacementCore::weekStartMs(v(1).toInt(), PlacementCore::msOf(start)),
                           PlacementCore::shiftLengthMs(start, end), v(4).toString()});
        });
    return shifts;
}

// Reaching the maximum exactly is allowed: with a maximum of 40 and 32 hours scheduled, 8 more
// pass and 9 do not. An unknown employee has a maximum of 0, so any positive total is refused.
bool WouldExceedMaximumHours(TDM &dm, const QString &employee, int hours, qint64 leaveOut)
{
    const int b = ScheduledHours(dm, employee, leaveOut);
    Query q(dm.DB,
            QStringLiteral("SELECT \"MaximumHours\" FROM \"Employees\" WHERE \"EmployeeID\" = ?"),
            {employee});
    q.open();
    const int m = q.recordCount() > 0 ? q.asInteger(QStringLiteral("MaximumHours")) : 0;
    q.close();
    return m < hours + b;
}

// A schedule that does not exist counts as full. Otherwise it is full once the placements on that
// weekday reach PeopleNeeded: with 3 needed, 2 placed leaves room and 3 does not.
bool IsScheduleFull(TDM &dm, int schedule, int day, qint64 leaveOut)
{
    QVariantList values{schedule, day};
    const QString without = leavingOut(leaveOut, values);
    Query q(dm.DB,
            QStringLiteral("SELECT COUNT(RV.\"EmployeeID\") AS NumPeople FROM \"Shifts\" Sh, "
                           "\"Schedules\" Sc, \"ScheduledEmployees\" RV WHERE Sc.\"Shift\" = "
                           "Sh.\"Shift\" AND Sc.\"ScheduleID\" = RV.\"ScheduleID\" AND "
                           "RV.\"ScheduleID\" = ? AND RV.\"Day\" = ?") +
                without,
            values);
    q.open();
    const int n = q.recordCount() > 0 ? q.asInteger(QStringLiteral("NumPeople")) : 0;
    q.close();
    Query s(dm.DB,
            QStringLiteral("SELECT \"PeopleNeeded\" FROM \"Schedules\" WHERE \"ScheduleID\" = ?"),
            {schedule});
    s.open();
    const bool exists = s.recordCount() > 0;
    const int needed = exists ? s.asInteger(QStringLiteral("PeopleNeeded")) : 0;
    s.close();
    return !exists || needed <= n;
}

// The weekly template is asked by weekday alone; the date matters only for the working exception.
// A person in the template with a day off on the date therefore still counts as scheduled here.
bool IsAlreadyScheduled(TDM &dm, const QString &employee, int schedule, int day, const QDate &date)
{
    const bool placed =
        Query(dm.DB,
              QStringLiteral("SELECT \"ID\" FROM \"ScheduledEmployees\" WHERE \"ScheduleID\" = "
                             "? AND \"EmployeeID\" = ? AND \"Day\" = ?"),
              {schedule, employee, day})
            .hasRows();
    if (placed)
        return true;
    return HasException(dm, employee, schedule, true, date);
}

// One matching row is enough, even when another exception on the same date says the opposite.
// IsWorkingOnDate settles such a conflict by the lowest ID instead.
bool HasException(TDM &dm, const QString &employee, int schedule, bool working, const QDate &date)
{
    Query q(dm.DB);
    selectExceptionsOn(q, employee, schedule, date, QStringLiteral(" AND \"Working\" = ?"),
                       {working});
    return q.hasRows();
}

// Exceptions alone decide, and without one the answer is true. It does not look at the weekly
// template, so true does not mean that the person is placed there.
bool IsWorkingOnDate(TDM &dm, const QString &employee, int schedule, const QDate &date)
{
    Query q(dm.DB);
    selectExceptionsOn(q, employee, schedule, date, QString(), {});
    q.open();
    const bool working = q.recordCount() > 0 ? q.asBoolean(QStringLiteral("Working")) : true;
    q.close();
    return working;
}

int FindCoveringSchedule(TDM &dm, const QString &dayText, const QString &employee, QTime &slotStart,
                         QTime &slotEnd, int preferred)
{
    QString sql = QStringLiteral(
        "SELECT \"ScheduleID\", \"StartTime\", \"EndTime\" FROM \"Schedules\" S JOIN "
        "\"Shifts\" Sh ON (S.\"Shift\" = Sh.\"Shift\") WHERE 1 = 1");
    QVariantList values;
    const QString category = GetEmployeeCategory(dm, employee);
    if (!category.isEmpty()) {
        sql += QStringLiteral(" AND (\"Category\" = ? OR \"Category\" IS NULL)");
        values << category;
    }
    if (!dayText.isEmpty()) {
        // Letter case aside, as SQLite's LIKE compares and the server's does not.
        sql += QStringLiteral(" AND (UPPER(\"Days\") LIKE UPPER(?))");
        values << QVariant(QStringLiteral("%") + dayText.left(2) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" ORDER BY \"ScheduleID\"");
    Query q(dm.DB, sql, values);
    q.open();
    int found = -1;
    QTime foundStart, foundEnd;
    const int n = q.recordCount();
    for (int i = 0; i < n; ++i) {
        const QTime start = StorageText::timeOfValue(q.valueAt(i, 1));
        const QTime end = StorageText::timeOfValue(q.valueAt(i, 2));
        if (!start.isValid() || !end.isValid())
            continue;
        if (!PlacementCore::shiftCoversSlot(start, end, slotStart, slotEnd))
            continue;
        const int id = q.valueAt(i, 0).toInt();
        if (found < 0 || id == preferred) {
            found = id;
            foundStart = start;
            foundEnd = end;
        }
        if (preferred < 0 || id == preferred)
            break;
    }
    q.close();
    if (found >= 0) {
        slotStart = foundStart;
        slotEnd = foundEnd;
    }
    return found;
}

// True means only that the schedule has a shift row; a time stored there may still come back
// invalid, so callers check it.
bool GetScheduleTimes(TDM &dm, int schedule, QTime &start, QTime &end)
{
    Query q(dm.DB,
            QStringLiteral("SELECT \"ScheduleID\", \"StartTime\", \"EndTime\" FROM \"Schedules\" S "
                           "JOIN \"Shifts\" Sh "
                           "ON (S.\"Shift\" = Sh.\"Shift\") WHERE \"ScheduleID\" = ?"),
            {schedule});
    q.open();
    const bool found = q.recordCount() > 0;
    if (found) {
        start = StorageText::timeOfValue(q.value(QStringLiteral("StartTime")));
        end = StorageText::timeOfValue(q.value(QStringLiteral("EndTime")));
    }
    q.close();
    return found;
}

// A column name cannot be bound as a parameter, so it is quoted into the SQL. An unknown employee
// gives an empty text, which looks the same as an empty field.
static QString employeeField(TDM &dm, const QString &employee, const QString &field)
{
    Query q(dm.DB,
            QStringLiteral("SELECT %1 FROM \"Employees\" WHERE \"EmployeeID\" = ?")
                .arg(SqlText::quoteName(field)),
            {employee});
    q.open();
    const QString v = q.recordCount() > 0 ? q.asString(field) : QString();
    q.close();
    return v;
}

QString GetEmployeeCategory(TDM &dm, const QString &employee)
{
    return employeeField(dm, employee, QStringLiteral("Category"));
}

QString GetEmployeeManager(TDM &dm, const QString &employee)
{
    return employeeField(dm, employee, QStringLiteral("Manager"));
}

// The SQL must take one key and return a column named Color. Null is tested apart from the number,
// so a stored 0 remains a color and only a missing one becomes White.
static int colorOf(TDM &dm, const QString &sql, const QString &key)
{
    Query q(dm.DB, sql, {key});
    q.open();
    const int c = (q.recordCount() > 0 && !q.isNull(QStringLiteral("Color")))
                      ? q.asInteger(QStringLiteral("Color"))
                      : PlacementRules::White;
    q.close();
    return c;
}

int GetEmployeeColor(TDM &dm, const QString &employee)
{
    return colorOf(dm,
                   QStringLiteral("SELECT \"Color\" FROM \"Employees\" WHERE \"EmployeeID\" = ?"),
                   employee);
}

int GetCategoryColor(TDM &dm, const QString &category)
{
    return colorOf(dm,
                   QStringLiteral("SELECT \"Color\" FROM \"Categories\" WHERE \"Category\" = ?"),
                   category);
}

QList<ScheduledShift> ScheduledShifts(TDM &dm, const QString &employee, const QDate &first,
                                      const QDate &last)
{
    struct Row
    {
        int schedule, day;
        QTime start, end;
    };
    QList<Row> rows;
    Query(dm.DB,
          QStringLiteral("SELECT SE.\"ScheduleID\", SE.\"Day\", Sh.\"StartTime\", Sh.\"EndTime\" "
                         "FROM \"ScheduledEmployees\" SE JOIN \"Schedules\" S ON (S.\"ScheduleID\" "
                         "= SE.\"ScheduleID\") JOIN \"Shifts\" Sh ON (S.\"Shift\" = Sh.\"Shift\") "
                         "WHERE SE.\"EmployeeID\" = ? ORDER BY SE.\"Day\", SE.\"ID\""),
          {employee})
        .forEachRow([&rows](const QueryRow &v) {
            rows.append({v(0).toInt(), v(1).toInt(), StorageText::timeOfValue(v(2)),
                         StorageText::timeOfValue(v(3))});
        });
    QList<ScheduledShift> shifts;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const int weekday = DayOfWeek(d);
        for (const Row &r : rows) {
            if (r.day != weekday || !r.start.isValid())
                continue;
            ScheduledShift s{r.schedule, QDateTime(d, r.start), QDateTime(d, r.end)};
            if (!r.end.isValid() || r.end <= r.start)
                s.end = QDateTime(d.addDays(1), r.end.isValid() ? r.end : QTime(0, 0));
            shifts.append(s);
        }
    }
    std::stable_sort(
        shifts.begin(), shifts.end(), [](const ScheduledShift &a, const ScheduledShift &b) {
            return a.start < b.start || (a.start == b.start && a.schedule < b.schedule);
        });
    return shifts;
}

bool MayClockInNow(TDM &dm)
{
    const TConfig &cfg = dm.config();
    const int before = cfg.BeforeClockInWindow;
    const int after = cfg.AfterClockInWindow;
    if (before == 0 && after == 0)
        return true;
    const QDateTime now = dm.clock().now();
    for (const ScheduledShift &s :
         ScheduledShifts(dm, cfg.CurrentLoginID, now.date().addDays(-1), now.date().addDays(1))) {
        if (PlacementCore::inPunchInWindow(s.start, now, before, after))
            return true;
    }
    return false;
}

Placement CheckPlacement(TDM &dm, const QString &employee, const QString &dayText,
                         const QTime &slotStart, const QTime &slotEnd, const QDate &date,
                         bool workingTimeRules)
{
    QTime start = slotStart, end = slotEnd;
    const int schedule = FindCoveringSchedule(dm, dayText, employee, start, end);
    if (schedule == -1) {
        Placement p;
        p.message = PlacementMessages::noCoveringSchedule();
        return p;
    }
    return CheckPlacementOn(dm, employee, schedule, DayNumber(dayText.left(2)), date, 0,
                            workingTimeRules);
}

Placement CheckPlacementOn(TDM &dm, const QString &employee, int schedule, int day,
                           const QDate &date, qint64 leaveOut, bool workingTimeRules)
{
    struct Facts
    {
        TDM &dm;
        const QString &employee;
        int schedule;
        QDate date;
        int day;
        qint64 leaveOut;
        QString category, scheduleCategory, days;
        bool exists = false;
        QTime start, end;
        bool offered() const
        {
            return exists && start.isValid() && end.isValid() &&
                   PlacementChecks::categoryOffers(PlacementChecks::Mode::ByHand, category,
                                                   scheduleCategory);
        }
        bool dayOff() const { return HasException(dm, employee, schedule, false, date); }
        bool alreadyPlaced() const { return IsAlreadyScheduled(dm, employee, schedule, day, date); }
        bool runsOn() const { return DaysOfText(days).contains(day); }
        bool available() const { return IsAvailable(dm, employee, DayName(day), start, end); }
        // His other shifts, read once for the overlap and the working-time rules.
        mutable std::optional<QList<WeekShift>> placed;
        mutable WorkingTime::Breach breach;
        WorkingTime::Rules rules;
        const QList<WeekShift> &others() const
        {
            if (!placed)
                placed = PlacedWeekShifts(dm, employee, leaveOut);
            return *placed;
        }
        qint64 at() const { return PlacementCore::weekStartMs(day, PlacementCore::msOf(start)); }
        bool overlaps() const
        {
            for (const WeekShift &w : others())
                if (PlacementCore::weekShiftsOverlap(at(), shiftMs(), w.startMs, w.lengthMs))
                    return true;
            return false;
        }
        WorkingTime::Rule workingTime() const
        {
            if (!rules.any())
                return WorkingTime::Rule::None;
            std::vector<WorkingTime::Shift> shifts;
            for (qsizetype i = 0; i < others().size(); ++i) {
                const WeekShift &w = others().at(i);
                if (w.startMs >= 0 && w.lengthMs > 0)
                    shifts.push_back({w.startMs, w.lengthMs, int(i)});
            }
            breach = WorkingTime::check(rules, shifts, placedMs(), at(), shiftMs());
            return breach.rule;
        }
        // The refusal of a working-time rule, naming the other shift.
        QString breachText() const
        {
            const WeekShift other = breach.other >= 0 ? others().at(breach.other) : WeekShift();
            return WorkingTime::message(breach, rules, other.shift, other.day);
        }
        qint64 placedMs() const { return ScheduledMs(dm, employee, leaveOut); }
        qint64 shiftMs() const { return PlacementCore::shiftLengthMs(start, end); }
        int limit() const { return maximum(); }
        int maximum() const
        {
            Query q(dm.DB,
                    QStringLiteral(
                        "SELECT \"MaximumHours\" FROM \"Employees\" WHERE \"EmployeeID\" = ?"),
                    {employee});
            q.open();
            const int m = q.recordCount() > 0 ? q.asInteger(QStringLiteral("MaximumHours")) : 0;
            q.close();
            return m;
        }
        bool full() const { return IsScheduleFull(dm, schedule, day, leaveOut); }
    };
    Facts f{dm, employee, schedule, date, day, leaveOut, GetEmployeeCategory(dm, employee)};
    if (workingTimeRules)
        f.rules = WorkingTime::Rules::of(dm.config());
    Query q(
        dm.DB,
        QStringLiteral("SELECT S.\"Category\", S.\"Days\", Sh.\"StartTime\", Sh.\"EndTime\" "
                       "FROM \"Schedules\" S JOIN \"Shifts\" Sh ON (S.\"Shift\" = Sh.\"Shift\") "
                       "WHERE S.\"ScheduleID\" = ?"),
        {schedule});
    q.open();
    if (q.recordCount() > 0) {
        f.exists = true;
        f.scheduleCategory = q.valueAt(0, 0).toString();
        f.days = q.valueAt(0, 1).toString();
        f.start = StorageText::timeOfValue(q.valueAt(0, 2));
        f.end = StorageText::timeOfValue(q.valueAt(0, 3));
    }
    q.close();

    Placement p;
    switch (PlacementChecks::decide(PlacementChecks::Mode::ByHand, f)) {
    case PlacementChecks::Verdict::WouldBePlaced:
        p.ok = true;
        p.schedule = schedule;
        p.start = f.start;
        p.end = f.end;
        p.day = f.day;
        break;
    case PlacementChecks::Verdict::NoCoveringSchedule:
        p.message = PlacementMessages::noCoveringSchedule();
        break;
    case PlacementChecks::Verdict::NonWorkingException:
        p.message = PlacementMessages::nonWorkingException();
        break;
    case PlacementChecks::Verdict::AlreadyScheduled:
        p.message = PlacementMessages::alreadyScheduled();
        break;
    case PlacementChecks::Verdict::NotAvailable:
        p.message = PlacementMessages::notAvailable();
        break;
    case PlacementChecks::Verdict::OverlapsShift:
        p.message = PlacementMessages::overlapsShift();
        break;
    case PlacementChecks::Verdict::SecondShiftOfDay:
    case PlacementChecks::Verdict::RestTooShort:
    case PlacementChecks::Verdict::TooManyDaysInRow:
    case PlacementChecks::Verdict::TooManyHoursIn7Days:
        p.message = f.breachText();
        p.workingTime = true;
        break;
    case PlacementChecks::Verdict::TooManyHours:
        p.message = PlacementMessages::tooManyHours();
        break;
    case PlacementChecks::Verdict::ScheduleFull:
        p.message = PlacementMessages::scheduleFull();
        break;
    }
    return p;
}
