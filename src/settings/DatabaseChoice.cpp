#include "settings/DatabaseChoice.h"

#include "data/engine/EngineError.h"
#include "data/engine/FolderLock.h"
#include "data/engine/ServerConnection.h"
#include "settings/Config.h"
#include "settings/IniFile.h"

#include <QDir>

namespace {

const QString Section = QStringLiteral("Database");

QString iniPath(const QString &dataPath)
{
    return QDir(dataPath).filePath(QStringLiteral("Rostavo.Ini"));
}

} // namespace

bool parseDatabaseEngine(const QString &text, DatabaseEngine *engine)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("sqlite")) {
        *engine = DatabaseEngine::SQLite;
        return true;
    }
    if (t == QLatin1String("postgresql")) {
        *engine = DatabaseEngine::PostgreSQL;
        return true;
    }
    return false;
}

QString databaseEngineName(DatabaseEngine engine)
{
    return engine == DatabaseEngine::PostgreSQL ? QStringLiteral("postgresql")
                                                : QStringLiteral("sqlite");
}

bool readDatabaseChoice(const QString &dataPath, DatabaseChoice *choice, QString *error)
{
    *choice = DatabaseChoice();
    IniFile ini(iniPath(dataPath));
    if (!ini.load()) {
        *error = ini.errorString();
        return false;
    }
    const QString engine = ini.readString(Section, QStringLiteral("Engine"));
    if (!parseDatabaseEngine(engine, &choice->engine)) {
        *error = QStringLiteral("The settings file \"%1\" names the unknown database engine \"%2\" "
                                "(use sqlite or postgresql).")
                     .arg(QDir::toNativeSeparators(ini.path()), engine);
        return false;
    }
    choice->connection = ini.readString(Section, QStringLiteral("Connection"));
    if (choice->onServer()) {
        const QString problem = ServerConnection::problem(choice->connection);
        if (!problem.isEmpty()) {
            *error = QStringLiteral("The settings file \"%1\": %2")
                         .arg(QDir::toNativeSeparators(ini.path()), problem);
            return false;
        }
    }
    return true;
}

bool writeDatabaseChoice(const QString &dataPath, const DatabaseChoice &choice, QString *error)
{
    if (choice.onServer()) {
        const QString problem = ServerConnection::problem(choice.connection);
        if (!problem.isEmpty()) {
            *error = problem;
            return false;
        }
    }
    // Under the lock every writer of the shared settings file takes, so that a copy saving its
    // options meanwhile neither loses this section nor has its keys lost.
    FolderLock lock(dataPath, FolderLock::SharedSettings);
    try {
        if (!lock.acquire(TConfig::SharedLockTimeoutMs)) {
            *error = QStringLiteral("Another running copy of the program is saving the shared "
                                    "settings of this data folder; try again in a moment.");
            return false;
        }
    } catch (const EngineError &e) {
        *error = e.message();
        return false;
    }
    IniFile ini(iniPath(dataPath));
    if (!ini.load()) {
        *error = ini.errorString();
        return false;
    }
    ini.writeString(Section, QStringLiteral("Engine"), databaseEngineName(choice.engine));
    ini.writeString(Section, QStringLiteral("Connection"),
                    choice.onServer() ? choice.connection.trimmed() : QString());
    if (!ini.save()) {
        *error = ini.errorString();
        return false;
    }
    return true;
}
