// How the Data Manager copes with a large table.
//
//   bench_data_manager [--employees N]
//
// Writes N employees (100,000 by default) into a temporary data folder and times, in the real
// window offscreen: opening the Employees table in the grid, going to its last row (the grid
// takes every row on the way), and one Find Next for a text only the last row holds, starting
// from the first row.
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "data_manager/TableGridModel.h"
#include "data_manager/ui/DataGrid.h"
#include "data_manager/ui/fTables.h"
#include "settings/Config.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// Everything the window needs is built before any timer starts: settings, database and rows first,
// then the data module and the window on top of them. The three timings follow on the same window,
// so each starts from the state the one before left.
int main(int argc, char *argv[])
{
    // The platform plugin is chosen while QApplication is constructed, so the default has to be in
    // the environment before that. A value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int employees = 100000;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--employees")));
    // With "--employees 5000" the name is at 1 and the number at 2. An absent option gives -1 and
    // keeps the default, as does a name with nothing after it.
    if (at > 0 && at + 1 < args.size())
        employees = args.at(at + 1).toInt();

    // Declared before the settings, data module and window, so the folder is removed only after
    // they are gone.
    QTemporaryDir root;
    const QString data = root.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QDir().mkpath(root.filePath(QStringLiteral("program")));
    QDir().mkpath(root.filePath(QStringLiteral("user")));
    ConsolePrompter prompter(Prompter::No);
    FixedClock clock;
    NullCursor cursor;
    TConfig config(&prompter, root.filePath(QStringLiteral("program")),
                   root.filePath(QStringLiteral("user")));
    config.Initialize();
    config.DataPath = data;
    Schema::createDatabase(data);
    {
        Database db(data);
        db.connect();
        QSqlDatabase sql = db.sqlDatabase();
        // One transaction holds all the inserts; otherwise each row would be committed on its own
        // and setting up would take far longer.
        sql.transaction();
        QSqlQuery q(sql);
        q.prepare(QStringLiteral("INSERT INTO Employees (EmployeeID, FirstName, LastName, City, "
                                 "Level, Color) VALUES (?, ?, ?, ?, 'U', 16777215)"));
        for (int i = 0; i < employees; ++i) {
            // Zero padding to seven digits, as in E0000042 for 42, makes text order follow number
            // order, so the last row written also has the highest key.
            q.addBindValue(QStringLiteral("E%1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("First%1").arg(i));
            q.addBindValue(QStringLiteral("Last%1").arg(i));
            q.addBindValue(i == employees - 1 ? QStringLiteral("Lillehammer")
                                              : QStringLiteral("City%1").arg(i % 97));
            q.exec();
        }
        sql.commit();
    }
    TDM dm(config, Ports{&prompter, &clock, &cursor});
    dm.DB.setFolder(data);
    dm.DB.connect();

    TfrmTables window(config, dm, prompter);
    window.resize(1100, 700);
    window.show();
    // Showing the window is dealt with here so that it does not count towards opening the table.
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    window.lstTablesClick(2); // Employees
    // Pending events run inside the timed span, so painting is part of each figure.
    QCoreApplication::processEvents();
    const qint64 open = timer.elapsed();
    const int shownAfterOpen = window.gridModel()->rowCount();

    timer.restart();
    window.navLast();
    QCoreApplication::processEvents();
    const qint64 toEnd = timer.elapsed();

    DataGrid *grid = window.grdDetail;
    const int city = window.gridModel()->columnOfField(
        window.navigatorDataSet()->fieldIndex(QStringLiteral("City")));
    // The step before ended on the last row; going back to row 0 puts the whole table ahead of the
    // search.
    grid->setCurrentIndex(window.gridModel()->index(0, city));
    window.Find1Click();
    // The stored text is "Lillehammer", so a hit depends on the search ignoring case.
    window.edtFindText->setText(QStringLiteral("lillehammer"));
    timer.restart();
    window.FindDialog1Find();
    QCoreApplication::processEvents();
    const qint64 find = timer.elapsed();
    const int foundRow = window.navigatorDataSet()->recNo();

    std::printf("Data Manager over %d employees (times in ms)\n", employees);
    std::printf("  open Employees in the grid   %6lld   (rows handed to the view: %d)\n",
                static_cast<long long>(open), shownAfterOpen);
    std::printf("  scroll to the last row       %6lld\n", static_cast<long long>(toEnd));
    std::printf("  Find Next from the first row %6lld   (found row %d)\n",
                static_cast<long long>(find), foundRow);
    window.close();
    return 0;
}
