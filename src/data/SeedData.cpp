#include "data/SeedData.h"

#include <QRandomGenerator>
#include <QTime>

namespace {

// Takes the map by value and moves it into the result, so a caller can pass a braced list or a map
// it built step by step. The table name has to be Latin-1 text.
SeedRow row(const char *table, QVariantMap values)
{
    return {QString::fromLatin1(table), std::move(values)};
}

// Wraps a time of day in a QVariant, so that it can stand in a value map or be passed where a null
// is also allowed. Hours run from 0 to 23: midnight is t(0), because QTime(24, 0) is an invalid
// time.
QVariant t(int h, int m = 0)
{
    return QTime(h, m);
}

} // namespace

namespace SeedData {

QList<SeedRow> demoBusiness(const QDate &today)
{
    QList<SeedRow> rows;

    rows << row("Categories", {{"Category", "Barista"},
                               {"Description", "Coffee bar"},
                               {"Color", rgb(255, 236, 204)}})
         << row("Categories", {{"Category", "Kitchen"},
                               {"Description", "Kitchen and bakery"},
                               {"Color", rgb(214, 234, 248)}})
         << row("Categories", {{"Category", "Floor"},
                               {"Description", "Tables and till"},
                               {"Color", rgb(220, 245, 220)}});

    struct Person
    {
        const char *id, *first, *last, *category, *manager;
        int minH, maxH, priority, color;
        const char *level;
        const char *phone;
        const char *password = nullptr;
    };
    const int white = 16777215;
    const Person people[] = {
        {"MariaLopez", "Maria", "Lopez", "", "", 30, 40, 1, white, "A", "555-0101", "owner1"},
        {"TomBaker", "Tom", "Baker", "Kitchen", "MariaLopez", 30, 40, 1, white, "M", "555-0102",
         "chef1"},
        {"AnnaKowalski", "Anna", "Kowalski", "Barista", "MariaLopez", 24, 38, 2, white, "U",
         "555-0103", "latte1"},
        {"BenCarter", "Ben", "Carter", "Barista", "MariaLopez", 16, 30, 2, white, "U", "555-0104"},
        {"ChloeNguyen", "Chloe", "Nguyen", "Barista", "MariaLopez", 12, 24, 3, rgb(250, 200, 210),
         "U", "555-0105"},
        {"DavidOkafor", "David", "Okafor", "Kitchen", "TomBaker", 24, 40, 2, white, "U",
         "555-0106"},
        {"EmmaSchulz", "Emma", "Schulz", "Kitchen", "TomBaker", 16, 32, 3, white, "U", "555-0107"},
        {"FinnMurphy", "Finn", "Murphy", "Kitchen", "TomBaker", 8, 24, 4, white, "U", "555-0108"},
        {"GraceKim", "Grace", "Kim", "Floor", "MariaLopez", 20, 36, 2, white, "U", "555-0109"},
        {"HugoMartin", "Hugo", "Martin", "Floor", "MariaLopez", 16, 30, 3, rgb(255, 240, 170), "U",
         "555-0110"},
        {"IslaBrown", "Isla", "Brown", "Floor", "MariaLopez", 8, 20, 4, white, "U", "555-0111"},
        {"JackWilson", "Jack", "Wilson", "", "MariaLopez", 8, 16, 5, white, "U", "555-0112"},
    };
    for (const Person &p : people) {
        QVariantMap e{{"EmployeeID", p.id},
                      {"FirstName", p.first},
                      {"LastName", p.last},
                      {"Category", p.category},
                      {"Manager", p.manager},
                      {"MinimumHours", p.minH},
                      {"MaximumHours", p.maxH},
                      {"Priority", p.priority},
                      {"HomePhone", p.phone},
                      {"City", "Portside"},
                      {"EMail", QString(QString::fromLatin1(p.first).toLower() +
                                        QStringLiteral("@harbourlane.example"))},
                      {"Color", p.color},
                      {"Level", p.level}};
        if (p.password)
            e.insert(QStringLiteral("Password"), QString::fromLatin1(p.password));
        rows << row("Employees", e);
    }
    // A new hire entered with her first name only: no last name, hours or priority yet and no
    // availability, so the assign command leaves her out. Those fields are NULL, which every
    // order of the program puts before any value, on both engines.
    rows << row("Employees", {{"EmployeeID", "Sam"},
                              {"FirstName", "Sam"},
                              {"Category", "Floor"},
                              {"Manager", "MariaLopez"},
                              {"HomePhone", "555-0113"},
                              {"City", "Portside"},
                              {"Color", white},
                              {"Level", "U"}});

    // Day, Evening and Night rotate in that order; Brunch stays put.
    rows << row("Shifts", {{"Shift", "Day"},
                           {"StartTime", t(7)},
                           {"EndTime", t(15)},
                           {"Manager", "MariaLopez"},
                           {"Sequence", 1},
                           {"Color", rgb(255, 221, 153)}})
         << row("Shifts", {{"Shift", "Evening"},
                           {"StartTime", t(15)},
                           {"EndTime", t(23)},
                           {"Manager", "TomBaker"},
                           {"Sequence", 2},
                           {"Color", rgb(173, 216, 230)}})
         << row("Shifts", {{"Shift", "Night"},
                           {"StartTime", t(23)},
                           {"EndTime", t(7)},
                           {"Manager", "TomBaker"},
                           {"Sequence", 3},
                           {"Color", rgb(120, 110, 180)}})
         << row("Shifts", {{"Shift", "Brunch"},
                           {"StartTime", t(9)},
                           {"EndTime", t(14)},
                           {"Manager", "MariaLopez"},
                           {"Sequence", 0},
                           {"Color", rgb(200, 230, 170)}});

    struct Sched
    {
        int id;
        const char *description, *shift, *category;
        int needed;
        const char *days, *manager;
    };
    const Sched schedules[] = {
        {1, "Morning coffee bar", "Day", "Barista", 2, "MoTuWeThFr", "MariaLopez"},
        {2, "Weekend coffee bar", "Day", "Barista", 2, "SuSa", "MariaLopez"},
        {3, "Kitchen prep", "Day", "Kitchen", 1, "MoTuWeThFrSa", "TomBaker"},
        {4, "Evening kitchen", "Evening", "Kitchen", 2, "WeThFrSa", "TomBaker"},
        {5, "Evening floor", "Evening", "Floor", 2, "ThFrSa", "MariaLopez"},
        {6, "Weekend brunch floor", "Brunch", "Floor", 2, "SuSa", "MariaLopez"},
        {7, "Night baking", "Night", "Kitchen", 1, "MoWeFr", "TomBaker"},
        {8, "Till cover", "Brunch", "", 1, "MoTuWeThFrSaSu", "MariaLopez"},
    };
    for (const Sched &s : schedules) {
        QVariantMap v{{"ScheduleID", s.id}, {"Description", s.description},
                      {"Shift", s.shift},   {"PeopleNeeded", s.needed},
                      {"Days", s.days},     {"Manager", s.manager}};
        if (*s.category)
            v.insert(QStringLiteral("Category"), QString::fromLatin1(s.category));
        rows << row("Schedules", v);
    }

    // Availability of every kind: whole week, whole days, time windows, past midnight.
    auto avail = [&rows](const char *id, QVariant day, QVariant from, QVariant to) {
        rows << row("EmployeesAvailable",
                    {{"EmployeeID", id}, {"Day", day}, {"TimeFrom", from}, {"TimeTo", to}});
    };
    const QVariant none;
    avail("MariaLopez", none, none, none);
    avail("TomBaker", none, none, none);
    avail("JackWilson", none, none, none);
    for (int d = 2; d <= 6; ++d)
        avail("AnnaKowalski", d, none, none);
    avail("BenCarter", 1, none, none);
    avail("BenCarter", 7, none, none);
    avail("BenCarter", none, t(6), t(16));
    avail("ChloeNguyen", none, t(7), t(15));
    avail("DavidOkafor", none, t(6), t(23, 30));
    avail("EmmaSchulz", 4, none, none);
    avail("EmmaSchulz", 5, none, none);
    avail("EmmaSchulz", 6, t(14), t(23));
    avail("EmmaSchulz", 7, t(6), t(23));
    avail("FinnMurphy", none, t(22), t(8)); // night owl: the window runs past midnight
    avail("GraceKim", none, t(8), t(23));
    avail("HugoMartin", 5, t(14), t(23));
    avail("HugoMartin", 6, t(14), t(23));
    avail("HugoMartin", 7, none, none);
    avail("HugoMartin", 1, t(8), t(15));
    avail("IslaBrown", 1, none, none);
    avail("IslaBrown", 7, none, none);

    // A few exceptions around today, approved and waiting for approval.
    auto exception = [&rows](const char *id, int schedule, QDate from, QDate to, bool working,
                             const char *reason, bool approved) {
        rows << row("Exceptions", {{"EmployeeID", id},
                                   {"ScheduleID", schedule},
                                   {"DateFrom", from},
                                   {"DateTo", to},
                                   {"Working", working},
                                   {"Reason", reason},
                                   {"Approved", approved}});
    };
    exception("AnnaKowalski", 1, today.addDays(2), today.addDays(6), false, "Holiday", true);
    exception("DavidOkafor", 3, today.addDays(-1), today.addDays(-1), false, "Doctor", true);
    exception("GraceKim", 6, today.addDays(1), today.addDays(1), true, "Extra brunch cover", true);
    exception("BenCarter", 2, today.addDays(8), today.addDays(9), false, "Family visit", false);
    exception("IslaBrown", 5, today.addDays(3), today.addDays(3), true, "Wants extra hours", false);

    // Clock records of the two weeks before today, so that the time reports have something to
    // show: each of six people works most days, a little early or late now and then.
    const char *const clocked[] = {"TomBaker",    "AnnaKowalski", "BenCarter",
                                   "DavidOkafor", "GraceKim",     "HugoMartin"};
    for (int back = 14; back >= 1; --back) {
        const QDate day = today.addDays(-back);
        for (int i = 0; i < 6; ++i) {
            const int salt = (day.dayOfYear() + 3 * i) % 7;
            if (salt == 0)
                continue; // a day off
            const QDateTime start(day, QTime(7 + 4 * (i % 3), (salt * 5) % 30));
            const QDateTime end = start.addSecs(3600 * (6 + salt % 3) + 900 * (salt % 2));
            rows << row("EmployeeTime",
                        {{"EmployeeID", clocked[i]}, {"StartTime", start}, {"EndTime", end}});
        }
    }
    return rows;
}

// Zero employees or schedules are allowed and leave out those rows; categories and shifts are made
// in any case.
QList<SeedRow> generatedBusiness(int employees, int schedules, quint32 seed)
{
    // Every random choice below comes from this one generator. Adding, removing or moving a draw
    // changes all rows made after it for the same seed, and with them any result that was measured
    // on those rows.
    QRandomGenerator rng(seed);
    QList<SeedRow> rows;
    const QStringList categories{QStringLiteral("Front"), QStringLiteral("Back"),
                                 QStringLiteral("Stock"), QStringLiteral("Service")};
    // The colour steps must keep each part within 255, as rgb() does not mask them. Four
    // categories reach 230 in red; a seventh would give 260 and spill into the green byte.
    for (int i = 0; i < categories.size(); ++i)
        rows << row("Categories", {{"Category", categories[i]},
                                   {"Description", QStringLiteral("Category %1").arg(i + 1)},
                                   {"Color", rgb(200 + 10 * i, 220, 240 - 10 * i)}});

    struct ShiftDef
    {
        const char *name;
        int start, end, sequence;
    };
    // A sequence of 0 keeps a shift out of the rotation, and an end before the start, as in 22 to
    // 6, means that it runs past midnight.
    const ShiftDef shifts[] = {{"Early", 6, 14, 1},  {"Late", 14, 22, 2},  {"Night", 22, 6, 3},
                               {"Short", 10, 14, 0}, {"Middle", 9, 17, 0}, {"HalfEve", 17, 21, 0}};
    const int shiftCount = int(sizeof(shifts) / sizeof(shifts[0]));
    for (const ShiftDef &s : shifts)
        rows << row("Shifts", {{"Shift", s.name},
                               {"StartTime", t(s.start)},
                               {"EndTime", t(s.end)},
                               {"Sequence", s.sequence},
                               {"Color", rgb(100 + 20 * s.sequence, 180, 200)}});

    // Digits in the largest employee number, at least one. Padding to this width makes text order
    // equal number order: with 150 employees the seventh is E007, which sorts before E010.
    const int width = QString::number(qMax(employees, 1)).size();
    auto employeeId = [width](int i) {
        return QStringLiteral("E%1").arg(i, width, 10, QLatin1Char('0'));
    };
    for (int i = 1; i <= employees; ++i) {
        // bounded() excludes its upper limit, so the second draw is 1 or 2. Draws of 2 and 1 give
        // a minimum of 16 and a maximum of 24 hours; the maximum is always the larger.
        const int minH = 8 * int(rng.bounded(5));           // 0..32
        const int maxH = minH + 8 * int(rng.bounded(1, 3)); // min + 8..16
        QVariantMap e{{"EmployeeID", employeeId(i)},
                      {"FirstName", QStringLiteral("First%1").arg(i)},
                      {"LastName", QStringLiteral("Last%1").arg(i)},
                      {"MinimumHours", minH},
                      {"MaximumHours", maxH},
                      {"Priority", int(rng.bounded(1, 6))}, // many ties
                      {"Color", 16777215},
                      {"Level", "U"}};
        // One in five belongs to no category and may take any schedule without one.
        if (rng.bounded(5) != 0)
            e.insert(QStringLiteral("Category"), categories[rng.bounded(categories.size())]);
        // Picks among the first ten employees, and only among those before this one. Number 2
        // always gets number 1, number 30 gets one of 1 to 10. Managers thus exist already and
        // their chain cannot form a loop.
        if (i > 1)
            e.insert(QStringLiteral("Manager"), employeeId(1 + int(rng.bounded(qMin(i - 1, 10)))));
        rows << row("Employees", e);

        const QVariant none;
        // Five equally likely kinds of availability; a draw of 4 lands in the default branch.
        switch (rng.bounded(5)) {
        case 0: // every day, any time
            rows << row("EmployeesAvailable", {{"EmployeeID", employeeId(i)},
                                               {"Day", none},
                                               {"TimeFrom", none},
                                               {"TimeTo", none}});
            break;
        case 1: { // some whole days
            // Each day is in or out with equal chance. If all seven draws are 0, the employee has
            // no availability row.
            for (int d = 1; d <= 7; ++d)
                if (rng.bounded(2))
                    rows << row("EmployeesAvailable", {{"EmployeeID", employeeId(i)},
                                                       {"Day", d},
                                                       {"TimeFrom", none},
                                                       {"TimeTo", none}});
            break;
        }
        case 2: // a daily window
            rows << row("EmployeesAvailable", {{"EmployeeID", employeeId(i)},
                                               {"Day", none},
                                               {"TimeFrom", t(6 + int(rng.bounded(4)))},
                                               {"TimeTo", t(17 + int(rng.bounded(6)))}});
            break;
        case 3: { // windows on some days
            // Two days in three get a window on average. It starts between 0 and 11 and ends
            // between 14 and 23, so here the start always precedes the end.
            for (int d = 1; d <= 7; ++d)
                if (rng.bounded(3))
                    rows << row("EmployeesAvailable", {{"EmployeeID", employeeId(i)},
                                                       {"Day", d},
                                                       {"TimeFrom", t(int(rng.bounded(12)))},
                                                       {"TimeTo", t(14 + int(rng.bounded(10)))}});
            break;
        }
        default: // nights, past midnight
            rows << row("EmployeesAvailable", {{"EmployeeID", employeeId(i)},
                                               {"Day", none},
                                               {"TimeFrom", t(21)},
                                               {"TimeTo", t(7)}});
            break;
        }
    }

    static const char *const codes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    // Each day is taken with a chance of two in three, in the order of the codes. Draws of 1, 0,
    // 2, 0, 0, 1, 1 give "SuTuFrSa".
    for (int s = 1; s <= schedules; ++s) {
        QString days;
        for (int d = 0; d < 7; ++d)
            if (rng.bounded(3) != 0)
                days += QLatin1String(codes[d]);
        // Guarantees at least one day for each schedule. The extra draw happens only when all
        // seven came out 0.
        if (days.isEmpty())
            days = QLatin1String(codes[rng.bounded(7)]);
        QVariantMap v{{"ScheduleID", s},
                      {"Description", QStringLiteral("Schedule %1").arg(s)},
                      {"Shift", shifts[rng.bounded(shiftCount)].name},
                      {"PeopleNeeded", int(rng.bounded(1, 5))},
                      {"Days", days}};
        if (rng.bounded(4) != 0)
            v.insert(QStringLiteral("Category"), categories[rng.bounded(categories.size())]);
        // The check for employees comes first because with none there is no one to draw from: the
        // ID made here would belong to no row.
        if (employees > 0 && rng.bounded(3) != 0)
            v.insert(QStringLiteral("Manager"), employeeId(1 + int(rng.bounded(employees))));
        rows << row("Schedules", v);
    }
    return rows;
}

} // namespace SeedData
