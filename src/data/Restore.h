#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDM;

// Restoring a backup archive over a data folder.
namespace Restore {

// The flat file name an archive entry unpacks to: its last path component. Folder names inside
// the archive are dropped; a folder entry gives an empty name (nothing to unpack). A name that is
// not plain (absolute, a drive, "..", control characters, the engine's own working files next to
// the database) is refused with `why` set.
// For a folder on a server the server's dump is data and the folder's own database file is
// refused; for a folder of its own, the other way round.
// `names` is how the folder's file system compares names: where it ignores letter case, the
// program's own files come by their own names whatever the archive's case ("ROSTAVO.DB" is the
// database, and checked as one).
enum class Target { Folder, Server };
bool flatName(const QString &entryName, QString *flat, QString *why, Target target = Target::Folder,
              Qt::CaseSensitivity names = Qt::CaseSensitive);

// Unpacks every file entry of `archive` flat into `folder` (which must exist), after checking
// every entry first: a refused name, a link, two entries unpacking to one name (as the folder
// compares names) or an unreadable archive stop it before anything is written. Returns the names
// written; on a failure `error` is set and files already written to `folder` stay (callers unpack
// into a scratch folder).
bool extractFlat(const QString &archive, const QString &folder, QStringList *written,
                 QString *error, Target target = Target::Folder,
                 Qt::CaseSensitivity names = Qt::CaseSensitive);

// Why `files` (flat names) cannot be put into `folder`: empty when they can. A file would replace
// a folder of that name (the Backup folder, say), which the restore would set aside and delete
// with everything in it.
QString folderInTheWay(const QString &folder, const QStringList &files);

// How the file system of `folder` compares file names (it writes a probe file to find out).
Qt::CaseSensitivity folderNameCase(const QString &folder);

// Whether a database file from an archive may replace a folder's: empty when it may, otherwise
// why not. Refused: a file that is no database, one that fails the engine's integrity check, one
// written by a newer program (a newer file format, or a table past the version this program
// knows), and one that does not hold the program's tables.
QString checkDatabase(const QString &file);
// The same for a server's dump (pg_restore reads its table of contents and its version rows):
// one it cannot read, one without the program's tables, one of a newer program.
QString checkServerDump(const QString &dump);

// Puts `files` from the folder `from` into `folder`, each old file of that name (and the
// database's log files with the database) moved into `aside` first, then runs `finish` (the
// server's tables, for a folder on a server). When a file cannot be put in place, or `finish`
// fails, what moved in goes out again and the old files come back, and the result says what
// failed. Moves are renames within one file system; a test may give its own mover.
using Mover = std::function<bool(const QString &from, const QString &to, int *code, QString *why)>;
using Finish = std::function<bool(int *code, QString *why)>;
bool moveFile(const QString &from, const QString &to, int *code, QString *why);
struct Placement
{
    bool ok = false;
    QString failed;        // the file that could not be put in place (empty: `finish` failed)
    int code = 0;          // its error number
    QString why;           // and message
    QStringList placed;    // ok: every file; failed: those that could not be taken back out
    QStringList keptAside; // failed: old files that could not come back (they stay in `aside`)
};
Placement placeFiles(const QString &folder, const QString &from, const QStringList &files,
                     const QString &aside, const Mover &mover = {}, const Finish &finish = {});

} // namespace Restore

struct RestoreResult
{
    enum class Outcome {
        Restored,
        NoArchive,     // the file does not exist; nothing asked
        Declined,      // the user did not answer Yes
        CouldNotClose, // the database could not be closed; nothing touched
        InUse,         // another running copy has the folder open; nothing touched
        ExtractFailed, // the archive could not be read or was refused; nothing touched
        Incomplete,    // a file (or the server's tables) could not be put in place: see
                       // folderAsBefore
        NoSafetyCopy,  // the data it would replace could not be saved first; nothing touched
    };
    Outcome outcome = Outcome::NoArchive;
    int code = 0;       // InUse, Incomplete: the error number shown
    QString detail;     // what went wrong, for the command line
    QStringList files;  // Restored: the files put in place
    QString safetyCopy; // the archive of the data it replaced (empty when there was none)
    // Incomplete: whether everything moved in went out again and the folder is as it was (false
    // only when even that failed; the message then names what is where).
    bool folderAsBefore = true;
    bool ok() const { return outcome == Outcome::Restored; }
};

// The restore step of "Re&store Data" and `rostavo-cli restore`: asks "Confirm Overwrite", closes
// the data module's database, and unpacks the archive flat over the data folder.
//
// Refused, touching nothing: while another running copy (or another connection of this one) has
// the folder's database open; an archive it cannot use (one without a database, or whose database
// is not the program's, is from a newer program or fails the integrity check: checkDatabase, and
// for a folder on a server checkServerDump); and when the folder's data cannot be saved first.
//
// Before anything changes, the folder's data is saved as the program's safety copy ("... before
// restore.zip" in its Backup folder, named in the closing message). The archive is unpacked and
// checked in a scratch folder first and only then moved into place (placeFiles): each file
// replaces the folder's, the old one set aside, and when one cannot be put in place, or the
// server's tables cannot be restored, what moved in goes out again and the old ones come back.
// The database's leftover log files go with the old database. The log-in switch (rostavo.sec)
// comes from the archive into a folder that has none or that does not ask for log-in while the
// archive does: a restore never turns log-in off.
//
// Afterwards the database is connected again, brought up to the current layout (an archive of an
// older version), a restored shared settings file and log-in switch are read, and the schedule
// counts as rewritten (TDM::noteScheduleRewritten: undo stacks drop their edits). Every outcome is
// reported through the data module's prompter. The caller reopens the data sets it shows (they
// were closed with the database).
RestoreResult RestoreData(TDM &dm, const QString &archivePath);
