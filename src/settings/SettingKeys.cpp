#include "settings/SettingKeys.h"

#include "common/FolderPaths.h"
#include "settings/Config.h"
#include "settings/IniFile.h"

#include <QDir>

#include <limits>

namespace SettingKeys {

namespace {

constexpr qint64 WordMax = 65535;
constexpr qint64 IntMin = std::numeric_limits<qint32>::min();
constexpr qint64 IntMax = std::numeric_limits<qint32>::max();

Key flag(File file, const char *section, const char *name, bool TConfig::*field, bool def)
{
    return Key{file, section, name, Type::Bool, field, QVariant(def), 0, 1};
}

Key word(File file, const char *section, const char *name, quint16 TConfig::*field, int def,
         qint64 minimum, qint64 maximum, const char *what = nullptr)
{
    return Key{file,    section, name,    Type::Word, field, QVariant::fromValue(quint16(def)),
               minimum, maximum, NoFlags, what};
}

Key text(File file, const char *section, const char *name, QString TConfig::*field,
         const QVariant &def, int flags = NoFlags)
{
    return Key{file, section, name, Type::Text, field, def, 0, 0, flags};
}

QList<Key> makeTable()
{
    const File S = File::Shared;
    const File U = File::User;
    const char *O = "Options";
    const char *Sch = "Scheduler";
    const char *D = "Defaults";
    const auto address = [](const QString &def) { return QVariant(def); };
    return {
        // The shared settings file, in the order earlier versions wrote it.
        flag(S, O, "ExpirePassword", &TConfig::ExpirePassword, false),
        word(S, O, "MonthsPasswordExpires", &TConfig::MonthsPasswordExpires, 1, 0, WordMax,
             "number of months"),
        flag(S, O, "UseTimeClock", &TConfig::UseTimeClock, false),
        word(S, O, "BeforeClockInWindow", &TConfig::BeforeClockInWindow, 0, 0, WordMax,
             "number of minutes"),
        word(S, O, "AfterClockInWindow", &TConfig::AfterClockInWindow, 0, 0, WordMax,
             "number of minutes"),
        Key{S, Sch, "StartTime", Type::Time, &TConfig::StartTime, QTime(8, 0)},
        Key{S, Sch, "EndTime", Type::Time, &TConfig::EndTime, QTime(21, 0)},
        // A grid row longer than a day shows nothing; one of 0 minutes would never end.
        word(S, Sch, "Interval", &TConfig::Interval, 30, 1, 24 * 60, "schedule interval"),
        word(S, Sch, "DayLength", &TConfig::DayLength, 8, 1, 24, "Day Length"),
        word(S, O, "SidebarPosition", &TConfig::SidebarPosition, 0, 0, 3, "sidebar position"),
        word(S, O, "BookingShape", &TConfig::BookingShape, 0, 0, 2, "booking shape"),
        flag(S, O, "ShowCurrentTime", &TConfig::ShowCurrentTime, false),
        flag(S, O, "MoveToCurrentTime", &TConfig::MoveToCurrentTime, false),
        word(S, O, "MinColWidth", &TConfig::MinColWidth, 40, 1, WordMax, "Minimum Column Width"),
        word(S, O, "MinRowHeight", &TConfig::MinRowHeight, 30, 1, WordMax, "Minimum Row Height"),
        flag(S, O, "AutomaticallyFillVacancies", &TConfig::AutomaticallyFillVacancies, true),
        word(S, O, "SchedFontSize", &TConfig::SchedFontSize, 9, 1, WordMax),
        text(S, O, "SchedFont", &TConfig::SchedFont, QStringLiteral("Tahoma")),
        // Bold, italic, underline and strike-out: the four low bits.
        word(S, O, "SchedFontStyle", &TConfig::SchedFontStyle, 0, 0, 15),
        Key{S, O, "SchedFontColor", Type::Integer, &TConfig::SchedFontColor,
            QVariant::fromValue(qint32(0)), IntMin, IntMax},
        flag(S, O, "RotateShifts", &TConfig::RotateShifts, false),
        Key{S, O, "LastRotationDate", Type::Date, &TConfig::LastRotationDate, QDate(1, 1, 1)},
        word(S, O, "RotationPeriod", &TConfig::RotationPeriod, 0, 0, WordMax, "rotation period"),
        // Empty: the "Reports" folder of the program, wherever it is installed.
        text(S, O, "ReportsPath", &TConfig::ReportsPath, QVariant(), Folder),
        text(S, O, "InitialAdminPassword", &TConfig::InitialAdminPassword, QString(),
             ReadOnly | Trimmed),
        text(S, O, "ProductWebAddress", &TConfig::ProductWebAddress,
             address(TConfig::DefaultProductWebAddress), Trimmed),
        text(S, O, "MakerWebAddress", &TConfig::MakerWebAddress,
             address(TConfig::DefaultMakerWebAddress), Trimmed),
        text(S, O, "SupportEmail", &TConfig::SupportEmail, address(TConfig::DefaultSupportEmail),
             Trimmed),
        text(S, O, "VersionFileAddress", &TConfig::VersionFileAddress,
             address(TConfig::DefaultVersionFileAddress), Trimmed),
        text(S, O, "DownloadWebAddress", &TConfig::DownloadWebAddress,
             address(TConfig::DefaultDownloadWebAddress), Trimmed),
        text(S, O, "DesignerManualAddress", &TConfig::DesignerManualAddress, QString(),
             ReadOnly | Trimmed),
        // 0: never asked.
        word(S, O, "ForgottenPunchOutHours", &TConfig::ForgottenPunchOutHours, 16, 0, WordMax,
             "number of hours"),
        // How many of the program's own safety copies stay in Backup; below 1 keeps them all.
        Key{S, O, "KeepSafetyBackups", Type::Integer, &TConfig::KeepSafetyBackups,
            QVariant::fromValue(qint32(30)), IntMin, IntMax, ReadOnly},

        // The user settings file. Its data folder gives way to a "Data" folder beside the
        // program (TConfig::ReadLocalSettings).
        text(U, O, "DataPath", &TConfig::DataPath, QVariant(), Folder),
        flag(U, D, "ShowTips", &TConfig::ShowTips, true),
        word(U, D, "StartingTip", &TConfig::StartingTip, 1, 0, WordMax),
        text(U, D, "LastPerson", &TConfig::LastPerson, QString(), EmptyKept),
        text(U, D, "LastGridState", &TConfig::LastGridState, QStringLiteral("N"),
             EmptyKept | FirstCharacter),
        word(U, D, "LastTable", &TConfig::LastTable, 0, 0, WordMax),
        word(U, D, "LastTableTab", &TConfig::LastTableTab, 0, 0, WordMax),
        text(U, D, "Language", &TConfig::Language, QString(), ReadOnly | EmptyKept),
    };
}

} // namespace

const QList<Key> &all()
{
    static const QList<Key> table = makeTable();
    return table;
}

const Key *find(const QString &name)
{
    for (const Key &k : all()) {
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

const Key &key(const char *name)
{
    const Key *k = find(QLatin1String(name));
    Q_ASSERT_X(k, "SettingKeys::key", name);
    return *k;
}

QVariant defaultOf(const Key &key, const TConfig &config)
{
    if (key.defaultValue.isValid())
        return key.defaultValue;
    if (key.field == Field(&TConfig::ReportsPath))
        return QString(config.ProgramFolder + QStringLiteral("Reports") + QDir::separator());
    if (key.field == Field(&TConfig::DataPath))
        return QString(config.UserFolder + QStringLiteral("Rostavo") + QDir::separator());
    return QString();
}

QVariant valueOf(const Key &key, const TConfig &config)
{
    return std::visit([&config](auto member) { return QVariant::fromValue(config.*member); },
                      key.field);
}

void setValue(const Key &key, TConfig &config, const QVariant &value)
{
    std::visit(
        [&config, &value](auto member) {
            using T = std::decay_t<decltype(config.*member)>;
            config.*member = value.value<T>();
        },
        key.field);
}

bool inLimits(const Key &key, qint64 value)
{
    return value >= key.minimum && value <= key.maximum;
}

std::optional<QVariant> parse(const Key &key, const QString &stored)
{
    QString text = stored;
    if (key.has(Trimmed))
        text = text.trimmed();
    if (text.isEmpty() && !key.has(EmptyKept))
        return std::nullopt;
    switch (key.type) {
    case Type::Bool: {
        const std::optional<qint32> n = IniFile::parseInteger(text);
        if (!n)
            return std::nullopt;
        return QVariant(*n != 0);
    }
    case Type::Word:
    case Type::Integer: {
        const std::optional<qint32> n = IniFile::parseInteger(text);
        if (!n || !inLimits(key, *n))
            return std::nullopt;
        return key.type == Type::Word ? QVariant::fromValue(quint16(*n))
                                      : QVariant::fromValue(qint32(*n));
    }
    case Type::Time: {
        const QTime t = IniFile::parseTime(text);
        return t.isValid() ? std::optional<QVariant>(t) : std::nullopt;
    }
    case Type::Date: {
        const QDate d = IniFile::parseDate(text);
        return d.isValid() ? std::optional<QVariant>(d) : std::nullopt;
    }
    case Type::Text:
        break;
    }
    if (key.has(FirstCharacter))
        text = text.left(1);
    if (key.has(Folder))
        text = FolderPaths::withSeparator(text);
    return QVariant(text);
}

QString format(const Key &key, const QVariant &value, const TConfig &config)
{
    if (key.file == File::Shared && value == defaultOf(key, config))
        return QString();
    switch (key.type) {
    case Type::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Word:
    case Type::Integer:
        return QString::number(value.toLongLong());
    case Type::Time:
        return IniFile::formatTime(value.toTime());
    case Type::Date:
        return IniFile::formatDate(value.toDate());
    case Type::Text:
        break;
    }
    return value.toString();
}

QVariant read(const Key &key, const Storage &storage, const TConfig &config)
{
    const std::optional<QString> text = storage.text(key.sectionName(), key.keyName());
    if (text) {
        if (const std::optional<QVariant> value = parse(key, *text))
            return *value;
    }
    return defaultOf(key, config);
}

} // namespace SettingKeys
