// How long the schedule window takes to lay out and fill its views on a large business.
//
//   bench_fill [--employees N] [--schedules N] [--runs N] [--shots FOLDER [--suffix TEXT]]
//
// Builds a synthetic business (200 employees by default) in a temporary data folder, fills its
// weekly template with automatic scheduling, and times LayoutGrid + FillSchedule for each view
// (median of the runs). With --shots it instead renders the window over the demo business, in
// each view, to PNG files in FOLDER, TEXT before each file's ".png" (scripts/screenshot runs it
// with QT_SCALE_FACTOR=2 and "@2x").
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/SeedWriter.h"
#include "data/engine/Database.h"
#include "data/fDM.h"
#include "schedule_window/fMain.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "scheduling/AutoSchedule.h"
#include "settings/Config.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The clock, the selected date and the demo business all take this fixed day, so a run does not
// depend on the date it is made.
const QDate kToday(2024, 5, 8);

// A data folder with a business in it, its settings, data module and schedule window.
struct Business
{
    // Members are destroyed in reverse order: the window goes before the data module and settings
    // it uses, those before the prompter, clock and cursor they point to, and the folder last.
    // Keep that order when adding a member.
    QTemporaryDir root;
    ConsolePrompter prompter{Prompter::No};
    FixedClock clock{QDateTime(kToday, QTime(10, 30))};
    NullCursor cursor;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmMain> window;
    int assigned = 0;

    // The order matters: the tables must exist before the rows are written, the rows before
    // AssignEmployees can place anybody, and the template is filled before the window first loads
    // it.
    explicit Business(const QList<SeedRow> &rows)
    {
        const QString data = root.filePath(QStringLiteral("data")) + QLatin1Char('/');
        QDir().mkpath(root.filePath(QStringLiteral("program")));
        QDir().mkpath(root.filePath(QStringLiteral("user")));
        config = std::make_unique<TConfig>(&prompter, root.filePath(QStringLiteral("program")),
                                           root.filePath(QStringLiteral("user")));
        config->Initialize();
        config->DataPath = data;
        config->ReadSharedSettings();
        Schema::createDatabase(data);
        {
            // A separate connection writes the rows, and its scope ends before the data module
            // connects to the same folder.
            Database db(data);
            db.connect();
            SeedWriter::write(db, rows);
        }
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, &cursor});
        dm->DB.setFolder(data);
        dm->DB.connect();
        assigned = AssignEmployees(*dm, true);
        window = std::make_unique<TfrmMain>(*config, *dm, &prompter);
        // A fixed size keeps layout times and pictures comparable between runs.
        window->resize(1400, 900);
        window->show();
        window->ReloadPersonList();
    }

    // Brings the window to a given view, with an empty person standing for everybody. The state
    // reaches the window only through the settings, so it is stored there first and the menu
    // checks, display settings and fill follow.
    void view(ViewLogic::GridState state, const QString &person)
    {
        config->LastGridState = ViewLogic::gridStateText(state);
        window->cboPerson->setEditText(person);
        window->setSelectedDate(kToday);
        window->UpdateViewChecks();
        window->ApplyDisplaySettings();
        window->FillSchedule();
        // Painting left over from the switch is done here, so that it does not spill into a
        // measurement that follows.
        QApplication::processEvents();
    }

    // The month view has a widget of its own while the other views share Planner1, so the count
    // must come from the one that was just filled.
    int itemCount(ViewLogic::GridState state) const
    {
        return state == ViewLogic::GridState::Month ? window->PlannerMonthView1->itemCount()
                                                    : window->Planner1->itemCount();
    }
};

// Takes a copy because sorting reorders it, and needs at least one time. Nine runs give index 4,
// the middle one; four runs give index 2, the higher of the two in the middle.
double medianMs(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// One business serves all the cases, so the views are compared over the same rows. Every case is
// switched to once untimed, then laid out and filled again for each run.
void benchmark(int employees, int schedules, int runs)
{
    QTextStream out(stdout);
    // Twice the generator's hours, so that the template fills to about seven work periods per
    // person: a busy week.
    QList<SeedRow> rows = SeedData::generatedBusiness(employees, schedules, 20240508);
    for (SeedRow &row : rows) {
        if (row.table == QLatin1String("Employees")) {
            const int maximum = row.values.value(QStringLiteral("MaximumHours")).toInt();
            // The cap stops long weeks from doubling: 20 becomes 40, but 40 becomes 60 and not 80.
            // This has to happen before the Business is built, since its constructor does the
            // assigning.
            row.values.insert(QStringLiteral("MaximumHours"), qMin(2 * maximum, 60));
        }
    }
    Business b(rows);
    out << "business: " << employees << " employees, " << schedules << " schedules, " << b.assigned
        << " work periods in the weekly template\n";

    struct Case
    {
        const char *name;
        ViewLogic::GridState state;
        QString person;
    };
    const Case cases[] = {
        {"people week view (E)", ViewLogic::GridState::PeopleWeek, QString()},
        {"month view (M), everybody", ViewLogic::GridState::Month, QString()},
        {"month view (M), one person", ViewLogic::GridState::Month, QStringLiteral("E001")},
        {"people view (P)", ViewLogic::GridState::People, QString()},
        {"week view (W), everybody", ViewLogic::GridState::Week, QString()},
        {"day view (N), everybody", ViewLogic::GridState::Day, QString()},
    };
    for (const Case &c : cases) {
        b.view(c.state, c.person); // warm up: tables opened, fonts measured
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            // Only these two calls are timed. No events are processed in the loop, so painting
            // that waits for the event loop stays out of the figure.
            b.window->LayoutGrid();
            b.window->FillSchedule();
            // Nanoseconds keep the fractions that whole milliseconds would lose: 1,250,000 becomes
            // 1.25.
            times << timer.nsecsElapsed() / 1e6;
        }
        out << QStringLiteral("%1: %2 items, LayoutGrid + FillSchedule median %3 ms (%4 runs)\n")
                   .arg(QString::fromLatin1(c.name), -28)
                   .arg(b.itemCount(c.state), 5)
                   .arg(medianMs(times), 7, 'f', 2)
                   .arg(runs);
        // Flushed per case, so that each result shows as soon as it is known.
        out.flush();
    }
}

void shots(const QString &folder, const QString &suffix)
{
    QDir().mkpath(folder);
    Business b(SeedData::demoBusiness(kToday));
    struct Shot
    {
        const char *file;
        ViewLogic::GridState state;
        QString person;
    };
    const Shot list[] = {
        {"week-everybody.png", ViewLogic::GridState::Week, QString()},
        {"week-person.png", ViewLogic::GridState::Week, QStringLiteral("TomBaker")},
        {"day-everybody.png", ViewLogic::GridState::Day, QString()},
        {"people.png", ViewLogic::GridState::People, QString()},
        {"people-week.png", ViewLogic::GridState::PeopleWeek, QString()},
        {"month.png", ViewLogic::GridState::Month, QStringLiteral("AnnaKowalski")},
    };
    for (const Shot &s : list) {
        b.view(s.state, s.person);
        const QString path = QDir(folder).filePath(QString::fromLatin1(s.file).replace(
            QStringLiteral(".png"), suffix + QStringLiteral(".png")));
        b.window->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rostavo"));

    int employees = 200, schedules = 170, runs = 9;
    QString shotFolder, shotSuffix;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--employees"))
            employees = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--schedules"))
            schedules = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--shots"))
            shotFolder = args[i + 1];
        else if (args[i] == QLatin1String("--suffix"))
            shotSuffix = args[i + 1];
    }
    if (!shotFolder.isEmpty()) {
        shots(shotFolder, shotSuffix);
        return 0;
    }
    benchmark(employees, schedules, runs);
    return 0;
}
