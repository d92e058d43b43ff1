#include "app/tools/CliSupport.h"

#include "common/FolderPaths.h"
#include "data/engine/Database.h"
#include "settings/DatabaseChoice.h"

#include <QDir>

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
                                     bool upgrade)
{
    auto s = std::make_unique<Session>();
    s->config.DataPath = path;
    try {
        s->config.ReadSharedSettings();
        s->dm = std::make_unique<TDM>(s->config, Ports{&s->prompter, &s->clock, &s->cursor});
        s->dm->TimerCheckForUnderstaffedSchedules.stop();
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

} // namespace CliSupport
