// Times the scheduling engine on generated businesses of growing size: the understaffing check on
// the empty template, the assign command (both passes, answered Yes) and again with No, the check
// on the filled template and once more, and one rotation tick. Prints wall time and peak resident
// memory per step; asserts nothing.
//
//   bench_scheduling [EMPLOYEES ...]      default: 50 500 2000, one schedule per five employees

#include "common/Clock.h"
#include "common/Ports.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/SeedWriter.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/ShiftRotation.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"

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
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + table);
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

void printRow(QTextStream &out, int employees, const char *step, const Step &s,
              const QString &result)
{
    out << QString::number(employees).rightJustified(9) << "  "
        << QString::fromLatin1(step).leftJustified(26) << QString::number(s.ms).rightJustified(8)
        << QString::number(s.peak / 1024.0, 'f', 1).rightJustified(12) << "  " << result << '\n';
    out.flush();
}

void runSize(QTextStream &out, int employees)
{
    const int schedules = qMax(1, employees / 5);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    Schema::createDatabase(folder);

    QList<SeedRow> rows;
    const Step gen = measure([&]() {
        rows = SeedData::generatedBusiness(employees, schedules, 1);
        Database db(folder);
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
    dm.DB.setFolder(folder);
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
    for (const QString &a : app.arguments().mid(1)) {
        bool ok = false;
        const int n = a.toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "Usage: bench_scheduling [EMPLOYEES ...]\n");
            return 2;
        }
        sizes << n;
    }
    if (sizes.isEmpty())
        sizes = {50, 500, 2000};

    QTextStream out(stdout);
    out << "Peak memory is the resident peak of the process during the step"
        << (resetPeak() ? "" : " (no reset available: the process's peak so far)") << ".\n\n"
        << QStringLiteral("employees").rightJustified(9) << "  "
        << QStringLiteral("step").leftJustified(26) << QStringLiteral("ms").rightJustified(8)
        << QStringLiteral("peak MB").rightJustified(12) << "  result\n";
    for (int n : sizes)
        runSize(out, n);
    return 0;
}
