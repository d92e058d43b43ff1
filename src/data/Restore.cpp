#include "data/Restore.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/Backup.h"
#include "data/ServerArchive.h"
#include "data/Upgrade.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/FolderLock.h"
#include "data/engine/ServerCatalog.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerLocks.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "settings/DatabaseChoice.h"
#include "settings/Security.h"
#include "settings/SharedStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

namespace {

// Whether a security flag file asks for log-in (its first record's flag byte).
bool asksForLogin(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray record = f.read(kSecurityRecordSize);
    return record.size() == kSecurityRecordSize && record.at(5) != 0;
}

// The archive's log-in switch goes in where the folder has none, or where the archive asks for
// log-in and the folder does not: a folder that asked for log-in before a disaster asks after the
// restore, and no archive turns it off.
void chooseSecurityFile(QStringList &files, const QString &scratch, const QString &dataPath)
{
    if (!files.contains(Backup::SecurityFileName))
        return;
    const QString folders = dataPath + Backup::SecurityFileName;
    if (!QFileInfo::exists(folders))
        return;
    if (asksForLogin(QDir(scratch).filePath(Backup::SecurityFileName)) && !asksForLogin(folders))
        return;
    files.removeAll(Backup::SecurityFileName);
}

QString noSafetyCopyText(const QString &why)
{
    return TranslateText(QStringLiteral("The data in the folder could not be saved before the "
                                        "restore, so nothing was restored.")) +
           QStringLiteral("\n\n") + why;
}

// What a placement that failed left, in words.
QString placementFailure(const Restore::Placement &p, const QString &aside)
{
    if (p.placed.isEmpty() && p.keptAside.isEmpty()) {
        return p.why + QLatin1Char(' ') +
               TranslateText(QStringLiteral("Nothing was restored: the folder is as it was."));
    }
    QString text = p.why;
    if (!p.placed.isEmpty())
        text += QLatin1Char(' ') +
                TranslateText(QStringLiteral("These files are the archive's now: %1."))
                    .arg(p.placed.join(QStringLiteral(", ")));
    if (!p.keptAside.isEmpty())
        text += QLatin1Char(' ') +
                TranslateText(QStringLiteral("The folder's own %1 could not be put back and "
                                             "are kept in %2."))
                    .arg(p.keptAside.join(QStringLiteral(", ")), QDir::toNativeSeparators(aside));
    return text;
}

struct Reporters
{
    std::function<void(int code, const QString &detail)> notAll;
    std::function<void(const QString &detail)> extractError;
};

// Saves what the folder holds now; false (after the message) when that cannot be done.
bool takeSafetyCopy(TDM &dm, RestoreResult &r, const QStringList &replaced = QStringList())
{
    const Backup::Result safety = dm.safetyBackup(Backup::Kind::BeforeRestore, replaced);
    if (!safety.ok) {
        r.outcome = RestoreResult::Outcome::NoSafetyCopy;
        r.detail = safety.error;
        dm.prompter().error(noSafetyCopyText(safety.error));
        return false;
    }
    r.safetyCopy = safety.archivePath;
    return true;
}

// Puts the files in place (and runs `finish`); false after the message when that failed.
bool place(RestoreResult &r, const Reporters &say, const QString &dataPath, QTemporaryDir &scratch,
           const QStringList &files, const Restore::Finish &finish = {})
{
    const QString aside = scratch.filePath(QStringLiteral("replaced"));
    QDir().mkpath(aside);
    const Restore::Placement p =
        Restore::placeFiles(dataPath, scratch.path(), files, aside, {}, finish);
    if (p.ok) {
        r.files = p.placed;
        return true;
    }
    r.outcome = RestoreResult::Outcome::Incomplete;
    r.folderAsBefore = p.placed.isEmpty() && p.keptAside.isEmpty();
    // Files that did not come back stay where the message says they are.
    if (!p.keptAside.isEmpty())
        scratch.setAutoRemove(false);
    say.notAll(p.code ? p.code : EIO, placementFailure(p, aside));
    return false;
}

// The restore of a folder whose tables are on a server, once the question is answered and this
// copy has let go of them: the server's database lock taken alone (every connected copy holds it
// shared), the archive unpacked and checked in a scratch folder, the server's tables saved, then
// the settings files put in place and the tables restored from the dump, all or none.
bool restoreServerFolder(TDM &dm, const QString &connection, const QString &dataPath,
                         const QString &archivePath, RestoreResult &r, const Reporters &say)
{
    const QString name = QStringLiteral("rostavo-restore");
    const auto inUse = [&](const QString &why) {
        r.outcome = RestoreResult::Outcome::InUse;
        say.notAll(EngineCode::AccessDenied, why);
        return false;
    };
    try {
        ServerConnection::open(connection, name);
    } catch (const EngineError &e) {
        ServerConnection::close(name);
        r.outcome = RestoreResult::Outcome::CouldNotClose;
        say.notAll(e.code(), e.message());
        return false;
    }
    struct Closer
    {
        QString name;
        ~Closer() { ServerConnection::close(name); }
    } closer{name};
    ServerLock alone(name, QString());
    bool held = false;
    try {
        held = alone.tryLock(EngineLock::TableByte, true);
    } catch (const EngineError &e) {
        return inUse(e.message());
    }
    if (!held) {
        return inUse(QStringLiteral("Another running copy of the program has the data folder "
                                    "open."));
    }

    QTemporaryDir scratch(dataPath + QStringLiteral(".restore-XXXXXX"));
    if (!scratch.isValid()) {
        say.extractError(
            QStringLiteral("Cannot write to %1.").arg(QDir::toNativeSeparators(dataPath)));
        return false;
    }
    QStringList files;
    QString why;
    if (!Restore::extractFlat(archivePath, scratch.path(), &files, &why, Restore::Target::Server,
                              Restore::folderNameCase(dataPath))) {
        say.extractError(why);
        return false;
    }
    if (!files.contains(Backup::ServerDumpName)) {
        say.extractError(QStringLiteral("The archive holds no \"%1\": it is not a backup of a "
                                        "folder whose tables are on a server.")
                             .arg(Backup::ServerDumpName));
        return false;
    }
    const QString dump = scratch.filePath(Backup::ServerDumpName);
    why = Restore::checkServerDump(dump);
    // What the dump holds, before anything runs: the program's tables alone.
    if (why.isEmpty())
        why = ServerArchive::checkDump(connection, dump);
    if (!why.isEmpty()) {
        say.extractError(why);
        return false;
    }
    files.removeAll(Backup::ServerDumpName);
    why = Restore::folderInTheWay(dataPath, files);
    if (!why.isEmpty()) {
        say.extractError(why);
        return false;
    }
    chooseSecurityFile(files, scratch.path(), dataPath);
    // The tables go to this folder's server: its settings keep naming it, whichever server the
    // archive came from.
    if (files.contains(QStringLiteral("Rostavo.Ini"))) {
        DatabaseChoice choice;
        choice.engine = DatabaseEngine::PostgreSQL;
        choice.connection = connection;
        if (!writeDatabaseChoice(scratch.path() + QLatin1Char('/'), choice, &why)) {
            say.extractError(why);
            return false;
        }
    }
    // A database that holds none of the program's tables (a new one, after a server was lost)
    // has nothing of ours to save first.
    bool anyOfOurs = false;
    {
        QSqlDatabase c = QSqlDatabase::database(name, false);
        for (const QString &t : ServerArchive::programTables())
            anyOfOurs = anyOfOurs || ServerCatalog::tableExists(c, t);
    }
    if (anyOfOurs && !takeSafetyCopy(dm, r))
        return false;
    QStringList restoredTables;
    QString grantsLost;
    const bool ok = place(r, say, dataPath, scratch, files, [&](int *code, QString *failed) {
        if (ServerArchive::restore(connection, dump, failed, &restoredTables, &grantsLost))
            return true;
        *code = EngineCode::General;
        return false;
    });
    if (!ok)
        return false;
    r.files.prepend(Backup::ServerDumpName);
    if (!grantsLost.isEmpty())
        dm.prompter().error(grantsLost);
    // An archive made before the shared settings were kept on the server has them in its
    // Rostavo.Ini and rostavo.sec: they are the business's again, as the rest of the archive.
    if (!restoredTables.contains(Database::SharedSettingsTable)) {
        QString why;
        if (!SharedStore::retakeFolderSettings(dataPath, &why)) {
            dm.prompter().error(QStringLiteral("The tables were restored, but the archive's "
                                               "shared settings could not be put on the "
                                               "server: %1")
                                    .arg(why));
        }
    }
    return true;
}

// The restore of a folder's own file, once the question is answered and the database closed:
// the folder taken alone, the archive unpacked and checked in a scratch folder, the folder's data
// saved, then the files put in place, all or none.
bool restoreFileFolder(TDM &dm, const QString &dataPath, const QString &archivePath,
                       RestoreResult &r, const Reporters &say)
{
    // Every connected copy holds the folder's database lock shared; taking it alone proves that
    // none is left, and keeps new ones out until the files are in place.
    FolderLock alone(dataPath, QStringLiteral("Database"));
    bool held = false;
    try {
        held = alone.acquire(0);
    } catch (const EngineError &e) {
        r.outcome = RestoreResult::Outcome::InUse;
        say.notAll(EngineCode::AccessDenied, e.message());
        return false;
    }
    if (!held) {
        r.outcome = RestoreResult::Outcome::InUse;
        say.notAll(EngineCode::AccessDenied,
                   QStringLiteral("Another running copy of the program has the data folder "
                                  "open."));
        return false;
    }

    QTemporaryDir scratch(dataPath + QStringLiteral(".restore-XXXXXX"));
    if (!scratch.isValid()) {
        say.extractError(
            QStringLiteral("Cannot write to %1.").arg(QDir::toNativeSeparators(dataPath)));
        return false;
    }
    QStringList files;
    QString why;
    if (!Restore::extractFlat(archivePath, scratch.path(), &files, &why, Restore::Target::Folder,
                              Restore::folderNameCase(dataPath))) {
        say.extractError(why);
        return false;
    }
    // An archive it cannot use is refused before anything changes.
    if (!files.contains(Database::FileName)) {
        say.extractError(QStringLiteral("The archive holds no database (%1): it is not a backup "
                                        "of a data folder.")
                             .arg(Database::FileName));
        return false;
    }
    why = Restore::checkDatabase(scratch.filePath(Database::FileName));
    if (why.isEmpty())
        why = Restore::folderInTheWay(dataPath, files);
    if (!why.isEmpty()) {
        say.extractError(why);
        return false;
    }
    chooseSecurityFile(files, scratch.path(), dataPath);
    // The tables go into the folder's own file: restored settings that name a server (a server
    // folder's, zipped by hand) would leave the restored database unread.
    if (files.contains(QStringLiteral("Rostavo.Ini"))) {
        DatabaseChoice archived;
        if (!readDatabaseChoice(scratch.path() + QLatin1Char('/'), &archived, &why) ||
            (archived.onServer() &&
             !writeDatabaseChoice(scratch.path() + QLatin1Char('/'), DatabaseChoice(), &why))) {
            say.extractError(why);
            return false;
        }
    }

    // What would be replaced is kept first: the program's files, and any other file of the
    // folder that an entry of the archive bears the name of.
    QStringList replaced;
    for (const QString &name : std::as_const(files)) {
        if (QFileInfo(dataPath + name).isFile())
            replaced << name;
    }
    if (!replaced.isEmpty() && !takeSafetyCopy(dm, r, replaced))
        return false;

    // The database first: it is the file that matters most.
    if (files.removeAll(Database::FileName) > 0)
        files.prepend(Database::FileName);
    const bool ok = place(r, say, dataPath, scratch, files);
    alone.release();
    return ok;
}

// The question before a server folder's restore names what it replaces: the program's tables in
// one database of one server.
QString serverRestoreQuestion(Database &db, const QString &dataPath)
{
    QString where;
    try {
        if (db.isConnected()) {
            where = ServerConnection::describe(db.sqlDatabase());
        } else {
            ServerSession session(db.server());
            where = ServerConnection::describe(session.db());
        }
    } catch (const EngineError &) {
        // Not reachable now: the restore says so after the question.
        where = TranslateText(QStringLiteral("the server")) + QLatin1Char(' ') +
                ServerConnection::masked(db.server());
    }
    return TranslateText(QStringLiteral("Are you sure you want to overwrite the program's tables "
                                        "in")) +
           QLatin1Char(' ') + where + QStringLiteral(" (") +
           TranslateText(QStringLiteral("data folder")) + QLatin1Char(' ') + dataPath +
           QStringLiteral(") ") + TranslateText(QStringLiteral("with this archived data?"));
}

} // namespace

RestoreResult RestoreData(TDM &dm, const QString &archivePath)
{
    RestoreResult r;
    Prompter &prompter = dm.prompter();
    const QString dataPath = dm.config().DataPath;
    if (!QFileInfo(archivePath).isFile()) {
        r.outcome = RestoreResult::Outcome::NoArchive;
        r.detail = QStringLiteral("There is no archive \"%1\".")
                       .arg(QDir::toNativeSeparators(archivePath));
        return r;
    }
    const QString server = dm.DB.server();
    const QString question =
        !server.isEmpty() ? serverRestoreQuestion(dm.DB, dataPath)
                          : TranslateText(QStringLiteral(
                                "Are you sure you want to overwrite your existing data in")) +
                                QLatin1Char(' ') + dataPath + QLatin1Char(' ') +
                                TranslateText(QStringLiteral("with this archived data?"));
    if (prompter.taskDialog(QStringLiteral("Confirm Overwrite"), QStringLiteral("Overwrite data"),
                            question, Prompter::Buttons::YesNo,
                            Prompter::Icon::Question) != Prompter::Yes) {
        r.outcome = RestoreResult::Outcome::Declined;
        return r;
    }

    WaitCursorGuard wait(dm.cursor());
    // The safety copies taken on the way (before the restore, before the upgrade of an older
    // archive) prune the oldest ones, never the archive being restored.
    struct Spare
    {
        TDM &dm;
        ~Spare() { dm.setSparedArchive(QString()); }
    } spare{dm};
    dm.setSparedArchive(archivePath);
    try {
        dm.DB.disconnect();
    } catch (const std::exception &e) {
        r.outcome = RestoreResult::Outcome::CouldNotClose;
        r.detail = QString::fromLocal8Bit(e.what());
        prompter.error(TranslateText(QStringLiteral("Could not close database, data files may be "
                                                    "open.")));
        return r;
    }

    // Whatever happens below, the program goes on with a connected database.
    const auto reconnect = [&]() {
        try {
            dm.DB.connect();
        } catch (const EngineError &) {
            // Reported by the next table that opens.
        }
    };
    Reporters say;
    say.notAll = [&](int code, const QString &detail) {
        r.code = code;
        r.detail = detail;
        QString text = QStringLiteral("Error:") + QString::number(code) + QLatin1Char(' ') +
                       TranslateText(QStringLiteral("Not all tables could be restored. Make sure "
                                                    "no one else is using the software."));
        if (!detail.isEmpty())
            text += QStringLiteral("\n\n") + detail;
        prompter.error(text);
    };
    say.extractError = [&](const QString &detail) {
        r.outcome = RestoreResult::Outcome::ExtractFailed;
        r.detail = detail;
        prompter.error(TranslateText(QStringLiteral("Error in Extract.")) + QStringLiteral("\n\n") +
                       detail);
    };

    const bool restored = server.isEmpty()
                              ? restoreFileFolder(dm, dataPath, archivePath, r, say)
                              : restoreServerFolder(dm, server, dataPath, archivePath, r, say);
    if (!restored) {
        reconnect();
        return r;
    }

    // An archive of an older version comes up to the current layout, as it would at a start.
    if (!server.isEmpty() || QFileInfo::exists(dm.DB.filePath())) {
        reconnect();
        UpgradeDatabase(dm);
    }
    // The settings object would otherwise write its older values back over the restored file.
    if (r.files.contains(QStringLiteral("Rostavo.Ini"))) {
        try {
            // Its time may be older than the file it replaced: read it whatever its time says.
            dm.config().ReadSharedSettings(TConfig::SharedRead::Always);
        } catch (const std::exception &) {
            // Unreadable values keep their defaults, as at a start.
        }
    }
    if (r.files.contains(Backup::SecurityFileName))
        dm.config().Secure.LoadSecurity(dataPath, prompter);
    // Edits recorded before the restore refer to rows of the data that is gone.
    dm.noteScheduleRewritten();
    r.outcome = RestoreResult::Outcome::Restored;
    QString done = TranslateText(QStringLiteral("Data restored."));
    if (!r.safetyCopy.isEmpty())
        done += QLatin1Char(' ') +
                TranslateText(QStringLiteral("The data it replaced was saved in %1."))
                    .arg(QDir::toNativeSeparators(r.safetyCopy));
    prompter.information(done);
    return r;
}
