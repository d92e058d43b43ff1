// The commands about the program and its data folders: version, init, generate, backup, restore,
// upgrade (init --server and copy-to-server are in CliServerCommands.cpp).

#include "app/tools/CliRun.h"
#include "app/tools/CliSupport.h"

#include "data/Backup.h"
#include "data/Restore.h"
#include "data/Schema.h"
#include "data/SeedData.h"
#include "data/engine/Database.h"
#include "settings/DatabaseChoice.h"
#include "support/logic/HttpDownload.h"
#include "support/logic/VersionCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

using namespace CliSupport;

namespace {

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

} // namespace

namespace CliRun {

// version [--check [DIR]]: the program's version; with --check, the maker's version file is
// fetched (from the address in DIR's shared settings, or the user's data folder's) and compared
// with this build.
int version(const CliCall &call, QTextStream &out, QTextStream &err)
{
    if (!call.has(QStringLiteral("--check"))) {
        if (!call.positional.isEmpty())
            return call.usageError(err);
        out << "Rostavo " << ROSTAVO_VERSION << " (build " << VersionCheck::BuildText << ")\n";
        return 0;
    }
    if (call.positional.size() > 1)
        return call.usageError(err);
    ConsolePrompter prompter;
    TConfig config(&prompter);
    config.Initialize();
    if (!call.positional.isEmpty())
        config.DataPath = folderPath(call.positional.first());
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

// init DIR [--server CONNECTION] [--demo]: a new data folder holding Rostavo.db with the empty
// tables, or the demo café; with --server, the tables on a server.
int init(const CliCall &call, QTextStream &out, QTextStream &err)
{
    if (call.positional.size() != 1)
        return call.usageError(err);
    const bool demo = call.has(QStringLiteral("--demo"));
    const QString dir = call.positional.first();
    if (call.has(QStringLiteral("--server")))
        return initOnServer(dir, call.value(QStringLiteral("--server")), demo, out, err);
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
int generate(const CliCall &call, QTextStream &out, QTextStream &err)
{
    bool ok = call.positional.size() == 1;
    const auto number = [&](const char *option, qint64 max, qint64 otherwise) {
        const QString name = QLatin1String(option);
        if (!call.has(name))
            return otherwise;
        bool isNumber = false;
        const qint64 v = call.value(name).toLongLong(&isNumber);
        ok = ok && isNumber && v >= 0 && v <= max;
        return v;
    };
    const int employees = int(number("--employees", 100000, -1));
    const int schedules = int(number("--schedules", 100000, -1));
    const quint32 seed = quint32(number("--seed", 0xFFFFFFFFLL, 1));
    if (!ok || employees < 0 || schedules < 0)
        return call.usageError(err);
    const QString dir = call.positional.first();
    const QList<SeedRow> rows = SeedData::generatedBusiness(employees, schedules, seed);
    const int rc = createFolder(dir, rows, err);
    if (rc == 0)
        out << "Generated " << nativeFolder(dir) << ": " << employees << " employees, " << schedules
            << " schedules, seed " << seed << " (" << rows.size() << " rows).\n";
    return rc;
}

// backup DIR: a backup archive of the data folder, as "Backup Data" writes it; prints its path.
int backup(const CliCall &call, QTextStream &out, QTextStream &err)
{
    // A folder whose tables are on a server is backed up with the server's dump; nothing opens
    // its stale file.
    if (call.positional.size() != 1)
        return call.usageError(err);
    {
        const QString path = folderPath(call.positional.first());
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
    auto s = openFolder(call.positional.first(), err, &rc, false);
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
int restore(const CliCall &call, QTextStream &out, QTextStream &err)
{
    if (call.positional.size() != 2)
        return call.usageError(err);
    const QString path = folderPath(call.positional.at(0));
    const QString archive = QFileInfo(call.positional.at(1)).absoluteFilePath();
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

// upgrade DIR: the schema upgrade alone, one line per table with its version before and after.
int upgrade(const CliCall &call, QTextStream &out, QTextStream &err)
{
    if (call.positional.size() != 1)
        return call.usageError(err);
    int rc = 0;
    auto s = openFolder(call.positional.first(), err, &rc);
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

} // namespace CliRun
