#include "data/Schema.h"

#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/ServerConnection.h"
#include "settings/DatabaseChoice.h"
#include "settings/SharedStore.h"

#include <QDir>

namespace Schema {

namespace {

FieldDef text(const QString &name, int size, bool required = false, const QString &dflt = QString())
{
    return FieldDef{name, FieldType::Text, size, required, dflt};
}

// Fields made here carry size 0. The default is passed as text whatever the type: "0" for a
// number, "True" for a Boolean, CURRENT_DATE for a date.
FieldDef typed(const QString &name, FieldType type, bool required = false,
               const QString &dflt = QString())
{
    return FieldDef{name, type, 0, required, dflt};
}

// The key gets an empty name and both flags set; index() gives a name and leaves both flags off.
IndexDef primary(const QStringList &fields)
{
    return IndexDef{QString(), fields, true, true};
}

IndexDef index(const QString &name, const QStringList &fields)
{
    return IndexDef{name, fields, false, false};
}

// Employee IDs kept outside Employees are as wide as Employees.EmployeeID.
constexpr int EmployeeIdWidth = 25;
// Holds an argon2id hash string ($argon2id$v=19$m=...,t=...,p=...$salt$hash, about 100 chars).
constexpr int PasswordHashWidth = 128;
// Holds the longest staff message the program posts (understaffing, exception notices).
constexpr int MessageWidth = 255;

// Each entry gives the name, fields, indexes with the primary key first, version and a label. The
// label equals the name except where the name joins words, as in "Scheduled Employees".
QList<TableDef> build()
{
    QList<TableDef> t;
    // The key is the category's own text, 15 wide, and the Category fields of Employees and
    // Schedules have the same width. Widen all three together, or a long name will not fit where
    // it is used.
    t << TableDef{QStringLiteral("Categories"),
                  {text(QStringLiteral("Category"), 15, true),
                   text(QStringLiteral("Description"), 20),
                   typed(QStringLiteral("Color"), FieldType::Integer, true, QStringLiteral("0"))},
                  {primary({QStringLiteral("Category")})},
                  TableVersion{1, 1},
                  QStringLiteral("Categories")};

    // Manager has its own literal width of 25, here and in Schedules and Shifts, so changing
    // EmployeeIdWidth does not reach it. Color may stay empty, unlike in Categories and Shifts,
    // where it is required and starts at 0.
    t << TableDef{QStringLiteral("Employees"),
                  {text(QStringLiteral("EmployeeID"), EmployeeIdWidth, true),
                   text(QStringLiteral("FirstName"), 20),
                   text(QStringLiteral("LastName"), 20),
                   text(QStringLiteral("Category"), 15),
                   text(QStringLiteral("Manager"), 25),
                   typed(QStringLiteral("MinimumHours"), FieldType::Word),
                   typed(QStringLiteral("MaximumHours"), FieldType::Word),
                   typed(QStringLiteral("Priority"), FieldType::Word),
                   text(QStringLiteral("HomePhone"), 20),
                   text(QStringLiteral("CellPhone"), 20),
                   text(QStringLiteral("Address1"), 30),
                   text(QStringLiteral("Address2"), 30),
                   text(QStringLiteral("City"), 20),
                   text(QStringLiteral("State"), 10),
                   text(QStringLiteral("Postal"), 15),
                   text(QStringLiteral("EMail"), 40),
                   text(QStringLiteral("Notes"), 250),
                   typed(QStringLiteral("Color"), FieldType::Integer),
                   text(QStringLiteral("Password"), PasswordHashWidth),
                   text(QStringLiteral("Level"), 1, false, QStringLiteral("U")),
                   typed(QStringLiteral("PasswordLastChanged"), FieldType::Date, false,
                         QStringLiteral("CURRENT_DATE"))},
                  {primary({QStringLiteral("EmployeeID")}),
                   index(QStringLiteral("Priority"), {QStringLiteral("Priority")}),
                   index(QStringLiteral("Category"), {QStringLiteral("Category")}),
                   index(QStringLiteral("Level"), {QStringLiteral("Level")})},
                  TableVersion{1, 3},
                  QStringLiteral("Employees")};

    // ScheduleID is numbered automatically; ScheduledEmployees and Exceptions hold it as a plain
    // Integer. A shift, by contrast, is referred to by its text, so Shift is as wide as in Shifts.
    t << TableDef{QStringLiteral("Schedules"),
                  {typed(QStringLiteral("ScheduleID"), FieldType::AutoInc, true),
                   text(QStringLiteral("Description"), 25, true), text(QStringLiteral("Shift"), 15),
                   text(QStringLiteral("Category"), 15),
                   typed(QStringLiteral("PeopleNeeded"), FieldType::Word),
                   text(QStringLiteral("Days"), 14), text(QStringLiteral("Manager"), 25)},
                  {primary({QStringLiteral("ScheduleID")}),
                   index(QStringLiteral("Shift"), {QStringLiteral("Shift")})},
                  TableVersion{1, 1},
                  QStringLiteral("Schedules")};

    // LoginID alone is the key, so a login has one row with one pair of times, not a history.
    t << TableDef{QStringLiteral("Users"),
                  {text(QStringLiteral("LoginID"), 30, true),
                   typed(QStringLiteral("LastIn"), FieldType::DateTime),
                   typed(QStringLiteral("LastOut"), FieldType::DateTime)},
                  {primary({QStringLiteral("LoginID")})},
                  TableVersion{1, 0},
                  QStringLiteral("Users")};

    // Shifts added without a Sequence share the default 0, so sorting by Sequence alone leaves
    // their order among themselves open.
    t << TableDef{QStringLiteral("Shifts"),
                  {text(QStringLiteral("Shift"), 15, true),
                   typed(QStringLiteral("StartTime"), FieldType::Time),
                   typed(QStringLiteral("EndTime"), FieldType::Time),
                   text(QStringLiteral("Manager"), 25),
                   typed(QStringLiteral("Sequence"), FieldType::Word, true, QStringLiteral("0")),
                   typed(QStringLiteral("Color"), FieldType::Integer, true, QStringLiteral("0"))},
                  {primary({QStringLiteral("Shift")}),
                   index(QStringLiteral("Sequence"), {QStringLiteral("Sequence")})},
                  TableVersion{1, 3},
                  QStringLiteral("Shifts")};

    // An index helps a search on its leading fields. ScheduleIDEmployeeIDDay serves schedule plus
    // employee, but a search by schedule and day skips its middle field and therefore has
    // ScheduleIDDay.
    t << TableDef{
        QStringLiteral("ScheduledEmployees"),
        {typed(QStringLiteral("ID"), FieldType::AutoInc, true),
         typed(QStringLiteral("ScheduleID"), FieldType::Integer),
         text(QStringLiteral("EmployeeID"), EmployeeIdWidth),
         typed(QStringLiteral("Day"), FieldType::Integer), text(QStringLiteral("Comment"), 100)},
        {primary({QStringLiteral("ID")}),
         index(QStringLiteral("EmployeeID"), {QStringLiteral("EmployeeID")}),
         index(QStringLiteral("ScheduleID"), {QStringLiteral("ScheduleID")}),
         index(QStringLiteral("ScheduleIDEmployeeIDDay"),
               {QStringLiteral("ScheduleID"), QStringLiteral("EmployeeID"), QStringLiteral("Day")}),
         index(QStringLiteral("EmployeeIDDay"),
               {QStringLiteral("EmployeeID"), QStringLiteral("Day")}),
         index(QStringLiteral("ScheduleIDDay"),
               {QStringLiteral("ScheduleID"), QStringLiteral("Day")})},
        TableVersion{1, 2},
        QStringLiteral("Scheduled Employees")};

    // Approved starts as True, so code that adds an exception still waiting for approval must
    // store False itself.
    t << TableDef{
        QStringLiteral("Exceptions"),
        {typed(QStringLiteral("ID"), FieldType::AutoInc, true),
         text(QStringLiteral("EmployeeID"), EmployeeIdWidth),
         typed(QStringLiteral("ScheduleID"), FieldType::Integer),
         typed(QStringLiteral("DateFrom"), FieldType::Date),
         typed(QStringLiteral("DateTo"), FieldType::Date),
         typed(QStringLiteral("TimeFrom"), FieldType::Time),
         typed(QStringLiteral("TimeTo"), FieldType::Time),
         typed(QStringLiteral("Working"), FieldType::Boolean), text(QStringLiteral("Reason"), 100),
         text(QStringLiteral("Comments"), 250),
         typed(QStringLiteral("Approved"), FieldType::Boolean, false, QStringLiteral("True"))},
        {primary({QStringLiteral("ID")})},
        TableVersion{1, 1},
        QStringLiteral("Exceptions")};

    // Both ends hold date and time, so work from 22:00 to 06:00 the next day fits in one row.
    // EndTime is optional, which allows an entry that has not ended.
    t << TableDef{QStringLiteral("EmployeeTime"),
                  {typed(QStringLiteral("ID"), FieldType::AutoInc, true),
                   text(QStringLiteral("EmployeeID"), EmployeeIdWidth),
                   typed(QStringLiteral("StartTime"), FieldType::DateTime),
                   typed(QStringLiteral("EndTime"), FieldType::DateTime)},
                  {primary({QStringLiteral("ID")}),
                   index(QStringLiteral("EmployeeIDEndTime"),
                         {QStringLiteral("EmployeeID"), QStringLiteral("EndTime")})},
                  TableVersion{1, 0},
                  QStringLiteral("Employee Time")};

    // Employee and time stamp form the key, so two messages to one employee need different stamps.
    // The last index sorts by message text before time; for one employee's messages in time order,
    // the primary key is the one that fits.
    t << TableDef{
        QStringLiteral("Messages"),
        {text(QStringLiteral("EmployeeID"), EmployeeIdWidth),
         typed(QStringLiteral("MessageTimeStamp"), FieldType::DateTime),
         text(QStringLiteral("Message"), MessageWidth),
         typed(QStringLiteral("Read"), FieldType::Boolean, false, QStringLiteral("False"))},
        {primary({QStringLiteral("EmployeeID"), QStringLiteral("MessageTimeStamp")}),
         index(QStringLiteral("EmployeeIDRead"),
               {QStringLiteral("EmployeeID"), QStringLiteral("Read")}),
         index(QStringLiteral("EmployeeIDMessageTimeStamp"),
               {QStringLiteral("EmployeeID"), QStringLiteral("Message"),
                QStringLiteral("MessageTimeStamp")})},
        TableVersion{1, 0},
        QStringLiteral("Messages")};

    // TimeFrom is part of the key, so one day can hold several periods: 08:00 to 12:00 and 13:00
    // to 17:00 are two rows, but a second row starting at 08:00 is refused. Overlapping periods
    // with different starts are not caught by the key.
    t << TableDef{QStringLiteral("EmployeesAvailable"),
                  {text(QStringLiteral("EmployeeID"), EmployeeIdWidth),
                   typed(QStringLiteral("Day"), FieldType::Integer),
                   typed(QStringLiteral("TimeFrom"), FieldType::Time),
                   typed(QStringLiteral("TimeTo"), FieldType::Time)},
                  {primary({QStringLiteral("EmployeeID"), QStringLiteral("Day"),
                            QStringLiteral("TimeFrom")})},
                  TableVersion{1, 0},
                  QStringLiteral("Employees Available")};
    return t;
}

} // namespace

// Built on the first call and constant from then on, so references and pointers into the list stay
// valid until the program ends.
const QList<TableDef> &tables()
{
    static const QList<TableDef> all = build();
    return all;
}

// Case is ignored, so "employees" finds Employees; an unknown name gives nullptr. The result
// points into the shared list and must not be deleted.
const TableDef *table(const QString &name)
{
    // The loop variable has to be a reference: the address of a copy would be dead once the
    // function returns.
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QStringList tableNames()
{
    QStringList names;
    for (const TableDef &t : tables())
        names << t.name;
    return names;
}

QList<TableDef> serverTables()
{
    return tables() + QList<TableDef>{SharedStore::serverTable()};
}

// Six of the ten tables; Exceptions, EmployeeTime, Messages and EmployeesAvailable are left out. A
// table added to build() does not become required until it is named here too.
QStringList requiredTables()
{
    return {QStringLiteral("Categories"),
            QStringLiteral("Employees"),
            QStringLiteral("ScheduledEmployees"),
            QStringLiteral("Schedules"),
            QStringLiteral("Shifts"),
            QStringLiteral("Users")};
}

QString folderFileRefusal(const QString &folder)
{
    DatabaseChoice choice;
    QString why;
    if (!readDatabaseChoice(QDir(folder).absolutePath() + QLatin1Char('/'), &choice, &why))
        return why + QStringLiteral(" Nothing was made in the folder.");
    if (!choice.onServer())
        return QString();
    return QStringLiteral("The data folder \"%1\" keeps its tables on a PostgreSQL server (%2); "
                          "nothing was made in the folder, and nothing was written to the "
                          "server.")
        .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()),
             ServerConnection::masked(choice.connection));
}

void createDatabase(const QString &folder)
{
    const QString refusal = folderFileRefusal(folder);
    if (!refusal.isEmpty())
        throw EngineError(EngineCode::AccessDenied, refusal);
    Database::create(folder, tables());
}

} // namespace Schema
