#include "data/Backup.h"

#include "common/Passwords.h"
#include "data/ServerArchive.h"
#include "settings/DatabaseChoice.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace Backup {

namespace {

QString kindSuffix(Kind kind)
{
    switch (kind) {
    case Kind::User:
        break;
    case Kind::BeforeChange:
        return QStringLiteral(" before a change");
    case Kind::BeforeRestore:
        return QStringLiteral(" before restore");
    case Kind::BeforeUpgrade:
        return QStringLiteral(" before upgrade");
    }
    return QString();
}

} // namespace

QString archiveName(const QDateTime &now, Kind kind)
{
    return now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + kindSuffix(kind) +
           QStringLiteral(".zip");
}

bool isSafetyCopy(const QString &fileName)
{
    // "<moment><kind>.zip", or "<moment><kind>_<n>.zip" when two fell in one second; an archive
    // the user renamed is the user's.
    static const QRegularExpression name(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d( before a change| before restore| before "
        "upgrade)(_\\d+)?\\.zip$"));
    return name.match(QFileInfo(fileName).fileName()).hasMatch();
}

int pruneSafetyCopies(const QString &dataPath, int keep, const QString &spared)
{
    if (keep < 1)
        return 0;
    QDir dir(dataPath + QStringLiteral("Backup"));
    const QFileInfo sparedFile(spared);
    // Their names begin with the moment, so the names sort oldest first.
    QStringList copies;
    for (const QString &name : dir.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        if (isSafetyCopy(name) && (spared.isEmpty() || QFileInfo(dir.filePath(name)) != sparedFile))
            copies << name;
    }
    int deleted = 0;
    for (int i = 0; i + keep < copies.size(); ++i) {
        if (QFile::remove(dir.filePath(copies.at(i))))
            ++deleted;
    }
    return deleted;
}

// The snapshot's passwords that an older program left in the clear, hashed: no archive holds
// one.
static bool hashClearPasswords(const QString &snapshot, QString *error)
{
    const QString name = QStringLiteral("rostavo-backup-hash-") + QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(snapshot);
        if (!db.open()) {
            *error = db.lastError().text();
            ok = false;
        } else {
            QSqlQuery q(db);
            // An Employees table without passwords (or none at all) has nothing to hash. The
            // column is looked for first: SQLite would read a "Password" it does not have as
            // the text 'Password'.
            bool hasColumn = false;
            if (q.exec(QStringLiteral("PRAGMA table_info(\"Employees\")"))) {
                while (q.next())
                    hasColumn =
                        hasColumn || q.value(1).toString().compare(QLatin1String("Password"),
                                                                   Qt::CaseInsensitive) == 0;
            }
            q.finish();
            if (hasColumn &&
                q.exec(QStringLiteral("SELECT rowid, \"Password\" FROM \"Employees\" WHERE "
                                      "\"Password\" IS NOT NULL AND \"Password\" <> ''"))) {
                QList<QPair<qint64, QString>> clear;
                while (q.next()) {
                    const QString value = q.value(1).toString();
                    if (!isPasswordHash(value))
                        clear.append({q.value(0).toLongLong(), value});
                }
                q.finish();
                for (const auto &c : std::as_const(clear)) {
                    QSqlQuery u(db);
                    // Hashed as stored, so that the same typed password lets the user in.
                    const bool prepared = u.prepare(QStringLiteral(
                        "UPDATE \"Employees\" SET \"Password\" = ? WHERE rowid = ?"));
                    u.addBindValue(hashPassword(c.second));
                    u.addBindValue(c.first);
                    if (!prepared || !u.exec()) {
                        *error = u.lastError().text();
                        ok = false;
                        break;
                    }
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Lets SQLite itself write the copy, which gives one consistent state even while the program uses
// the database, including changes still in a write-ahead log that a plain file copy would miss.
// The target must not exist yet with content, or VACUUM INTO fails.
static bool snapshotDatabase(const QString &dbFile, const QString &target, QString *error)
{
    // Connection names are shared by the whole process, and adding one that exists would replace
    // it, so each snapshot gets a name of its own.
    const QString name = QStringLiteral("rostavo-backup-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        // Opened for reading only, so the live file cannot be changed from here; a lock held by
        // another connection is waited for up to 10000 milliseconds.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(target);
            ok = q.exec();
            if (!ok)
                *error = q.lastError().text();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// In each pair the first part is the name inside the archive and the second the file to read. It
// stops at the first failure and may leave an incomplete archive at zipPath, which the caller has
// to discard.
bool writeFlatZip(const QString &zipPath, const QList<QPair<QString, QString>> &entryAndFile,
                  QString *error)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdCreate)) {
        *error = QStringLiteral("Cannot create %1 (error %2).").arg(zipPath).arg(zip.getZipError());
        return false;
    }
    for (const auto &ef : entryAndFile) {
        QFile in(ef.second);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot read %1: %2").arg(ef.second, in.errorString());
            zip.close();
            return false;
        }
        QuaZipFile out(&zip);
        QuaZipNewInfo info(ef.first, ef.second);
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, 9)) {
            *error = QStringLiteral("Cannot add %1 to %2 (error %3).")
                         .arg(ef.first, zipPath)
                         .arg(out.getZipError());
            zip.close();
            return false;
        }
        // Copies in pieces of 1 << 20 = 1048576 bytes, so a large database is not held in memory;
        // a file of 2.5 MiB takes three rounds.
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (out.write(chunk) != chunk.size()) {
                *error = QStringLiteral("Cannot write %1: %2").arg(zipPath, out.errorString());
                out.close();
                zip.close();
                return false;
            }
        }
        // Closing flushes the last compressed data, so an error such as a full disk may show up
        // only now and has to be asked for afterwards.
        out.close();
        if (out.getZipError() != 0) {
            *error =
                QStringLiteral("Cannot write %1 (error %2).").arg(zipPath).arg(out.getZipError());
            zip.close();
            return false;
        }
    }
    // The zip's central directory is written on closing. Without it the archive cannot be read, so
    // the error is checked once more before success is reported.
    zip.close();
    if (zip.getZipError() != 0) {
        *error = QStringLiteral("Cannot write %1 (error %2).").arg(zipPath).arg(zip.getZipError());
        return false;
    }
    return true;
}

// An archive that cannot be opened gives an empty list, the same as one without entries.
QStringList entryNames(const QString &zipPath)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    QStringList names = zip.getFileNameList();
    zip.close();
    return names;
}

// The search path wins; after it come the versioned PostgreSQL folders, newest first. An empty
// string means the program was not found.
QString serverProgram(const QString &name)
{
    const QString inPath = QStandardPaths::findExecutable(name);
    if (!inPath.isEmpty())
        return inPath;
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Compares as numbers, since as text "9" would come before "16" in descending order. A name
    // that is not a whole number, such as "9.6", converts to 0 and is tried last.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString p = lib.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    return QString();
}

Result backupDataFolder(const QString &dataPath, const QDateTime &now, Kind kind,
                        int keepSafetyCopies, const QString &spared, const QStringList &alsoKept)
{
    Result r;
    r.errorCode = -1;
    const QString backupDir = dataPath + QStringLiteral("Backup");
    if (!QDir().mkpath(backupDir)) {
        r.error = QStringLiteral("Invalid data path: %1Backup.").arg(dataPath);
        return r;
    }

    QString base = archiveName(now, kind);
    QString target = backupDir + QLatin1Char('/') + base;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        base = now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + kindSuffix(kind) +
               QStringLiteral("_%1.zip").arg(n);
        target = backupDir + QLatin1Char('/') + base;
    }

    QTemporaryDir scratch(backupDir + QStringLiteral("/.snapshot-XXXXXX"));
    if (!scratch.isValid()) {
        r.error = QStringLiteral("Cannot write to %1.").arg(backupDir);
        return r;
    }

    QList<QPair<QString, QString>> entries;
    DatabaseChoice choice;
    if (!readDatabaseChoice(dataPath, &choice, &r.error))
        return r;
    const QString dbFile = dataPath + QStringLiteral("Rostavo.db");
    if (choice.onServer()) {
        // The tables are on the server: its dump stands in for the file (which may be a stale
        // copy left by the move and is not backed up).
        const QString snap = scratch.filePath(ServerDumpName);
        if (!ServerArchive::dump(choice.connection, snap, &r.error))
            return r;
        entries.append({ServerDumpName, snap});
    } else if (QFileInfo::exists(dbFile)) {
        const QString snap = scratch.filePath(QStringLiteral("Rostavo.db"));
        if (!snapshotDatabase(dbFile, snap, &r.error) || !hashClearPasswords(snap, &r.error)) {
            // A restore is how a folder whose database was destroyed comes back: what it
            // replaces is kept as it lies, since no snapshot can read it. The folder is the
            // restore's alone, so nothing writes to the file meanwhile.
            QFile::remove(snap);
            if (kind != Kind::BeforeRestore || !QFile::copy(dbFile, snap))
                return r;
            r.error.clear();
        }
        entries.append({QStringLiteral("Rostavo.db"), snap});
    }
    // The settings and the log-in switch: a folder restored from the archive asks for log-in
    // as it did.
    for (const QString &name : {QStringLiteral("Rostavo.Ini"), SecurityFileName}) {
        const QString file = dataPath + name;
        if (QFileInfo::exists(file))
            entries.append({name, file});
    }
    for (const QString &name : alsoKept) {
        const QString file = dataPath + name;
        const bool known = std::any_of(entries.cbegin(), entries.cend(),
                                       [&](const auto &e) { return e.first == name; });
        if (!known && QFileInfo(file).isFile())
            entries.append({name, file});
    }

    const QString partial = scratch.filePath(QStringLiteral("archive.zip"));
    if (!writeFlatZip(partial, entries, &r.error))
        return r;
    if (!QFile::rename(partial, target)) {
        r.error = QStringLiteral("Cannot write %1.").arg(target);
        return r;
    }
    r.ok = true;
    r.errorCode = 0;
    r.archivePath = target;
    if (kind != Kind::User)
        pruneSafetyCopies(dataPath, keepSafetyCopies, spared);
    return r;
}

} // namespace Backup
