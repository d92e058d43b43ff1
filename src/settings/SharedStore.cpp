#include "settings/SharedStore.h"

#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/FolderLock.h"
#include "data/engine/LockFile.h"
#include "data/engine/ServerCatalog.h"
#include "data/engine/ServerConnection.h"
#include "data/engine/ServerEngine.h"
#include "data/engine/ServerErrors.h"
#include "data/engine/ServerLocks.h"
#include "settings/Config.h"
#include "settings/DatabaseChoice.h"
#include "settings/IniFile.h"
#include "settings/Security.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

namespace SharedStore {

const char *const SecuritySection = "Security";
const char *const SecurityKey = "Enabled";

namespace {

const QString IniName = QStringLiteral("Rostavo.Ini");
// The advisory lock of the server's shared settings and rotation date.
const QString ServerLockName = QStringLiteral("SharedSettings");

QString iniPath(const QString &dataPath)
{
    return QDir(dataPath).filePath(IniName);
}

// The folder's server connection; empty for a folder of its own.
QString serverOf(const QString &dataPath)
{
    DatabaseChoice choice;
    QString why;
    return readDatabaseChoice(dataPath, &choice, &why) && choice.onServer() ? choice.connection
                                                                            : QString();
}

// The shared key of that section and name; null for one the table of keys does not list.
const SettingKeys::Key *sharedKey(const QString &section, const QString &name)
{
    for (const SettingKeys::Key &k : SettingKeys::all()) {
        if (k.file == SettingKeys::File::Shared &&
            k.sectionName().compare(section, Qt::CaseInsensitive) == 0 &&
            k.keyName().compare(name, Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

// Dates and times as the server keeps them: the one form the settings files write too
// (HH:mm:ss, yyyy-MM-dd), also for a regional form an earlier build left in a folder's file.
QString toServerText(const SettingKeys::Key *key, const QString &text)
{
    if (!key || text.trimmed().isEmpty())
        return text;
    if (key->type == SettingKeys::Type::Time) {
        const QTime t = IniFile::parseTime(text);
        return t.isValid() ? IniFile::formatTime(t) : text;
    }
    if (key->type == SettingKeys::Type::Date) {
        const QDate d = IniFile::parseDate(text);
        return d.isValid() ? IniFile::formatDate(d) : text;
    }
    return text;
}

QString rowKey(const QString &section, const QString &name)
{
    return section.toLower() + QChar(0x1f) + name.toLower();
}

// The shared settings in the folder's Rostavo.Ini.
class FileTexts : public Texts
{
public:
    explicit FileTexts(const QString &dataPath) : m_ini(iniPath(dataPath))
    {
        if (!m_ini.load())
            throw SettingsError(m_ini.errorString());
    }
    std::optional<QString> text(const QString &section, const QString &key) const override
    {
        if (!m_ini.contains(section, key))
            return std::nullopt;
        return m_ini.readString(section, key);
    }
    void setText(const QString &section, const QString &key, const QString &text) override
    {
        m_ini.writeString(section, key, text);
    }
    bool save(QString *error) override
    {
        if (m_ini.save())
            return true;
        *error = m_ini.errorString();
        return false;
    }

private:
    IniFile m_ini;
};

const QString Upsert = QStringLiteral(
    "INSERT INTO \"SharedSettings\" (\"Section\", \"Name\", \"Value\") VALUES (?, ?, ?) ON "
    "CONFLICT (\"Section\", \"Name\") DO UPDATE SET \"Value\" = EXCLUDED.\"Value\"");

// The log-in switch of the folder's rostavo.sec; nothing when there is no such file.
std::optional<bool> folderSecurity(const QString &dataPath)
{
    QFile f(securityFilePath(dataPath));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray record = f.read(kSecurityRecordSize);
    return record.size() == kSecurityRecordSize && record.at(5) != 0;
}

// The server's table, made when the server holds the program's tables but not yet this one (a
// folder that an earlier version moved there): the folder's own settings go into it first.
// False when the server holds none of the program's tables (nothing to read there).
bool ensureServerTable(QSqlDatabase &db, const QString &dataPath)
{
    if (ServerCatalog::tableExists(db, serverTable().name))
        return true;
    if (!ServerCatalog::tableExists(db, Database::VersionTable))
        return false;
    if (!db.transaction())
        throw ServerErrors::map(db.lastError());
    try {
        ServerEngine::addTable(db, serverTable());
        copyFolderSettings(db, dataPath);
        if (!db.commit())
            throw ServerErrors::map(db.lastError());
    } catch (const EngineError &) {
        db.rollback();
        // Another copy made it meanwhile: its rows are the business's.
        if (!ServerCatalog::tableExists(db, serverTable().name))
            throw;
        return true;
    }
    QString why;
    stripFolderSettings(dataPath, &why); // left there, they are no longer read
    return true;
}

// The shared settings in the server's table, read once; what is set is written by save(), in one
// transaction.
class ServerTexts : public Texts
{
public:
    ServerTexts(const QString &connection, const QString &dataPath) : m_session(connection)
    {
        if (!ensureServerTable(m_session.db(), dataPath)) {
            m_noTable = true;
            return;
        }
        QSqlQuery q = ServerConnection::select(
            m_session.db(),
            QStringLiteral("SELECT \"Section\", \"Name\", \"Value\" FROM \"SharedSettings\""));
        while (q.next()) {
            const QString section = q.value(0).toString();
            const QString name = q.value(1).toString();
            m_values.insert(rowKey(section, name), q.isNull(2) ? QString() : q.value(2).toString());
        }
    }
    std::optional<QString> text(const QString &section, const QString &key) const override
    {
        const auto it = m_values.constFind(rowKey(section, key));
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    void setText(const QString &section, const QString &key, const QString &text) override
    {
        const QString stored = toServerText(sharedKey(section, key), text);
        m_values.insert(rowKey(section, key), stored);
        m_pending.insert(rowKey(section, key), {section, key, stored});
    }
    bool save(QString *error) override
    {
        if (m_pending.isEmpty())
            return true;
        if (m_noTable) {
            *error = QStringLiteral("The database server holds no tables of the program.");
            return false;
        }
        QSqlDatabase &db = m_session.db();
        try {
            if (!db.transaction())
                throw ServerErrors::map(db.lastError());
            for (const Pending &p : std::as_const(m_pending))
                ServerConnection::exec(db, Upsert, {p.section, p.name, p.value});
            if (!db.commit())
                throw ServerErrors::map(db.lastError());
        } catch (const EngineError &e) {
            db.rollback();
            *error = e.message();
            return false;
        }
        m_pending.clear();
        return true;
    }

private:
    struct Pending
    {
        QString section, name, value;
    };
    ServerSession m_session;
    bool m_noTable = false;
    QHash<QString, QString> m_values;
    QHash<QString, Pending> m_pending;
};

class FileLock : public Lock
{
public:
    explicit FileLock(const QString &dataPath) : m_lock(dataPath, FolderLock::SharedSettings) {}
    bool acquire(int timeoutMs) { return m_lock.acquire(timeoutMs); }

private:
    FolderLock m_lock;
};

// The server's advisory lock on a connection of its own: it goes with the connection, also when
// the copy holding it dies.
class ServerSettingsLock : public Lock
{
public:
    explicit ServerSettingsLock(const QString &connection)
        : m_session(connection), m_lock(m_session.name(), ServerLockName)
    {
    }
    bool acquire(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_lock.tryLock(EngineLock::TableByte, true)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

private:
    ServerSession m_session; // made first, let go of last
    ServerLock m_lock;
};

} // namespace

const TableDef &serverTable()
{
    static const TableDef def{
        Database::SharedSettingsTable,
        {FieldDef{QStringLiteral("Section"), FieldType::Text, 40, true, {}},
         FieldDef{QStringLiteral("Name"), FieldType::Text, 40, true, {}},
         FieldDef{QStringLiteral("Value"), FieldType::Text, 1000, false, {}}},
        {IndexDef{QString(), {QStringLiteral("Section"), QStringLiteral("Name")}, true, true}},
        TableVersion{1, 0},
        QStringLiteral("Shared Settings")};
    return def;
}

bool onServer(const QString &dataPath)
{
    return !serverOf(dataPath).isEmpty();
}

std::unique_ptr<Texts> load(const QString &dataPath)
{
    const QString server = serverOf(dataPath);
    if (server.isEmpty())
        return std::make_unique<FileTexts>(dataPath);
    try {
        return std::make_unique<ServerTexts>(server, dataPath);
    } catch (const EngineError &e) {
        throw SettingsError(QStringLiteral("The shared settings on the database server cannot be "
                                           "read: %1")
                                .arg(e.message()));
    }
}

std::unique_ptr<Lock> lock(const QString &dataPath, int timeoutMs)
{
    const QString server = serverOf(dataPath);
    if (server.isEmpty()) {
        auto l = std::make_unique<FileLock>(dataPath);
        return l->acquire(timeoutMs) ? std::move(l) : nullptr;
    }
    auto l = std::make_unique<ServerSettingsLock>(server);
    return l->acquire(timeoutMs) ? std::move(l) : nullptr;
}

void copyFolderSettings(QSqlDatabase &server, const QString &dataPath)
{
    IniFile ini(iniPath(dataPath));
    if (!ini.load())
        throw EngineError(EngineCode::AccessDenied, ini.errorString());
    for (const SettingKeys::Key &k : SettingKeys::all()) {
        if (k.file != SettingKeys::File::Shared || !ini.contains(k.sectionName(), k.keyName()))
            continue;
        ServerConnection::exec(server, Upsert,
                               {k.sectionName(), k.keyName(),
                                toServerText(&k, ini.readString(k.sectionName(), k.keyName()))});
    }
    if (const std::optional<bool> enabled = folderSecurity(dataPath)) {
        ServerConnection::exec(server, Upsert,
                               {QString::fromLatin1(SecuritySection),
                                QString::fromLatin1(SecurityKey),
                                *enabled ? QStringLiteral("1") : QStringLiteral("0")});
    }
}

void copyFolderSettings(const QString &connection, const QString &dataPath)
{
    ServerSession session(connection);
    QSqlDatabase &db = session.db();
    if (!db.transaction())
        throw ServerErrors::map(db.lastError());
    try {
        copyFolderSettings(db, dataPath);
        if (!db.commit())
            throw ServerErrors::map(db.lastError());
    } catch (...) {
        db.rollback();
        throw;
    }
}

bool stripFolderSettings(const QString &dataPath, QString *error)
{
    if (!QFileInfo::exists(iniPath(dataPath)))
        return true;
    FolderLock folderLock(dataPath, FolderLock::SharedSettings);
    try {
        if (!folderLock.acquire(TConfig::SharedLockTimeoutMs)) {
            *error = QStringLiteral("Another running copy of the program is saving the shared "
                                    "settings of this data folder.");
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
    bool changed = false;
    for (const SettingKeys::Key &k : SettingKeys::all()) {
        if (k.file == SettingKeys::File::Shared && ini.contains(k.sectionName(), k.keyName())) {
            ini.removeKey(k.sectionName(), k.keyName());
            changed = true;
        }
    }
    if (changed && !ini.save()) {
        *error = ini.errorString();
        return false;
    }
    return true;
}

bool retakeFolderSettings(const QString &dataPath, QString *error)
{
    const QString server = serverOf(dataPath);
    if (server.isEmpty())
        return true;
    try {
        {
            ServerSession session(server);
            ServerConnection::exec(session.db(),
                                   QStringLiteral("DROP TABLE IF EXISTS \"SharedSettings\""));
        }
        load(dataPath);
    } catch (const EngineError &e) {
        *error = e.message();
        return false;
    } catch (const SettingsError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

} // namespace SharedStore
