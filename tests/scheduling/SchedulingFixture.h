/*
 * Sets up a complete scheduling environment for one test and gives short ways to fill and read its
 * tables. The constructor creates the tables in a scratch folder, points the settings at it and
 * opens a data module that uses the fixture's own prompter, clock and cursor. The row builders all
 * end in one write through that module's connection, and the readers turn query results into
 * "|"-joined strings that compare directly with literal lists. One static reader needs only a
 * folder path, so it also serves tests that have no fixture object.
 */
#pragma once

// A real data folder with its settings object and data module, for the tests of the scheduling
// engine over the tables. Each test makes its own: a fresh database in a scratch folder, a
// prompter that fails on any message it was not told to expect, a clock that stands still.

#include "common/Clock.h"
#include "common/Ports.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/SeedWriter.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEngine.h"
#include "support/TestFolders.h"

#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>

// Returns a QVariant so that a time and a NULL, written QVariant(), can be passed to the same
// builder argument; tv(22) is 22:00.
inline QVariant tv(int h, int m = 0)
{
    return QTime(h, m);
}

class DataFolder
{
public:
    // The default moment is a Monday, 6 May 2024 at 09:00, so date-dependent results do not change
    // with the day the tests run.
    explicit DataFolder(const QDateTime &now = QDateTime(QDate(2024, 5, 6), QTime(9, 0)))
        : clock(now)
    {
        // The tables have to exist and DataPath has to be set before the module is opened, because
        // openDataModule connects at once.
        TestEngine::createTables(data.path());
        config = std::make_unique<TConfig>(&prompter, program.path(), userRoot.path());
        config->DataPath = data.path();
        dm = openDataModule(*config);
    }

    // A second data module on the same folder, as another running copy would have.
    std::unique_ptr<TDM> openDataModule(TConfig &cfg)
    {
        // The module gets pointers to this object's prompter, clock and cursor, so a module
        // returned to a test must be destroyed before the fixture is.
        auto m = std::make_unique<TDM>(cfg, Ports{&prompter, &clock, &cursor});
        // Stopped before connecting, so that the timer cannot fire in a test that runs an event
        // loop and change rows the test is about to compare.
        m->TimerCheckForUnderstaffedSchedules.stop();
        TestEngine::attach(m->DB, data.path());
        m->DB.connect();
        return m;
    }

    // Lets a test write *f where the engine functions want a TDM &.
    TDM &operator*() { return *dm; }

    void write(const QList<SeedRow> &rows) { SeedWriter::write(dm->DB, rows); }
    void add(const char *table, const QVariantMap &values)
    {
        write({SeedRow{QString::fromLatin1(table), values}});
    }

    // Values are bound by position from 0, one for each "?" in the order they appear; the result
    // is whatever the query's execute() returns.
    int exec(const QString &sql, const QVariantList &values = {})
    {
        Query q(dm->DB);
        q.setSql(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        return q.execute();
    }

    // Every row of a SELECT, columns joined by "|", NULL written as NULL.
    QStringList rows(const QString &sql, const QVariantList &values = {})
    {
        Query q(dm->DB);
        q.setSql(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        q.open();
        QStringList out;
        const int n = q.recordCount();
        for (int r = 0; r < n; ++r) {
            QStringList cols;
            for (int c = 0; c < q.fieldCount(); ++c) {
                const QVariant v = q.valueAt(r, c);
                // NULL gets its own word so that it differs from an empty string: a row (3, NULL,
                // E003, 3) becomes "3|NULL|E003|3".
                cols << (v.isNull() || !v.isValid() ? QStringLiteral("NULL") : v.toString());
            }
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        Query q(dm->DB);
        q.setSql(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        q.open();
        // Only the first column of the first row counts. No rows give an invalid QVariant, whose
        // toInt() is 0, so a caller cannot tell it from a stored 0 after converting.
        return q.recordCount() > 0 ? q.valueAt(0, 0) : QVariant();
    }

    // The weekly template as (ID, schedule, employee, day) in ID order.
    QStringList weeklyTemplate()
    {
        // Including and sorting by ID makes comparisons cover the order in which rows were
        // inserted, not just which placements exist.
        return rows(QStringLiteral("SELECT \"ID\", \"ScheduleID\", \"EmployeeID\", \"Day\" FROM "
                                   "\"ScheduledEmployees\" ORDER BY \"ID\""));
    }

    // The weekly template as another running copy reads it from the file, through a connection
    // of its own.
    static QStringList templateIn(const QString &folder)
    {
        // A separate connection does not share the module's transaction, so this shows what was
        // really committed.
        Database db;
        TestEngine::attach(db, folder);
        db.connect();
        Query q(db);
        q.setSql(QStringLiteral("SELECT \"ID\", \"ScheduleID\", \"EmployeeID\", \"Day\" FROM "
                                "\"ScheduledEmployees\" ORDER BY \"ID\""));
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cols;
            for (int c = 0; c < q.fieldCount(); ++c)
                cols << (q.valueAt(r, c).isNull() ? QStringLiteral("NULL")
                                                  : q.valueAt(r, c).toString());
            out << cols.join(QLatin1Char('|'));
        }
        // The query is closed before its connection, so that no active statement still uses the
        // database when it disconnects.
        q.close();
        db.disconnect();
        return out;
    }

    // Row builders; a QVariant() is written as NULL.
    void shift(const QString &name, const QVariant &start, const QVariant &end, int sequence = 0)
    {
        // Times are stored as given, without a check: tv(22), tv(6) makes a shift that runs past
        // midnight.
        add("Shifts", {{QStringLiteral("Shift"), name},
                       {QStringLiteral("StartTime"), start},
                       {QStringLiteral("EndTime"), end},
                       {QStringLiteral("Sequence"), sequence}});
    }
    // Days is a run of two-letter codes such as "MoTuWe". The shift name is not looked up, so a
    // test can refer to a shift that does not exist, and an empty description becomes "Schedule 4"
    // for ID 4.
    void schedule(int id, const QString &shiftName, const QString &days, const QVariant &needed,
                  const QVariant &category = QVariant(), const QVariant &manager = QVariant(),
                  const QString &description = QString())
    {
        add("Schedules",
            {{QStringLiteral("ScheduleID"), id},
             {QStringLiteral("Description"),
              description.isEmpty() ? QStringLiteral("Schedule %1").arg(id) : description},
             {QStringLiteral("Shift"), shiftName},
             {QStringLiteral("Days"), days},
             {QStringLiteral("PeopleNeeded"), needed},
             {QStringLiteral("Category"), category},
             {QStringLiteral("Manager"), manager}});
    }
    // The NULL category set by default means the employee is not limited to schedules of one
    // category.
    void employee(const QString &id, const QVariant &minimum, const QVariant &maximum,
                  const QVariant &priority = 1, const QVariant &category = QVariant(),
                  const QVariant &manager = QVariant())
    {
        add("Employees", {{QStringLiteral("EmployeeID"), id},
                          {QStringLiteral("MinimumHours"), minimum},
                          {QStringLiteral("MaximumHours"), maximum},
                          {QStringLiteral("Priority"), priority},
                          {QStringLiteral("Category"), category},
                          {QStringLiteral("Manager"), manager}});
    }
    // Tests pass NULL for day, from and to together to make someone available at any time on every
    // day.
    void available(const QString &id, const QVariant &day, const QVariant &from, const QVariant &to)
    {
        add("EmployeesAvailable", {{QStringLiteral("EmployeeID"), id},
                                   {QStringLiteral("Day"), day},
                                   {QStringLiteral("TimeFrom"), from},
                                   {QStringLiteral("TimeTo"), to}});
    }
    // Days count from Sunday as 1, so Monday is 2 and Saturday 7. The ID is left to the table, and
    // neither the schedule nor the employee has to exist.
    void place(int schedule, const QString &id, int day)
    {
        add("ScheduledEmployees", {{QStringLiteral("ScheduleID"), schedule},
                                   {QStringLiteral("EmployeeID"), id},
                                   {QStringLiteral("Day"), day}});
    }
    void exception(const QString &id, int schedule, const QDate &from, const QDate &to,
                   bool working, const QVariant &approved = true)
    {
        add("Exceptions", {{QStringLiteral("EmployeeID"), id},
                           {QStringLiteral("ScheduleID"), schedule},
                           {QStringLiteral("DateFrom"), from},
                           {QStringLiteral("DateTo"), to},
                           {QStringLiteral("Working"), working},
                           {QStringLiteral("Approved"), approved}});
    }

    // Members are destroyed in reverse order, so the module goes first, then the settings, then
    // the ports both point to, and the folders last. Keep this order when adding members.
    TestFolder program;
    TestFolder userRoot;
    TestFolder data;
    ScriptedPrompter prompter;
    FixedClock clock;
    CountingCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;
};
