#pragma once

#include <QString>
#include <QStringList>

class TDM;

// Restoring a backup archive over a data folder.
namespace Restore {

// The flat file name an archive entry unpacks to: its last path component. Folder names inside
// the archive are dropped; a folder entry gives an empty name (nothing to unpack). A name that is
// not plain (absolute, a drive, "..", control characters, the engine's own working files next to
// the database) is refused with `why` set.
// For a folder on a server the server's dump is data and the folder's own database file is
// refused; for a folder of its own, the other way round.
enum class Target { Folder, Server };
bool flatName(const QString &entryName, QString *flat, QString *why,
              Target target = Target::Folder);

// Unpacks every file entry of `archive` flat into `folder` (which must exist), after checking
// every entry first: a refused name, a link, two entries unpacking to one name or an unreadable
// archive stop it before anything is written. Returns the names written; on a failure `error` is
// set and files already written to `folder` stay (callers unpack into a scratch folder).
bool extractFlat(const QString &archive, const QString &folder, QStringList *written,
                 QString *error, Target target = Target::Folder);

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
        Incomplete,    // some files could not be put in place
    };
    Outcome outcome = Outcome::NoArchive;
    int code = 0;      // InUse, Incomplete: the error number shown
    QString detail;    // what went wrong, for the command line
    QStringList files; // Restored: the files put in place
    bool ok() const { return outcome == Outcome::Restored; }
};

// The restore step of "Re&store Data" and `rostavo-cli restore`: asks "Confirm Overwrite", closes
// the data module's database, and unpacks the archive flat over the data folder. Refused, touching
// nothing, while another running copy (or another connection of this one) has the folder's
// database open. The archive is unpacked and checked in a scratch folder first and only then moved
// into place; the database's leftover log files go with the old database, so the next connection
// reads the restored file. Afterwards the database is connected again, brought up to the current
// layout (an archive of an older version), a restored shared settings file is read, and the
// schedule counts as rewritten (TDM::noteScheduleRewritten: undo stacks drop their edits). Every
// outcome is reported through the data module's prompter. The caller reopens the data sets it
// shows (they were closed with the database).
RestoreResult RestoreData(TDM &dm, const QString &archivePath);
