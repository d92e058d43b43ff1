#include "data/Restore.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/Backup.h"
#include "data/FolderLock.h"
#include "data/ServerArchive.h"
#include "data/Upgrade.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerLocks.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "settings/DatabaseChoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Restore {

namespace {

// Files the engine keeps beside the database while it is open. One from an archive would be
// read as the restored database's log.
bool isEngineWorkFile(const QString &name)
{
    const QString db = Database::FileName;
    for (const QString &suffix :
         {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (name.compare(db + suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return name.compare(Database::LockFolderName, Qt::CaseInsensitive) == 0;
}

} // namespace

bool flatName(const QString &entryName, QString *flat, QString *why, Target target)
{
    flat->clear();
    const auto refuse = [&](const QString &reason) {
        *why = QStringLiteral("The archive entry \"%1\" %2.").arg(entryName, reason);
        return false;
    };
    if (entryName.isEmpty())
        return refuse(QStringLiteral("has no name"));
    for (const QChar c : entryName) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return refuse(QStringLiteral("holds control characters"));
    }
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()))
        return refuse(QStringLiteral("names an absolute path"));
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return refuse(QStringLiteral("climbs out of the folder"));
        if (part.contains(QLatin1Char(':')))
            return refuse(QStringLiteral("is not a plain file name"));
    }
    if (name.endsWith(QLatin1Char('/')))
        return true; // a folder: its files come flat on their own
    const QString last = parts.last();
    if (last == QLatin1String("."))
        return refuse(QStringLiteral("is not a plain file name"));
    if (isEngineWorkFile(last))
        return refuse(QStringLiteral("is a working file of the database, not data"));
    // Unpacked into a folder, a server's dump would restore nothing while its settings file
    // switched the folder to the server; a folder's own file beside a server's tables would be
    // a stale copy that nothing reads.
    if (target == Target::Folder && last.compare(Backup::ServerDumpName, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("holds the tables of a PostgreSQL server, which are restored "
                                     "on the server with pg_restore, not into a folder"));
    if (target == Target::Server && last.compare(Database::FileName, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("holds a folder's own database file, which a folder whose "
                                     "tables are on a PostgreSQL server does not use"));
    *flat = last;
    return true;
}

bool extractFlat(const QString &archive, const QString &folder, QStringList *written,
                 QString *error, Target target)
{
    written->clear();
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("\"%1\" cannot be read as a ZIP archive (error %2).")
                     .arg(QDir::toNativeSeparators(archive))
                     .arg(zip.getZipError());
        return false;
    }

    // Every name is checked before the first byte is written.
    struct Item
    {
        QString entry, flat;
    };
    QList<Item> items;
    QSet<QString> seen;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            *error = QStringLiteral("The archive \"%1\" is damaged (error %2).")
                         .arg(QDir::toNativeSeparators(archive))
                         .arg(zip.getZipError());
            return false;
        }
        QString flat;
        if (!flatName(info.name, &flat, error, target))
            return false;
        if (info.isSymbolicLink()) {
            *error =
                QStringLiteral("The archive entry \"%1\" is a link, not a file.").arg(info.name);
            return false;
        }
        if (flat.isEmpty())
            continue;
        if (seen.contains(flat.toLower())) {
            *error = QStringLiteral("The archive holds more than one file named \"%1\".").arg(flat);
            return false;
        }
        seen.insert(flat.toLower());
        items.append({info.name, flat});
    }
    if (zip.getZipError() != 0) {
        *error = QStringLiteral("The archive \"%1\" is damaged (error %2).")
                     .arg(QDir::toNativeSeparators(archive))
                     .arg(zip.getZipError());
        return false;
    }

    for (const Item &item : items) {
        if (!zip.setCurrentFile(item.entry)) {
            *error =
                QStringLiteral("The archive entry \"%1\" cannot be found again.").arg(item.entry);
            return false;
        }
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The archive entry \"%1\" cannot be read (error %2).")
                         .arg(item.entry)
                         .arg(in.getZipError());
            return false;
        }
        QFile out(QDir(folder).filePath(item.flat));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("Cannot write \"%1\": %2")
                         .arg(QDir::toNativeSeparators(out.fileName()), out.errorString());
            return false;
        }
        char buffer[1 << 16];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0) {
                *error = QStringLiteral("The archive entry \"%1\" is damaged (error %2).")
                             .arg(item.entry)
                             .arg(in.getZipError());
                return false;
            }
            if (n == 0)
                break;
            if (out.write(buffer, n) != n) {
                *error = QStringLiteral("Cannot write \"%1\": %2")
                             .arg(QDir::toNativeSeparators(out.fileName()), out.errorString());
                return false;
            }
        }
        in.close();
        // The checksum is compared when the entry is closed.
        if (in.getZipError() != 0) {
            *error = QStringLiteral("The archive entry \"%1\" is damaged (error %2).")
                         .arg(item.entry)
                         .arg(in.getZipError());
            return false;
        }
        if (!out.flush()) {
            *error = QStringLiteral("Cannot write \"%1\": %2")
                         .arg(QDir::toNativeSeparators(out.fileName()), out.errorString());
            return false;
        }
        out.close();
        written->append(item.flat);
    }
    zip.close();
    return true;
}

} // namespace Restore

namespace {

bool looksLikeDatabase(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Replaces `target` by `source` in one step where the system allows it.
bool replaceFile(const QString &source, const QString &target, int *code, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(source).toStdString(),
                            QFile::encodeName(target).toStdString(), ec);
    if (!ec)
        return true;
    *code = ec.value();
    *error = QStringLiteral("Cannot replace \"%1\": %2")
                 .arg(QDir::toNativeSeparators(target), QString::fromStdString(ec.message()));
    return false;
}

} // namespace

// The restore of a folder whose tables are on a server, once the question is answered and this
// copy has let go of them: the server's database lock taken alone (every connected copy holds it
// shared), the archive unpacked and checked in a scratch folder, the tables from its dump, then
// the settings files. False after a message, with `r` saying what happened.
template <typename NotAll, typename ExtractError>
bool restoreServerFolder(const QString &connection, const QString &dataPath,
                         const QString &archivePath, RestoreResult &r, NotAll notAll,
                         ExtractError extractError)
{
    const QString name = QStringLiteral("rostavo-restore");
    const auto fail = [&](RestoreResult::Outcome outcome, int code, const QString &why) {
        r.outcome = outcome;
        notAll(code, why);
        return false;
    };
    try {
        ServerConnection::open(connection, name);
    } catch (const EngineError &e) {
        ServerConnection::close(name);
        return fail(RestoreResult::Outcome::CouldNotClose, e.code(), e.message());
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
        return fail(RestoreResult::Outcome::InUse, EngineCode::AccessDenied, e.message());
    }
    if (!held) {
        return fail(RestoreResult::Outcome::InUse, EngineCode::AccessDenied,
                    QStringLiteral("Another running copy of the program has the data folder "
                                   "open."));
    }

    QTemporaryDir scratch(dataPath + QStringLiteral(".restore-XXXXXX"));
    if (!scratch.isValid()) {
        extractError(QStringLiteral("Cannot write to %1.").arg(QDir::toNativeSeparators(dataPath)));
        return false;
    }
    QStringList files;
    QString why;
    if (!Restore::extractFlat(archivePath, scratch.path(), &files, &why, Restore::Target::Server)) {
        extractError(why);
        return false;
    }
    if (!files.contains(Backup::ServerDumpName)) {
        extractError(QStringLiteral("The archive holds no \"%1\": it is not a backup of a folder "
                                    "whose tables are on a server.")
                         .arg(Backup::ServerDumpName));
        return false;
    }
    // What the dump holds is checked before anything runs: a refused one changes nothing.
    const QString refused =
        ServerArchive::checkDump(connection, scratch.filePath(Backup::ServerDumpName));
    if (!refused.isEmpty()) {
        extractError(refused);
        return false;
    }
    if (!ServerArchive::restore(connection, scratch.filePath(Backup::ServerDumpName), &why))
        return fail(RestoreResult::Outcome::Incomplete, EngineCode::General, why);
    r.files << Backup::ServerDumpName;
    files.removeAll(Backup::ServerDumpName);
    for (const QString &file : files) {
        int code = 0;
        if (!replaceFile(scratch.filePath(file), dataPath + file, &code, &why))
            return fail(RestoreResult::Outcome::Incomplete, code, why);
        r.files << file;
    }
    // The tables went to this folder's server: its settings keep naming it, whichever server
    // the archive came from.
    DatabaseChoice choice;
    choice.engine = DatabaseEngine::PostgreSQL;
    choice.connection = connection;
    if (!writeDatabaseChoice(dataPath, choice, &why))
        return fail(RestoreResult::Outcome::Incomplete, EngineCode::General, why);
    return true;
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
    const auto notAll = [&](int code, const QString &detail) {
        r.code = code;
        r.detail = detail;
        prompter.error(QStringLiteral("Error:") + QString::number(code) + QLatin1Char(' ') +
                       TranslateText(QStringLiteral("Not all tables could be restored. Make sure "
                                                    "no one else is using the software.")));
    };
    const auto extractError = [&](const QString &detail) {
        r.outcome = RestoreResult::Outcome::ExtractFailed;
        r.detail = detail;
        prompter.error(TranslateText(QStringLiteral("Error in Extract.")) + QStringLiteral("\n\n") +
                       detail);
    };

    if (!server.isEmpty()) {
        if (!restoreServerFolder(server, dataPath, archivePath, r, notAll, extractError)) {
            reconnect();
            return r;
        }
    } else {
        // Every connected copy holds the folder's database lock shared; taking it alone proves
        // that none is left, and keeps new ones out until the files are in place.
        FolderLock alone(dataPath, QStringLiteral("Database"));
        bool held = false;
        try {
            held = alone.acquire(0);
        } catch (const EngineError &e) {
            r.outcome = RestoreResult::Outcome::InUse;
            notAll(EngineCode::AccessDenied, e.message());
            reconnect();
            return r;
        }
        if (!held) {
            r.outcome = RestoreResult::Outcome::InUse;
            notAll(EngineCode::AccessDenied,
                   QStringLiteral("Another running copy of the program has the data folder "
                                  "open."));
            reconnect();
            return r;
        }

        QTemporaryDir scratch(dataPath + QStringLiteral(".restore-XXXXXX"));
        if (!scratch.isValid()) {
            extractError(
                QStringLiteral("Cannot write to %1.").arg(QDir::toNativeSeparators(dataPath)));
            alone.release();
            reconnect();
            return r;
        }
        QStringList files;
        QString why;
        bool ok = Restore::extractFlat(archivePath, scratch.path(), &files, &why);
        if (ok && files.contains(Database::FileName) &&
            !looksLikeDatabase(scratch.filePath(Database::FileName))) {
            ok = false;
            why =
                QStringLiteral("\"%1\" in the archive is not a database.").arg(Database::FileName);
        }
        if (!ok) {
            extractError(why);
            alone.release();
            reconnect();
            return r;
        }

        // The database first, with the old file's log files out of the way: a log left behind
        // would be read as part of the restored file.
        if (files.removeAll(Database::FileName) > 0)
            files.prepend(Database::FileName);
        for (const QString &name : files) {
            if (name == Database::FileName) {
                for (const QString &suffix :
                     {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
                    const QString log = dataPath + Database::FileName + suffix;
                    if (QFileInfo::exists(log) && !QFile::remove(log)) {
                        r.outcome = RestoreResult::Outcome::Incomplete;
                        notAll(EACCES, QStringLiteral("Cannot remove \"%1\".")
                                           .arg(QDir::toNativeSeparators(log)));
                        alone.release();
                        reconnect();
                        return r;
                    }
                }
            }
            int code = 0;
            if (!replaceFile(scratch.filePath(name), dataPath + name, &code, &why)) {
                r.outcome = RestoreResult::Outcome::Incomplete;
                notAll(code, why);
                alone.release();
                reconnect();
                return r;
            }
            r.files << name;
        }
        alone.release();
    }

    // An archive of an older version comes up to the current layout, as it would at a start.
    if (!server.isEmpty() || QFileInfo::exists(dm.DB.filePath())) {
        reconnect();
        UpgradeDatabase(dm);
    }
    // The settings object would otherwise write its older values back over the restored file.
    if (r.files.contains(QStringLiteral("Rostavo.Ini"))) {
        try {
            dm.config().ReadSharedSettings();
        } catch (const std::exception &) {
            // Unreadable values keep their defaults, as at a start.
        }
    }
    // Edits recorded before the restore refer to rows of the data that is gone.
    dm.noteScheduleRewritten();
    r.outcome = RestoreResult::Outcome::Restored;
    prompter.information(TranslateText(QStringLiteral("Data restored.")));
    return r;
}
