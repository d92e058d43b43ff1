#pragma once

#include "settings/Security.h"
#include "settings/ViewZoom.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>

#include <stdexcept>

class Prompter;

// Thrown when the shared settings file exists but cannot be read; the caller decides what the
// failure means for the database being opened.
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The program's settings and the few values that every window shares (folders, who is logged in,
// the reports window's last date range). Exactly one lives as long as the main window; the other
// parts of the program read and write its fields directly.
//
// Two files named "Rostavo.Ini" hold the settings: the shared one in the data folder (the same for
// every user of the database) and the user's own one in the per-user data folder. Folder fields
// always end with the platform's separator.
class TConfig
{
public:
    // `prompter` receives the "Write error" messages. The two folders replace the running
    // program's folder and the per-user application-data folder (tests use their own).
    explicit TConfig(Prompter *prompter, const QString &programFolder = QString(),
                     const QString &userDataRoot = QString());
    ~TConfig();
    TConfig(const TConfig &) = delete;
    TConfig &operator=(const TConfig &) = delete;

    void Initialize();
    void ReadLocalSettings();
    // Writes the keys of the user settings file that this copy changed since it read or wrote
    // them, each alone, so that another running copy's choices stay; its data folder is
    // dataPathForNextStart().
    void WriteLocalSettings();

    // When ReadSharedSettings reads the file: only when its modification time is later than at
    // the last read, or always (the Options dialog, which must show what other copies saved).
    enum class SharedRead { IfChanged, Always };
    // Reads every key of the shared file into its field (SettingKeys): a key that is missing,
    // empty, not of its type or outside its limits gives its default. Throws SettingsError when
    // the file exists but cannot be read.
    void ReadSharedSettings(SharedRead when = SharedRead::IfChanged);
    // Several running copies share the file, each holding what it read. So only the keys whose
    // field this copy changed since it last read the file are written, each alone, and nothing
    // else of the file is touched: another copy's saved change to another key stays. The write
    // waits up to `lockTimeoutMs` for the data folder's settings lock (FolderLock), which every
    // writer of the file and the rotation tick take, then reads the file again, so the fields
    // hold what others saved meanwhile. Nothing changed: nothing is written. False after a
    // "Write error" was shown (the lock stayed busy or the file could not be written); the
    // changes then stay pending for the next write.
    static constexpr int SharedLockTimeoutMs = 30000;
    bool WriteSharedSettings(int lockTimeoutMs = SharedLockTimeoutMs);
    // The shared rotation settings, for shift rotation, which holds the settings lock for the
    // whole tick. Reading takes the rotation date afresh from the shared file (a file or key that
    // is not there leaves the field as it is; a value that does not parse gives the default),
    // and whether and how often shifts rotate unless this copy changed them itself; it throws
    // SettingsError when the file cannot be read. Writing stores the date alone as the file is
    // now, every other key as another copy may have left it; false after a "Write error" was
    // shown.
    void ReadSharedRotation();
    bool WriteSharedRotationDate();
    // Whether this copy changed the field of a shared key since it last read or wrote the file.
    bool sharedKeyChanged(const QString &name) const;

    // The data folder the next start opens: NextDataPath once the user chose another in the
    // Options dialog, else DataPath.
    QString dataPathForNextStart() const;
    // The per-user folder "Orvanta" under the application-data folder, created when missing.
    QString GetUserFolder() const;

    bool ShowTips = false;
    bool UseTimeClock = false;
    bool RotateShifts = false;
    bool ExpirePassword = false;
    bool AutomaticallyFillVacancies = false;
    bool MoveToCurrentTime = false;
    bool ShowCurrentTime = false;
    bool Use24HourClock = false;
    QChar CurrentLevel;    // 'A', 'M', 'U' or QChar() for nobody
    QString LastGridState; // at most one character
    QString SchedFont;
    // The translation the windows show: user setting "Defaults"/"Language", the name of a file
    // "<name>.lng" in the program folder; "English" for the built-in texts. Only read, so the
    // line a user wrote stays as it is.
    QString Language;
    QString CurrentLoginID;
    QString LastPerson;
    QString UserFolder;
    QString LocalIniPath;
    // The folder of the shipped files: translations, the default reports folder and the "Data"
    // folder that overrides the settings (ShippedFiles: beside the program, or share/rostavo/).
    QString ProgramFolder;
    QString ReportsPath;
    // The data folder whose database is open: every folder-bound action (shared settings,
    // backups, restore, the rotation lock, the security flag) uses it until the program ends.
    QString DataPath;
    // A data folder chosen in the Options dialog, absolute and ending in a separator: written to
    // the user settings file and opened at the next start. Empty until one is chosen.
    QString NextDataPath;
    QDate LastRotationDate;
    QDate ReportDateFrom; // invalid: none chosen yet
    QDate ReportDateTo;
    QDateTime SharedIniStamp; // invalid until the shared file is first read
    QTime StartTime;
    QTime EndTime;
    quint16 LastTable = 0;
    quint16 LastTableTab = 0;
    quint16 BeforeClockInWindow = 0; // minutes
    quint16 AfterClockInWindow = 0;  // minutes
    quint16 RotationPeriod = 0;      // days
    quint16 MonthsPasswordExpires = 0;
    quint16 BookingShape = 0;    // 0 rectangle, 1 rounded, 2 hexagon
    quint16 SidebarPosition = 0; // 0 left, 1 left and right, 2 right, 3 top
    quint16 SchedFontSize = 0;   // points
    quint16 SchedFontStyle = 0;  // bits: 0 bold, 1 italic, 2 underline, 3 strike-out
    quint16 Interval = 0;        // minutes
    quint16 DayLength = 0;       // hours
    quint16 MinColWidth = 0;
    quint16 MinRowHeight = 0;
    quint16 StartingTip = 0;
    // Hours after the open "In" from which an "Out" asks whether the punch-out was forgotten
    // (shared "Options"/"ForgottenPunchOutHours"); 0 never asks.
    quint16 ForgottenPunchOutHours = 16;
    qint32 SchedFontColor = 0; // Windows colour value, red in the low byte
    // Deployment setting "Options"/"InitialAdminPassword" of the shared file: the password the
    // "Administrator" employee gets whenever that record has to be created. Empty by default;
    // only read, so the line an installer wrote stays as it is.
    QString InitialAdminPassword;

    // Where the Help menu's commands go: the product's web page, the maker's web site and the
    // support mailbox. Shared settings "Options"/"ProductWebAddress", "MakerWebAddress" and
    // "SupportEmail"; an empty value gives the default.
    QString ProductWebAddress = DefaultProductWebAddress;
    QString MakerWebAddress = DefaultMakerWebAddress;
    QString SupportEmail = DefaultSupportEmail;
    // Where "Check for New Version" reads the newest version and where it sends the user to
    // fetch it: shared settings "Options"/"VersionFileAddress" and "DownloadWebAddress". Nothing
    // is fetched unless the user chooses the command.
    QString VersionFileAddress = DefaultVersionFileAddress;
    QString DownloadWebAddress = DefaultDownloadWebAddress;
    // Where "Report &Designer" downloads the designer manual from (a ZIP archive holding
    // "UserManual-en.pdf"): shared setting "Options"/"DesignerManualAddress", only read. Empty, the
    // default: the command shows the help page on report templates instead.
    QString DesignerManualAddress;
    // How many of the program's own safety copies (taken before a change of many rows, a restore
    // or an upgrade) stay in the folder's Backup folder: shared setting
    // "Options"/"KeepSafetyBackups", only read; below 1 keeps them all. The user's own archives
    // are never deleted.
    int KeepSafetyBackups = 30;
    static const QString DefaultProductWebAddress;
    static const QString DefaultMakerWebAddress;
    static const QString DefaultSupportEmail;
    static const QString DefaultVersionFileAddress;
    static const QString DefaultDownloadWebAddress;

    // The log-in security flag, loaded from the data folder's "rostavo.sec" by the data module.
    TSecure Secure;

    // The zoom of each schedule view (user settings, section "Zoom").
    ViewZoom Zoom;

    QString sharedIniPath() const;
    static QString settingsFileName();

private:
    void reportFailure(const QString &text) const;
    bool writeSharedKeys(bool rotationDateOnly);
    void rememberShared();

    Prompter *m_prompter;
    QString m_userDataRoot;
    // The shared keys' values as this copy last read or wrote them, by key name: a field that
    // differs was changed here.
    QHash<QString, QVariant> m_sharedRead;
    // The same for the keys of the user settings file.
    QHash<QString, QVariant> m_localRead;
};
