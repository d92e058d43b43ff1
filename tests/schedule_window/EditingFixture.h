#pragma once

// A small business in a real data folder, with the data module over it, for the tests of editing
// the schedule by hand.
//
// The week shown is Sunday 5 May 2024 .. Saturday 11 May 2024; today is Monday 6 May 2024.
//
//   Shifts     Day 08:00-16:00, Late 16:00-22:00
//   Schedules  1 "Prep" Day  Mo..Fr  2 people
//              2 "Bar"  Late every day, 3 people
//   Employees  Ann (manager Mia), Bob, Cid (available Monday 09:00-17:00 only), Dan (at most 4
//              hours), Eve, Mia (level M, wants at least 16 hours and has none, so automatic
//              scheduling always finds her work); everyone else is available at every time
//   Placed     SE 1: Ann Prep Monday; SE 2: Bob Prep Wednesday; SE 3: Eve Prep Wednesday
//              (Wednesday's Prep is full)
//   Exceptions 1: Bob off Prep on Tuesday 7 May (approved)
//              2: Eve off Prep 13 May .. 24 May, a two-week vacation (approved)
//              3: Dan to work Prep 20 .. 21 May, not yet approved

#include "data/EngineFixture.h"

#include "common/Clock.h"
#include "common/LocaleFormats.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/SeedWriter.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "schedule_window/logic/ScheduleEditing.h"
#include "schedule_window/logic/ViewLogic.h"
#include "settings/Config.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QTest>

#include <memory>

namespace EditingFixture {

inline SeedRow row(const char *table, QVariantMap values)
{
    return {QString::fromLatin1(table), std::move(values)};
}

inline QList<SeedRow> business()
{
    QList<SeedRow> rows;
    rows << row("Shifts", {{"Shift", "Day"},
                           {"StartTime", QTime(8, 0)},
                           {"EndTime", QTime(16, 0)},
                           {"Sequence", 1},
                           {"Color", 0}})
         << row("Shifts", {{"Shift", "Late"},
                           {"StartTime", QTime(16, 0)},
                           {"EndTime", QTime(22, 0)},
                           {"Sequence", 2},
                           {"Color", 0}});
    rows << row("Schedules", {{"ScheduleID", 1},
                              {"Description", "Prep"},
                              {"Shift", "Day"},
                              {"PeopleNeeded", 2},
                              {"Days", "MoTuWeThFr"}})
         << row("Schedules", {{"ScheduleID", 2},
                              {"Description", "Bar"},
                              {"Shift", "Late"},
                              {"PeopleNeeded", 3},
                              {"Days", "SuMoTuWeThFrSa"}});
    const QList<QVariantMap> people{
        {{"EmployeeID", "Ann"}, {"MaximumHours", 40}, {"Manager", "Mia"}},
        {{"EmployeeID", "Bob"}, {"MaximumHours", 40}},
        {{"EmployeeID", "Cid"}, {"MaximumHours", 40}},
        {{"EmployeeID", "Dan"}, {"MaximumHours", 4}},
        {{"EmployeeID", "Eve"}, {"MaximumHours", 40}},
        {{"EmployeeID", "Mia"}, {"MinimumHours", 16}, {"MaximumHours", 40}, {"Level", "M"}},
    };
    for (const QVariantMap &p : people) {
        rows << row("Employees", p);
        if (p.value("EmployeeID") == "Cid")
            rows << row("EmployeesAvailable", {{"EmployeeID", "Cid"},
                                               {"Day", 2},
                                               {"TimeFrom", QTime(9, 0)},
                                               {"TimeTo", QTime(17, 0)}});
        else
            rows << row("EmployeesAvailable", {{"EmployeeID", p.value("EmployeeID")}});
    }
    rows << row("ScheduledEmployees", {{"ScheduleID", 1}, {"EmployeeID", "Ann"}, {"Day", 2}})
         << row("ScheduledEmployees", {{"ScheduleID", 1}, {"EmployeeID", "Bob"}, {"Day", 4}})
         << row("ScheduledEmployees", {{"ScheduleID", 1}, {"EmployeeID", "Eve"}, {"Day", 4}});
    rows << row("Exceptions", {{"EmployeeID", "Bob"},
                               {"ScheduleID", 1},
                               {"DateFrom", QDate(2024, 5, 7)},
                               {"DateTo", QDate(2024, 5, 7)},
                               {"Working", false},
                               {"Approved", true},
                               {"Reason", "Dentist"}})
         << row("Exceptions", {{"EmployeeID", "Eve"},
                               {"ScheduleID", 1},
                               {"DateFrom", QDate(2024, 5, 13)},
                               {"DateTo", QDate(2024, 5, 24)},
                               {"Working", false},
                               {"Approved", true},
                               {"Reason", "Vacation"}})
         << row("Exceptions", {{"EmployeeID", "Dan"},
                               {"ScheduleID", 1},
                               {"DateFrom", QDate(2024, 5, 20)},
                               {"DateTo", QDate(2024, 5, 21)},
                               {"Working", true},
                               {"Approved", false}});
    return rows;
}

inline const QStringList &people()
{
    static const QStringList list{QStringLiteral("Ann"), QStringLiteral("Bob"),
                                  QStringLiteral("Cid"), QStringLiteral("Dan"),
                                  QStringLiteral("Eve"), QStringLiteral("Mia")};
    return list;
}

inline const QDate Today(2024, 5, 6);

struct Fixture
{
    TestFolder folder;
    QString data;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(Today, QTime(10, 0))};
    CountingCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;

    // `seed`: the rows of another business to work on instead (the demo café, say).
    explicit Fixture(const QList<SeedRow> &seed = business())
    {
        LocaleFormats::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
        data = folder.makeDir(QStringLiteral("data"));
        config = std::make_unique<TConfig>(&prompter, folder.makeDir(QStringLiteral("program")),
                                           folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        config->DataPath = data;
        config->CurrentLoginID = QStringLiteral("Administrator");
        config->CurrentLevel = QLatin1Char('A');
        // Filling vacancies is switched on by the tests that look at it.
        config->AutomaticallyFillVacancies = false;
        Schema::createDatabase(data);
        {
            Database db(data);
            db.connect();
            SeedWriter::write(db, seed);
        }
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        dm->DB.setFolder(data);
        dm->DB.connect();
    }

    // Every row of a table in ID order, one text per row: "ID|field|field...".
    QStringList rows(const QString &table)
    {
        Query q(dm->DB);
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList fields;
            for (int f = 0; f < q.fieldCount(); ++f)
                fields << q.valueAt(r, f).toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList scheduled() { return rows(QStringLiteral("ScheduledEmployees")); }
    QStringList exceptions() { return rows(QStringLiteral("Exceptions")); }

    QStringList messages()
    {
        Query q(dm->DB);
        q.setSql(QStringLiteral("SELECT EmployeeID, Message FROM Messages ORDER BY EmployeeID"));
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, 0).toString() + QStringLiteral(": ") + q.valueAt(r, 1).toString();
        return out;
    }

    // One statement through a connection of its own, as another program would (a trigger's
    // body holds semicolons the program's script splitter would cut at).
    void exec(const QString &sql)
    {
        RawDb raw(data + Database::FileName);
        const QVariant result = raw.value(sql);
        QVERIFY2(!result.toString().startsWith(QLatin1String("ERROR")),
                 qPrintable(result.toString()));
    }

    ScheduleEditing::View view(ViewLogic::GridState state, const QDate &date = Today,
                               const QString &person = QStringLiteral("Ann"),
                               int sidebarPosition = 0)
    {
        ViewLogic::LayoutInput in;
        in.state = state;
        in.selectedDate = date;
        in.today = clock.today();
        in.people = people();
        in.sidebarPosition = sidebarPosition;
        in.gridWidth = 1000;
        in.minColWidth = 40;
        return {ViewLogic::LayoutGrid(in), person};
    }
};

// A cell of half an hour starting at `top`.
inline ScheduleEditing::Cell cell(int position, const QTime &top)
{
    return {position, top, top.addSecs(30 * 60)};
}

} // namespace EditingFixture
