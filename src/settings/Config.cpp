#include "settings/Config.h"

#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/ShippedFiles.h"
#include "common/Translate.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString IniName = QStringLiteral("Rostavo.Ini");
const QString Options = QStringLiteral("Options");
const QString Defaults = QStringLiteral("Defaults");
const QString Scheduler = QStringLiteral("Scheduler");
const QString RotationDateKey = QStringLiteral("LastRotationDate");
const QDate DefaultRotationDate(1, 1, 1);

bool endsWithSeparator(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QDir::separator());
}

QString withSeparator(const QString &path)
{
    return endsWithSeparator(path) ? path : path + QDir::separator();
}

// A folder as the settings hold it: native separators and a trailing one.
QString folderPath(const QString &path)
{
    return withSeparator(QDir::toNativeSeparators(path));
}

// A 24-hour clock shows no AM/PM marker; text in quotes is literal and does not count.
bool isTwentyFourHourFormat(QString format)
{
    format.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    return !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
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
    const QString folder = withSeparator(folderPath(root) + QStringLiteral("Orvanta"));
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

    const QString besideProgram = ProgramFolder + QStringLiteral("Data") + QDir::separator();
    if (QFileInfo(besideProgram).isDir()) {
        DataPath = besideProgram;
    } else {
        const QString defaultPath = UserFolder + QStringLiteral("Rostavo") + QDir::separator();
        DataPath = ini.readString(Options, QStringLiteral("DataPath"), defaultPath);
        // An empty value would make the trailing separator alone the data folder: the root.
        if (DataPath.isEmpty())
            DataPath = defaultPath;
        DataPath = withSeparator(DataPath);
    }

    ShowTips = ini.readBool(Defaults, QStringLiteral("ShowTips"), true);
    StartingTip = quint16(ini.readInteger(Defaults, QStringLiteral("StartingTip"), 1));
    LastPerson = ini.readString(Defaults, QStringLiteral("LastPerson"));
    LastGridState =
        ini.readString(Defaults, QStringLiteral("LastGridState"), QStringLiteral("N")).left(1);
    LastTable = quint16(ini.readInteger(Defaults, QStringLiteral("LastTable"), 0));
    LastTableTab = quint16(ini.readInteger(Defaults, QStringLiteral("LastTableTab"), 0));
    Language = ini.readString(Defaults, QStringLiteral("Language"));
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
    ini.writeString(Options, QStringLiteral("DataPath"), DataPath);
    ini.writeBool(Defaults, QStringLiteral("ShowTips"), ShowTips);
    ini.writeInteger(Defaults, QStringLiteral("StartingTip"), StartingTip);
    ini.writeString(Defaults, QStringLiteral("LastPerson"), LastPerson);
    ini.writeString(Defaults, QStringLiteral("LastGridState"), LastGridState);
    ini.writeInteger(Defaults, QStringLiteral("LastTable"), LastTable);
    ini.writeInteger(Defaults, QStringLiteral("LastTableTab"), LastTableTab);
    if (!ini.save())
        reportFailure(ini.errorString());
}

void TConfig::ReadSharedSettings()
{
    const QString path = sharedIniPath();
    const QFileInfo info(path);
    const QDateTime stamp = info.exists() ? info.lastModified() : QDateTime::currentDateTime();
    if (SharedIniStamp.isValid() && SharedIniStamp >= stamp)
        return;

    IniFile ini(path);
    if (!ini.load())
        throw SettingsError(ini.errorString());
    // Only a file that was read counts as read: after a failure the next call tries again.
    SharedIniStamp = stamp;

    ExpirePassword = ini.readBool(Options, QStringLiteral("ExpirePassword"), false);
    MonthsPasswordExpires =
        quint16(ini.readInteger(Options, QStringLiteral("MonthsPasswordExpires"), 1));
    UseTimeClock = ini.readBool(Options, QStringLiteral("UseTimeClock"), false);
    BeforeClockInWindow =
        quint16(ini.readInteger(Options, QStringLiteral("BeforeClockInWindow"), 0));
    AfterClockInWindow = quint16(ini.readInteger(Options, QStringLiteral("AfterClockInWindow"), 0));
    StartTime = ini.readTime(Scheduler, QStringLiteral("StartTime"), QTime(8, 0));
    EndTime = ini.readTime(Scheduler, QStringLiteral("EndTime"), QTime(21, 0));
    Interval = quint16(ini.readInteger(Scheduler, QStringLiteral("Interval"), 30));
    DayLength = quint16(ini.readInteger(Scheduler, QStringLiteral("DayLength"), 8));
    SidebarPosition = quint16(ini.readInteger(Options, QStringLiteral("SidebarPosition"), 0));
    BookingShape = quint16(ini.readInteger(Options, QStringLiteral("BookingShape"), 0));
    ShowCurrentTime = ini.readBool(Options, QStringLiteral("ShowCurrentTime"), false);
    MoveToCurrentTime = ini.readBool(Options, QStringLiteral("MoveToCurrentTime"), false);
    MinColWidth = quint16(ini.readInteger(Options, QStringLiteral("MinColWidth"), 40));
    MinRowHeight = quint16(ini.readInteger(Options, QStringLiteral("MinRowHeight"), 30));
    AutomaticallyFillVacancies =
        ini.readBool(Options, QStringLiteral("AutomaticallyFillVacancies"), true);
    SchedFontSize = quint16(ini.readInteger(Options, QStringLiteral("SchedFontSize"), 9));
    SchedFont = ini.readString(Options, QStringLiteral("SchedFont"), QStringLiteral("Tahoma"));
    SchedFontStyle = quint16(ini.readInteger(Options, QStringLiteral("SchedFontStyle"), 0));
    SchedFontColor = ini.readInteger(Options, QStringLiteral("SchedFontColor"), 0);
    RotateShifts = ini.readBool(Options, QStringLiteral("RotateShifts"), false);
    LastRotationDate = ini.readDate(Options, RotationDateKey, DefaultRotationDate);
    RotationPeriod = quint16(ini.readInteger(Options, QStringLiteral("RotationPeriod"), 0));

    // An empty reports folder follows the program folder, wherever the program is installed.
    ReportsPath = ini.readString(Options, QStringLiteral("ReportsPath"));
    if (ReportsPath.isEmpty())
        ReportsPath = ProgramFolder + QStringLiteral("Reports");
    ReportsPath = withSeparator(ReportsPath);

    InitialAdminPassword = ini.readString(Options, QStringLiteral("InitialAdminPassword"));

    const auto address = [&ini](const QString &key, const QString &defaultValue) {
        const QString value = ini.readString(Options, key).trimmed();
        return value.isEmpty() ? defaultValue : value;
    };
    ProductWebAddress = address(QStringLiteral("ProductWebAddress"), DefaultProductWebAddress);
    MakerWebAddress = address(QStringLiteral("MakerWebAddress"), DefaultMakerWebAddress);
    SupportEmail = address(QStringLiteral("SupportEmail"), DefaultSupportEmail);
    VersionFileAddress = address(QStringLiteral("VersionFileAddress"), DefaultVersionFileAddress);
    DownloadWebAddress = address(QStringLiteral("DownloadWebAddress"), DefaultDownloadWebAddress);
    DesignerManualAddress =
        ini.readString(Options, QStringLiteral("DesignerManualAddress")).trimmed();
    KeepSafetyBackups = int(ini.readInteger(Options, QStringLiteral("KeepSafetyBackups"), 30));
}

void TConfig::ReadSharedRotationDate()
{
    IniFile ini(sharedIniPath());
    if (!ini.load())
        throw SettingsError(ini.errorString());
    if (ini.contains(Options, RotationDateKey))
        LastRotationDate = ini.readDate(Options, RotationDateKey, DefaultRotationDate);
}

bool TConfig::WriteSharedRotationDate()
{
    IniFile ini(sharedIniPath());
    if (!ini.load()) {
        reportFailure(ini.errorString());
        return false;
    }
    ini.writeDate(Options, RotationDateKey, LastRotationDate);
    if (!ini.save()) {
        reportFailure(ini.errorString());
        return false;
    }
    return true;
}

void TConfig::WriteSharedSettings(RotationDate rotationDate)
{
    IniFile ini(sharedIniPath());
    if (!ini.load()) {
        reportFailure(ini.errorString());
        return;
    }
    ini.writeBool(Options, QStringLiteral("ExpirePassword"), ExpirePassword);
    ini.writeInteger(Options, QStringLiteral("MonthsPasswordExpires"), MonthsPasswordExpires);
    ini.writeBool(Options, QStringLiteral("UseTimeClock"), UseTimeClock);
    ini.writeInteger(Options, QStringLiteral("BeforeClockInWindow"), BeforeClockInWindow);
    ini.writeInteger(Options, QStringLiteral("AfterClockInWindow"), AfterClockInWindow);
    ini.writeTime(Scheduler, QStringLiteral("StartTime"), StartTime);
    ini.writeTime(Scheduler, QStringLiteral("EndTime"), EndTime);
    ini.writeInteger(Scheduler, QStringLiteral("Interval"), Interval);
    ini.writeInteger(Scheduler, QStringLiteral("DayLength"), DayLength);
    ini.writeInteger(Options, QStringLiteral("SidebarPosition"), SidebarPosition);
    ini.writeInteger(Options, QStringLiteral("BookingShape"), BookingShape);
    ini.writeBool(Options, QStringLiteral("ShowCurrentTime"), ShowCurrentTime);
    ini.writeBool(Options, QStringLiteral("MoveToCurrentTime"), MoveToCurrentTime);
    ini.writeInteger(Options, QStringLiteral("MinColWidth"), MinColWidth);
    ini.writeInteger(Options, QStringLiteral("MinRowHeight"), MinRowHeight);
    ini.writeBool(Options, QStringLiteral("AutomaticallyFillVacancies"),
                  AutomaticallyFillVacancies);
    ini.writeInteger(Options, QStringLiteral("SchedFontSize"), SchedFontSize);
    ini.writeString(Options, QStringLiteral("SchedFont"), SchedFont);
    ini.writeInteger(Options, QStringLiteral("SchedFontStyle"), SchedFontStyle);
    ini.writeInteger(Options, QStringLiteral("SchedFontColor"), SchedFontColor);
    ini.writeBool(Options, QStringLiteral("RotateShifts"), RotateShifts);
    if (rotationDate == RotationDate::KeepFile && ini.contains(Options, RotationDateKey))
        LastRotationDate = ini.readDate(Options, RotationDateKey, DefaultRotationDate);
    else
        ini.writeDate(Options, RotationDateKey, LastRotationDate);
    ini.writeInteger(Options, QStringLiteral("RotationPeriod"), RotationPeriod);
    const QString defaultReports = ProgramFolder + QStringLiteral("Reports") + QDir::separator();
    ini.writeString(Options, QStringLiteral("ReportsPath"),
                    ReportsPath == defaultReports ? QString() : ReportsPath);
    ini.writeString(Options, QStringLiteral("ProductWebAddress"), ProductWebAddress);
    ini.writeString(Options, QStringLiteral("MakerWebAddress"), MakerWebAddress);
    ini.writeString(Options, QStringLiteral("SupportEmail"), SupportEmail);
    ini.writeString(Options, QStringLiteral("VersionFileAddress"), VersionFileAddress);
    ini.writeString(Options, QStringLiteral("DownloadWebAddress"), DownloadWebAddress);
    // The save syncs the file to disk before it replaces the old one.
    if (!ini.save())
        reportFailure(ini.errorString());
}
