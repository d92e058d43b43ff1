/*
 * Fills a test folder with seed rows and opens the data module over it, so that a test can drive
 * the module and then check the outcome from outside. Constructing Fixture does the whole set-up
 * in a fixed order: folders, configuration, tables, seed rows through a short-lived connection,
 * and last the module with its own connection. The SQL helpers open another Database on the same
 * folder for each call, so they report what is stored there and not what the module holds in
 * memory.
 */
#pragma once

// A small business in a real data folder with the data module over it, for the Data Manager's
// tests.
//
//   Categories  Bar, Kitchen
//   Employees   Ann (Kitchen), Bob (Bar), Cid (Kitchen), dee (no category), Eve (Bar)
//   Shifts      Day 08-16, Late 16-23
//   Schedules   1 "Prep" Day Kitchen MoTu, 2 "Bar" Late Bar Fr
//   Assigned    Ann and Bob on Prep, Monday

#include "data/EngineFixture.h"

#include "common/Clock.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/SeedWriter.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEngine.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QTest>

#include <memory>

namespace DataManagerFixture {

// The map's keys are column names. A column left out of the map is not supplied at all, which is
// how dee gets no category.
inline SeedRow row(const char *table, QVariantMap values)
{
    return {QString::fromLatin1(table), std::move(values)};
}

// Rows come in order of dependence: categories before the employees and schedules that name them,
// shifts before schedules, and assignments last.
inline QList<SeedRow> business()
{
    QList<SeedRow> rows;
    rows << row("Categories", {{"Category", "Bar"}, {"Description", "Drinks"}, {"Color", 0}})
         << row("Categories", {{"Category", "Kitchen"}, {"Description", "Food"}, {"Color", 0}});
    // The cities hold "oslo" as Oslo, OSLO and inside oslofjord, while Bergen has no "o" at all;
    // the search tests count on this. The lower-case dee sorts after Eve, so grid rows 0 to 4 are
    // Ann, Bob, Cid, Eve, dee.
    rows << row("Employees", {{"EmployeeID", "Ann"}, {"Category", "Kitchen"}, {"City", "Oslo"}})
         << row("Employees", {{"EmployeeID", "Bob"}, {"Category", "Bar"}, {"City", "OSLO"}})
         << row("Employees", {{"EmployeeID", "Cid"}, {"Category", "Kitchen"}, {"City", "Bergen"}})
         << row("Employees", {{"EmployeeID", "dee"}, {"City", "oslofjord"}})
         << row("Employees", {{"EmployeeID", "Eve"}, {"Category", "Bar"}, {"City", "Moss"}});
    rows << row("Shifts", {{"Shift", "Day"},
                           {"StartTime", QTime(8, 0)},
                           {"EndTime", QTime(16, 0)},
                           {"Sequence", 1},
                           {"Color", 0}})
         << row("Shifts", {{"Shift", "Late"},
                           {"StartTime", QTime(16, 0)},
                           {"EndTime", QTime(23, 0)},
                           {"Sequence", 2},
                           {"Color", 0}});
    rows << row("Schedules", {{"ScheduleID", 1},
                              {"Description", "Prep"},
                              {"Shift", "Day"},
                              {"Category", "Kitchen"},
                              {"PeopleNeeded", 2},
                              {"Days", "MoTu"}})
         << row("Schedules", {{"ScheduleID", 2},
                              {"Description", "Bar"},
                              {"Shift", "Late"},
                              {"Category", "Bar"},
                              {"PeopleNeeded", 1},
                              {"Days", "Fr"}});
    // Day 2 is the Monday. Prep needs 2 people, so these two rows fill it for that day.
    for (const char *id : {"Ann", "Bob"})
        rows << row("ScheduledEmployees", {{"ScheduleID", 1}, {"EmployeeID", id}, {"Day", 2}});
    return rows;
}

// Member order matters: members are destroyed in reverse, so the module goes before the
// configuration, cursor, clock and prompter it was given, and the folder goes after them all.
struct Fixture
{
    TestFolder folder;
    QString data;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 11, 12))};
    CountingCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;

    explicit Fixture(const QList<SeedRow> &seed = business())
    {
        data = folder.makeDir(QStringLiteral("data"));
        config = std::make_unique<TConfig>(&prompter, folder.makeDir(QStringLiteral("program")),
                                           folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        // Set after Initialize(), so that the test's folder has the last word over whatever path
        // that call leaves.
        config->DataPath = data;
        TestEngine::createTables(data);
        {
            // The seeding connection ends with this block, before the module opens its own.
            Database db;
            TestEngine::attach(db, data);
            db.connect();
            SeedWriter::write(db, seed);
        }
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        TestEngine::attach(dm->DB, data);
        dm->DB.connect();
    }

    // What another connection reads: every row of a SELECT, columns joined by "|", NULL as NULL.
    QStringList rows(const QString &sql)
    {
        Database db;
        TestEngine::attach(db, data);
        Query q(db, sql, {});
        QStringList out;
        q.forEachRow([&](const QueryRow &v) {
            QStringList cols;
            // NULL is spelled out so that it differs from an empty text; a row of Annie and Tromso
            // comes back as "Annie|Tromso".
            for (int c = 0; c < q.fieldCount(); ++c)
                cols << (v(c).isNull() ? QStringLiteral("NULL") : v(c).toString());
            out << cols.join(QLatin1Char('|'));
        });
        return out;
    }
    // Meant for a SELECT with one number: the first row is converted as a whole, and no row at all
    // counts as 0.
    int count(const QString &sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? 0 : r.first().toInt();
    }
    // A statement of another writer, past the program's own row locks.
    void exec(const QString &sql)
    {
        Database db;
        TestEngine::attach(db, data);
        Query(db, sql, {}).execute();
    }
    int backups() const
    {
        // The suffix is joined to the data path as it is, with no separator added. A folder that
        // does not exist lists nothing, so the result is 0 before the first backup.
        return QDir(data + QStringLiteral("Backup")).entryList({QStringLiteral("*.zip")}).size();
    }
};

inline const QString Confirmation = QStringLiteral("Confirmation");

} // namespace DataManagerFixture
