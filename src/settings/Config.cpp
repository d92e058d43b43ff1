#include "settings/Config.h"

#include "common/FolderPaths.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/ShippedFiles.h"
#include "common/Translate.h"
#include "data/engine/EngineError.h"
#include "settings/IniFile.h"
#include "settings/SettingKeys.h"
#include "settings/SharedStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString IniName = QStringLiteral("Rostavo.Ini");

// A folder as the settings hold it: native separators and a trailing one.
QString folderPath(const QString &path)
{
    return FolderPaths::withSeparator(QDir::toNativeSeparators(path));
}

// A 24-hour clock shows no AM/PM marker; text in quotes is literal and does not count.
bool isTwentyFourHourFormat(QString format)
{
    format.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    return !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}

// The user settings file is an INI file.
class IniStorage : public SettingKeys::Storage
{
public:
    explicit IniStorage(IniFile &ini) : m_ini(ini) {}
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

private:
    IniFile &m_ini;
};

const SettingKeys::Key &rotationDateKey()
{
    return SettingKeys::key("LastRotationDate");
}

} // namespace

const QString TConfig::DefaultProductWebAddress =
    QStringLiteral("https://www.orvanta.example/rostavo/");
const QString TConfig::DefaultMakerWebAddress = QStringLiteral("https://www.orvanta.example/");
const QString TConfig::DefaultSupportEmail = QStringLiteral("support@orvanta.example");
const QString TConfig::DefaultVersionFileAddress =
    QStringLiteral("https://www.orvanta.example/rostavo/versions.ini");
const QString TConfig::DefaultDownloadWebAddress =
    QStringLiteral("https://www.orvanta.example/rostavo/download/");

TConfig::TConfig(Prompter *prompter, const QString &programFolder, const QString &userDataRoot)
    : m_prompter(prompter), m_userDataRoot(userDataRoot)
{
    // The security flag object lives and dies with the settings; until its file is loaded,
    // security counts as disabled.
    // The running program's folder is the one holding its shipped files, so that an installed
    // program (in <prefix>/bin) finds them in <prefix>/share/rostavo/.
    ProgramFolder = programFolder.isNull() ? ShippedFiles::folder() : folderPath(programFolder);
    Use24HourClock = isTwentyFourHourFormat(LocaleFormats::longTimeFormat());
    // Until the shared file is read the shared settings are their defaults, as for a folder
    // without the file; a field counts as changed once it differs from them.
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        if (key.file == SettingKeys::File::Shared)
            SettingKeys::setValue(key, *this, SettingKeys::defaultOf(key, *this));
    }
    rememberShared();
}

TConfig::~TConfig() = default;

QString TConfig::settingsFileName()
{
    return IniName;
}

QString TConfig::sharedIniPath() const
{
    return DataPath + IniName;
}

void TConfig::Initialize()
{
    UserFolder = GetUserFolder();
    LocalIniPath = UserFolder + IniName;
    ReadLocalSettings();
    ReportDateFrom = QDate();
    ReportDateTo = QDate();
    // The flag is loaded only once the data folder is known, so at start-up this gives "A"; the
    // log-in sets the real level later.
    CurrentLevel = Secure.Enabled ? QChar() : QLatin1Char('A');
}

QString TConfig::GetUserFolder() const
{
    const QString root = m_userDataRoot.isNull()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             : m_userDataRoot;
    if (root.isEmpty()) {
        // No per-user data folder known: the home folder takes the settings file, without a
        // sub-folder, as the system folder did on the platform this program came from.
        return folderPath(QDir::homePath());
    }
    const QString folder = FolderPaths::withSeparator(folderPath(root) + QStringLiteral("Orvanta"));
    // A folder that cannot be made shows up as a "Write error" at the first write.
    QDir().mkpath(folder);
    return folder;
}

void TConfig::reportFailure(const QString &text) const
{
    if (m_prompter)
        m_prompter->error(text, TranslateText(QStringLiteral("Write error")));
}

void TConfig::ReadLocalSettings()
{
    IniFile ini(LocalIniPath);
    if (!ini.load()) {
        // Go on with the defaults, so that the program still has a usable data folder; the
        // unreadable file is left alone and the next write reports it again.
        reportFailure(ini.errorString());
    }
    const IniStorage storage(ini);
    const QString besideProgram = ProgramFolder + QStringLiteral("Data") + QDir::separator();
    m_localRead.clear();
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        if (key.file != SettingKeys::File::User)
            continue;
        const QVariant value = SettingKeys::read(key, storage, *this);
        // What the file says: a value other than this counts as this copy's change.
        m_localRead.insert(key.keyName(), value);
        // A "Data" folder beside the program is the data folder whatever the file says.
        if (key.field == SettingKeys::Field(&TConfig::DataPath) && QFileInfo(besideProgram).isDir())
            DataPath = besideProgram;
        else
            SettingKeys::setValue(key, *this, value);
    }
    Zoom.read(ini);
}

void TConfig::WriteLocalSettings()
{
    // The file also holds what other windows keep there (the reports window's placement):
    // change our keys in it, never write it over from scratch.
    IniFile ini(LocalIniPath);
    if (!ini.load()) {
        reportFailure(ini.errorString());
        return;
    }
    IniStorage storage(ini);
    QHash<QString, QVariant> written;
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        if (key.file != SettingKeys::File::User || key.has(SettingKeys::ReadOnly))
            continue;
        const QVariant value = key.field == SettingKeys::Field(&TConfig::DataPath)
                                   ? QVariant(dataPathForNextStart())
                                   : SettingKeys::valueOf(key, *this);
        // Another running copy of the same user writes this file too (at its end, say): only
        // what this copy changed is written, so that its new data location or tips choice stays.
        if (m_localRead.contains(key.keyName()) && m_localRead.value(key.keyName()) == value)
            continue;
        storage.setText(key.sectionName(), key.keyName(), SettingKeys::format(key, value, *this));
        written.insert(key.keyName(), value);
    }
    Zoom.write(ini);
    if (!ini.save()) {
        reportFailure(ini.errorString());
        return;
    }
    m_localRead.insert(written);
}

QString TConfig::dataPathForNextStart() const
{
    return NextDataPath.isEmpty() ? DataPath : NextDataPath;
}

void TConfig::rememberShared()
{
    m_sharedRead.clear();
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        if (key.file == SettingKeys::File::Shared)
            m_sharedRead.insert(key.keyName(), SettingKeys::valueOf(key, *this));
    }
}

bool TConfig::sharedKeyChanged(const QString &name) const
{
    const SettingKeys::Key *key = SettingKeys::find(name);
    if (!key || key->file != SettingKeys::File::Shared)
        return false;
    return SettingKeys::valueOf(*key, *this) != m_sharedRead.value(key->keyName());
}

void TConfig::ReadSharedSettings(SharedRead when)
{
    // The folder's own file is read again only when it changed; the server's table always.
    const bool onServer = SharedStore::onServer(DataPath);
    const QString path = sharedIniPath();
    const QFileInfo info(path);
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime::currentDateTime();
    if (!onServer && when == SharedRead::IfChanged && SharedIniStamp.isValid() &&
        SharedIniStamp >= stamp)
        return;

    const std::unique_ptr<SharedStore::Texts> storage = SharedStore::load(DataPath);
    // Only what was read counts as read: after a failure the next call tries again.
    SharedIniStamp = onServer ? QDateTime() : stamp;
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        if (key.file == SettingKeys::File::Shared)
            SettingKeys::setValue(key, *this, SettingKeys::read(key, *storage, *this));
    }
    rememberShared();
}

void TConfig::ReadSharedRotation()
{
    const std::unique_ptr<SharedStore::Texts> texts = SharedStore::load(DataPath);
    const SettingKeys::Storage &storage = *texts;
    // Whether and how often shifts rotate: as the shared settings say now, so that another copy's
    // saved change counts here at once; a change of this copy's own that is not saved yet stays.
    for (const char *name : {"RotateShifts", "RotationPeriod"}) {
        const SettingKeys::Key &key = SettingKeys::key(name);
        if (sharedKeyChanged(key.keyName()))
            continue;
        const QVariant value = SettingKeys::read(key, storage, *this);
        SettingKeys::setValue(key, *this, value);
        m_sharedRead.insert(key.keyName(), value);
    }
    const SettingKeys::Key &key = rotationDateKey();
    if (!storage.text(key.sectionName(), key.keyName()))
        return;
    LastRotationDate = SettingKeys::read(key, storage, *this).toDate();
    m_sharedRead.insert(key.keyName(), LastRotationDate);
}

bool TConfig::WriteSharedRotationDate()
{
    return writeSharedKeys(true);
}

bool TConfig::WriteSharedSettings(int lockTimeoutMs)
{
    bool changed = false;
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        if (key.file == SettingKeys::File::Shared && !key.has(SettingKeys::ReadOnly))
            changed = changed || sharedKeyChanged(key.keyName());
    }
    if (!changed)
        return true;
    // A folder that is not there gets no lock folder made in its place.
    if (!QFileInfo(DataPath).isDir()) {
        reportFailure(QStringLiteral("Cannot write \"%1\": the folder does not exist.")
                          .arg(QDir::toNativeSeparators(sharedIniPath())));
        return false;
    }
    std::unique_ptr<SharedStore::Lock> lock;
    try {
        lock = SharedStore::lock(DataPath, lockTimeoutMs);
        if (!lock) {
            reportFailure(QStringLiteral(
                "Another running copy of the program is saving the shared settings of this data "
                "folder or rotating its shifts, so the settings were not saved; try again in a "
                "moment."));
            return false;
        }
    } catch (const EngineError &e) {
        reportFailure(e.message());
        return false;
    }
    return writeSharedKeys(false);
}

bool TConfig::writeSharedKeys(bool rotationDateOnly)
{
    std::unique_ptr<SharedStore::Texts> texts;
    try {
        texts = SharedStore::load(DataPath);
    } catch (const SettingsError &e) {
        reportFailure(e.message());
        return false;
    }
    SharedStore::Texts &storage = *texts;
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        if (key.file != SettingKeys::File::Shared || key.has(SettingKeys::ReadOnly))
            continue;
        if (rotationDateOnly ? &key != &rotationDateKey() : !sharedKeyChanged(key.keyName()))
            continue;
        storage.setText(key.sectionName(), key.keyName(),
                        SettingKeys::format(key, SettingKeys::valueOf(key, *this), *this));
    }
    // A file's save syncs it to disk before it replaces the old one.
    QString why;
    if (!storage.save(&why)) {
        reportFailure(why);
        return false;
    }
    if (rotationDateOnly) {
        m_sharedRead.insert(rotationDateKey().keyName(), LastRotationDate);
        return true;
    }
    // What the file holds now, other copies' changes included, is what this copy holds.
    SharedIniStamp =
        SharedStore::onServer(DataPath) ? QDateTime() : QFileInfo(sharedIniPath()).lastModified();
    for (const SettingKeys::Key &key : SettingKeys::all()) {
        if (key.file == SettingKeys::File::Shared)
            SettingKeys::setValue(key, *this, SettingKeys::read(key, storage, *this));
    }
    rememberShared();
    return true;
}
