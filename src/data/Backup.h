#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Backup archives of a data folder: Backup/yyyy-MM-dd_hh-mm-ss.zip holding a consistent snapshot
// of the database as "Rostavo.db", the shared settings file "Rostavo.Ini" and the log-in switch
// "rostavo.sec", flat, level 9. For a folder whose tables are on a PostgreSQL server, the server's
// dump (pg_dump, custom format) as "Rostavo.pgdump" takes the place of "Rostavo.db". No archive
// holds a password in the clear: one the database still holds so (an older folder) is hashed in
// the snapshot.
//
// The program's own safety copies, taken before it changes many rows, restores or upgrades, are
// named for what they were taken before ("2024-05-06_10-11-12 before restore.zip"); only the
// newest of them are kept. The archives the user makes are never deleted.
namespace Backup {

inline const QString ServerDumpName = QStringLiteral("Rostavo.pgdump");
inline const QString SecurityFileName = QStringLiteral("rostavo.sec");

enum class Kind {
    User,          // Backup Data, rostavo-cli backup
    BeforeChange,  // before a cascade, Delete All Records, Replace
    BeforeRestore, // before a restore replaces the folder's data
    BeforeUpgrade, // before the schema upgrade changes a folder
};
// How many safety copies are kept when the settings say nothing.
constexpr int DefaultSafetyCopiesKept = 30;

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
// backups within one second get distinct names instead of overwriting each other. The copy
// before a restore keeps a database no snapshot can read (a destroyed file) as it lies. A safety
// copy (any kind but User) is followed by pruning the older ones down to `keepSafetyCopies` (below
// 1: all are kept), the archive `spared` (the one a restore reads) left alone. `alsoKept` names
// further files of the folder to keep beside the program's own (those a restore will replace).
Result backupDataFolder(const QString &dataPath, const QDateTime &now, Kind kind = Kind::User,
                        int keepSafetyCopies = DefaultSafetyCopiesKept,
                        const QString &spared = QString(),
                        const QStringList &alsoKept = QStringList());

// The archive name for a moment, without folder.
QString archiveName(const QDateTime &now, Kind kind = Kind::User);
// Whether an archive's file name is one of the program's safety copies.
bool isSafetyCopy(const QString &fileName);
// Deletes the oldest safety copies of `dataPath`/Backup beyond the newest `keep` ones; the user's
// own archives stay, and so does `spared`. Returns how many were deleted.
int pruneSafetyCopies(const QString &dataPath, int keep, const QString &spared = QString());

// Writes `files` (paths) into a new ZIP at `zipPath` under their plain file names, level 9.
bool writeFlatZip(const QString &zipPath, const QList<QPair<QString, QString>> &entryAndFile,
                  QString *error);

// A PostgreSQL program ("pg_dump", "pg_restore") from PATH or Debian's versioned folders (newest
// first); empty when it is not installed.
QString serverProgram(const QString &name);

// Entry names of an archive (for checks and restore).
QStringList entryNames(const QString &zipPath);

} // namespace Backup
