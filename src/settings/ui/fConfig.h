#pragma once

#include "settings/OptionsForm.h"

#include <QDate>
#include <QDialog>
#include <QFont>

class Clock;
class FolderEdit;
class Prompter;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TConfig;
class TScheduleFontDialog;
class TSplitDateTimePicker;

// "Rostavo Options": the settings of both settings files and the log-in flag, on three pages.
// Opening reads the shared settings file again, so the dialog shows what other running copies
// saved. Every value is checked when OK is pressed and stored only when all pass; then the user
// settings file is written, and of the shared one only the keys the user changed; the dialog
// closes with Accepted. Cancel changes nothing. The caller re-applies the settings to its views.
class TfrmConfig : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 260;
    static constexpr int GeneralHelpTopic = 270;
    static constexpr int ScheduleHelpTopic = 280;
    static constexpr int ShiftHelpTopic = 292;

    // `prompter` shows the messages, `clock` gives today for the rotation date's check; both
    // must outlive the dialog.
    TfrmConfig(TConfig &config, Prompter &prompter, const Clock &clock, QWidget *parent = nullptr);

    // What the controls hold now, as the checks and the store see it.
    OptionsForm form() const;
    // The topic of the page shown (F1).
    int currentHelpTopic() const;

    QTabWidget *PageControl1;
    QWidget *tsGeneral;
    QWidget *tsSchedule;
    QWidget *tsShift;

    QGroupBox *grpProgramOptions;
    QCheckBox *chkShowTipsAtStartUp;
    QGroupBox *grpSecurityOptions;
    QCheckBox *chkEnableSecurity;
    QCheckBox *chkExpirePassword;
    QLineEdit *edtMonthsPasswordExpires;
    QLabel *lblMonths;
    QGroupBox *grpTimeClockOptions;
    QCheckBox *chkUseTImeClock;
    QLabel *lblClockInWindow;
    QLineEdit *edtBeforeClockInWindow;
    QLabel *lblMinutesBefore;
    QLineEdit *edtAfterClockInWindow;
    QLabel *lblMinutesAfter;
    QLabel *lblForgottenPunchOut;
    QLineEdit *edtForgottenPunchOutHours;
    QLabel *lblForgottenPunchOutHours;
    QGroupBox *grpDataOptions;
    QLabel *lblDataPath;
    FolderEdit *diredtDataPath;

    QGroupBox *grpScheduleTimePeriod;
    QLabel *lblStartTime;
    TSplitDateTimePicker *dtpStartTime;
    QLabel *lblEndTime;
    TSplitDateTimePicker *dtpEndTime;
    QLabel *lblInterval;
    QLineEdit *edtInterval;
    QLabel *lblDayLength;
    QLineEdit *edtDayLength;
    QLabel *lblHours;
    QCheckBox *chkShowCurrentTime;
    QCheckBox *chkMoveToCurrentTime;
    QGroupBox *grpScheduleOptions;
    QLabel *lblSidebarPosition;
    QComboBox *cboSidebarPosition;
    QLabel *lblBookingShape;
    QComboBox *cboBookingShape;
    QLabel *lblMinCol;
    QLineEdit *edtMinCol;
    QLabel *lblMinRowHeight;
    QLineEdit *edtMinRowHeight;
    QCheckBox *chkAutomaticallyFillVacancies;
    QGroupBox *grpScheduleFont;
    QLineEdit *edtFont;
    QToolButton *btnFont;

    QGroupBox *grpShiftOptions;
    QCheckBox *chkRotateShifts;
    QLabel *lblLastRotationDate;
    QDateEdit *dtpLastRotationDate;
    QLabel *lblRotationPeriod;
    QLineEdit *edtRotationPeriod;
    QLabel *lblDays;

    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    // Handlers, as the controls run them.
    void chkEnableSecurityClick();
    void chkExpirePasswordClick();
    void chkRotateShiftsClick();
    void btnFontClick();
    void btnOKClick();

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildGeneralPage();
    void buildSchedulePage();
    void buildShiftPage();
    void loadControls();
    void watchNumber(QLineEdit *edit, bool emptyAllowed);
    void liveCheck(QLineEdit *edit, bool emptyAllowed);
    void showFailure(const OptionsFailure &failure);
    QWidget *controlFor(OptionsField field) const;
    void takeFont(const TScheduleFontDialog &dialog);

    TConfig &m_config;
    Prompter &m_prompter;
    const Clock &m_clock;

    // The font dialog's font: what the dialog last handed over (OK or Apply).
    QString m_fontName;
    QFont m_font;
    qint32 m_fontColor = 0;
    // The rotation date as the settings hold it and as the picker first showed it: the picker
    // cannot show every date the settings can hold (the default lies in year 1).
    QDate m_loadedRotationDate;
    QDate m_shownRotationDate;
    bool m_shownOnce = false;
};
