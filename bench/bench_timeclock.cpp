// How the Time Clock window copes with a terminal used for years.
//
//   bench_timeclock [--punches N]
//
// Writes N punches (1,000,000 by default) of 200 employees into a temporary data folder and
// times, in the real window offscreen: opening the "Time Clock" window for an employee who is
// clocked in, shown with its grid on the last row, and punching out. The goal is an opening
// under 0.2 s whatever N.
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "timeclock/ui/fTimeClock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int punches = 1000000;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--punches")));
    if (at > 0 && at + 1 < args.size())
        punches = args.at(at + 1).toInt();

    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QDir().mkpath(root.filePath(QStringLiteral("program")));
    QDir().mkpath(root.filePath(QStringLiteral("user")));
    ConsolePrompter prompter(Prompter::No);
    const QDateTime now(QDate(2024, 5, 6), QTime(17, 0));
    FixedClock clock(now);
    NullCursor cursor;
    TConfig config(&prompter, root.filePath(QStringLiteral("program")),
                   root.filePath(QStringLiteral("user")));
    config.Initialize();
    config.DataPath = data;
    Schema::createDatabase(data);

    QElapsedTimer timer;
    timer.start();
    {
        // Eight hours a punch, the employees taking turns, ending with E0000 clocked in since
        // this morning.
        Database db(data);
        db.connect();
        QSqlDatabase sql = db.sqlDatabase();
        sql.transaction();
        QSqlQuery q(sql);
        q.prepare(QStringLiteral(
            "INSERT INTO EmployeeTime (EmployeeID, StartTime, EndTime) VALUES (?, ?, ?)"));
        const QDateTime first = now.addSecs(-qint64(punches) * 600);
        for (int i = 0; i < punches; ++i) {
            const bool open = i == punches - 1;
            const QDateTime start = open ? now.addSecs(-8 * 3600) : first.addSecs(qint64(i) * 600);
            q.addBindValue(QStringLiteral("E%1").arg(open ? 0 : i % 200, 4, 10, QLatin1Char('0')));
            q.addBindValue(start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
            q.addBindValue(open ? QVariant()
                                : QVariant(start.addSecs(8 * 3600).toString(
                                      QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))));
            q.exec();
        }
        sql.commit();
    }
    const qint64 written = timer.elapsed();

    TDM dm(config, Ports{&prompter, &clock, &cursor});
    dm.TimerCheckForUnderstaffedSchedules.stop();
    dm.DB.setFolder(data);
    dm.DB.connect();
    config.CurrentLoginID = QStringLiteral("E0000");

    timer.restart();
    qint64 open = 0;
    int rows = 0;
    {
        TfrmTimeClock window(dm, prompter);
        window.show();
        QCoreApplication::processEvents();
        open = timer.elapsed();
        rows = window.DBGrid1->model()->rowCount();
        const bool clockedIn = window.btnOut->isEnabled();

        timer.restart();
        window.btnOutClick();
        const qint64 out = timer.elapsed();

        std::printf("Time Clock over %d punches (times in ms; writing them took %lld)\n", punches,
                    static_cast<long long>(written));
        std::printf("  open the window, shown on the last row   %6lld   (rows in the grid: %d, "
                    "clocked in: %s)\n",
                    static_cast<long long>(open), rows, clockedIn ? "yes" : "no");
        std::printf("  punch out                                %6lld\n",
                    static_cast<long long>(out));
    }
    return 0;
}
