#pragma once

#include "settings/Security.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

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
    void WriteLocalSettings();
    // Reads nothing when the file has not changed since the last read. Throws SettingsError when
    // the file exists but cannot be read.
    void ReadSharedSettings();
    // How WriteSharedSettings treats the shared rotation date. Another running copy may have
    // advanced it since this copy read it (the rotation lock's protocol, see
    // ReadSharedRotationDate), so by default the date a file holds stays: the field takes it, and
    // only a file without one gets the field's date. Write stores the field, for a date the user
    // has just set; the caller holds the rotation lock then.
    enum class RotationDate { KeepFile, Write };
    void WriteSharedSettings(RotationDate rotationDate = RotationDate::KeepFile);
    // The shared rotation date alone, which another running copy may have advanced since this
    // copy read the file. Reading takes it afresh from the shared file (a file or key that is not
    // there leaves the field as it is; a value that does not parse gives the default) and throws
    // SettingsError when the file cannot be read. Writing stores it in the file as the file is
    // now, every other key as another copy may have left it; false after a "Write error" was
    // shown. Shift rotation does both under the data folder's rotation lock.
    void ReadSharedRotationDate();
    bool WriteSharedRotationDate();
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
    QString DataPath;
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

    QString sharedIniPath() const;
    static QString settingsFileName();

private:
    void reportFailure(const QString &text) const;

    Prompter *m_prompter;
    QString m_userDataRoot;
};
