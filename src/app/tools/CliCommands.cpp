#include "app/tools/CliCommands.h"

#include "app/tools/CliRunners.h"
#include "app/tools/CliSupport.h"

#include "calendar/CalendarExport.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "csv/CsvExport.h"
#include "csv/CsvImport.h"
#include "data/Backup.h"
#include "data/Restore.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/Upgrade.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "reports/ReportExport.h"
#include "reports/ReportRun.h"
#include "reports/ReportTemplate.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/PlacementExplanation.h"
#include "scheduling/ShiftRotation.h"
#include "scheduling/StaffMessages.h"
#include "settings/Config.h"
#include "settings/DatabaseChoice.h"
#include "support/logic/HttpDownload.h"
#include "support/logic/VersionCheck.h"
#include "timeclock/TimeClock.h"

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Cli {

// init DIR [--demo]: a new data folder holding Rostavo.db with the empty tables, or the demo café.
int runInit(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList rest = args;
    const bool demo = rest.removeAll(QStringLiteral("--demo")) > 0;
    QString server;
    const int at = rest.indexOf(QStringLiteral("--server"));
    if (at >= 0) {
        if (at + 1 >= rest.size()) {
            err << "Usage: rostavo-cli init DIR [--server CONNECTION] [--demo]\n";
            return 2;
        }
        server = rest.at(at + 1);
        rest.remove(at, 2);
    }
    if (rest.size() != 1 || rest.first().startsWith(QLatin1Char('-'))) {
        err << "Usage: rostavo-cli init DIR [--server CONNECTION] [--demo]\n";
        return 2;
    }
    const QString dir = rest.first();
    if (at >= 0)
        return initOnServer(dir, server, demo, out, err);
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
            const QString text = optionValue(args, i, ok);
            if (!ok)
                return qint64(-1);
            bool isNumber = false;
            const qint64 v = text.toLongLong(&isNumber);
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

// punch DIR EMPLOYEE in|out: the time clock without its window, with its checks: punching in only
// while clocked out and within the punch-in window, punching out only while clocked in.
int runPunch(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("punch DIR EMPLOYEE in|out [--now|--scheduled-end]");
    const QString how = args.value(3);
    if (args.size() < 3 || args.size() > 4 ||
        (args.at(2) != QLatin1String("in") && args.at(2) != QLatin1String("out")) ||
        (args.size() == 4 &&
         (args.at(2) != QLatin1String("out") ||
          (how != QLatin1String("--now") && how != QLatin1String("--scheduled-end"))))) {
        err << "Usage: rostavo-cli " << usage << "\n";
        return 2;
    }
    int rc = 0;
    auto s = openFolder({args.at(0)}, usage, {}, nullptr, err, &rc);
    if (!s)
        return rc;
    const QString employee = args.at(1);
    const bool in = args.at(2) == QLatin1String("in");
    return guarded(err, [&]() {
        Query q(s->dm->DB);
        q.setSql(
            QStringLiteral("SELECT \"EmployeeID\" FROM \"Employees\" WHERE \"EmployeeID\" = ?"));
        q.bindValue(0, employee);
        q.open();
        const bool known = q.recordCount() > 0;
        q.close();
        if (!known) {
            err << "rostavo-cli: Invalid LoginID.\n";
            return 1;
        }
        s->config.CurrentLoginID = employee;
        TimeClock clock(*s->dm);
        QDateTime at;
        // The question the window asks about a forgotten punch-out is answered on the command
        // line: without one of the two options nothing is changed.
        const QDateTime scheduledEnd = in ? QDateTime() : clock.scheduledEndOfOpenPunch();
        if (!in && how.isEmpty() && clock.punchOutLooksForgotten()) {
            err << "rostavo-cli: " << employee << " punched in at "
                << PunchTimeText(clock.clockedInSince()) << ", more than "
                << s->config.ForgottenPunchOutHours
                << " hours ago: was the punch-out forgotten? Give ";
            if (scheduledEnd.isValid())
                err << "--scheduled-end to close the punch at the end of its shift ("
                    << PunchTimeText(scheduledEnd) << "), or ";
            err << "--now to punch out now; nothing was changed.\n";
            return 1;
        }
        if (how == QLatin1String("--scheduled-end") && clock.clockedIn() &&
            !scheduledEnd.isValid()) {
            err << "rostavo-cli: No scheduled shift tells when the punch of " << employee
                << " since " << PunchTimeText(clock.clockedInSince())
                << " ended; nothing was changed.\n";
            return 1;
        }
        const TimeClock::Result result =
            in ? clock.punchIn(&at)
               : (how == QLatin1String("--scheduled-end") ? clock.punchOutAt(scheduledEnd, &at)
                                                          : clock.punchOut(&at));
        switch (result) {
        case TimeClock::Result::PunchedIn:
            out << employee << " punched in at " << PunchTimeText(at) << ".\n";
            return 0;
        case TimeClock::Result::PunchedOut:
            out << employee << " punched out at " << PunchTimeText(at) << ".\n";
            return 0;
        case TimeClock::Result::OutsideWindow:
            err << "rostavo-cli: " << TimeClock::outsideWindowText() << '\n';
            return 1;
        case TimeClock::Result::AlreadyIn:
            err << "rostavo-cli: " << employee << " is clocked in since "
                << PunchTimeText(clock.clockedInSince()) << "; nothing was changed.\n";
            return 1;
        case TimeClock::Result::NotIn:
            err << "rostavo-cli: " << employee << " is not clocked in; nothing was changed.\n";
            return 1;
        case TimeClock::Result::BadEndTime:
        case TimeClock::Result::Unavailable:
            break;
        }
        return 1;
    });
}

// A date argument: yyyy-MM-dd.
QDate dateArgument(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate);
}

// ics DIR EMPLOYEE FROM TO FILE: the employee's work FROM .. TO as an iCalendar file;
// ics DIR --all FROM TO FOLDER writes one file per employee into the folder.
int runIcs(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("ics DIR EMPLOYEE|--all FROM TO FILE");
    if (args.size() != 5 ||
        (args.at(1).startsWith(QLatin1String("--")) && args.at(1) != QLatin1String("--all"))) {
        err << "Usage: rostavo-cli " << usage
            << "\n  FROM and TO are dates written yyyy-MM-dd; --all writes one file per employee "
               "into the folder FILE.\n";
        return 2;
    }
    CalendarExport::Request request;
    request.everyone = args.at(1) == QLatin1String("--all");
    if (!request.everyone)
        request.employee = args.at(1);
    request.first = dateArgument(args.at(2));
    request.last = dateArgument(args.at(3));
    request.path = args.at(4);
    for (int i : {2, 3})
        if (!dateArgument(args.at(i)).isValid()) {
            err << "rostavo-cli: " << args.at(i) << " is not a date (write it yyyy-MM-dd).\n";
            return 2;
        }
    int rc = 0;
    auto s = openFolder({args.first()}, usage, {}, nullptr, err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const CalendarExport::Result result = CalendarExport::exportCalendar(*s->dm, request);
        if (!result.ok) {
            err << "rostavo-cli: " << result.message << '\n';
            return 1;
        }
        out << CalendarExport::summary(request, result) << '\n';
        return 0;
    });
}

// explain DIR EMPLOYEE DATE: one line per schedule of the employee's category, with the first
// placement rule that refuses it on that date or "would be placed".
int runExplain(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("explain DIR EMPLOYEE DATE");
    if (args.size() != 3) {
        err << "Usage: rostavo-cli " << usage << "\n  DATE is written yyyy-MM-dd.\n";
        return 2;
    }
    const QDate date = dateArgument(args.at(2));
    if (!date.isValid()) {
        err << "rostavo-cli: " << args.at(2) << " is not a date (write it yyyy-MM-dd).\n";
        return 2;
    }
    int rc = 0;
    auto s = openFolder({args.first()}, usage, {}, nullptr, err, &rc);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const PlacementExplanation::Explainer explainer(*s->dm);
        if (!explainer.hasEmployee(args.at(1))) {
            err << "rostavo-cli: There is no employee \"" << args.at(1) << "\".\n";
            return 1;
        }
        for (const PlacementExplanation::Line &line : explainer.explainDay(args.at(1), date))
            out << line.scheduleText() << '\n';
        return 0;
    });
}

// The table of the program named `name` (letter case as the schema writes it, or any other);
// empty after a message when there is none.
QString programTable(const QString &name, QTextStream &err)
{
    const TableDef *def = Schema::table(name);
    if (!def) {
        err << "rostavo-cli: there is no table \"" << name << "\"; the tables are "
            << Schema::tableNames().join(QStringLiteral(", ")) << ".\n";
        return QString();
    }
    return def->name;
}

// export DIR TABLE FILE [--encoding NAME]: the table in its primary order, in the export form.
int runExport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral("export DIR TABLE FILE [--encoding NAME]");
    CsvExportFormat format = CsvExportFormat::system();
    QStringList positional;
    bool ok = true;
    for (int i = 0; i < args.size() && ok; ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--encoding"))
            format.encoding = optionValue(args, i, ok);
        else if (a.startsWith(QLatin1Char('-')))
            ok = false;
        else
            positional << a;
    }
    if (!ok || positional.size() != 3) {
        err << "Usage: rostavo-cli " << usage << "\n";
        return 2;
    }
    int rc = 0;
    auto s = openFolder({positional.at(0)}, usage, {}, nullptr, err, &rc);
    if (!s)
        return rc;
    const QString table = programTable(positional.at(1), err);
    if (table.isEmpty())
        return 1;
    return guarded(err, [&]() {
        Table t(s->dm->DB, table);
        t.open();
        const int rows = ExportDataSetToCsv(t, positional.at(2), format);
        out << "Exported " << rows << " rows of " << table << " to "
            << QDir::toNativeSeparators(positional.at(2)) << ".\n";
        return 0;
    });
}

// The delimiter an option names: "comma", "semicolon", "tab", "space" or one character.
QChar delimiterNamed(const QString &name, bool &ok)
{
    static const QHash<QString, QChar> named{{QStringLiteral("comma"), QLatin1Char(',')},
                                             {QStringLiteral("semicolon"), QLatin1Char(';')},
                                             {QStringLiteral("tab"), QLatin1Char('\t')},
                                             {QStringLiteral("space"), QLatin1Char(' ')}};
    const QString lower = name.toLower();
    if (named.contains(lower))
        return named.value(lower);
    // The quote encloses fields, and a line break ends records: neither can separate fields.
    ok = ok && name.size() == 1 && name.at(0) != QLatin1Char('"') &&
         name.at(0) != QLatin1Char('\r') && name.at(0) != QLatin1Char('\n');
    return ok ? name.at(0) : QChar();
}

// import DIR TABLE FILE [--headers] [--delimiter C] [--encoding NAME] [--date-format F]
//        [--time-format F] [--decimal C]
int runImport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString usage =
        QStringLiteral("import DIR TABLE FILE [--headers] [--delimiter C] [--encoding NAME] "
                       "[--date-format F] [--time-format F] [--decimal C]");
    CsvImportOptions options = CsvImportOptions::system();
    QStringList positional;
    bool ok = true;
    for (int i = 0; i < args.size() && ok; ++i) {
        const QString &a = args.at(i);
        const auto valueOf = [&]() { return optionValue(args, i, ok); };
        if (a == QLatin1String("--headers")) {
            options.useHeaders = true;
        } else if (a == QLatin1String("--delimiter")) {
            const QString c = valueOf();
            options.delimiter = delimiterNamed(c, ok);
        } else if (a == QLatin1String("--encoding")) {
            options.encoding = valueOf();
        } else if (a == QLatin1String("--date-format")) {
            options.dateFormat = valueOf();
        } else if (a == QLatin1String("--time-format")) {
            options.timeFormat = valueOf();
        } else if (a == QLatin1String("--decimal")) {
            const QString c = valueOf();
            ok = ok && c.size() == 1;
            if (ok)
                options.decimalChar = c.at(0);
        } else if (a.startsWith(QLatin1Char('-'))) {
            ok = false;
        } else {
            positional << a;
        }
    }
    if (!ok || positional.size() != 3) {
        err << "Usage: rostavo-cli " << usage << "\n";
        return 2;
    }
    int rc = 0;
    auto s = openFolder({positional.at(0)}, usage, {}, nullptr, err, &rc);
    if (!s)
        return rc;
    const QString table = programTable(positional.at(1), err);
    if (table.isEmpty())
        return 1;
    return guarded(err, [&]() {
        const int rows = ImportCsvFile(s->dm->DB, table, positional.at(2), options);
        out << "Imported " << rows << " rows into " << table << " from "
            << QDir::toNativeSeparators(positional.at(2)) << ".\n";
        return 0;
    });
}

// The arguments of report, options and positional ones in any order.
struct ReportArguments
{
    QStringList positional; // DIR TEMPLATE OUT
    QString from, to, employee;
    bool ok = true;
};

ReportArguments reportArguments(const QStringList &args)
{
    ReportArguments r;
    for (int i = 0; i < args.size() && r.ok; ++i) {
        const QString &a = args.at(i);
        const auto value = [&]() { return optionValue(args, i, r.ok); };
        if (a == QLatin1String("--from"))
            r.from = value();
        else if (a == QLatin1String("--to"))
            r.to = value();
        else if (a == QLatin1String("--employee"))
            r.employee = value();
        else if (a.startsWith(QLatin1String("--")))
            r.ok = false;
        else
            r.positional << a;
    }
    return r;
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
    const ReportArguments parsed = reportArguments(args);
    const QStringList &positional = parsed.positional;
    const QString &fromText = parsed.from, &toText = parsed.to, &employee = parsed.employee;
    const bool ok = parsed.ok;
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
            q.setSql(QStringLiteral(
                "SELECT \"EmployeeID\" FROM \"Employees\" WHERE \"EmployeeID\" = ?"));
            q.bindValue(0, employee);
            q.open();
            if (q.recordCount() == 0) {
                err << "rostavo-cli: there is no employee \"" << employee << "\".\n";
                return 1;
            }
        }
        const ReportTemplate report = ReportTemplate::load(path);
        const RenderedReport rendered = RunReportTemplate(
            s->dm->DB, report, {from, to, employee, QDateTime::currentDateTime()});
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
        config.DataPath = folderPath(args.at(1));
    }
    try {
        config.ReadSharedSettings();
    } catch (const SettingsError &e) {
        err << "rostavo-cli: " << e.message() << '\n';
        return 1;
    }
    const QString file = config.UserFolder + VersionCheck::VersionFileName;
    HttpDownload download;
    download.setMaximumSize(VersionCheck::MaximumFileSize);
    if (!download.exec(config.VersionFileAddress, file)) {
        err << "rostavo-cli: " << VersionCheck::CouldNotCheckText(download.errorString()) << '\n';
        return 1;
    }
    const VersionCheck::Outcome outcome = VersionCheck::Evaluate(file);
    switch (outcome.kind) {
    case VersionCheck::Outcome::Failed:
        err << "rostavo-cli: " << VersionCheck::CouldNotCheckText(outcome.message) << '\n';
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

// backup DIR: a backup archive of the data folder, as "Backup Data" writes it; prints its path.
int runBackup(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // A folder whose tables are on a server is backed up with the server's dump; nothing opens
    // its stale file.
    if (args.size() == 1 && !args.first().startsWith(QLatin1Char('-'))) {
        const QString path = folderPath(args.first());
        DatabaseChoice choice;
        QString why;
        if (readDatabaseChoice(path, &choice, &why) && choice.onServer()) {
            const Backup::Result r = Backup::backupDataFolder(path, SystemClock().now());
            if (!r.ok) {
                err << "rostavo-cli: Error: " << r.errorCode << ' ' << r.error << '\n';
                return 1;
            }
            out << QDir::toNativeSeparators(r.archivePath) << '\n';
            return 0;
        }
    }
    int rc = 0;
    // The folder as it is: a backup before an upgrade is what makes the upgrade safe.
    auto s = openFolder(args, QStringLiteral("backup DIR"), {}, nullptr, err, &rc, false);
    if (!s)
        return rc;
    return guarded(err, [&]() {
        const Backup::Result r = Backup::backupDataFolder(s->config.DataPath, s->clock.now());
        if (!r.ok) {
            err << "rostavo-cli: Error: " << r.errorCode << ' ' << r.error << '\n';
            return 1;
        }
        out << QDir::toNativeSeparators(r.archivePath) << '\n';
        return 0;
    });
}

// restore DIR ARCHIVE: unpacks a backup archive over DIR, with the checks of "Restore Data". The
// command line is the confirmation, so its question is answered Yes. DIR may be an empty folder.
int runRestore(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 2 || args.at(0).startsWith(QLatin1Char('-')) ||
        args.at(1).startsWith(QLatin1Char('-'))) {
        err << "Usage: rostavo-cli restore DIR ARCHIVE\n";
        return 2;
    }
    const QString path = folderPath(args.at(0));
    const QString archive = QFileInfo(args.at(1)).absoluteFilePath();
    if (!QFileInfo(path).isDir()) {
        err << "rostavo-cli: " << QDir::toNativeSeparators(path) << " is not a folder.\n";
        return 1;
    }
    if (!QFileInfo(archive).isFile()) {
        err << "rostavo-cli: there is no archive " << QDir::toNativeSeparators(archive)
            << "; nothing was changed.\n";
        return 1;
    }
    DatabaseChoice choice;
    QString why;
    if (!readDatabaseChoice(path, &choice, &why)) {
        err << "rostavo-cli: " << why << '\n';
        return 1;
    }
    // The data about to be replaced is not upgraded first; the restored data is. A server
    // folder's restore needs no tables on the server yet (disaster recovery): the session
    // connects after it.
    auto s = openSession(path, err, !choice.onServer() && TDM::DataFilesPresent(path), false);
    if (!s)
        return 1;
    s->prompter.setQuestionAnswer(Prompter::Yes);
    return guarded(err, [&]() {
        const RestoreResult r = RestoreData(*s->dm, archive);
        s->dm->DB.disconnect();
        if (!r.ok()) {
            if (!r.detail.isEmpty())
                err << "rostavo-cli: " << r.detail << '\n';
            if (r.folderAsBefore)
                err << "rostavo-cli: nothing was restored.\n";
            else
                err << "rostavo-cli: the restore stopped half-way; the message above says what "
                       "is where.\n";
            return 1;
        }
        out << "Restored " << r.files.join(QStringLiteral(", ")) << " from "
            << QDir::toNativeSeparators(archive) << " into " << QDir::toNativeSeparators(path)
            << ".\n";
        if (!r.safetyCopy.isEmpty())
            out << "The data it replaced is saved in " << QDir::toNativeSeparators(r.safetyCopy)
                << ".\n";
        return 0;
    });
}

QString statusText(const TableUpgrade &t)
{
    switch (t.status) {
    case TableUpgrade::Status::Current:
        return QStringLiteral("current");
    case TableUpgrade::Status::Upgraded:
        return QStringLiteral("upgraded");
    case TableUpgrade::Status::Unknown:
        return QStringLiteral("unknown version, left alone");
    case TableUpgrade::Status::Missing:
        return QStringLiteral("not in this folder");
    case TableUpgrade::Status::Blocked:
        return QStringLiteral("blocked: ") + t.reason;
    case TableUpgrade::Status::Failed:
        return QStringLiteral("failed: ") + t.reason;
    }
    return QString();
}

// upgrade DIR: the schema upgrade alone, one line per table with its version before and after.
int runUpgrade(const QStringList &args, QTextStream &out, QTextStream &err)
{
    int rc = 0;
    auto s = openFolder(args, QStringLiteral("upgrade DIR"), {}, nullptr, err, &rc);
    if (!s)
        return rc;
    for (const TableUpgrade &t : s->upgrade.tables) {
        out << t.table.leftJustified(19) << ' ';
        if (t.status == TableUpgrade::Status::Missing)
            out << "-";
        else
            out << t.before.toString() << " -> " << t.after.toString();
        out << " (" << statusText(t) << ")\n";
    }
    if (!s->upgrade.safetyCopy.isEmpty())
        out << "The folder as it was is saved in "
            << QDir::toNativeSeparators(s->upgrade.safetyCopy) << ".\n";
    if (s->upgrade.passwordsHashed > 0)
        out << s->upgrade.passwordsHashed
            << " passwords kept in the clear are stored hashed now.\n";
    return s->upgrade.ok() ? 0 : 1;
}

} // namespace Cli

void setReportPdfWriter(ReportPdfWriter writer)
{
    Cli::pdfWriter() = std::move(writer);
}

bool wantsGuiForReport(const QStringList &args)
{
    if (args.size() < 2 || args.first() != QLatin1String("report"))
        return false;
    // OUT, wherever it stands among the options.
    const Cli::ReportArguments parsed = Cli::reportArguments(args.mid(1));
    return parsed.positional.size() == 3 &&
           parsed.positional.last().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

int runCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        Cli::printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    for (const CliCommand &c : cliCommands()) {
        if (c.name == args.first())
            return c.run(args.mid(1), out, err);
    }
    err << "rostavo-cli: unknown command \"" << args.first() << "\". Try rostavo-cli --help.\n";
    return 2;
}
