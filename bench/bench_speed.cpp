// Every speed goal of the program at the largest size, in one run, each figure beside its goal
// and, where there is one, an in-memory reference of the same work. Asserts nothing.
//
//   bench_speed [--runs N] [--keep FOLDER]
//
// Everything is measured as a user meets it, on generated businesses in a scratch folder (or
// FOLDER, kept afterwards): the commands are real rostavo-cli processes (the one beside this
// program), timed from start to exit; "start to a visible main window" runs the program's own
// start-up (RunProgram, offscreen) in a process of its own, timed from its start to the first
// paint of the schedule. Each figure is the median of N runs (5 by default).
//
// The reference of the assign command is a plain in-memory program of the same greedy passes
// (std::map and std::set, the rules written out once more) that reads the database through Qt
// SQL, places and writes back; its rows are compared with the command's.

#include "app/Program.h"
#include "schedule_window/fMain.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "support/ErrorHandler.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QString programFile(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// ---- processes -------------------------------------------------------------------------------

struct Run
{
    double seconds = 0;
    int exitCode = -1;
    QByteArray output;
};

// Runs rostavo-cli to its end, timed from its start.
Run cli(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(programFile("rostavo-cli"), args);
    p.waitForFinished(-1);
    Run r;
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAll();
    if (r.exitCode != 0) {
        std::fprintf(stderr, "rostavo-cli %s failed:\n%s\n",
                     qPrintable(args.join(QLatin1Char(' '))), r.output.constData());
        std::exit(1);
    }
    return r;
}

// The median wall time of `runs` runs of `step`.
template <typename Fn> double timed(int runs, Fn step)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i)
        times << step();
    return median(times);
}

// ---- the reference of the assign command ---------------------------------------------------

struct Placed
{
    int schedule;
    QString employee;
    int day;
    bool operator==(const Placed &o) const
    {
        return schedule == o.schedule && employee == o.employee && day == o.day;
    }
};

QSqlDatabase openRaw(const QString &folder, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QDir(folder).filePath(QStringLiteral("Rostavo.db")));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(folder));
        std::exit(1);
    }
    return db;
}

QList<Placed> templateRows(const QString &folder)
{
    QList<Placed> rows;
    {
        QSqlDatabase db = openRaw(folder, QStringLiteral("rows"));
        QSqlQuery q(db);
        q.exec(QStringLiteral(
            "SELECT ScheduleID, EmployeeID, Day FROM ScheduledEmployees ORDER BY ID"));
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    return rows;
}

int dayNumber(const QString &code)
{
    static const char *const codes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    for (int i = 0; i < 7; ++i)
        if (code.contains(QLatin1String(codes[i])))
            return i + 1;
    return 0;
}

int roundedHours(qint64 ms)
{
    const qint64 whole = ms / 3600000, rest = ms % 3600000;
    if (rest * 2 != 3600000)
        return int(whole + (rest * 2 > 3600000 ? 1 : 0));
    return int(whole % 2 == 0 ? whole : whole + 1);
}

// Both passes of the assign command on an emptied template, as plainly as they can be written:
// read everything, place in memory, write the rows back. Returns the seconds it took.
double referenceAssign(const QString &folder)
{
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = openRaw(folder, QStringLiteral("reference"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        q.exec(QStringLiteral("DELETE FROM ScheduledEmployees"));

        struct Person
        {
            QString id, category;
            std::optional<qint64> priority;
            int minimum, maximum;
        };
        std::vector<Person> people;
        q.exec(QStringLiteral("SELECT EmployeeID, Category, Priority, MinimumHours, MaximumHours "
                              "FROM Employees"));
        while (q.next())
            people.push_back(
                {q.value(0).toString(), q.value(1).toString(),
                 q.isNull(2) ? std::nullopt : std::optional<qint64>(q.value(2).toLongLong()),
                 q.value(3).toInt(), q.value(4).toInt()});
        std::stable_sort(people.begin(), people.end(), [](const Person &a, const Person &b) {
            if (a.priority.has_value() != b.priority.has_value())
                return !a.priority.has_value();
            if (a.priority != b.priority)
                return *a.priority < *b.priority;
            return a.id < b.id;
        });

        struct Job
        {
            int id;
            QString days, category;
            int needed;
            qint64 start, end; // ms of the day
        };
        std::vector<Job> jobs;
        const auto ms = [](const QVariant &v) {
            const QTime time = QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss"));
            return time.isValid() ? qint64(time.msecsSinceStartOfDay()) : 0;
        };
        q.exec(QStringLiteral("SELECT Sc.ScheduleID, Sc.Days, Sc.Category, Sc.PeopleNeeded, "
                              "Sh.StartTime, Sh.EndTime FROM Schedules Sc JOIN Shifts Sh ON "
                              "(Sc.Shift = Sh.Shift) ORDER BY Sc.ScheduleID"));
        while (q.next())
            jobs.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toInt(), ms(q.value(4)), ms(q.value(5))});

        struct Window
        {
            std::optional<qint64> day, from, to;
        };
        std::unordered_map<QString, std::vector<Window>> windows;
        q.exec(QStringLiteral("SELECT EmployeeID, Day, TimeFrom, TimeTo FROM EmployeesAvailable"));
        while (q.next()) {
            const auto opt = [&](int c, bool time) -> std::optional<qint64> {
                if (q.isNull(c))
                    return std::nullopt;
                return time ? ms(q.value(c)) : q.value(c).toLongLong();
            };
            windows[q.value(0).toString()].push_back({opt(1, false), opt(2, true), opt(3, true)});
        }
        for (auto &w : windows)
            std::stable_sort(
                w.second.begin(), w.second.end(), [](const Window &a, const Window &b) {
                    if (a.day != b.day)
                        return !a.day.has_value() || (b.day.has_value() && *a.day < *b.day);
                    return a.from != b.from &&
                           (!a.from.has_value() || (b.from.has_value() && *a.from < *b.from));
                });
        const auto available = [&windows](const QString &id, int d, qint64 s, qint64 e) {
            static const std::vector<Window> none;
            const auto found = windows.find(id);
            const std::vector<Window> &rows = found == windows.end() ? none : found->second;
            for (const Window &w : rows)
                if (!w.day && !w.from)
                    return true;
            for (const Window &w : rows)
                if (w.day && *w.day == d && !w.from)
                    return true;
            if (e < s)
                e += 86400000;
            for (const Window &w : rows) {
                if (w.day && *w.day > d)
                    break;
                if ((w.day && *w.day != 0 && *w.day != d) || !w.to)
                    continue;
                const qint64 from = w.from.value_or(0);
                const qint64 to = *w.to < from ? *w.to + 86400000 : *w.to;
                if (from <= s && to >= e)
                    return true;
            }
            return false;
        };

        // The passes as written: every person in turn, every schedule of his category, every
        // listed day, each check asked in full.
        std::unordered_map<qint64, int> staff;        // (schedule, day) -> people
        std::unordered_set<qint64> placedAlready;     // (schedule, person, day)
        std::vector<qint64> worked(people.size(), 0); // person -> ms
        std::vector<Placed> added;
        for (const bool useMaximum : {false, true}) {
            for (size_t i = 0; i < people.size(); ++i) {
                const Person &p = people[i];
                const int limit = useMaximum ? p.maximum : p.minimum;
                for (const Job &j : jobs) {
                    if (roundedHours(worked[i]) >= limit)
                        break;
                    if (!p.category.isEmpty() && j.category != p.category)
                        continue;
                    for (int k = 0; k + 1 < j.days.size(); k += 2) {
                        if (roundedHours(worked[i]) >= limit)
                            break;
                        const int d = dayNumber(j.days.mid(k, 2));
                        const qint64 slot = qint64(j.id) * 8 + d;
                        const qint64 place = (slot * qint64(people.size()) + qint64(i));
                        if (!available(p.id, d, j.start, j.end) || staff[slot] >= j.needed ||
                            placedAlready.count(place))
                            continue;
                        ++staff[slot];
                        placedAlready.insert(place);
                        worked[i] += j.end < j.start ? j.end - j.start + 86400000 : j.end - j.start;
                        added.push_back({j.id, p.id, d});
                    }
                }
            }
        }
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO ScheduledEmployees (ScheduleID, EmployeeID, Day) VALUES (?, ?, ?)"));
        for (const Placed &a : added) {
            insert.bindValue(0, a.schedule);
            insert.bindValue(1, a.employee);
            insert.bindValue(2, a.day);
            insert.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
    return double(t.nsecsElapsed()) / 1e9;
}

// ---- the main window's start ---------------------------------------------------------------

// In the child process: the program's own start-up; at the first paint of its schedule the time
// since the process began goes to standard output and the process ends.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_seen || event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *window = widget ? qobject_cast<TfrmMain *>(widget->window()) : nullptr;
        if (!window)
            return false;
        QWidget *grid = window->GridStack->currentWidget();
        auto *area = qobject_cast<QAbstractScrollArea *>(grid);
        if (widget != grid && !(area && widget == area->viewport()))
            return false;
        m_seen = true;
        // Once this paint is on the screen.
        QTimer::singleShot(0, []() {
            std::printf("shown\n");
            std::fflush(stdout);
            std::_Exit(0);
        });
        return false;
    }

private:
    bool m_seen = false;
};

int showMainWindowChild(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RostavoApplication app(argc, argv);
    FirstPaint filter;
    app.installEventFilter(&filter);
    return RunProgram();
}

// Starts the program's start-up in a process of its own with the user settings of `home`, and
// returns the seconds to the first paint of its schedule.
double startToVisibleWindow(const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-main-window")});
    QByteArray said;
    while (!said.contains("shown")) {
        if (!p.waitForReadyRead(60000)) {
            std::fprintf(stderr, "the program did not show its window:\n%s\n",
                         p.readAllStandardError().constData());
            std::exit(1);
        }
        said += p.readAllStandardOutput();
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    p.waitForFinished(-1);
    return seconds;
}

void writeUserSettings(const QString &home, const QString &dataFolder, const char *view)
{
    QDir().mkpath(home + QStringLiteral("/Orvanta"));
    QFile ini(home + QStringLiteral("/Orvanta/Rostavo.Ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    ini.write(QStringLiteral("[Options]\nDataPath=%1/\n[Defaults]\nShowTips=0\nLastGridState=%2\n")
                  .arg(QDir::toNativeSeparators(dataFolder), QLatin1String(view))
                  .toUtf8());
}

// ---- punches --------------------------------------------------------------------------------

// A year of punches: each of the folder's employees one 7 h 20 min punch a weekday from
// 1 January 2024, 260 each. Returns the count.
int writePunches(const QString &folder)
{
    int n = 0;
    {
        QSqlDatabase db = openRaw(folder, QStringLiteral("punches"));
        QSqlQuery q(db);
        QStringList people;
        q.exec(QStringLiteral("SELECT EmployeeID FROM Employees ORDER BY EmployeeID"));
        while (q.next())
            people << q.value(0).toString();
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral(
            "INSERT INTO EmployeeTime (EmployeeID, StartTime, EndTime) VALUES (?, ?, ?)"));
        for (const QString &id : std::as_const(people)) {
            int days = 0;
            for (QDate d(2024, 1, 1); days < 260; d = d.addDays(1)) {
                if (d.dayOfWeek() > 5)
                    continue;
                const QString day = d.toString(QStringLiteral("yyyy-MM-dd"));
                q.bindValue(0, id);
                q.bindValue(1, QString(day + QStringLiteral(" 08:00:00.000")));
                q.bindValue(2, QString(day + QStringLiteral(" 15:20:00.000")));
                q.exec();
                ++days;
                ++n;
            }
        }
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("punches"));
    return n;
}

int punchesBetween(const QString &folder, const QString &from, const QString &to)
{
    int n = 0;
    {
        QSqlDatabase db = openRaw(folder, QStringLiteral("count"));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM EmployeeTime WHERE StartTime >= ? AND "
                                 "StartTime <= ?"));
        q.bindValue(0, from);
        q.bindValue(1, QString(to + QStringLiteral(" 23:59:59.999")));
        q.exec();
        n = q.next() ? q.value(0).toInt() : 0;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

// ---- the table --------------------------------------------------------------------------------

constexpr int WorkWidth = 66;

void line(const QString &work, double goal, double seconds, const QString &reference = QString())
{
    const QString verdict = seconds < goal ? QStringLiteral("met") : QStringLiteral("MISSED");
    out() << QStringLiteral("%1 %2 %3  %4  %5\n")
                 .arg(work, -WorkWidth)
                 .arg(QStringLiteral("< %1 s").arg(goal), -8)
                 .arg(QStringLiteral("%1 s").arg(seconds, 0, 'f', 3), 8)
                 .arg(verdict, -6)
                 .arg(reference)
                 .trimmed()
          << '\n';
    out().flush();
}

QString loadNote()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QStringLiteral(", load %1").arg(QString::fromLatin1(f.readAll().split(' ').value(0)));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--show-main-window") == 0)
        return showMainWindowChild(argc, argv);

    QCoreApplication app(argc, argv);
    int runs = 5;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--keep") && i + 1 < args.size())
            keep = args.at(++i);
        else {
            std::fprintf(stderr, "Usage: bench_speed [--runs N] [--keep FOLDER]\n");
            return 2;
        }
    }
    QTemporaryDir scratch;
    const QString root = keep.isEmpty() ? scratch.path() : QDir(keep).absolutePath();
    // The folder is emptied before the businesses are made: only a new or empty one, or one an
    // earlier run made (it holds the marker), since anything else in it may be the user's.
    const QString marker = QDir(root).filePath(QStringLiteral(".bench_speed"));
    if (QDir(root).exists() && !QDir(root).isEmpty() && !QFile::exists(marker)) {
        std::fprintf(stderr,
                     "bench_speed: %s holds files of its own; --keep takes a new or empty folder, "
                     "or one an earlier run kept.\n",
                     qPrintable(QDir::toNativeSeparators(root)));
        return 2;
    }
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    {
        QFile made(marker);
        if (!made.open(QIODevice::WriteOnly))
            std::exit(1);
        made.write("Made by bench_speed, which empties this folder at its next run.\n");
    }
    const auto folder = [&root](const char *name) {
        return QDir(root).filePath(QLatin1String(name));
    };

    out() << "Preparing the businesses (rostavo-cli generate ... --seed 1) in " << root << "\n";
    out().flush();
    const QString medium = folder("assign-2000x400"), large = folder("assign-10000x2000"),
                  punches = folder("timesheet-200");
    cli({QStringLiteral("generate"), medium, QStringLiteral("--employees"), QStringLiteral("2000"),
         QStringLiteral("--schedules"), QStringLiteral("400"), QStringLiteral("--seed"),
         QStringLiteral("1")});
    cli({QStringLiteral("generate"), large, QStringLiteral("--employees"), QStringLiteral("10000"),
         QStringLiteral("--schedules"), QStringLiteral("2000"), QStringLiteral("--seed"),
         QStringLiteral("1")});
    cli({QStringLiteral("generate"), punches, QStringLiteral("--employees"), QStringLiteral("200"),
         QStringLiteral("--schedules"), QStringLiteral("40"), QStringLiteral("--seed"),
         QStringLiteral("1")});
    const int yearPunches = writePunches(punches);

#ifdef NDEBUG
    const QString build = QStringLiteral("optimised build");
#else
    const QString build = QStringLiteral("DEBUG BUILD: measure a Release build");
#endif
    out() << QStringLiteral("\nRostavo speed goals: median of %1 runs, %2, %3 cores%4\n\n")
                 .arg(runs)
                 .arg(build)
                 .arg(QThread::idealThreadCount())
                 .arg(loadNote());
    out() << QStringLiteral("%1 %2 %3  %4  %5\n")
                 .arg(QStringLiteral("Work"), -WorkWidth)
                 .arg(QStringLiteral("Goal"), -8)
                 .arg(QStringLiteral("Measured"), 8)
                 .arg(QStringLiteral("Result"), -6)
                 .arg(QStringLiteral("In-memory reference"));

    // The assign command, against the reference on a copy of the same business.
    for (const auto &[name, dir, goal] :
         {std::tuple<QString, QString, double>{QStringLiteral("2,000 employees x 400 schedules"),
                                               medium, 0.1},
          std::tuple<QString, QString, double>{QStringLiteral("10,000 employees x 2,000 schedules"),
                                               large, 0.5}}) {
        const double seconds = timed(runs, [&]() {
            return cli({QStringLiteral("autoschedule"), dir, QStringLiteral("--delete")}).seconds;
        });
        const QList<Placed> program = templateRows(dir);
        const QString copy = dir + QStringLiteral("-reference");
        QDir(copy).removeRecursively();
        QDir().mkpath(copy);
        QFile::copy(QDir(dir).filePath(QStringLiteral("Rostavo.db")),
                    QDir(copy).filePath(QStringLiteral("Rostavo.db")));
        const double reference = timed(runs, [&]() { return referenceAssign(copy); });
        const bool same = templateRows(copy) == program;
        line(QStringLiteral("assign %1 (autoschedule --delete)").arg(name), goal, seconds,
             QStringLiteral("%1 s in memory; %2 placements, %3")
                 .arg(reference, 0, 'f', 3)
                 .arg(program.size())
                 .arg(same ? QStringLiteral("the same rows") : QStringLiteral("ROWS DIFFER")));
    }

    // One employee's day explained, on the planned large business.
    line(QStringLiteral("explain one employee, one day, 10,000 x 2,000"), 0.05, timed(runs, [&]() {
             return cli({QStringLiteral("explain"), large, QStringLiteral("E05000"),
                         QStringLiteral("2024-05-06")})
                 .seconds;
         }));

    // The weekly timesheet as CSV: a month, then the year, and what a thousand punches cost in
    // each.
    const QString timesheet = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("Reports/Weekly Timesheet.rtpl"));
    const QString csv = QDir(root).filePath(QStringLiteral("timesheet.csv"));
    double perThousand[2] = {0, 0};
    int i = 0;
    for (const auto &[name, from, to, goal] :
         {std::tuple<QString, QString, QString, double>{QStringLiteral("one month"),
                                                        QStringLiteral("2024-02-01"),
                                                        QStringLiteral("2024-02-29"), 0.1},
          std::tuple<QString, QString, QString, double>{QStringLiteral("one year"),
                                                        QStringLiteral("2024-01-01"),
                                                        QStringLiteral("2024-12-31"), 2.0}}) {
        const int n = punchesBetween(punches, from, to);
        const double seconds = timed(runs, [&]() {
            return cli({QStringLiteral("report"), punches, timesheet, QStringLiteral("--from"),
                        from, QStringLiteral("--to"), to, csv})
                .seconds;
        });
        perThousand[i++] = seconds / n * 1000;
        line(QStringLiteral("Weekly Timesheet, 200 staff, %1 (%2 punches), CSV").arg(name).arg(n),
             goal, seconds,
             QStringLiteral("%1 ms per 1,000 punches").arg(perThousand[i - 1] * 1000, 0, 'f', 1));
    }
    out() << QStringLiteral("  (%1 punches written; a year's punch costs %2 times a month's)\n")
                 .arg(yearPunches)
                 .arg(perThousand[1] / perThousand[0], 0, 'f', 2);

    // Start to a visible main window on the planned large business, in every view.
    const QString home = QDir(root).filePath(QStringLiteral("home"));
    for (const auto &[letter, name] : {std::pair<const char *, const char *>{"N", "day view"},
                                       {"W", "week view"},
                                       {"P", "people view"},
                                       {"E", "people-week view"},
                                       {"M", "month view"}}) {
        writeUserSettings(home, large, letter);
        line(QStringLiteral("start to a visible main window, 10,000 employees, %1")
                 .arg(QLatin1String(name)),
             1.0, timed(runs, [&]() { return startToVisibleWindow(home); }));
    }
    return 0;
}
