// The weekly timesheet over a year of punches: 200 employees, 52,000 punches (one a working day
// each), the shipped "Weekly Timesheet" template prepared and laid out for the whole year.
// Prints the time of each step in milliseconds; asserts nothing.
//
//   bench_timesheet [--employees N] [--server CONNECTION] [TEMPLATE]
//       TEMPLATE: the .rtpl file, by default the shipped one beside the sources. With --server the
//       punches go to the program's tables on that PostgreSQL database (made anew; nothing else
//       of the database is touched) and the report runs there, as on a server folder.
#include "data/Schema.h"
#include "data/ServerArchive.h"
#include "data/engine/Database.h"
#include "data/engine/Query.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/SqlText.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRun.h"
#include "reports/ReportTemplate.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int employees = 200;
    QString templatePath =
        QStringLiteral(ROSTAVO_REPORTS_DIR "/Weekly Timesheet") + ReportTemplate::Extension;
    QString server;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--employees") && i + 1 < args.size())
            employees = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--server") && i + 1 < args.size())
            server = args.at(++i);
        else
            templatePath = args.at(i);
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString data = dir.path() + QLatin1Char('/');
    Database db(data);
    if (server.isEmpty()) {
        Schema::createDatabase(data);
    } else {
        // The program's tables only, made anew.
        {
            ServerSession session(server);
            for (const QString &t : ServerArchive::programTables())
                ServerConnection::exec(
                    session.db(),
                    QStringLiteral("DROP TABLE IF EXISTS %1").arg(SqlText::quoteName(t)));
        }
        db.setServer(server);
        db.createTables(Schema::serverTables());
    }
    db.connect();
    out << (server.isEmpty() ? "file" : "server") << ":\n";

    QElapsedTimer t;
    t.start();
    const QDate first(2024, 1, 1);
    int punches = 0;
    db.startTransaction();
    Query insert(db);
    insert.setSql(QStringLiteral("INSERT INTO \"EmployeeTime\" (\"EmployeeID\", \"StartTime\", "
                                 "\"EndTime\") VALUES (?, ?, ?)"));
    for (int e = 0; e < employees; ++e) {
        const QString id = QStringLiteral("E%1").arg(e, 4, 10, QLatin1Char('0'));
        for (QDate d = first; d.year() == 2024 && punches < (e + 1) * 260; d = d.addDays(1)) {
            if (d.dayOfWeek() > 5)
                continue;
            insert.bindValue(0, id);
            const QString day = d.toString(QStringLiteral("yyyy-MM-dd"));
            insert.bindValue(1, QString(day + QStringLiteral(" 08:00:00.000")));
            insert.bindValue(2, QString(day + QStringLiteral(" 15:20:00.000")));
            insert.execute();
            ++punches;
        }
    }
    db.commit();
    out << "write " << punches << " punches: " << t.elapsed() << " ms\n";

    const ReportTemplate report = ReportTemplate::load(templatePath);
    const ReportRequest request{first, QDate(2024, 12, 31), QString(),
                                QDateTime::currentDateTime()};
    t.restart();
    const PreparedReport p = PrepareReportData(db, report, request);
    out << "timesheet of " << p.main.rows.size() << " rows (week and employee): " << t.elapsed()
        << " ms\n";
    t.restart();
    const RenderedReport r = renderReport(report, p.main, p.second, p.variables);
    out << "laid out, " << r.lines.size() << " lines: " << t.elapsed() << " ms\n";
    return 0;
}
