#include "settings/ui/fConfig.h"

#include "common/Clock.h"
#include "common/FolderPaths.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/ui/FolderEdit.h"
#include "settings/Config.h"
#include "settings/ui/ScheduleFontDialog.h"
#include "settings/ui/SplitDateTimePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the widget it was given, with its own type, so that creating, naming and assigning a
// control fit in one expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption,
                    const QString &hint = QString())
{
    auto *box = named(new QCheckBox(caption, parent), name);
    if (!hint.isEmpty())
        box->setToolTip(hint);
    return box;
}

QLineEdit *numberBox(QWidget *parent, const char *name)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setMaximumWidth(70);
    return edit;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QWidget *buddy = nullptr)
{
    auto *l = named(new QLabel(text, parent), name);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QComboBox *itemBox(QWidget *parent, const char *name, const QStringList &items, const QString &hint)
{
    // The box can be typed into, as users know it; the check of OK names a text that is no item.
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(true);
    // Pressing Enter in an editable box would otherwise add the typed text as a new item, and the
    // box would no longer match the list its indexes come from.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setToolTip(hint);
    return box;
}

// Builds a font from the stored parts. Style is a set of bits, so 5 means bold (1) and underlined
// (4). An empty name or a size of 0 or less leaves that part as the application's default font has
// it.
QFont fontOf(const QString &name, int style, int size)
{
    QFont font;
    if (!name.isEmpty())
        font.setFamilies({name});
    if (size > 0)
        font.setPointSize(size);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    return font;
}

// The reverse of fontOf's style bits: bold and italic together give 1 + 2 = 3. The weight is
// reduced to the single bold bit, so finer weights are not kept.
int styleOf(const QFont &font)
{
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

} // namespace

TfrmConfig::TfrmConfig(TConfig &config, Prompter &prompter, const Clock &clock, QWidget *parent)
    : QDialog(parent), m_config(config), m_prompter(prompter), m_clock(clock)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Rostavo Options"));
    setModal(true);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    tsGeneral = named(new QWidget, "tsGeneral");
    tsSchedule = named(new QWidget, "tsSchedule");
    tsShift = named(new QWidget, "tsShift");
    PageControl1->addTab(tsGeneral, QStringLiteral("General"));
    PageControl1->addTab(tsSchedule, QStringLiteral("Schedule"));
    PageControl1->addTab(tsShift, QStringLiteral("Shift"));
    buildGeneralPage();
    buildSchedulePage();
    buildShiftPage();

    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnHelp = named(new QPushButton(QStringLiteral("&Help"), this), "btnHelp");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    PageControl1->setCurrentWidget(tsGeneral);
    // Another running copy may have saved its options since this one read them.
    try {
        m_config.ReadSharedSettings(TConfig::SharedRead::Always);
    } catch (const SettingsError &e) {
        m_prompter.error(e.message(), TranslateText(QStringLiteral("Write error")));
    }
    loadControls();
    // On opening, the months box follows "Expire password after" alone: its rule runs last.
    chkEnableSecurityClick();
    chkExpirePasswordClick();
    chkRotateShiftsClick();

    // Loading filled the boxes with digits only; the live checks watch what the user types.
    watchNumber(edtMonthsPasswordExpires, false);
    watchNumber(edtBeforeClockInWindow, false);
    watchNumber(edtAfterClockInWindow, false);
    watchNumber(edtForgottenPunchOutHours, false);
    watchNumber(edtDayLength, false);
    watchNumber(edtRotationPeriod, false);
    watchNumber(edtMinCol, true);

    connect(chkEnableSecurity, &QCheckBox::clicked, this, &TfrmConfig::chkEnableSecurityClick);
    connect(chkExpirePassword, &QCheckBox::clicked, this, &TfrmConfig::chkExpirePasswordClick);
    connect(chkRotateShifts, &QCheckBox::clicked, this, &TfrmConfig::chkRotateShiftsClick);
    connect(btnFont, &QToolButton::clicked, this, &TfrmConfig::btnFontClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmConfig::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmConfig::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this]() { Q_EMIT helpRequested(HelpTopic); });
}

void TfrmConfig::buildGeneralPage()
{
    QWidget *page = tsGeneral;

    grpProgramOptions =
        named(new QGroupBox(QStringLiteral("Program options"), page), "grpProgramOptions");
    chkShowTipsAtStartUp =
        checkBox(grpProgramOptions, "chkShowTipsAtStartUp", QStringLiteral("Show tips at start up"),
                 QStringLiteral("Show helpful tips on program start"));
    auto *program = new QVBoxLayout(grpProgramOptions);
    program->addWidget(chkShowTipsAtStartUp);

    grpSecurityOptions =
        named(new QGroupBox(QStringLiteral("Security options"), page), "grpSecurityOptions");
    chkEnableSecurity =
        checkBox(grpSecurityOptions, "chkEnableSecurity", QStringLiteral("Enable security"),
                 QStringLiteral("Enable Security"));
    chkExpirePassword =
        checkBox(grpSecurityOptions, "chkExpirePassword", QStringLiteral("Expire password after"),
                 QStringLiteral("Expire password"));
    edtMonthsPasswordExpires = numberBox(grpSecurityOptions, "edtMonthsPasswordExpires");
    lblMonths = label(grpSecurityOptions, "lblMonths", QStringLiteral("month(s)"));
    auto *security = new QGridLayout(grpSecurityOptions);
    security->addWidget(chkEnableSecurity, 0, 0, 1, 3);
    security->addWidget(chkExpirePassword, 1, 0);
    security->addWidget(edtMonthsPasswordExpires, 1, 1);
    security->addWidget(lblMonths, 1, 2);
    security->setColumnStretch(3, 1);

    grpTimeClockOptions =
        named(new QGroupBox(QStringLiteral("Time Clock Options"), page), "grpTimeClockOptions");
    chkUseTImeClock = checkBox(grpTimeClockOptions, "chkUseTImeClock",
                               QStringLiteral("Use time clock"), QStringLiteral("Use Time Clock"));
    edtBeforeClockInWindow = numberBox(grpTimeClockOptions, "edtBeforeClockInWindow");
    edtAfterClockInWindow = numberBox(grpTimeClockOptions, "edtAfterClockInWindow");
    lblClockInWindow = label(grpTimeClockOptions, "lblClockInWindow",
                             QStringLiteral("Start time clock in window:"), edtBeforeClockInWindow);
    lblMinutesBefore =
        label(grpTimeClockOptions, "lblMinutesBefore", QStringLiteral("minutes before"));
    lblMinutesAfter =
        label(grpTimeClockOptions, "lblMinutesAfter", QStringLiteral("minutes after"));
    // The two numbers share one label in front: each is named in full for a screen reader.
    edtBeforeClockInWindow->setAccessibleName(
        QStringLiteral("Start time clock in window, minutes before"));
    edtAfterClockInWindow->setAccessibleName(
        QStringLiteral("Start time clock in window, minutes after"));
    edtForgottenPunchOutHours = numberBox(grpTimeClockOptions, "edtForgottenPunchOutHours");
    edtForgottenPunchOutHours->setToolTip(
        QStringLiteral("Hours after punching in from which punching out asks whether it was "
                       "forgotten (0: never)"));
    lblForgottenPunchOut =
        label(grpTimeClockOptions, "lblForgottenPunchOut",
              QStringLiteral("Ask about a forgotten punch-out after:"), edtForgottenPunchOutHours);
    lblForgottenPunchOutHours =
        label(grpTimeClockOptions, "lblForgottenPunchOutHours", QStringLiteral("hours"));
    auto *clock = new QGridLayout(grpTimeClockOptions);
    clock->addWidget(chkUseTImeClock, 0, 0, 1, 5);
    clock->addWidget(lblClockInWindow, 1, 0);
    clock->addWidget(edtBeforeClockInWindow, 1, 1);
    clock->addWidget(lblMinutesBefore, 1, 2);
    clock->addWidget(edtAfterClockInWindow, 1, 3);
    clock->addWidget(lblMinutesAfter, 1, 4);
    clock->addWidget(lblForgottenPunchOut, 2, 0);
    clock->addWidget(edtForgottenPunchOutHours, 2, 1);
    clock->addWidget(lblForgottenPunchOutHours, 2, 2);
    clock->setColumnStretch(5, 1);

    grpDataOptions = named(new QGroupBox(QStringLiteral("Data options"), page), "grpDataOptions");
    diredtDataPath = named(new FolderEdit(grpDataOptions), "diredtDataPath");
    diredtDataPath->setDialogTitle(QStringLiteral("Select Directory"));
    diredtDataPath->setToolTip(QStringLiteral("Location of data folder"));
    diredtDataPath->setMinimumWidth(320);
    lblDataPath =
        label(grpDataOptions, "lblDataPath", QStringLiteral("Data location:"), diredtDataPath);
    auto *data = new QHBoxLayout(grpDataOptions);
    data->addWidget(lblDataPath);
    data->addWidget(diredtDataPath, 1);

    auto *column = new QVBoxLayout(page);
    column->addWidget(grpProgramOptions);
    column->addWidget(grpSecurityOptions);
    column->addWidget(grpTimeClockOptions);
    column->addWidget(grpDataOptions);
    column->addStretch();
}

void TfrmConfig::buildSchedulePage()
{
    QWidget *page = tsSchedule;

    grpScheduleTimePeriod =
        named(new QGroupBox(QStringLiteral("Schedule Time Period"), page), "grpScheduleTimePeriod");
    QWidget *g = grpScheduleTimePeriod;
    dtpStartTime =
        named(new TSplitDateTimePicker(TSplitDateTimePicker::Kind::Time, g), "dtpStartTime");
    dtpEndTime = named(new TSplitDateTimePicker(TSplitDateTimePicker::Kind::Time, g), "dtpEndTime");
    edtInterval = numberBox(g, "edtInterval");
    edtDayLength = numberBox(g, "edtDayLength");
    lblStartTime = label(g, "lblStartTime", QStringLiteral("Start time:"), dtpStartTime);
    lblEndTime = label(g, "lblEndTime", QStringLiteral("End time:"), dtpEndTime);
    lblInterval = label(g, "lblInterval", QStringLiteral("Interval:"), edtInterval);
    lblDayLength = label(g, "lblDayLength", QStringLiteral("Day length:"), edtDayLength);
    lblHours = label(g, "lblHours", QStringLiteral("hours"));
    chkShowCurrentTime = checkBox(g, "chkShowCurrentTime", QStringLiteral("Show current time"),
                                  QStringLiteral("Highlights current time in schedule"));
    chkMoveToCurrentTime =
        checkBox(g, "chkMoveToCurrentTime", QStringLiteral("Move to current time"),
                 QStringLiteral("Highlights active bookings in current time"));
    auto *period = new QGridLayout(g);
    period->addWidget(lblStartTime, 0, 0);
    period->addWidget(dtpStartTime, 0, 1);
    period->addWidget(lblEndTime, 1, 0);
    period->addWidget(dtpEndTime, 1, 1);
    period->addWidget(lblInterval, 2, 0);
    period->addWidget(edtInterval, 2, 1);
    period->addWidget(lblDayLength, 3, 0);
    period->addWidget(edtDayLength, 3, 1);
    period->addWidget(lblHours, 3, 2);
    period->addWidget(chkShowCurrentTime, 4, 0, 1, 3);
    period->addWidget(chkMoveToCurrentTime, 5, 0, 1, 3);
    period->setColumnStretch(3, 1);

    grpScheduleOptions =
        named(new QGroupBox(QStringLiteral("Schedule Options"), page), "grpScheduleOptions");
    g = grpScheduleOptions;
    cboSidebarPosition = itemBox(g, "cboSidebarPosition", OptionsRules::sidebarPositions(),
                                 QStringLiteral("Determines location of schedule sidebar"));
    cboBookingShape = itemBox(g, "cboBookingShape", OptionsRules::bookingShapes(),
                              QStringLiteral("Determines shape of schedule items"));
    edtMinCol = numberBox(g, "edtMinCol");
    edtMinCol->setToolTip(QStringLiteral("Minimum width of schedule columns"));
    edtMinRowHeight = numberBox(g, "edtMinRowHeight");
    edtMinRowHeight->setToolTip(QStringLiteral("Minimum height of schedule grid line rows"));
    lblSidebarPosition =
        label(g, "lblSidebarPosition", QStringLiteral("Sidebar position:"), cboSidebarPosition);
    lblBookingShape =
        label(g, "lblBookingShape", QStringLiteral("Booking shape:"), cboBookingShape);
    lblMinCol = label(g, "lblMinCol", QStringLiteral("Min column width:"), edtMinCol);
    lblMinRowHeight =
        label(g, "lblMinRowHeight", QStringLiteral("Min row height:"), edtMinRowHeight);
    chkAutomaticallyFillVacancies = checkBox(g, "chkAutomaticallyFillVacancies",
                                             QStringLiteral("Automatically fill vacancies"));
    auto *options = new QGridLayout(g);
    options->addWidget(lblSidebarPosition, 0, 0);
    options->addWidget(cboSidebarPosition, 0, 1);
    options->addWidget(lblBookingShape, 1, 0);
    options->addWidget(cboBookingShape, 1, 1);
    options->addWidget(lblMinCol, 2, 0);
    options->addWidget(edtMinCol, 2, 1);
    options->addWidget(lblMinRowHeight, 3, 0);
    options->addWidget(edtMinRowHeight, 3, 1);
    options->addWidget(chkAutomaticallyFillVacancies, 4, 0, 1, 2);
    options->setColumnStretch(2, 1);

    grpScheduleFont =
        named(new QGroupBox(QStringLiteral("Schedule Font"), page), "grpScheduleFont");
    edtFont = named(new QLineEdit(grpScheduleFont), "edtFont");
    edtFont->setReadOnly(true);
    edtFont->setAccessibleName(QStringLiteral("Schedule font"));
    btnFont = named(new QToolButton(grpScheduleFont), "btnFont");
    btnFont->setText(QStringLiteral("..."));
    btnFont->setToolTip(QStringLiteral("Change Font"));
    btnFont->setAccessibleName(QStringLiteral("Change Font"));
    auto *font = new QHBoxLayout(grpScheduleFont);
    font->addWidget(edtFont, 1);
    font->addWidget(btnFont);

    auto *column = new QVBoxLayout(page);
    column->addWidget(grpScheduleTimePeriod);
    column->addWidget(grpScheduleOptions);
    column->addWidget(grpScheduleFont);
    column->addStretch();
}

void TfrmConfig::buildShiftPage()
{
    QWidget *page = tsShift;
    grpShiftOptions =
        named(new QGroupBox(QStringLiteral("Shift Options"), page), "grpShiftOptions");
    QWidget *g = grpShiftOptions;
    chkRotateShifts = checkBox(g, "chkRotateShifts", QStringLiteral("Rotate shifts"),
                               QStringLiteral("Rotate shifts"));
    dtpLastRotationDate = named(new QDateEdit(g), "dtpLastRotationDate");
    // The same regional short date format as in the split picker's date kind, so dates look alike
    // in both.
    dtpLastRotationDate->setDisplayFormat(LocaleFormats::shortDateFormat());
    dtpLastRotationDate->setCalendarPopup(true);
    // As early as the picker goes: a folder that never rotated holds a date in year 1.
    dtpLastRotationDate->setMinimumDate(QDate(100, 1, 1));
    edtRotationPeriod = numberBox(g, "edtRotationPeriod");
    lblLastRotationDate =
        label(g, "lblLastRotationDate", QStringLiteral("Last rotation date:"), dtpLastRotationDate);
    lblRotationPeriod =
        label(g, "lblRotationPeriod", QStringLiteral("Rotation period:"), edtRotationPeriod);
    lblDays = label(g, "lblDays", QStringLiteral("day(s)"));
    auto *shift = new QGridLayout(g);
    shift->addWidget(chkRotateShifts, 0, 0, 1, 3);
    shift->addWidget(lblLastRotationDate, 1, 0);
    shift->addWidget(dtpLastRotationDate, 1, 1);
    shift->addWidget(lblRotationPeriod, 2, 0);
    shift->addWidget(edtRotationPeriod, 2, 1);
    shift->addWidget(lblDays, 2, 2);
    shift->setColumnStretch(3, 1);

    auto *column = new QVBoxLayout(page);
    column->addWidget(grpShiftOptions);
    column->addStretch();
}

void TfrmConfig::loadControls()
{
    const OptionsForm f = OptionsRules::load(m_config);
    chkShowTipsAtStartUp->setChecked(f.showTips);
    chkEnableSecurity->setChecked(f.enableSecurity);
    chkExpirePassword->setChecked(f.expirePassword);
    edtMonthsPasswordExpires->setText(f.monthsPasswordExpires);
    chkUseTImeClock->setChecked(f.useTimeClock);
    edtBeforeClockInWindow->setText(f.beforeClockInWindow);
    edtAfterClockInWindow->setText(f.afterClockInWindow);
    edtForgottenPunchOutHours->setText(f.forgottenPunchOutHours);
    diredtDataPath->setText(f.dataPath);

    dtpStartTime->setTime(f.startTime);
    dtpEndTime->setTime(f.endTime);
    edtInterval->setText(f.interval);
    edtDayLength->setText(f.dayLength);
    chkShowCurrentTime->setChecked(f.showCurrentTime);
    chkMoveToCurrentTime->setChecked(f.moveToCurrentTime);
    cboSidebarPosition->setCurrentIndex(
        OptionsRules::itemIndex(OptionsRules::sidebarPositions(), f.sidebarPosition));
    cboSidebarPosition->setEditText(f.sidebarPosition);
    cboBookingShape->setCurrentIndex(
        OptionsRules::itemIndex(OptionsRules::bookingShapes(), f.bookingShape));
    cboBookingShape->setEditText(f.bookingShape);
    edtMinCol->setText(f.minColWidth);
    edtMinRowHeight->setText(f.minRowHeight);
    chkAutomaticallyFillVacancies->setChecked(f.automaticallyFillVacancies);

    edtFont->setText(f.fontName);
    m_fontName = f.fontName;
    m_font = fontOf(f.fontName, f.fontStyle, f.fontSize);
    m_fontColor = f.fontColor;

    chkRotateShifts->setChecked(f.rotateShifts);
    m_loadedRotationDate = f.lastRotationDate;
    dtpLastRotationDate->setDate(f.lastRotationDate);
    m_shownRotationDate = dtpLastRotationDate->date();
    edtRotationPeriod->setText(f.rotationPeriod);
}

OptionsForm TfrmConfig::form() const
{
    OptionsForm f;
    f.showTips = chkShowTipsAtStartUp->isChecked();
    f.enableSecurity = chkEnableSecurity->isChecked();
    f.expirePassword = chkExpirePassword->isChecked();
    f.monthsPasswordExpires = edtMonthsPasswordExpires->text();
    f.useTimeClock = chkUseTImeClock->isChecked();
    f.beforeClockInWindow = edtBeforeClockInWindow->text();
    f.afterClockInWindow = edtAfterClockInWindow->text();
    f.forgottenPunchOutHours = edtForgottenPunchOutHours->text();
    f.dataPath = diredtDataPath->text();

    f.startTime = dtpStartTime->Time();
    f.endTime = dtpEndTime->Time();
    f.interval = edtInterval->text();
    f.dayLength = edtDayLength->text();
    f.showCurrentTime = chkShowCurrentTime->isChecked();
    f.moveToCurrentTime = chkMoveToCurrentTime->isChecked();
    f.sidebarPosition = cboSidebarPosition->currentText();
    f.bookingShape = cboBookingShape->currentText();
    f.minColWidth = edtMinCol->text();
    f.minRowHeight = edtMinRowHeight->text();
    f.automaticallyFillVacancies = chkAutomaticallyFillVacancies->isChecked();
    f.fontName = m_fontName;
    f.fontStyle = styleOf(m_font);
    f.fontSize = m_font.pointSize() > 0 ? m_font.pointSize() : m_config.SchedFontSize;
    f.fontColor = m_fontColor;

    f.rotateShifts = chkRotateShifts->isChecked();
    // A date the user did not touch stays the one the settings hold, also where the picker
    // could not show it.
    f.lastRotationDateChanged = dtpLastRotationDate->date() != m_shownRotationDate;
    f.lastRotationDate =
        f.lastRotationDateChanged ? dtpLastRotationDate->date() : m_loadedRotationDate;
    f.rotationPeriod = edtRotationPeriod->text();
    return f;
}

// The topic for the help key. The General topic also serves as the fallback for a page that is
// neither of the two tested.
int TfrmConfig::currentHelpTopic() const
{
    const QWidget *page = PageControl1->currentWidget();
    if (page == tsSchedule)
        return ScheduleHelpTopic;
    if (page == tsShift)
        return ShiftHelpTopic;
    return GeneralHelpTopic;
}

// Greys out the password expiry controls without unticking or clearing them, so their values are
// back when security is switched on again. The months box is also governed by
// chkExpirePasswordClick(); whichever of the two runs last decides its state, so their order in
// the constructor matters.
void TfrmConfig::chkEnableSecurityClick()
{
    const bool on = chkEnableSecurity->isChecked();
    chkExpirePassword->setEnabled(on);
    edtMonthsPasswordExpires->setEnabled(on);
}

void TfrmConfig::chkExpirePasswordClick()
{
    edtMonthsPasswordExpires->setEnabled(chkExpirePassword->isChecked());
}

// The date and the period keep their values while disabled, and form() still reads them.
void TfrmConfig::chkRotateShiftsClick()
{
    const bool on = chkRotateShifts->isChecked();
    dtpLastRotationDate->setEnabled(on);
    edtRotationPeriod->setEnabled(on);
}

void TfrmConfig::watchNumber(QLineEdit *edit, bool emptyAllowed)
{
    // textChanged reports changes made by setText as well as typing, which textEdited would not,
    // so pasted, typed and replaced texts all pass through liveCheck(). The box is captured as a
    // pointer by value; the emptyAllowed choice stays fixed for the life of the connection.
    connect(edit, &QLineEdit::textChanged, this,
            [this, edit, emptyAllowed]() { liveCheck(edit, emptyAllowed); });
}

// Leaves a text alone when numberFix has no objection. Otherwise it shows the message and puts the
// corrected number in the box: typing a letter after 12 makes 12a, which goes back to 12 with the
// cursor at position 2.
void TfrmConfig::liveCheck(QLineEdit *edit, bool emptyAllowed)
{
    const std::optional<NumberFix> fix = OptionsRules::numberFix(edit->text(), emptyAllowed);
    if (!fix)
        return;
    m_prompter.information(fix->message);
    // The replacement is all digits, so the change it makes passes this check.
    edit->setText(fix->text);
    // The cursor goes behind the last digit, so that typing can simply continue.
    edit->setCursorPosition(int(fix->text.size()));
}

// Copies the dialog's choice into this dialog's members, for Apply and OK alike. The settings
// themselves stay as they are until the Options dialog is confirmed with its own OK. The name is
// taken from the font here, so m_font and m_fontName must change together.
void TfrmConfig::takeFont(const TScheduleFontDialog &dialog)
{
    m_font = dialog.currentFont();
    m_fontName = m_font.family();
    m_fontColor = dialog.currentColor();
}

void TfrmConfig::btnFontClick()
{
    TScheduleFontDialog dialog(this);
    dialog.setCurrentFont(m_font);
    dialog.setCurrentColor(m_fontColor);
    // Capturing the local dialog by reference works because the signal can only come while exec()
    // below is running, and the connection ends with the dialog.
    connect(&dialog, &TScheduleFontDialog::applied, this, [this, &dialog]() { takeFont(dialog); });
    // Cancel skips this copy but does not take back an earlier Apply: after Apply with one font
    // and Cancel with another in the picker, the applied one remains.
    if (dialog.exec() == QDialog::Accepted)
        takeFont(dialog);
    // The font the dialog holds now: the one chosen, applied, or the one it had.
    edtFont->setText(m_fontName);
}

QWidget *TfrmConfig::controlFor(OptionsField field) const
{
    switch (field) {
    case OptionsField::StartTime:
        return dtpStartTime;
    case OptionsField::Interval:
        return edtInterval;
    case OptionsField::DayLength:
        return edtDayLength;
    case OptionsField::SidebarPosition:
        return cboSidebarPosition;
    case OptionsField::BookingShape:
        return cboBookingShape;
    case OptionsField::DataPath:
        return diredtDataPath;
    case OptionsField::MonthsPasswordExpires:
        return edtMonthsPasswordExpires;
    case OptionsField::BeforeClockInWindow:
        return edtBeforeClockInWindow;
    case OptionsField::AfterClockInWindow:
        return edtAfterClockInWindow;
    case OptionsField::ForgottenPunchOutHours:
        return edtForgottenPunchOutHours;
    case OptionsField::LastRotationDate:
        return dtpLastRotationDate;
    case OptionsField::RotationPeriod:
        return edtRotationPeriod;
    case OptionsField::MinColWidth:
        return edtMinCol;
    case OptionsField::MinRowHeight:
        return edtMinRowHeight;
    }
    return nullptr;
}

void TfrmConfig::showFailure(const OptionsFailure &failure)
{
    m_prompter.information(failure.message);
    // The page is brought to the front before the focus is set, since a control on a hidden page
    // could not visibly take it.
    PageControl1->setCurrentIndex(int(failure.page));
    QWidget *control = controlFor(failure.field);
    control->setFocus(Qt::OtherFocusReason);
    // The folder box only takes the focus; every other control has its text selected.
    if (failure.field == OptionsField::DataPath)
        return;
    // The casts sort the controls by their Qt base class: number boxes are line edits, the combo
    // boxes have a line edit because itemBox() makes them editable, and the time and date pickers
    // both derive from QAbstractSpinBox. Selecting the text lets the user type the correction over
    // it.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->lineEdit()->selectAll();
    else if (auto *picker = qobject_cast<QAbstractSpinBox *>(control))
        picker->selectAll();
}

void TfrmConfig::btnOKClick()
{
    const OptionsForm f = form();
    if (const std::optional<OptionsFailure> failure = OptionsRules::check(f, m_clock.today())) {
        showFailure(*failure);
        return;
    }
    const QString nextStart = m_config.dataPathForNextStart();
    OptionsRules::store(f, m_config, m_prompter);
    m_config.WriteLocalSettings();
    // Only what the user changed, so that other copies' saved options stay; the rotation date
    // only when the user set it.
    m_config.WriteSharedSettings();
    // Said when the next start's folder changed to one other than the open folder; going back
    // to the open one needs no word.
    if (!FolderPaths::sameFolder(nextStart, m_config.dataPathForNextStart()) &&
        !m_config.NextDataPath.isEmpty()) {
        m_prompter.information(
            OptionsRules::nextStartText(m_config.dataPathForNextStart(), m_config.DataPath));
    }
    accept();
}

void TfrmConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Brings the window to the front and gives it the keyboard, also when it is shown again behind
    // others.
    raise();
    activateWindow();
    // The first time: the General page's tab has the focus, so the arrow keys change the page.
    if (!m_shownOnce && PageControl1->currentWidget() == tsGeneral)
        PageControl1->tabBar()->setFocus(Qt::ActiveWindowFocusReason);
    // Set on the first showing whichever page was in front, so a later showing leaves the focus
    // where it was.
    m_shownOnce = true;
}

// Arrives here when the focused control has not used the key itself. The platform's help key, such
// as F1, is accepted and goes no further; everything else must reach QDialog, which handles Escape
// and Enter.
void TfrmConfig::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::HelpContents)) {
        Q_EMIT helpRequested(currentHelpTopic());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
