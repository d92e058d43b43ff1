// Times the scheduling engine on generated businesses of growing size: the understaffing check on
// the empty template, the assign command (both passes, answered Yes) and again with No, the check
// on the filled template and once more, and one rotation tick. Prints wall time and peak resident
// memory per step; asserts nothing.
//
//   bench_scheduling [--server CONNECTION] [EMPLOYEES ...]
//       default sizes: 50 500 2000, one schedule per five employees. With --server, each size
//       runs on the folder's own file and again with the tables on that PostgreSQL database
//       (the program's tables there are dropped and made anew for each size).

#include "common/Clock.h"
#include "common/Ports.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/SeedWriter.h"
#include "data/ServerArchive.h"
#include "data/ServerCopy.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/SqlText.h"
#include "data/fDM.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/ShiftRotation.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"
#include "settings/DatabaseChoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Answers the assign command's question with Yes and keeps its messages off the screen.
class YesPrompter : public Prompter
{
public:
    Answer show(const Prompt &prompt) override { return prompt.buttons == Buttons::Ok ? Ok : Yes; }
};

// Peak resident set size of this process in kB (VmHWM), and its reset, so that each step's own
// peak can be read. The reset needs Linux 4.0 or later; without it the figure is the process's
// peak so far.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

int count(Database &db, const QString &table)
{
    Query q(db);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + SqlText::quoteName(table));
    q.open();
    return q.valueAt(0, 0).toInt();
}

struct Step
{
    qint64 ms = 0;
    long peak = 0;
};

template <typename Fn> Step measure(Fn fn)
{
    resetPeak();
    QElapsedTimer t;
    t.start();
    fn();
    return {t.elapsed(), peakKb()};
}

QString g_engine = QStringLiteral("sqlite"); // the engine of the rows being printed

void printRow(QTextStream &out, int employees, const char *step, const Step &s,
              const QString &result)
{
    out << g_engine.leftJustified(11) << QString::number(employees).rightJustified(9) << "  "
        << QString::fromLatin1(step).leftJustified(26) << QString::number(s.ms).rightJustified(8)
        << QString::number(s.peak / 1024.0, 'f', 1).rightJustified(12) << "  " << result << '\n';
    out.flush();
}

// Empty program tables on the server, whatever an earlier run left there, and the folder's
// settings pointing at them.
void freshServerTables(const QString &folder, const QString &connection)
{
    {
        // The program's tables only: whatever else the database holds is not ours.
        ServerSession session(connection);
        for (const QString &t : ServerArchive::programTables())
            ServerConnection::exec(
                session.db(), QStringLiteral("DROP TABLE IF EXISTS %1").arg(SqlText::quoteName(t)));
    }
    ServerCopy::createServerTables(connection);
    DatabaseChoice choice;
    choice.engine = DatabaseEngine::PostgreSQL;
    choice.connection = connection;
    QString why;
    if (!writeDatabaseChoice(folder, choice, &why))
        throw EngineError(EngineCode::General, why);
}

void runSize(QTextStream &out, int employees, const QString &server)
{
    const int schedules = qMax(1, employees / 5);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    if (server.isEmpty())
        Schema::createDatabase(folder);
    else
        freshServerTables(folder, server);

    QList<SeedRow> rows;
    const Step gen = measure([&]() {
        rows = SeedData::generatedBusiness(employees, schedules, 1);
        Database db;
        TDM::attachDatabase(db, folder);
        db.connect();
        SeedWriter::write(db, rows);
        db.disconnect();
    });
    printRow(out, employees, "generate and write", gen,
             QStringLiteral("%1 rows, %2 schedules").arg(rows.size()).arg(schedules));

    YesPrompter prompter;
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    NullCursor cursor;
    TConfig config(&prompter, folder, folder);
    config.DataPath = folder;
    TDM dm(config, Ports{&prompter, &clock, &cursor});
    dm.TimerCheckForUnderstaffedSchedules.stop();
    TDM::attachDatabase(dm.DB, folder);
    dm.DB.connect();

    // Every schedule with a manager is short on every day of an empty template: the most posts.
    int posted = 0;
    const Step shortEverywhere = measure([&]() { posted = CheckUnderstaffedSchedules(dm); });
    printRow(out, employees, "understaffing, empty", shortEverywhere,
             QStringLiteral("%1 messages posted").arg(posted));

    const Step assign = measure([&]() { askAndAssignEmployees(dm, {}); });
    printRow(
        out, employees, "assign command (Yes)", assign,
        QStringLiteral("%1 placements").arg(count(dm.DB, QStringLiteral("ScheduledEmployees"))));

    const Step again = measure([&]() { AssignEmployees(dm, false); });
    printRow(
        out, employees, "assign again (No)", again,
        QStringLiteral("%1 placements").arg(count(dm.DB, QStringLiteral("ScheduledEmployees"))));

    // The next day, so that none of the first check's messages counts as recent.
    clock.advanceDays(2);
    const Step check = measure([&]() { posted = CheckUnderstaffedSchedules(dm); });
    printRow(out, employees, "understaffing, assigned", check,
             QStringLiteral("%1 messages posted").arg(posted));

    const Step recheck = measure([&]() { posted = CheckUnderstaffedSchedules(dm); });
    printRow(out, employees, "understaffing, same again", recheck,
             QStringLiteral("%1 messages posted").arg(posted));

    config.RotateShifts = true;
    config.RotationPeriod = 7;
    config.LastRotationDate = QDate(1, 1, 1);
    const Step rotate = measure([&]() { TimerRotateShiftsTimer(dm); });
    printRow(
        out, employees, "rotation tick", rotate,
        QStringLiteral("rotation date now %1").arg(config.LastRotationDate.toString(Qt::ISODate)));
    dm.DB.disconnect();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    QString server;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--server") && i + 1 < args.size()) {
            server = args.at(++i);
            continue;
        }
        bool ok = false;
        const int n = args.at(i).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "Usage: bench_scheduling [--server CONNECTION] [EMPLOYEES ...]\n");
            return 2;
        }
        sizes << n;
    }
    if (sizes.isEmpty())
        sizes = {50, 500, 2000};

    QTextStream out(stdout);
    out << "Peak memory is the resident peak of the process during the step"
        << (resetPeak() ? "" : " (no reset available: the process's peak so far)") << ".\n\n"
        << QStringLiteral("engine").leftJustified(11)
        << QStringLiteral("employees").rightJustified(9) << "  "
        << QStringLiteral("step").leftJustified(26) << QStringLiteral("ms").rightJustified(8)
        << QStringLiteral("peak MB").rightJustified(12) << "  result\n";
    try {
        for (int n : sizes) {
            g_engine = QStringLiteral("sqlite");
            runSize(out, n, QString());
            if (!server.isEmpty()) {
                g_engine = QStringLiteral("postgresql");
                runSize(out, n, server);
            }
        }
    } catch (const EngineError &e) {
        std::fprintf(stderr, "bench_scheduling: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
