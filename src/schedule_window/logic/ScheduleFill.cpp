#include "schedule_window/logic/ScheduleFill.h"

#include "common/DataFns.h"
#include "common/DateTimeConv.h"
#include "data/fDM.h"
#include "scheduling/PlacementRules.h"

namespace ScheduleFill {

namespace {

using namespace ViewLogic;

QDate dateOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return StorageText::parseDate(v.toString());
}

// The stored text of a date column, as SQL compares it.
QString dateText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return StorageText::date(v.toDate());
    return v.toString();
}

bool boolOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool isNumber = false;
    const double d = v.toDouble(&isNumber);
    if (isNumber)
        return d != 0;
    return v.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The condition on a person column for the filter's person or people, with their values.
void personConditions(const ScheduleFilter &filter, const QString &column, QStringList &conditions,
                      QVariantList &values)
{
    if (filter.employeeId) {
        conditions << column + QStringLiteral(" = ?");
        values << *filter.employeeId;
    }
    if (!filter.employeeIds.isEmpty()) {
        QStringList marks;
        for (const QString &id : filter.employeeIds) {
            marks << QStringLiteral("?");
            values << id;
        }
        conditions << column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                          QLatin1Char(')');
    }
}

// A colour as the placement rules look it up: white for a missing row or an empty colour.
int colorOf(const QVariant &v)
{
    return v.isNull() ? kWhite : v.toInt();
}

// The colours of a row's person and of his category, joined to the row (Em."Color",
// Ca."Color"): GetEmployeeColor, and GetCategoryColor of GetEmployeeCategory, which finds no
// category for a missing person or one without a category.
QString colorJoins(const QString &personColumn)
{
    return QStringLiteral(" LEFT JOIN \"Employees\" Em ON (Em.\"EmployeeID\" = ") + personColumn +
           QStringLiteral(") LEFT JOIN \"Categories\" Ca ON (Ca.\"Category\" = Em.\"Category\")");
}

// " WHERE a AND b ..." from the conditions, or nothing.
QString whereClause(const QStringList &conditions)
{
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace

// --- WorkingDays ---

WorkingDays WorkingDays::load(TDM &dm, const QDate &first, const QDate &last,
                              const QString &employeeId, const QStringList &people)
{
    WorkingDays days;
    days.m_dm = &dm;
    days.m_first = first;
    days.m_last = last;
    days.m_employeeId = employeeId;
    for (const QString &id : people)
        days.m_people.insert(id);
    if (!first.isValid() || !last.isValid())
        return days;

    // Every exception that covers some date of first .. last starts on or before last and ends
    // on or after first; which of them covers which date is decided below.
    QStringList conditions{QStringLiteral("\"Approved\" = TRUE"),
                           QStringLiteral("\"DateFrom\" <= ?"), QStringLiteral("\"DateTo\" >= ?")};
    QVariantList values{SqlDateText(last), SqlDateText(first)};
    ScheduleFilter who;
    if (!employeeId.isEmpty())
        who.employeeId = employeeId;
    who.employeeIds = people;
    personConditions(who, QStringLiteral("\"EmployeeID\""), conditions, values);
    Query(dm.DB,
          QStringLiteral(
              "SELECT \"EmployeeID\", \"ScheduleID\", \"DateFrom\", \"DateTo\", \"Working\" FROM "
              "\"Exceptions\"") +
              whereClause(conditions) + QStringLiteral(" ORDER BY \"ID\""),
          values)
        .forEachRow([&days](auto v) {
            // A NULL person or schedule never equals a bound value.
            if (v(0).isNull() || v(1).isNull())
                return;
            days.m_exceptions[{v(0).toString(), v(1).toLongLong()}].append(
                {dateText(v(2)), dateText(v(3)), boolOf(v(4))});
        });
    return days;
}

bool WorkingDays::isWorkingOnDate(const QString &employeeId, int scheduleId,
                                  const QDate &date) const
{
    const bool loaded = m_dm && m_first.isValid() && date >= m_first && date <= m_last &&
                        (m_employeeId.isEmpty() || m_employeeId == employeeId) &&
                        (m_people.isEmpty() || m_people.contains(employeeId));
    if (!loaded)
        return m_dm ? IsWorkingOnDate(*m_dm, employeeId, scheduleId, date) : true;
    const auto it = m_exceptions.constFind({employeeId, qint64(scheduleId)});
    if (it == m_exceptions.cend())
        return true;
    const QString d = SqlDateText(date);
    for (const Exception &e : *it) {
        // NULL dates fail the SQL comparison; the empty text stands for them here.
        if (!e.dateFrom.isEmpty() && !e.dateTo.isEmpty() && e.dateFrom <= d && e.dateTo >= d)
            return e.working;
    }
    return true;
}

// --- Rows ---

QList<WorkPeriodRow> loadWorkPeriods(TDM &dm, const ScheduleFilter &filter, ScheduleNames *names)
{
    QStringList conditions;
    QVariantList values;
    personConditions(filter, QStringLiteral("Se.\"EmployeeID\""), conditions, values);
    if (filter.day) {
        conditions << QStringLiteral("Se.\"Day\" = ?");
        values << *filter.day;
    }
    QList<WorkPeriodRow> rows;
    Query(dm.DB,
          QStringLiteral(
              "SELECT Se.\"ID\", Sh.\"StartTime\", Sh.\"EndTime\", Se.\"Day\", Se.\"EmployeeID\", "
              "Se.\"ScheduleID\", Se.\"Comment\", Sh.\"Color\", Sc.\"Description\", Em.\"Color\", "
              "Ca.\"Color\" FROM \"ScheduledEmployees\" Se "
              "JOIN \"Schedules\" Sc ON (Sc.\"ScheduleID\" = Se.\"ScheduleID\") JOIN \"Shifts\" "
              "Sh ON (Sc.\"Shift\" = Sh.\"Shift\")") +
              colorJoins(QStringLiteral("Se.\"EmployeeID\"")) + whereClause(conditions) +
              QStringLiteral(" ORDER BY Se.\"ID\""),
          values)
        .forEachRow([&rows, names](auto v) {
            WorkPeriodRow row;
            row.id = v(0).toInt();
            row.startTime = StorageText::timeOfValue(v(1));
            row.endTime = StorageText::timeOfValue(v(2));
            row.day = v(3).toInt();
            row.employeeId = v(4).toString();
            row.scheduleId = v(5).toInt();
            row.comment = v(6).toString();
            row.shiftColor = v(7).toInt();
            row.employeeColor = colorOf(v(9));
            row.categoryColor = colorOf(v(10));
            if (names)
                names->insert(row.id, v(8).toString());
            rows.append(row);
        });
    return rows;
}

QList<ExceptionRow> loadExceptions(TDM &dm, const ScheduleFilter &filter, ScheduleNames *names)
{
    QStringList conditions;
    QVariantList values;
    personConditions(filter, QStringLiteral("E.\"EmployeeID\""), conditions, values);
    conditions << QStringLiteral("E.\"Approved\" = TRUE") << QStringLiteral("E.\"DateTo\" >= ?")
               << QStringLiteral("E.\"DateFrom\" <= ?");
    values << SqlDateText(filter.first) << SqlDateText(filter.last);
    QList<ExceptionRow> rows;
    Query(dm.DB,
          QStringLiteral(
              "SELECT E.\"ID\", E.\"DateFrom\", E.\"DateTo\", Sh.\"StartTime\", Sh.\"EndTime\", "
              "E.\"EmployeeID\", E.\"ScheduleID\", E.\"Reason\", E.\"Comments\", Sh.\"Color\", "
              "E.\"Working\", Sc.\"Description\", Em.\"Color\" FROM \"Exceptions\" E JOIN "
              "\"Schedules\" Sc ON (Sc.\"ScheduleID\" = E.\"ScheduleID\") JOIN \"Shifts\" Sh ON "
              "(Sc.\"Shift\" = Sh.\"Shift\")") +
              colorJoins(QStringLiteral("E.\"EmployeeID\"")) + whereClause(conditions) +
              QStringLiteral(" ORDER BY E.\"ID\""),
          values)
        .forEachRow([&rows, names](auto v) {
            ExceptionRow row;
            row.id = v(0).toInt();
            row.dateFrom = dateOf(v(1));
            row.dateTo = dateOf(v(2));
            row.startTime = StorageText::timeOfValue(v(3));
            row.endTime = StorageText::timeOfValue(v(4));
            row.employeeId = v(5).toString();
            row.scheduleId = v(6).toInt();
            row.reason = v(7).toString();
            row.comments = v(8).toString();
            row.working = boolOf(v(10));
            row.employeeColor = colorOf(v(12));
            if (names)
                names->insert(row.id, v(11).toString());
            rows.append(row);
        });
    return rows;
}

// --- Items ---

bool itemsNamePerson(GridState state)
{
    return state != GridState::People && state != GridState::PeopleWeek;
}

namespace {

// Under the kind marker, which stays the first line: whose item it is (when `named`), then the
// schedule it belongs to. The full text, which a narrow column cuts, always names the person.
void describe(QList<PlannerItem> &items, const QString &employeeId, const QString &schedule,
              bool named = true)
{
    for (PlannerItem &item : items) {
        item.fullText = ViewLogic::itemFullText(item.kind, employeeId, schedule, item.lines.mid(1));
        int at = 1;
        if (named && !employeeId.isEmpty())
            item.lines.insert(at++, employeeId);
        if (!schedule.isEmpty())
            item.lines.insert(at, schedule);
    }
}

} // namespace

QList<PlannerItem> gridItems(TDM &dm, const GridLayout &layout, const QString &person,
                             const QStringList &people)
{
    ScheduleFilter filter = gridFilter(layout.state, layout.selectedDate, person);
    filter.employeeIds = people;
    const bool named = itemsNamePerson(layout.state);
    ScheduleNames periodNames, exceptionNames;

    const QList<WorkPeriodRow> periods = loadWorkPeriods(dm, filter, &periodNames);
    const WorkingDays working = WorkingDays::load(dm, filter.first, filter.last,
                                                  filter.employeeId.value_or(QString()), people);
    const IsWorkingOnDateFn isWorking = [&working](const QString &e, int s, const QDate &d) {
        return working.isWorkingOnDate(e, s, d);
    };

    QList<PlannerItem> items;
    items.reserve(periods.size());
    for (const WorkPeriodRow &row : periods) {
        QList<PlannerItem> rowItems = workPeriodItems(layout, {row}, isWorking);
        describe(rowItems, row.employeeId, periodNames.value(row.id), named);
        items += rowItems;
    }
    for (const ExceptionRow &row : loadExceptions(dm, filter, &exceptionNames)) {
        QList<PlannerItem> rowItems = exceptionItems(layout, {row});
        describe(rowItems, row.employeeId, exceptionNames.value(row.id), named);
        items += rowItems;
    }
    return items;
}

QList<PlannerItem> monthItems(TDM &dm, const QDate &first, const QDate &last, const QString &person)
{
    ScheduleNames periodNames, exceptionNames;
    QList<PlannerItem> items;
    const QList<ExceptionRow> exceptions =
        loadExceptions(dm, monthExceptionFilter(person, first, last), &exceptionNames);
    for (const ExceptionRow &row : exceptions) {
        QList<PlannerItem> rowItems = monthExceptionItems({row});
        describe(rowItems, row.employeeId, exceptionNames.value(row.id));
        items += rowItems;
    }

    // One read of the person's periods on every weekday stands for the day-by-day reads: a
    // day's first period is its first by ID either way.
    ScheduleFilter periodFilter = monthWorkPeriodFilter(person, first);
    periodFilter.day.reset();
    const QList<WorkPeriodRow> periods = loadWorkPeriods(dm, periodFilter, &periodNames);
    const WorkingDays working = WorkingDays::load(dm, first, last, person);
    QHash<int, QString> employeeOfPeriod;
    for (const WorkPeriodRow &row : periods)
        employeeOfPeriod.insert(row.id, row.employeeId);
    const QList<PlannerItem> periodItems = monthWorkPeriodItems(
        first, last, periods, [&working](const QString &e, int s, const QDate &d) {
            return working.isWorkingOnDate(e, s, d);
        });
    for (PlannerItem item : periodItems) {
        QList<PlannerItem> one{item};
        describe(one, employeeOfPeriod.value(item.sourceId), periodNames.value(item.sourceId));
        items += one;
    }
    return items;
}

} // namespace ScheduleFill
