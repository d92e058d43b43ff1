#pragma once

// Data folders at the layouts earlier versions of the program wrote, made by the tests themselves
// from today's schema by taking each upgrade step back.

#include "data/Schema.h"
#include "data/engine/Database.h"

#include <QMap>
#include <QString>

namespace OldLayouts {

inline FieldDef field(const QString &name, FieldType type, int size = 0, bool required = false,
                      const QString &dflt = QString())
{
    return FieldDef{name, type, size, required, dflt};
}

inline void drop(TableDef &d, const QStringList &fields)
{
    for (const QString &f : fields)
        d.fields.removeAt(d.fieldIndex(f));
}

inline void dropIndexes(TableDef &d, const QStringList &names)
{
    for (const QString &n : names) {
        for (int i = 0; i < d.indexes.size(); ++i) {
            if (d.indexes.at(i).name == n) {
                d.indexes.removeAt(i);
                break;
            }
        }
    }
}

// The layout of `table` at `minor` (major 1) as the earlier program wrote it. For the tables the
// upgrade never touches, and for a minor at or past today's, today's layout with that version.
inline TableDef layout(const QString &table, int minor)
{
    TableDef d = *Schema::table(table);
    const int current = d.version.minor;
    d.version = TableVersion{1, minor};
    if (minor >= current)
        return d;
    const QString n = d.name;
    if (n == QLatin1String("Categories")) {
        drop(d, {QStringLiteral("Color")});
    } else if (n == QLatin1String("Employees")) {
        // 1.2: the three availability fields (fifth, seventh and eighth) with an index on each
        // of the first two; the password as typed, ten characters.
        d.fields.insert(4, field(QStringLiteral("DaysUnAvailable"), FieldType::Text, 14));
        d.fields.insert(6, field(QStringLiteral("AvailableFrom"), FieldType::Time));
        d.fields.insert(7, field(QStringLiteral("AvailableTo"), FieldType::Time));
        d.fields[d.fieldIndex(QStringLiteral("Password"))].size = 10;
        const IndexDef level = *d.index(QStringLiteral("Level"));
        dropIndexes(d, {QStringLiteral("Level")});
        d.indexes << IndexDef{QStringLiteral("DaysUnAvailable"),
                              {QStringLiteral("DaysUnAvailable")}}
                  << IndexDef{QStringLiteral("AvailableFrom"), {QStringLiteral("AvailableFrom")}}
                  << level;
        if (minor <= 1) {
            drop(d, {QStringLiteral("Level"), QStringLiteral("PasswordLastChanged"),
                     QStringLiteral("Manager")});
            dropIndexes(d, {QStringLiteral("Level")});
        }
        if (minor == 0)
            drop(d, {QStringLiteral("Password")});
    } else if (n == QLatin1String("Exceptions")) {
        drop(d, {QStringLiteral("TimeFrom"), QStringLiteral("TimeTo"), QStringLiteral("Reason"),
                 QStringLiteral("Comments"), QStringLiteral("Approved")});
    } else if (n == QLatin1String("ScheduledEmployees")) {
        drop(d, {QStringLiteral("Comment")});
        dropIndexes(d, {QStringLiteral("EmployeeIDDay"), QStringLiteral("ScheduleIDDay")});
        if (minor == 0)
            d.fields[d.fieldIndex(QStringLiteral("ScheduleID"))].type = FieldType::Word;
    } else if (n == QLatin1String("Schedules")) {
        drop(d, {QStringLiteral("Manager")});
    } else if (n == QLatin1String("Shifts")) {
        drop(d, {QStringLiteral("Color")});
        if (minor <= 1) {
            drop(d, {QStringLiteral("Sequence")});
            dropIndexes(d, {QStringLiteral("Sequence")});
        }
        if (minor == 0)
            drop(d, {QStringLiteral("Manager")});
    }
    return d;
}

// Every older version of the six upgraded tables: {table, minor}.
inline QList<QPair<QString, int>> olderVersions()
{
    return {{QStringLiteral("Categories"), 0},
            {QStringLiteral("Employees"), 0},
            {QStringLiteral("Employees"), 1},
            {QStringLiteral("Employees"), 2},
            {QStringLiteral("Exceptions"), 0},
            {QStringLiteral("ScheduledEmployees"), 0},
            {QStringLiteral("ScheduledEmployees"), 1},
            {QStringLiteral("Schedules"), 0},
            {QStringLiteral("Shifts"), 0},
            {QStringLiteral("Shifts"), 1},
            {QStringLiteral("Shifts"), 2}};
}

// Creates `folder`/Rostavo.db with the ten tables, those named in `versions` at that older
// layout (a TableVersion whose major is not 1 keeps the 1.0 layout under that version).
inline void createFolder(const QString &folder, const QMap<QString, TableVersion> &versions)
{
    QList<TableDef> tables;
    for (const TableDef &t : Schema::tables()) {
        if (!versions.contains(t.name)) {
            tables << t;
            continue;
        }
        const TableVersion v = versions.value(t.name);
        TableDef d = layout(t.name, v.major == 1 ? v.minor : 0);
        d.version = v;
        tables << d;
    }
    Database::create(folder, tables);
}

// The oldest layout of every table the upgrade touches.
inline QMap<QString, TableVersion> allOldest()
{
    QMap<QString, TableVersion> m;
    for (const char *t :
         {"Categories", "Employees", "Exceptions", "ScheduledEmployees", "Schedules", "Shifts"})
        m.insert(QString::fromLatin1(t), TableVersion{1, 0});
    return m;
}

} // namespace OldLayouts
