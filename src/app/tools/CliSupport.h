#pragma once

// What the commands of rostavo-cli share: folder names for messages, option values, the data
// module of a data folder, and the making of a new one.

#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/SeedData.h"
#include "data/Upgrade.h"
#include "data/engine/EngineError.h"
#include "data/fDM.h"
#include "settings/Config.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

namespace Cli {

// A folder as messages name it: absolute, with the system's separators.
QString nativeFolder(const QString &dir);
// The folder absolute, ending in a separator.
QString folderPath(const QString &dir);

// The value after the option at args[i], moving i onto it; empty with ok cleared when the option
// is the last argument.
QString optionValue(const QStringList &args, int &i, bool &ok);

// Runs a command body, turning an engine failure into a message and exit code 1.
template <typename Fn> int guarded(QTextStream &err, Fn body)
{
    try {
        return body();
    } catch (const EngineError &e) {
        err << "rostavo-cli: " << e.message() << '\n';
    } catch (const std::exception &e) {
        err << "rostavo-cli: " << e.what() << '\n';
    }
    return 1;
}

// The data module of an existing data folder, for the commands that work on one.
struct Session
{
    ConsolePrompter prompter;
    SystemClock clock;
    NullCursor cursor;
    TConfig config{&prompter};
    std::unique_ptr<TDM> dm;
    UpgradeReport upgrade; // what the opening's schema upgrade did
};

// Where a session's tables are: where the folder's settings say, or the folder's own file (a
// new folder the command has just made).
enum class Tables { AsSettingsSay, FolderFile };

// Opens the data module on `path` (ending in a separator), bringing older tables up to date
// first as the program does at its start (unless `upgrade` is off: a backup takes the folder as
// it is); null after a message on `err`. Without `connect` the folder need not hold a database
// yet (a restore brings one).
std::unique_ptr<Session> openSession(const QString &path, QTextStream &err, bool connect = true,
                                     bool upgrade = true, Tables tables = Tables::AsSettingsSay);

// Creates a new data folder, optionally filled with rows; refuses when one is there already, and
// when the folder's settings keep its tables on a server (rows made for the folder would go
// nowhere, or into a live business) or cannot say where they are.
int createFolder(const QString &dir, const QList<SeedRow> &rows, QTextStream &err);
// Fills the weekly template of a new demo folder with the assign command, as "Assign Employees
// to Schedule" would. The number of placements, or -1 after a message (the new database is taken
// away again, as a half-made folder is no use).
int assignDemo(const QString &dir, QTextStream &err);

// The data module of the data folder the arguments name (after the flags, which are taken out
// and listed in `seenFlags`); null with `rc` set (2 for a usage error, after the usage line).
std::unique_ptr<Session> openFolder(const QStringList &args, const QString &usage,
                                    const QStringList &flags, QStringList *seenFlags,
                                    QTextStream &err, int *rc, bool upgrade = true);

} // namespace Cli
