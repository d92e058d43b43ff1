#include "schedule_window/logic/ScheduleFill.h"

#include "common/DataFns.h"
#include "common/DateTimeConv.h"
#include "data/fDM.h"
#include "scheduling/PlacementRules.h"
#include "settings/Config.h"

namespace ScheduleFill {

namespace {

using namespace ViewLogic;

// The value may arrive as a date, a date with time or text, so its type picks the conversion; the
// time of day is dropped. NULL gives an invalid QDate.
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
    // The empty text marks a missing date, and WorkingDays::isWorkingOnDate tests for it before
    // comparing.
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return StorageText::date(v.toDate());
    return v.toString();
}

// Tries a real boolean, then a number, then the word "true". So 1 and "1" are true, "0" is false,
// " True " is true through the text comparison, and NULL or a word such as "yes" is false.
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
    // The conditions carry "?" marks that bind by position, so a caller must append its values in
    // the same order as its conditions.
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace

// --- PeopleNames ---

PeopleNames PeopleNames::load(TDM &dm)
{
    QList<PersonName> people;
    Query(dm.DB,
          QStringLiteral("SELECT \"EmployeeID\", \"FirstName\", \"LastName\" FROM \"Employees\""),
          {})
        .forEachRow([&people](auto v) {
            people.append({v(0).toString(), v(1).toString(), v(2).toString()});
        });
    QStringList descriptions;
    Query(dm.DB, QStringLiteral("SELECT \"Description\" FROM \"Schedules\""), {})
        .forEachRow([&descriptions](auto v) { descriptions << v(0).toString(); });
    PeopleNames names;
    names.m_personForms = ViewLogic::personForms(people);
    names.m_scheduleForms = ViewLogic::scheduleForms(descriptions);
    names.m_spoken.reserve(people.size());
    for (const PersonName &p : people)
        names.m_spoken.insert(p.employeeId, spokenName(p));
    return names;
}

QHash<QString, QString> spokenNames(TDM &dm)
{
    return PeopleNames::load(dm).spoken();
}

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

// How the items of one fill name their people and schedules.
struct Namer
{
    QHash<QString, QStringList> people;    // EmployeeID -> its forms, longest first
    QHash<QString, QString> spoken;        // EmployeeID -> "Anna Kowalski"
    QHash<QString, QStringList> schedules; // description -> its forms
    bool use24Hour = true;
    bool namePerson = true;  // the lines name the person (the view's columns do not)
    bool personFirst = true; // the title is the person (items of many people side by side)

    static Namer load(TDM &dm, const PeopleNames &names, bool namePerson, bool personFirst)
    {
        Namer n;
        n.people = names.personForms();
        n.spoken = names.spoken();
        n.schedules = names.scheduleForms();
        n.use24Hour = dm.config().Use24HourClock;
        n.namePerson = namePerson;
        n.personFirst = personFirst && namePerson;
        return n;
    }

    // Under the kind marker, which stays the first line: whose item it is (when the lines name
    // the person), then the schedule it belongs to. The full text, which a narrow column cuts,
    // always names the person.
    void describe(QList<PlannerItem> &items, const QString &employeeId,
                  const QString &schedule) const
    {
        const QStringList personForms = people.value(employeeId, QStringList{employeeId});
        const QStringList scheduleForms = schedules.value(schedule, QStringList{schedule});
        for (PlannerItem &item : items) {
            const QStringList texts = item.lines.mid(1);
            item.fullText = itemFullText(item.kind, employeeId, schedule, texts);
            item.details = texts;
            if (personFirst && !employeeId.isEmpty()) {
                item.title = personForms;
                item.subtitle = schedule.isEmpty() ? QStringList() : scheduleForms;
            } else {
                item.title = schedule.isEmpty() ? QStringList() : scheduleForms;
            }
            // A grid's item stands on one day of the week shown at its times, told by its
            // weekday; a month's item is told by its date, a bar over several days by its dates.
            const bool overDays = !item.date.isValid() && item.endDate > item.startDate;
            const QDate first = item.date.isValid() ? item.date : item.startDate;
            const SpokenDay day = item.date.isValid() ? SpokenDay::Weekday : SpokenDay::Date;
            item.spokenName = itemSpokenName(spoken.value(employeeId, employeeId), schedule, first,
                                             item.endDate, overDays ? QTime() : item.start,
                                             overDays ? QTime() : item.end, day, use24Hour);
            item.spokenDescription =
                (QStringList{item.fullText.value(0)} + texts).join(QStringLiteral(", "));
            int at = 1;
            if (namePerson && !employeeId.isEmpty())
                item.lines.insert(at++, employeeId);
            if (!schedule.isEmpty())
                item.lines.insert(at, schedule);
        }
    }
};

} // namespace

QList<PlannerItem> gridItems(TDM &dm, const GridLayout &layout, const QString &person,
                             const QStringList &people, const PeopleNames *names)
{
    ScheduleFilter filter = gridFilter(layout.state, layout.selectedDate, person);
    filter.employeeIds = people;
    const PeopleNames read = names ? PeopleNames() : PeopleNames::load(dm);
    // Where everybody's items stand side by side in a day, the person tells them apart; where
    // the columns are people, or one person is shown, the schedule does.
    const Namer namer =
        Namer::load(dm, names ? *names : read, itemsNamePerson(layout.state), person.isEmpty());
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
        namer.describe(rowItems, row.employeeId, periodNames.value(row.id));
        items += rowItems;
    }
    for (const ExceptionRow &row : loadExceptions(dm, filter, &exceptionNames)) {
        QList<PlannerItem> rowItems = exceptionItems(layout, {row});
        namer.describe(rowItems, row.employeeId, exceptionNames.value(row.id));
        items += rowItems;
    }
    return items;
}

QList<PlannerItem> monthItems(TDM &dm, const QDate &first, const QDate &last, const QString &person)
{
    const Namer namer = Namer::load(dm, PeopleNames::load(dm), true, person.isEmpty());
    ScheduleNames periodNames, exceptionNames;
    QList<PlannerItem> items;
    const QList<ExceptionRow> exceptions =
        loadExceptions(dm, monthExceptionFilter(person, first, last), &exceptionNames);
    for (const ExceptionRow &row : exceptions) {
        QList<PlannerItem> rowItems = monthExceptionItems({row});
        namer.describe(rowItems, row.employeeId, exceptionNames.value(row.id));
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
        namer.describe(one, employeeOfPeriod.value(item.sourceId),
                       periodNames.value(item.sourceId));
        items += one;
    }
    return items;
}

} // namespace ScheduleFill
