#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Backup archives of a data folder: Backup/yyyy-MM-dd_hh-mm-ss.zip holding a consistent snapshot
// of the database as "Rostavo.db" and the shared settings file "Rostavo.Ini", flat, level 9. For a
// folder whose tables are on a PostgreSQL server, the server's dump (pg_dump, custom format) as
// "Rostavo.pgdump" takes the place of "Rostavo.db".
namespace Backup {

inline const QString ServerDumpName = QStringLiteral("Rostavo.pgdump");

struct Result
{
    bool ok = false;
    QString archivePath;
    QString error;     // what went wrong, for the user
    int errorCode = 0; // the archive library's error number, or -1 for a file error
};

// `dataPath` ends with a separator. The snapshot is taken with SQLite's own copy of a read
// transaction, so other running copies may go on writing. The archive is written under a
// temporary name and renamed when complete, so a full disk never leaves a half archive. Two
// backups within one second get distinct names instead of overwriting each other.
Result backupDataFolder(const QString &dataPath, const QDateTime &now);

// The archive name for a moment, without folder.
QString archiveName(const QDateTime &now);

// Writes `files` (paths) into a new ZIP at `zipPath` under their plain file names, level 9.
bool writeFlatZip(const QString &zipPath, const QList<QPair<QString, QString>> &entryAndFile,
                  QString *error);

// A PostgreSQL program ("pg_dump", "pg_restore") from PATH or Debian's versioned folders (newest
// first); empty when it is not installed.
QString serverProgram(const QString &name);

// Entry names of an archive (for checks and restore).
QStringList entryNames(const QString &zipPath);

} // namespace Backup
