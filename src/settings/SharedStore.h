#pragma once

#include "data/engine/TableDef.h"
#include "settings/SettingKeys.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

// Where the shared settings of a data folder are kept, and the lock that their writers and the
// rotation tick take.
//
// A folder of its own keeps them in its Rostavo.Ini, under the folder's settings lock
// (FolderLock::SharedSettings), and its log-in switch in rostavo.sec. A folder whose tables are on
// a PostgreSQL server keeps them in the program's table "SharedSettings" there, so every folder
// that names that server shares one business: its shared options, the rotation date and the lock
// of the rotation tick (an advisory lock of the server), and the log-in switch. Its Rostavo.Ini
// then holds only where the tables are ([Database]). Dates and times are kept there as yyyy-MM-dd
// and HH:mm:ss, so copies in other locales read them alike.
namespace SharedStore {

// The layout of the server's table: one row per key (Section, Name) and its text.
const TableDef &serverTable();
// The section and key of the log-in switch in that table ("1" on, "0" off).
extern const char *const SecuritySection;
extern const char *const SecurityKey;

// Whether the folder (ending in a separator) keeps its shared settings on a server.
bool onServer(const QString &dataPath);

// The shared settings of a folder as they are now: keys read with text(), set with setText() and
// written, the set ones alone, with save().
class Texts : public SettingKeys::Storage
{
public:
    // False with `error` set when they could not be written.
    virtual bool save(QString *error) = 0;
};
// Throws SettingsError when they cannot be read (the file, or the server, cannot be reached).
// A server that holds no settings yet takes the folder's own first (a folder that an earlier
// version moved to the server), and the folder's Rostavo.Ini keeps only [Database].
std::unique_ptr<Texts> load(const QString &dataPath);

// The lock of a folder's shared settings, held while the object lives.
class Lock
{
public:
    virtual ~Lock() = default;
};
// Takes the lock, waiting up to `timeoutMs`; null when another holder kept it all that time.
// Throws EngineError when it cannot be taken at all (a lock file that cannot be made, a server
// that cannot be reached).
std::unique_ptr<Lock> lock(const QString &dataPath, int timeoutMs);

// When a folder moves to the server whose connection `server` is (inside the copy's
// transaction): its shared keys and log-in switch go into the server's table, which must exist,
// replacing what the server held for them.
void copyFolderSettings(QSqlDatabase &server, const QString &dataPath);
// The same on a connection of its own, in one transaction (a folder whose new tables on the
// server were just made). Throws EngineError.
void copyFolderSettings(const QString &connection, const QString &dataPath);
// Then its Rostavo.Ini keeps only where the tables are: the shared keys are taken out. False with
// `error` set when the file could not be written.
bool stripFolderSettings(const QString &dataPath, QString *error);

// A folder restored from an archive made before the shared settings were kept on the server:
// the server's table goes, and is made again from the folder's restored Rostavo.Ini and
// rostavo.sec (as for a folder an earlier version moved there). False with `error` set.
bool retakeFolderSettings(const QString &dataPath, QString *error);

} // namespace SharedStore
