#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

class Prompter;
class TConfig;

// What the Options dialog's controls hold, as the user left them: number boxes as their text, the
// two combo boxes as their text (they can be typed into), the font as the font dialog holds it.
// The checks and the store work on this alone, so they need no dialog.
struct OptionsForm
{
    // General
    bool showTips = false;
    bool enableSecurity = false;
    bool expirePassword = false;
    QString monthsPasswordExpires;
    bool useTimeClock = false;
    QString beforeClockInWindow;
    QString afterClockInWindow;
    QString forgottenPunchOutHours;
    QString dataPath;

    // Schedule
    QTime startTime;
    QTime endTime;
    QString interval;
    QString dayLength;
    bool showCurrentTime = false;
    bool moveToCurrentTime = false;
    QString sidebarPosition;
    QString bookingShape;
    QString minColWidth;
    QString minRowHeight;
    bool automaticallyFillVacancies = false;
    QString fontName;
    int fontStyle = 0;    // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    int fontSize = 0;     // points
    qint32 fontColor = 0; // Windows colour value, red in the low byte

    // Shift
    bool rotateShifts = false;
    QDate lastRotationDate;
    // The user set the date. Only then is it stored: the shared date belongs to the rotation
    // lock, and another running copy may have advanced it since this copy read it.
    bool lastRotationDateChanged = false;
    QString rotationPeriod;
};

enum class OptionsPage { General = 0, Schedule = 1, Shift = 2 };

// The control a failed check points at.
enum class OptionsField {
    StartTime,
    Interval,
    DayLength,
    SidebarPosition,
    BookingShape,
    DataPath,
    MonthsPasswordExpires,
    BeforeClockInWindow,
    AfterClockInWindow,
    ForgottenPunchOutHours,
    LastRotationDate,
    RotationPeriod,
    MinColWidth,
    MinRowHeight,
};

struct OptionsFailure
{
    int check = 0; // 1..16, the numbers of the checks' table (16 runs after 11)
    QString message;
    OptionsPage page = OptionsPage::General;
    OptionsField field = OptionsField::StartTime;
};

// A number box's text after a change that is not all digits: the message to show and the text
// that replaces it (the absolute value of the first integer in it, "0" when there is none).
struct NumberFix
{
    QString message;
    QString text;
};

namespace OptionsRules {

// The combo boxes' items; a setting is the index of its item.
const QStringList &sidebarPositions(); // "Left", "LeftRight", "Right", "Top"
const QStringList &bookingShapes();    // "Rectangle", "Round", "Hexagon"
// The index of the item `text` names, letter case ignored; -1 when none does.
int itemIndex(const QStringList &items, const QString &text);

// The controls as the settings fill them when the dialog opens. The rotation date counts as
// unchanged.
OptionsForm load(const TConfig &config);

// The live check of a number box after every change; nothing when the text may stay. An empty
// text may stay only where `emptyAllowed` (the minimum column width while typing).
std::optional<NumberFix> numberFix(const QString &text, bool emptyAllowed = false);

// The checks of "OK" in their order; the first that fails, or nothing when all pass. `today` is
// the day the last rotation date may not come after. Every number box also keeps to its
// setting's limits (SettingKeys; 65535 for the 16-bit settings), with its check's message, so
// that nothing is ever stored cut to 16 bits.
std::optional<OptionsFailure> check(const OptionsForm &form, const QDate &today);

// Stores a form that passed the checks into the settings, in the dialog's order. A changed log-in
// flag is written to the security file of the data folder in use at once (failures are shown
// through `prompter`). The data folder is stored, absolute, as the one for the next start
// (NextDataPath); the open one stays in use until then. Writes no settings file; the caller
// writes both afterwards.
void store(const OptionsForm &form, TConfig &config, Prompter &prompter);

// What OK says after a new data folder was chosen.
QString nextStartText(const QString &newFolder, const QString &openFolder);

} // namespace OptionsRules
