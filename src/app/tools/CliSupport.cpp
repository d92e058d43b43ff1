#include "app/tools/CliSupport.h"

#include "common/FolderPaths.h"
#include "data/Schema.h"
#include "data/SeedWriter.h"
#include "data/engine/Database.h"
#include "scheduling/AutoSchedule.h"
#include "settings/DatabaseChoice.h"

#include <QDir>
#include <QFileInfo>

namespace CliSupport {

QString nativeFolder(const QString &dir)
{
    return QDir::toNativeSeparators(QDir(dir).absolutePath());
}

QString folderPath(const QString &dir)
{
    return FolderPaths::withSeparator(QDir(dir).absolutePath());
}

QDate dateArgument(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate);
}

std::unique_ptr<Session> openSession(const QString &path, QTextStream &err, bool connect,
                                     bool upgrade, Tables tables)
{
    auto s = std::make_unique<Session>();
    s->config.DataPath = path;
    try {
        s->config.ReadSharedSettings();
        s->dm = std::make_unique<TDM>(s->config, Ports{&s->prompter, &s->clock, &s->cursor});
        s->dm->TimerCheckForUnderstaffedSchedules.stop();
        if (tables == Tables::FolderFile)
            s->dm->DB.setFolder(path);
        else
            TDM::attachDatabase(s->dm->DB, path);
        if (connect) {
            if (upgrade)
                s->upgrade = UpgradeDatabase(*s->dm);
            s->dm->DB.connect();
        }
    } catch (const std::exception &e) {
        err << "rostavo-cli: " << e.what() << '\n';
        return nullptr;
    }
    return s;
}

std::unique_ptr<Session> openFolder(const QString &dir, QTextStream &err, int *rc, bool upgrade)
{
    const QString path = folderPath(dir);
    DatabaseChoice choice;
    QString why;
    if (!readDatabaseChoice(path, &choice, &why)) {
        err << "rostavo-cli: " << why << '\n';
        *rc = 1;
        return nullptr;
    }
    if (!TDM::DataFilesPresent(path)) {
        err << "rostavo-cli: " << QDir::toNativeSeparators(path)
            << " is not a data folder (it holds no Rostavo.db with the program's tables).\n";
        *rc = 1;
        return nullptr;
    }
    auto s = openSession(path, err, true, upgrade);
    *rc = s ? 0 : 1;
    return s;
}

// Creates a new data folder, optionally filled with rows; refuses when one is there already, and
// when the folder's settings keep its tables on a server (rows made for the folder would go
// nowhere, or into a live business) or cannot say where they are.
int createFolder(const QString &dir, const QList<SeedRow> &rows, QTextStream &err)
{
    const QString refusal = Schema::folderFileRefusal(dir);
    if (!refusal.isEmpty()) {
        err << "rostavo-cli: " << refusal << '\n';
        return 1;
    }
    const QString file = QDir(dir).filePath(Database::FileName);
    if (QFileInfo::exists(file)) {
        err << "rostavo-cli: " << QDir::toNativeSeparators(dir) << " already holds a database ("
            << Database::FileName << "); nothing was changed.\n";
        return 1;
    }
    try {
        Schema::createDatabase(dir);
    } catch (const EngineError &e) {
        err << "rostavo-cli: " << e.message() << '\n';
        return 1;
    }
    if (!rows.isEmpty()) {
        try {
            Database db(dir);
            db.connect();
            SeedWriter::write(db, rows);
            db.disconnect();
        } catch (const EngineError &e) {
            // A half-filled folder is no use to anybody: take the new database away again.
            QFile::remove(file);
            err << "rostavo-cli: " << e.message() << '\n';
            return 1;
        }
    }
    return 0;
}

// Fills the weekly template of a new demo folder with the assign command, as "Assign Employees
// to Schedule" would. The number of placements, or -1 after a message (the new database is taken
// away again, as a half-made folder is no use).
int assignDemo(const QString &dir, QTextStream &err)
{
    const QString file = QDir(dir).filePath(Database::FileName);
    int placed = -1;
    {
        // The folder's own new file, whatever its settings might say meanwhile.
        auto s = openSession(folderPath(dir), err, true, true, Tables::FolderFile);
        if (s) {
            try {
                placed = AssignEmployees(*s->dm, false);
                s->dm->DB.disconnect();
            } catch (const EngineError &e) {
                err << "rostavo-cli: " << e.message() << '\n';
            }
        }
    }
    if (placed < 0)
        QFile::remove(file);
    return placed;
}

} // namespace CliSupport
