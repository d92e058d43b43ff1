#include "settings/OptionsForm.h"

#include "common/DataFns.h"
#include "common/FolderPaths.h"
#include "common/Translate.h"
#include "settings/Config.h"
#include "settings/SettingKeys.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace OptionsRules {

namespace {

QString number(int value)
{
    return QString::number(value);
}

// The checks have kept every number within its setting's limits, so it fits.
quint16 word(int value)
{
    Q_ASSERT(value >= 0 && value <= 65535);
    return quint16(value);
}

// Whether the number written in a box lies within the limits of its setting.
bool fits(const QString &text, const char *key)
{
    return SettingKeys::inLimits(SettingKeys::key(key), FirstInteger(text));
}

// The message of a number the setting does not take: the text and what the setting is.
QString notValid(const QString &text, const char *key)
{
    return text + QStringLiteral(" is not a valid ") + QLatin1String(SettingKeys::key(key).what) +
           QLatin1Char('.');
}

OptionsFailure failure(int check, const QString &message, OptionsPage page, OptionsField field)
{
    return OptionsFailure{check, message, page, field};
}

} // namespace

// The order is the coding: the configuration holds the index into this list, so moving or
// inserting an item would change the meaning of stored settings. New items belong at the end.
const QStringList &sidebarPositions()
{
    static const QStringList items{QStringLiteral("Left"), QStringLiteral("LeftRight"),
                                   QStringLiteral("Right"), QStringLiteral("Top")};
    return items;
}

// Coded by index like the sidebar positions, so the order must stay as it is.
const QStringList &bookingShapes()
{
    static const QStringList items{QStringLiteral("Rectangle"), QStringLiteral("Round"),
                                   QStringLiteral("Hexagon")};
    return items;
}

// Gives the first match without regard to case, or -1, which check() turns into a failure.
int itemIndex(const QStringList &items, const QString &text)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

OptionsForm load(const TConfig &config)
{
    OptionsForm form;
    form.showTips = config.ShowTips;
    form.enableSecurity = config.Secure.Enabled;
    form.expirePassword = config.ExpirePassword;
    form.monthsPasswordExpires = number(config.MonthsPasswordExpires);
    form.useTimeClock = config.UseTimeClock;
    form.beforeClockInWindow = number(config.BeforeClockInWindow);
    form.afterClockInWindow = number(config.AfterClockInWindow);
    form.forgottenPunchOutHours = number(config.ForgottenPunchOutHours);
    // The folder the user chose last, which the next start opens.
    form.dataPath = config.dataPathForNextStart();

    form.startTime = config.StartTime;
    form.endTime = config.EndTime;
    form.interval = number(config.Interval);
    form.dayLength = number(config.DayLength);
    form.showCurrentTime = config.ShowCurrentTime;
    form.moveToCurrentTime = config.MoveToCurrentTime;
    // A coded value outside the items selects none; the check then asks for one.
    form.sidebarPosition = sidebarPositions().value(config.SidebarPosition);
    form.bookingShape = bookingShapes().value(config.BookingShape);
    form.minColWidth = number(config.MinColWidth);
    form.minRowHeight = number(config.MinRowHeight);
    form.automaticallyFillVacancies = config.AutomaticallyFillVacancies;
    form.fontName = config.SchedFont;
    form.fontStyle = config.SchedFontStyle & 0xF;
    form.fontSize = config.SchedFontSize;
    form.fontColor = config.SchedFontColor;

    form.rotateShifts = config.RotateShifts;
    form.lastRotationDate = config.LastRotationDate;
    form.lastRotationDateChanged = false;
    form.rotationPeriod = number(config.RotationPeriod);
    return form;
}

// Returns nothing when the text can stay, else a message and a replacement text without a sign. If
// FirstInteger() yields -5, the replacement is "5". An empty text passes only where the caller
// allows it.
std::optional<NumberFix> numberFix(const QString &text, bool emptyAllowed)
{
    if (IsAllDigits(text) || (emptyAllowed && text.isEmpty()))
        return std::nullopt;
    // Widened first: the absolute value of the smallest int does not fit in one.
    const qint64 value = std::llabs(qint64(FirstInteger(text)));
    return NumberFix{text + QStringLiteral(" is not an unsigned integer value."),
                     QString::number(value)};
}

std::optional<OptionsFailure> check(const OptionsForm &f, const QDate &today)
{
    using F = OptionsField;
    using P = OptionsPage;

    if (!(f.endTime > f.startTime)) {
        return failure(
            1,
            QStringLiteral(
                "The schedule Start Time cannot be later than or equal to the End Time."),
            P::Schedule, F::StartTime);
    }
    const QString badInterval = notValid(f.interval, "Interval");
    if (!IsAllDigits(f.interval) || !fits(f.interval, "Interval"))
        return failure(2, badInterval, P::Schedule, F::Interval);
    const qint64 spanMinutes = std::llround(f.startTime.msecsTo(f.endTime) / 60000.0);
    if (spanMinutes < FirstInteger(f.interval))
        return failure(3, badInterval, P::Schedule, F::Interval);
    if (FirstInteger(f.dayLength) > 24)
        return failure(4, QStringLiteral("The Day Length cannot exceed 24 hours."), P::Schedule,
                       F::DayLength);
    if (!IsAllDigits(f.dayLength) || !fits(f.dayLength, "DayLength"))
        return failure(5, notValid(f.dayLength, "DayLength"), P::Schedule, F::DayLength);
    if (itemIndex(sidebarPositions(), f.sidebarPosition) < 0) {
        return failure(6, f.sidebarPosition + QStringLiteral(" is not a valid sidebar position."),
                       P::Schedule, F::SidebarPosition);
    }
    if (itemIndex(bookingShapes(), f.bookingShape) < 0) {
        return failure(7, f.bookingShape + QStringLiteral(" is not a valid booking shape."),
                       P::Schedule, F::BookingShape);
    }
    // Blanks around the folder are dropped when it is stored, so they do not make it invalid;
    // an empty text is no folder (it would name the current one).
    const QString folder = f.dataPath.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return failure(8,
                       f.dataPath + QLatin1Char(' ') +
                           TranslateText(QStringLiteral("is not a valid data path.")),
                       P::General, F::DataPath);
    }
    if (!IsAllDigits(f.monthsPasswordExpires) ||
        !fits(f.monthsPasswordExpires, "MonthsPasswordExpires")) {
        return failure(9, notValid(f.monthsPasswordExpires, "MonthsPasswordExpires"), P::General,
                       F::MonthsPasswordExpires);
    }
    if (!IsAllDigits(f.beforeClockInWindow) ||
        !fits(f.beforeClockInWindow, "BeforeClockInWindow")) {
        return failure(10, notValid(f.beforeClockInWindow, "BeforeClockInWindow"), P::General,
                       F::BeforeClockInWindow);
    }
    if (!IsAllDigits(f.afterClockInWindow) || !fits(f.afterClockInWindow, "AfterClockInWindow")) {
        return failure(11, notValid(f.afterClockInWindow, "AfterClockInWindow"), P::General,
                       F::AfterClockInWindow);
    }
    if (!IsAllDigits(f.forgottenPunchOutHours) ||
        !fits(f.forgottenPunchOutHours, "ForgottenPunchOutHours")) {
        return failure(16, notValid(f.forgottenPunchOutHours, "ForgottenPunchOutHours"), P::General,
                       F::ForgottenPunchOutHours);
    }
    if (f.lastRotationDate > today) {
        return failure(12, QStringLiteral("The last rotation date cannot be in the future."),
                       P::Shift, F::LastRotationDate);
    }
    // While shifts do not rotate the period may be 0 or no number (it is then stored as 0), but
    // never more than the setting holds.
    const int period = FirstInteger(f.rotationPeriod);
    if ((f.rotateShifts && (!IsAllDigits(f.rotationPeriod) || period == 0)) ||
        period > SettingKeys::key("RotationPeriod").maximum) {
        return failure(13, notValid(f.rotationPeriod, "RotationPeriod"), P::Shift,
                       F::RotationPeriod);
    }
    if (!IsAllDigits(f.minColWidth) || !fits(f.minColWidth, "MinColWidth")) {
        return failure(14, notValid(f.minColWidth, "MinColWidth"), P::Schedule, F::MinColWidth);
    }
    if (!IsAllDigits(f.minRowHeight) || !fits(f.minRowHeight, "MinRowHeight")) {
        return failure(15, notValid(f.minRowHeight, "MinRowHeight"), P::Schedule, F::MinRowHeight);
    }
    return std::nullopt;
}

void store(const OptionsForm &f, TConfig &config, Prompter &prompter)
{
    config.ShowTips = f.showTips;
    // The flag file of the folder in use now: the open database's.
    if (f.enableSecurity != config.Secure.Enabled) {
        config.Secure.Enabled = f.enableSecurity;
        config.Secure.SaveSecurity(config.DataPath, prompter);
    }
    config.ExpirePassword = f.expirePassword;
    config.MonthsPasswordExpires = word(FirstInteger(f.monthsPasswordExpires));
    config.UseTimeClock = f.useTimeClock;
    config.BeforeClockInWindow = word(FirstInteger(f.beforeClockInWindow));
    config.AfterClockInWindow = word(FirstInteger(f.afterClockInWindow));
    config.ForgottenPunchOutHours = word(FirstInteger(f.forgottenPunchOutHours));

    // The open database keeps its folder until the program ends: its backups, settings and
    // locks must not land in another business's folder meanwhile. The new one is for the next
    // start, as an absolute path, since that start may run from another current folder.
    const QString folder = FolderPaths::absoluteFolder(f.dataPath);
    config.NextDataPath = FolderPaths::sameFolder(folder, config.DataPath) ? QString() : folder;

    config.StartTime = f.startTime;
    config.EndTime = f.endTime;
    config.Interval = word(FirstInteger(f.interval));
    config.DayLength = word(FirstInteger(f.dayLength));

    // The item the text names: a name typed in another letter case counts as that item.
    config.SidebarPosition = word(itemIndex(sidebarPositions(), f.sidebarPosition));
    config.BookingShape = word(itemIndex(bookingShapes(), f.bookingShape));

    config.ShowCurrentTime = f.showCurrentTime;
    config.MoveToCurrentTime = f.moveToCurrentTime;
    config.MinColWidth = word(FirstInteger(f.minColWidth));
    config.MinRowHeight = word(FirstInteger(f.minRowHeight));

    config.SchedFont = f.fontName;
    config.AutomaticallyFillVacancies = f.automaticallyFillVacancies;
    config.SchedFontStyle = word(f.fontStyle & 0xF);
    // The font dialog offers sizes within the setting's limits; one it could not show keeps the
    // size the settings hold.
    if (SettingKeys::inLimits(SettingKeys::key("SchedFontSize"), f.fontSize))
        config.SchedFontSize = word(f.fontSize);
    config.SchedFontColor = f.fontColor;

    config.RotateShifts = f.rotateShifts;
    if (f.lastRotationDateChanged)
        config.LastRotationDate = f.lastRotationDate;
    // Also when rotation is off; a text that is no number then gives 0.
    config.RotationPeriod = word(std::max(0, FirstInteger(f.rotationPeriod)));
}

QString nextStartText(const QString &newFolder, const QString &openFolder)
{
    return TranslateText(QStringLiteral("The new data location takes effect the next time Rostavo "
                                        "starts:")) +
           QLatin1Char(' ') + QDir::toNativeSeparators(newFolder) + QStringLiteral(". ") +
           TranslateText(QStringLiteral("Until then Rostavo keeps using")) + QLatin1Char(' ') +
           QDir::toNativeSeparators(openFolder) + QLatin1Char('.');
}

} // namespace OptionsRules
