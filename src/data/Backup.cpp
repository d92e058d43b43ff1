#include "data/Backup.h"

#include "data/ServerArchive.h"
#include "settings/DatabaseChoice.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString archiveName(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".zip");
}

static bool snapshotDatabase(const QString &dbFile, const QString &target, QString *error)
{
    const QString name = QStringLiteral("rostavo-backup-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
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
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (out.write(chunk) != chunk.size()) {
                *error = QStringLiteral("Cannot write %1: %2").arg(zipPath, out.errorString());
                out.close();
                zip.close();
                return false;
            }
        }
        out.close();
        if (out.getZipError() != 0) {
            *error =
                QStringLiteral("Cannot write %1 (error %2).").arg(zipPath).arg(out.getZipError());
            zip.close();
            return false;
        }
    }
    zip.close();
    if (zip.getZipError() != 0) {
        *error = QStringLiteral("Cannot write %1 (error %2).").arg(zipPath).arg(zip.getZipError());
        return false;
    }
    return true;
}

QStringList entryNames(const QString &zipPath)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    QStringList names = zip.getFileNameList();
    zip.close();
    return names;
}

QString serverProgram(const QString &name)
{
    const QString inPath = QStandardPaths::findExecutable(name);
    if (!inPath.isEmpty())
        return inPath;
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString p = lib.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    return QString();
}

Result backupDataFolder(const QString &dataPath, const QDateTime &now)
{
    Result r;
    r.errorCode = -1;
    const QString backupDir = dataPath + QStringLiteral("Backup");
    if (!QDir().mkpath(backupDir)) {
        r.error = QStringLiteral("Invalid data path: %1Backup.").arg(dataPath);
        return r;
    }

    QString base = archiveName(now);
    QString target = backupDir + QLatin1Char('/') + base;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        base =
            now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral("_%1.zip").arg(n);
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
        if (!snapshotDatabase(dbFile, snap, &r.error))
            return r;
        entries.append({QStringLiteral("Rostavo.db"), snap});
    }
    const QString ini = dataPath + QStringLiteral("Rostavo.Ini");
    if (QFileInfo::exists(ini))
        entries.append({QStringLiteral("Rostavo.Ini"), ini});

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
    return r;
}

} // namespace Backup
