/*
 * Carries settings from a TConfig into an editable OptionsForm and back, with the checks in
 * between. load() turns numbers and coded choices into text, numberFix() judges a single number
 * text, check() reports the first rule the form breaks, and store() converts the texts back.
 * store() checks nothing itself, so it must be called only with a form for which check() returned
 * no failure; an unknown sidebar position, for example, would be stored as 65535.
 */
#include "settings/OptionsForm.h"

#include "common/DataFns.h"
#include "common/Translate.h"
#include "settings/Config.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace OptionsRules {

namespace {

QString number(int value)
{
    return QString::number(value);
}

// 16-bit settings keep the low 16 bits of the value, as when they are read from the files.
quint16 word(int value)
{
    // The conversion wraps modulo 65536: 65537 becomes 1 and -1 becomes 65535.
    return quint16(value);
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
    form.dataPath = config.DataPath;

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
    // Only the low four bits are style flags here; store() applies the same mask.
    form.fontStyle = config.SchedFontStyle & 0xF;
    form.fontSize = config.SchedFontSize;
    form.fontColor = config.SchedFontColor;

    form.rotateShifts = config.RotateShifts;
    form.lastRotationDate = config.LastRotationDate;
    // Has to be set by whoever edits the date; store() leaves the configured date alone while it
    // is false.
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

// The first failure ends the check, so the order decides which message appears when several fields
// are wrong. Later steps also build on earlier ones: the comparison with the schedule's span needs
// an interval already known to be a positive number.
std::optional<OptionsFailure> check(const OptionsForm &f, const QDate &today)
{
    using F = OptionsField;
    using P = OptionsPage;

    // Written as a negated "later than", so equal times are refused too.
    if (!(f.endTime > f.startTime)) {
        return failure(
            1,
            QStringLiteral(
                "The schedule Start Time cannot be later than or equal to the End Time."),
            P::Schedule, F::StartTime);
    }
    const QString badInterval = f.interval + QStringLiteral(" is not a valid schedule interval.");
    if (!IsAllDigits(f.interval) || FirstInteger(f.interval) <= 0)
        return failure(2, badInterval, P::Schedule, F::Interval);
    // Rounded to the nearest minute: 08:00:00 to 08:29:45 is 29.75 minutes and counts as 30, so an
    // interval of 30 passes. An interval as long as the whole span is allowed.
    const qint64 spanMinutes = std::llround(f.startTime.msecsTo(f.endTime) / 60000.0);
    if (spanMinutes < FirstInteger(f.interval))
        return failure(3, badInterval, P::Schedule, F::Interval);
    // Tested before the general check below so that a day that is too long gets its own message:
    // 25 stops here, while 0 goes on and fails as check 5.
    if (FirstInteger(f.dayLength) > 24)
        return failure(4, QStringLiteral("The Day Length cannot exceed 24 hours."), P::Schedule,
                       F::DayLength);
    if (!IsAllDigits(f.dayLength) || FirstInteger(f.dayLength) == 0) {
        return failure(5, f.dayLength + QStringLiteral(" is not a valid Day Length."), P::Schedule,
                       F::DayLength);
    }
    // load() leaves this text empty for a code outside the list, and that is caught here.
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
    // Unlike the interval, the months and the two clock-in windows may be 0, so only the digits
    // are tested.
    if (!IsAllDigits(f.monthsPasswordExpires)) {
        return failure(
            9, f.monthsPasswordExpires + QStringLiteral(" is not a valid number of months."),
            P::General, F::MonthsPasswordExpires);
    }
    if (!IsAllDigits(f.beforeClockInWindow)) {
        return failure(10,
                       f.beforeClockInWindow + QStringLiteral(" is not a valid number of minutes."),
                       P::General, F::BeforeClockInWindow);
    }
    if (!IsAllDigits(f.afterClockInWindow)) {
        return failure(11,
                       f.afterClockInWindow + QStringLiteral(" is not a valid number of minutes."),
                       P::General, F::AfterClockInWindow);
    }
    // Today itself is accepted.
    if (f.lastRotationDate > today) {
        return failure(12, QStringLiteral("The last rotation date cannot be in the future."),
                       P::Shift, F::LastRotationDate);
    }
    // The period matters only while shifts rotate; with rotation off, any text in the field
    // passes.
    if (f.rotateShifts && (!IsAllDigits(f.rotationPeriod) || FirstInteger(f.rotationPeriod) == 0)) {
        return failure(13, f.rotationPeriod + QStringLiteral(" is not a valid rotation period."),
                       P::Shift, F::RotationPeriod);
    }
    // Both tests are needed: the number must be above 0, and the text must hold nothing but
    // digits.
    if (FirstInteger(f.minColWidth) <= 0 || !IsAllDigits(f.minColWidth)) {
        return failure(14, f.minColWidth + QStringLiteral(" is not a valid Minimum Column Width."),
                       P::Schedule, F::MinColWidth);
    }
    if (FirstInteger(f.minRowHeight) <= 0 || !IsAllDigits(f.minRowHeight)) {
        return failure(15, f.minRowHeight + QStringLiteral(" is not a valid Minimum Row Height."),
                       P::Schedule, F::MinRowHeight);
    }
    return std::nullopt;
}

void store(const OptionsForm &f, TConfig &config, Prompter &prompter)
{
    config.ShowTips = f.showTips;
    // The flag file of the folder in use now: the open database's.
    if (f.enableSecurity != config.Secure.Enabled) {
        // Saved only when the setting changed, and before DataPath is replaced further down;
        // afterwards the flag would go to the newly chosen folder.
        config.Secure.Enabled = f.enableSecurity;
        config.Secure.SaveSecurity(config.DataPath, prompter);
    }
    config.ExpirePassword = f.expirePassword;
    config.MonthsPasswordExpires = word(FirstInteger(f.monthsPasswordExpires));
    config.UseTimeClock = f.useTimeClock;
    config.BeforeClockInWindow = word(FirstInteger(f.beforeClockInWindow));
    config.AfterClockInWindow = word(FirstInteger(f.afterClockInWindow));

    QString folder = f.dataPath.trimmed();
    // The stored folder ends in a separator. A "/" is accepted beside the platform's own, so on
    // Windows "C:/Data/" stays as it is and "C:\Data" gets a backslash.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    config.DataPath = folder;

    config.StartTime = f.startTime;
    config.EndTime = f.endTime;
    // After check() the interval is no longer than the schedule's span, at most 1440 minutes, and
    // the day length is 1 to 24, so word() cuts nothing off either.
    config.Interval = word(FirstInteger(f.interval));
    config.DayLength = word(FirstInteger(f.dayLength));

    // The item the text names: a name typed in another letter case counts as that item.
    config.SidebarPosition = word(itemIndex(sidebarPositions(), f.sidebarPosition));
    // check() has ruled out -1, so the index is a valid code that load() turns back into the same
    // item.
    config.BookingShape = word(itemIndex(bookingShapes(), f.bookingShape));

    config.ShowCurrentTime = f.showCurrentTime;
    config.MoveToCurrentTime = f.moveToCurrentTime;
    // All digits by now; a number too long for an int counts as the largest.
    config.MinColWidth = word(FirstInteger(f.minColWidth));
    config.MinRowHeight = word(FirstInteger(f.minRowHeight));

    config.SchedFont = f.fontName;
    config.AutomaticallyFillVacancies = f.automaticallyFillVacancies;
    // Masked as in load(), so that no other bits reach the configuration.
    config.SchedFontStyle = word(f.fontStyle & 0xF);
    config.SchedFontSize = word(f.fontSize);
    config.SchedFontColor = f.fontColor;

    config.RotateShifts = f.rotateShifts;
    // Without a change by the user the date in config stays, even if it has moved on since load()
    // filled the form.
    if (f.lastRotationDateChanged)
        config.LastRotationDate = f.lastRotationDate;
    config.RotationPeriod = word(FirstInteger(f.rotationPeriod));
}

} // namespace OptionsRules
