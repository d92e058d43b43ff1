#include "app/tools/CliCommands.h"

#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/SeedWriter.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/fDM.h"
#include "reports/ReportExport.h"
#include "reports/ReportRun.h"
#include "reports/ReportTemplate.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/ShiftRotation.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"
#include "support/logic/HttpDownload.h"
#include "support/logic/VersionCheck.h"

#include <memory>

#include <QDir>
#include <QFileInfo>

namespace {

QString nativeFolder(const QString &dir)
{
    return QDir::toNativeSeparators(QDir(dir).absolutePath());
}

// The data module of an existing data folder, for the commands that work on one.
struct Session
{
    ConsolePrompter prompter;
    SystemClock clock;
    NullCursor cursor;
    TConfig config{&prompter};
    std::unique_ptr<TDM> dm;
};

// Opens the data module on `path` (ending in a separator); null after a message on `err`.
std::unique_ptr<Session> openSession(const QString &path, QTextStream &err)
{
    auto s = std::make_unique<Session>();
    s->config.DataPath = path;
    try {
        s->config.ReadSharedSettings();
        s->dm = std::make_unique<TDM>(s->config, Ports{&s->prompter, &s->clock, &s->cursor});
        s->dm->TimerCheckForUnderstaffedSchedules.stop();
        s->dm->DB.setFolder(path);
        s->dm->DB.connect();
    } catch (const std::exception &e) {
        err << "rostavo-cli: " << e.what() << '\n';
        return nullptr;
    }
    return s;
}

// Creates a new data folder, optionally filled with rows; refuses when one is there already.
int createFolder(const QString &dir, const QList<SeedRow> &rows, QTextStream &err)
{
    const QString file = QDir(dir).filePath(Database::FileName);
    if (QFileInfo::exists(file)) {
        err << "rostavo-cli: " << QDir::toNativeSeparators(dir) << " already holds a database ("
            << Database::FileName << "); nothing was changed.\n";
        return 1;
    }
    try {
        Schema::createDatabase(dir);
    } catch (const EngineError &e) {
        err << "rostavo-cli: " << e.message() << '\n';
        return 1;
    }
    if (!rows.isEmpty()) {
        try {
            Database db(dir);
            db.connect();
            SeedWriter::write(db, rows);
            db.disconnect();
        } catch (const EngineError &e) {
            // A half-filled folder is no use to anybody: take the new database away again.
            QFile::remove(file);
            err << "rostavo-cli: " << e.message() << '\n';
            return 1;
        }
    }
    return 0;
}

// Fills the weekly template of a new demo folder with the assign command, as "Assign Employees
// to Schedule" would. The number of placements, or -1 after a message (the new database is taken
// away again, as a half-made folder is no use).
int assignDemo(const QString &dir, QTextStream &err)
{
    const QString file = QDir(dir).filePath(Database::FileName);
    int placed = -1;
    {
        auto s = openSession(QDir(dir).absolutePath() + QLatin1Char('/'), err);
        if (s) {
            try {
                placed = AssignEmployees(*s->dm, false);
                s->dm->DB.disconnect();
            } catch (const EngineError &e) {
                err << "rostavo-cli: " << e.message() << '\n';
            }
        }
    }
    if (placed < 0)
        QFile::remove(file);
    return placed;
}

// init DIR [--demo]: a new data folder holding Rostavo.db with the empty tables, or the demo café.
int runInit(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList rest = args;
    const bool demo = rest.removeAll(QStringLiteral("--demo")) > 0;
    if (rest.size() != 1 || rest.first().startsWith(QLatin1Char('-'))) {
        err << "Usage: rostavo-cli init DIR [--demo]\n";
        return 2;
    }
    const QString dir = rest.first();
    const QList<SeedRow> rows =
        demo ? SeedData::demoBusiness(QDate::currentDate()) : QList<SeedRow>();
    const int rc = createFolder(dir, rows, err);
    if (rc != 0)
        return rc;
    if (demo) {
        // A first start shows a planned week: the weekly template as the assign command fills it.
        const int placed = assignDemo(dir, err);
        if (placed < 0)
            return 1;
        out << "Created the demo data folder " << nativeFolder(dir) << " (" << rows.size()
            << " rows, " << placed << " placements in the weekly template).\n";
    } else
        out << "Created " << QDir::toNativeSeparators(QDir(dir).filePath(Database::FileName))
            << " with the empty tables " << Schema::tableNames().join(QStringLiteral(", "))
            << ".\n";
    return 0;
}

// generate DIR --employees N --schedules M [--seed S]
int runGenerate(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString dir;
    int employees = -1, schedules = -1;
    quint32 seed = 1;
    bool ok = true;
    for (int i = 0; i < args.size() && ok; ++i) {
        const QString &a = args.at(i);
        auto number = [&](qint64 max) {
            if (i + 1 >= args.size()) {
                ok = false;
                return qint64(-1);
            }
            bool isNumber = false;
            const qint64 v = args.at(++i).toLongLong(&isNumber);
            ok = isNumber && v >= 0 && v <= max;
            return v;
        };
        if (a == QLatin1String("--employees"))
            employees = int(number(100000));
        else if (a == QLatin1String("--schedules"))
            schedules = int(number(100000));
        else if (a == QLatin1String("--seed"))
            seed = quint32(number(0xFFFFFFFFLL));
        else if (!a.startsWith(QLatin1Char('-')) && dir.isEmpty())
            dir = a;
        else
            ok = false;
    }
    if (!ok || dir.isEmpty() || employees < 0 || schedules < 0) {
        err << "Usage: rostavo-cli generate DIR --employees N --schedules M [--seed S]\n"
               "  N and M are whole numbers from 0 to 100000.\n";
        return 2;
    }
    const QList<SeedRow> rows = SeedData::generatedBusiness(employees, schedules, seed);
    const int rc = createFolder(dir, rows, err);
    if (rc == 0)
        out << "Generated " << nativeFolder(dir) << ": " << employees << " employees, " << schedules
            << " schedules, seed " << seed << " (" << rows.size() << " rows).\n";
    return rc;
}

std::unique_ptr<Session> openFolder(const QStringList &args, const QString &usage,
                                    const QStringList &flags, QStringList *seenFlags,
                                    QTextStream &err, int *rc)
{
    QStringList rest = args;
    for (const QString &f : flags)
        if (rest.removeAll(f) > 0 && seenFlags)
            seenFlags->append(f);
    if (rest.size() != 1 || rest.first().startsWith(QLatin1Char('-'))) {
        err << "Usage: rostavo-cli " << usage << "\n";
        *rc = 2;
        return nullptr;
    }
    QString path = QDir(rest.first()).absolutePath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (!TDM::DataFilesPresent(path)) {
        err << "rostavo-cli: " << QDir::toNativeSeparators(path)
            << " is not a data folder (it holds no Rostavo.db with the program's tables).\n";
        *rc = 1;
        return nullptr;
    }
    auto s = openSession(path, err);
    *rc = s ? 0 : 1;
    return s;
}

// Runs a command body, turning an engine failure into a message and exit code 1.
template <typename Fn> int guarded(QTextStream &err, Fn body)
{
    try {
        return body();
    } catch (const EngineError &e) {
        err << "rostavo-cli: " << e.message() << '\n';
    } catch (const std::exception &e) {
        err << "rostavo-cli: " << e.what() << '\n';
    }
    return 1;
}

int runAutoschedule(const QStringList &args, QTextStream &out, QTextStream &err)
{
    int rc = 0;
    QStringList seen;
    auto s = openFolder(args, QStringLiteral("autoschedule DIR [--delete]"),
                        {QStringLiteral("--delete")}, &seen, err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const bool del = !seen.isEmpty();
        const int added = AssignEmployees(*s->dm, del);
        out << "Scheduling is complete: " << added << " placements added"
            << (del ? " to an emptied schedule" : "") << ".\n";
        return 0;
    });
}

int runUnderstaffed(const QStringList &args, QTextStream &out, QTextStream &err)
{
    int rc = 0;
    auto s = openFolder(args, QStringLiteral("understaffed DIR"), {}, nullptr, err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const int posted = CheckUnderstaffedSchedules(*s->dm);
        out << "Understaffing check done: " << posted << " messages posted.\n";
        return 0;
    });
}

int runRotate(const QStringList &args, QTextStream &out, QTextStream &err)
{
    int rc = 0;
    auto s = openFolder(args, QStringLiteral("rotate DIR"), {}, nullptr, err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        TConfig &cfg = s->config;
        if (!cfg.RotateShifts || cfg.RotationPeriod == 0) {
            out << "Shift rotation is off in this data folder; nothing was changed.\n";
            return 0;
        }
        if (TimerRotateShiftsTimer(*s->dm))
            out << "Shifts rotated; next rotation from "
                << cfg.LastRotationDate.addDays(cfg.RotationPeriod).toString(Qt::ISODate) << ".\n";
        else
            out << "No rotation due or nothing to rotate; nothing was changed.\n";
        return 0;
    });
}

ReportPdfWriter &pdfWriter()
{
    static ReportPdfWriter writer;
    return writer;
}

// report DIR TEMPLATE --from DATE --to DATE [--employee ID] OUT: a report template rendered with
// the same variables and filter as the reports window, written by OUT's extension.
int runReport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString usage =
        QStringLiteral("Usage: rostavo-cli report DIR TEMPLATE --from yyyy-MM-dd --to yyyy-MM-dd "
                       "[--employee ID] OUT\n"
                       "  TEMPLATE is a template file or the name of one in the reports folder;\n"
                       "  OUT ends in .pdf, .html, .csv or .odt.\n");
    QStringList positional;
    QString fromText, toText, employee;
    bool ok = true;
    for (int i = 0; i < args.size() && ok; ++i) {
        const QString &a = args.at(i);
        const auto value = [&]() {
            if (i + 1 >= args.size()) {
                ok = false;
                return QString();
            }
            return args.at(++i);
        };
        if (a == QLatin1String("--from"))
            fromText = value();
        else if (a == QLatin1String("--to"))
            toText = value();
        else if (a == QLatin1String("--employee"))
            employee = value();
        else if (a.startsWith(QLatin1String("--")))
            ok = false;
        else
            positional << a;
    }
    if (!ok || positional.size() != 3 || fromText.isEmpty() || toText.isEmpty()) {
        err << usage;
        return 2;
    }
    const QDate from = QDate::fromString(fromText, QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(toText, QStringLiteral("yyyy-MM-dd"));
    if (!from.isValid() || !to.isValid()) {
        err << "rostavo-cli: dates are written yyyy-MM-dd, as 2024-05-06.\n";
        return 2;
    }
    if (from > to) {
        err << "rostavo-cli: "
            << TranslateText(QStringLiteral("The From date should be earlier "
                                            "than the To date."))
            << '\n';
        return 1;
    }
    const QString output = positional.at(2);
    const bool pdf =
        QFileInfo(output).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    if (!pdf && !ReportExport::isTextFormat(output)) {
        err << "rostavo-cli: reports are written as PDF, HTML, CSV or ODT files; give OUT one of "
               "the extensions .pdf, .html, .csv or .odt.\n";
        return 2;
    }
    if (pdf && !pdfWriter()) {
        err << "rostavo-cli: PDF output is not available here.\n";
        return 1;
    }
    int rc = 0;
    auto s = openFolder({positional.at(0)}, QStringLiteral("report DIR TEMPLATE ..."), {}, nullptr,
                        err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        // A template file, or the name of one in the folder's reports folder.
        QString path = positional.at(1);
        if (!QFileInfo(path).isFile()) {
            const QString named =
                s->config.ReportsPath + path +
                (path.endsWith(ReportTemplate::Extension) ? QString() : ReportTemplate::Extension);
            if (QFileInfo(named).isFile() || !path.contains(QLatin1Char('/')))
                path = named;
        }
        if (!QFileInfo(path).isFile()) {
            err << "rostavo-cli: " << TranslateText(QStringLiteral("Missing report file:")) << ' '
                << QDir::toNativeSeparators(path) << ".\n";
            return 1;
        }
        if (!employee.isEmpty()) {
            Query q(s->dm->DB);
            q.setSql(QStringLiteral("SELECT EmployeeID FROM Employees WHERE EmployeeID = ?"));
            q.bindValue(0, employee);
            q.open();
            if (q.recordCount() == 0) {
                err << "rostavo-cli: there is no employee \"" << employee << "\".\n";
                return 1;
            }
        }
        const ReportTemplate report = ReportTemplate::load(path);
        const RenderedReport rendered = RunReportTemplate(
            s->dm->DB, report, {from, to, employee, QDateTime::currentDateTime()}, s->prompter);
        QString error;
        const bool written = pdf ? pdfWriter()(rendered, output, &error)
                                 : ReportExport::writeFile(rendered, output, &error);
        if (!written) {
            err << "rostavo-cli: " << error << '\n';
            return 1;
        }
        out << "Wrote " << QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath()) << " ("
            << (report.title.isEmpty() ? QFileInfo(path).completeBaseName() : report.title) << ", "
            << rendered.detailCount << " rows).\n";
        return 0;
    });
}

// version [--check [DIR]]: the program's version; with --check, the maker's version file is
// fetched (from the address in DIR's shared settings, or the user's data folder's) and compared
// with this build.
int runVersion(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        out << "Rostavo " << ROSTAVO_VERSION << " (build " << VersionCheck::BuildText << ")\n";
        return 0;
    }
    if (args.first() != QLatin1String("--check") || args.size() > 2 ||
        (args.size() == 2 && args.at(1).startsWith(QLatin1Char('-')))) {
        err << "Usage: rostavo-cli version [--check [DIR]]\n";
        return 2;
    }
    ConsolePrompter prompter;
    TConfig config(&prompter);
    config.Initialize();
    if (args.size() == 2) {
        QString path = QDir(args.at(1)).absolutePath();
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        config.DataPath = path;
    }
    try {
        config.ReadSharedSettings();
    } catch (const SettingsError &e) {
        err << "rostavo-cli: " << e.message() << '\n';
        return 1;
    }
    const QString file = config.UserFolder + VersionCheck::VersionFileName;
    HttpDownload download;
    if (!download.exec(config.VersionFileAddress, file)) {
        err << "rostavo-cli: " << download.errorString() << '\n';
        return 1;
    }
    const VersionCheck::Outcome outcome = VersionCheck::Evaluate(file);
    switch (outcome.kind) {
    case VersionCheck::Outcome::Failed:
        err << "rostavo-cli: " << outcome.message << '\n';
        return 1;
    case VersionCheck::Outcome::UpToDate:
        out << VersionCheck::UpToDateText() << '\n';
        return 0;
    case VersionCheck::Outcome::NewerAvailable:
        break;
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    out << "Rostavo version "
        << locale.toString(outcome.remote, 'g', QLocale::FloatingPointShortest)
        << " is now available: " << config.DownloadWebAddress << '\n';
    return 0;
}

void printHelp(QTextStream &out)
{
    out << "Usage: rostavo-cli COMMAND [ARGS]\n\nHeadless commands for administrators and "
           "scripts.\n\n"
        << "Commands:\n";
    for (const CliCommand &c : cliCommands())
        out << "  " << c.usage.leftJustified(44) << ' ' << c.summary << '\n';
    out << "  " << QStringLiteral("--help").leftJustified(44) << ' ' << "Show this list\n";
    out.flush();
}

} // namespace

void setReportPdfWriter(ReportPdfWriter writer)
{
    pdfWriter() = std::move(writer);
}

bool wantsGuiForReport(const QStringList &args)
{
    return args.size() > 1 && args.first() == QLatin1String("report") &&
           args.last().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

const std::vector<CliCommand> &cliCommands()
{
    static const std::vector<CliCommand> commands = {
        {QStringLiteral("version"), QStringLiteral("version [--check [DIR]]"),
         QStringLiteral("Print the program version; --check asks the maker's server for a newer "
                        "one"),
         runVersion},
        {QStringLiteral("init"), QStringLiteral("init DIR [--demo]"),
         QStringLiteral("Create DIR (and its parents) holding a new database with empty tables, "
                        "or with the demo café"),
         runInit},
        {QStringLiteral("generate"),
         QStringLiteral("generate DIR --employees N --schedules M [--seed S]"),
         QStringLiteral("Create DIR holding a synthetic business of that size"), runGenerate},
        {QStringLiteral("autoschedule"), QStringLiteral("autoschedule DIR [--delete]"),
         QStringLiteral("Assign employees to schedules (--delete: start from an empty schedule)"),
         runAutoschedule},
        {QStringLiteral("understaffed"), QStringLiteral("understaffed DIR"),
         QStringLiteral("Run one understaffing check and post its messages"), runUnderstaffed},
        {QStringLiteral("rotate"), QStringLiteral("rotate DIR"),
         QStringLiteral("Run one tick of shift rotation with the folder's shared settings"),
         runRotate},
        {QStringLiteral("report"),
         QStringLiteral("report DIR TEMPLATE --from DATE --to DATE [--employee ID] OUT"),
         QStringLiteral("Render a report template for the dates (yyyy-MM-dd) to a PDF, HTML, CSV "
                        "or ODT file"),
         runReport},
    };
    return commands;
}

int runCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    for (const CliCommand &c : cliCommands()) {
        if (c.name == args.first())
            return c.run(args.mid(1), out, err);
    }
    err << "rostavo-cli: unknown command \"" << args.first() << "\". Try rostavo-cli --help.\n";
    return 2;
}
