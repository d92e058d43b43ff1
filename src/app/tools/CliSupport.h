#pragma once

#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/SeedData.h"
#include "data/Upgrade.h"
#include "data/engine/EngineError.h"
#include "data/fDM.h"
#include "settings/Config.h"

#include <QDate>
#include <QString>
#include <QTextStream>

#include <exception>
#include <memory>

struct CliCall;

// What the commands of rostavo-cli share: opening a data folder as the program opens it, and
// turning failures into messages and exit codes.
namespace CliSupport {

// The folder as the user reads it, in the system's separators.
QString nativeFolder(const QString &dir);
// The folder's absolute path, ending in a separator.
QString folderPath(const QString &dir);
// A date argument: yyyy-MM-dd; invalid otherwise.
QDate dateArgument(const QString &text);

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
// first as the program does at its start (unless `upgrade` is off: a backup takes the folder as it
// is); null after a message on `err`. Without `connect` the folder need not hold a database yet
// (a restore brings one).
std::unique_ptr<Session> openSession(const QString &path, QTextStream &err, bool connect = true,
                                     bool upgrade = true, Tables tables = Tables::AsSettingsSay);

// Opens the data folder `dir` of a command: refused (exit code 1 in *rc, after a message) when
// its settings cannot be read or it holds no database with the program's tables.
std::unique_ptr<Session> openFolder(const QString &dir, QTextStream &err, int *rc,
                                    bool upgrade = true);

// Creates a new data folder, optionally filled with rows; refuses when one is there already, and
// when the folder's settings keep its tables on a server (rows made for the folder would go
// nowhere, or into a live business) or cannot say where they are.
int createFolder(const QString &dir, const QList<SeedRow> &rows, QTextStream &err);
// Fills the weekly template of a new demo folder with the assign command, as "Assign Employees
// to Schedule" would. The number of placements, or -1 after a message (the new database is taken
// away again, as a half-made folder is no use).
int assignDemo(const QString &dir, QTextStream &err);

} // namespace CliSupport
