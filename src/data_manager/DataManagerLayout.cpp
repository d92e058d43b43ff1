/*
 * Holds the fixed tables behind the window's list and pages, and the small rules that turn a
 * remembered or current position into a start position or a set of enabled commands. Both tables
 * are built on the first call and handed out by const reference, so callers share one copy. List
 * and page positions are not the same: "Messages" is 5 in the list but 6 among the pages, because
 * the pages begin with Detail.
 */
#include "data_manager/DataManagerLayout.h"

namespace DataManagerLayout {

const QList<ListChoice> &listChoices()
{
    // The position of an entry is its identity: SqlFileChoice (10) must stay the position of "SQL
    // File", and startingChoice() relies on 2 being "Employees". Adding or moving an entry means
    // changing those numbers as well.
    static const QList<ListChoice> choices{
        {QStringLiteral("Categories"), QStringLiteral("Categories")},
        {QStringLiteral("Employee Time"), QStringLiteral("EmployeeTime")},
        {QStringLiteral("Employees"), QStringLiteral("Employees")},
        {QStringLiteral("Employees Available"), QStringLiteral("EmployeesAvailable")},
        {QStringLiteral("Exceptions"), QStringLiteral("Exceptions")},
        {QStringLiteral("Messages"), QStringLiteral("Messages")},
        {QStringLiteral("Scheduled Employees"), QStringLiteral("ScheduledEmployees")},
        {QStringLiteral("Schedules"), QStringLiteral("Schedules")},
        {QStringLiteral("Shifts"), QStringLiteral("Shifts")},
        {QStringLiteral("Users"), QStringLiteral("Users")},
        {QStringLiteral("SQL File"), QString()},
    };
    return choices;
}

int startingChoice(int lastTable)
{
    // 7 stays 7 ("Schedules"), while 2, 10, -1 and 11 all give 0 ("Categories").
    if (lastTable == 2 || lastTable == SqlFileChoice || lastTable < 0 || lastTable > SqlFileChoice)
        return 0;
    return lastTable;
}

int startingPage(int lastTableTab)
{
    // With ten pages, 9 is kept and 10 or -1 falls back to the Detail page.
    return lastTableTab >= 0 && lastTableTab < pages().size() ? lastTableTab : DetailPage;
}

namespace {

Editor text(const char *field)
{
    return {QLatin1String(field), EditorKind::Text, {}, {}};
}
Editor kind(const char *field, EditorKind k)
{
    return {QLatin1String(field), k, {}, {}};
}
// The first name in `shown` is the key that gets stored, so its order matters; the names after it
// are only there for the user to recognise the row.
Editor lookup(const char *field, const char *table, QStringList shown)
{
    return {QLatin1String(field), EditorKind::Lookup, QLatin1String(table), std::move(shown)};
}
// Built during static initialisation, so pages() must not be called from another file's static
// initialiser: it could copy this list before it exists.
const QStringList EmployeeColumns{QStringLiteral("EmployeeID"), QStringLiteral("FirstName"),
                                  QStringLiteral("LastName")};

} // namespace

const QList<Page> &pages()
{
    // Detail has to stay first to match DetailPage. Each table named in a lookup() must also be
    // listed among the page's third member, the tables opened with it; "Employees" therefore lists
    // itself, because its Manager field looks up another employee.
    static const QList<Page> all{
        {QStringLiteral("Detail"), QString(), {}, {}},
        {QStringLiteral("Categories"),
         QStringLiteral("Categories"),
         {},
         {text("Category"), text("Description")}},
        {QStringLiteral("Employee Time"),
         QStringLiteral("EmployeeTime"),
         {QStringLiteral("Employees")},
         {text("ID"), lookup("EmployeeID", "Employees", EmployeeColumns), text("StartTime"),
          text("EndTime")}},
        {QStringLiteral("Employees"),
         QStringLiteral("Employees"),
         {QStringLiteral("Categories"), QStringLiteral("Employees")},
         {text("EmployeeID"),
          text("FirstName"),
          text("LastName"),
          lookup("Category", "Categories",
                 {QStringLiteral("Category"), QStringLiteral("Description")}),
          lookup("Manager", "Employees", EmployeeColumns),
          text("MinimumHours"),
          text("MaximumHours"),
          text("Priority"),
          text("EMail"),
          text("HomePhone"),
          text("CellPhone"),
          text("Address1"),
          text("Address2"),
          text("City"),
          text("State"),
          text("Postal"),
          kind("Notes", EditorKind::Memo),
          kind("Color", EditorKind::Color),
          kind("Password", EditorKind::Password),
          kind("Level", EditorKind::Level),
          kind("PasswordLastChanged", EditorKind::Date)}},
        {QStringLiteral("Employees Available"),
         QStringLiteral("EmployeesAvailable"),
         {QStringLiteral("Employees")},
         {lookup("EmployeeID", "Employees", EmployeeColumns), text("Day"), text("TimeFrom"),
          text("TimeTo")}},
        {QStringLiteral("Exceptions"),
         QStringLiteral("Exceptions"),
         {QStringLiteral("Schedules"), QStringLiteral("Employees")},
         {text("ID"), lookup("EmployeeID", "Employees", EmployeeColumns),
          lookup("ScheduleID", "Schedules",
                 {QStringLiteral("ScheduleID"), QStringLiteral("Description")}),
          kind("DateFrom", EditorKind::Date), kind("DateTo", EditorKind::Date),
          kind("Reason", EditorKind::Memo), kind("Comments", EditorKind::Memo),
          kind("Working", EditorKind::Check)}},
        {QStringLiteral("Messages"),
         QStringLiteral("Messages"),
         {QStringLiteral("Employees")},
         {lookup("EmployeeID", "Employees", EmployeeColumns), text("MessageTimeStamp"),
          kind("Message", EditorKind::Memo), kind("Read", EditorKind::Check)}},
        {QStringLiteral("Scheduled Employees"),
         QStringLiteral("ScheduledEmployees"),
         {QStringLiteral("Schedules"), QStringLiteral("Employees")},
         {text("ID"),
          lookup("ScheduleID", "Schedules",
                 {QStringLiteral("ScheduleID"), QStringLiteral("Description")}),
          lookup("EmployeeID", "Employees", EmployeeColumns), text("Day"), text("Comment")}},
        {QStringLiteral("Schedules"),
         QStringLiteral("Schedules"),
         {QStringLiteral("Shifts"), QStringLiteral("Categories"), QStringLiteral("Employees")},
         {kind("ScheduleID", EditorKind::ReadOnly), text("Description"),
          lookup("Shift", "Shifts", {QStringLiteral("Shift")}), text("PeopleNeeded"),
          lookup("Category", "Categories",
                 {QStringLiteral("Category"), QStringLiteral("Description")}),
          kind("Days", EditorKind::Days), lookup("Manager", "Employees", EmployeeColumns)}},
        {QStringLiteral("Shifts"),
         QStringLiteral("Shifts"),
         {QStringLiteral("Employees")},
         {text("Shift"), text("StartTime"), text("EndTime"), text("Sequence"),
          lookup("Manager", "Employees", EmployeeColumns), kind("Color", EditorKind::Color)}},
    };
    return all;
}

CommandStates commandStates(int page, int listChoice)
{
    const bool sqlChoice = listChoice == SqlFileChoice;
    // The list choice alone is not enough to switch the table commands off: on a single-record
    // page they act although "SQL File" is still chosen. Choice 10 on page 3 leaves re-index,
    // insert and delete all on, with replace and delete selected off; choice 10 on page 0 turns
    // all five off.
    const bool sqlDetail = page == DetailPage && sqlChoice;
    CommandStates s;
    s.reindex = !sqlDetail;
    s.replace = !sqlChoice;
    s.insert = !sqlDetail;
    s.deleteAll = !sqlDetail;
    s.deleteSelected = page == DetailPage && !sqlDetail;
    return s;
}

} // namespace DataManagerLayout
