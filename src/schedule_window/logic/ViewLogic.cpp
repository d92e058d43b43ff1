#include "schedule_window/logic/ViewLogic.h"

#include "common/Contrast.h"
#include "common/DataFns.h"
#include "common/TimeUnits.h"

#include <algorithm>

namespace ViewLogic {

namespace {

// todayHighlight puts these two texts around a caption and stripTodayHighlight recognises it by
// exactly the same texts, so both functions must go on sharing them.
const QString kHighlightOpen = QStringLiteral("<P align=\"center\"><FONT COLOR=\"clRed\">");
const QString kHighlightClose = QStringLiteral("</FONT></P>");

constexpr int kDefaultInterval = 30;
constexpr int kDefaultRowHeight = 30;

bool isWeekView(GridState state)
{
    return state == GridState::Week || state == GridState::PeopleWeek ||
           state == GridState::WorkWeek;
}

bool isPeopleView(GridState state)
{
    return state == GridState::People || state == GridState::PeopleWeek;
}

// Compares weekday numbers, not dates, so today's weekday is marked in whichever week is shown.
QString captionFor(const QString &name, int day, int todayDay)
{
    return day == todayDay ? todayHighlight(name) : name;
}

// "Sun" .. "Sat" (or a run of them), highlighted on today's weekday.
void appendShortDayCaptions(QStringList &captions, int fromDay, int toDay, int todayDay)
{
    for (int day = fromDay; day <= toDay; ++day)
        captions.append(captionFor(DayAbbrev(day, 3), day, todayDay));
}

QStringList itemLines(ItemKind kind)
{
    return {itemKindText(kind)};
}

// Builds the part of an item that does not depend on the view. The caller adds the position (grid
// views) or the start and end dates (month view).
PlannerItem workPeriodItem(const WorkPeriodRow &row)
{
    PlannerItem item;
    item.kind = ItemKind::WorkPeriod;
    item.sourceId = row.id;
    // The kind letter has to be the first line; the comment may only follow it.
    item.lines = itemLines(item.kind);
    if (!row.comment.isEmpty())
        item.lines.append(QStringLiteral("Comment: ") + row.comment);
    // The text colour is computed from the final background, so this line must come before the
    // next one.
    item.color = workPeriodColor(row.employeeColor, row.categoryColor, row.shiftColor);
    item.textColor = ContrastTextColor(item.color);
    item.start = row.startTime;
    item.end = row.endTime;
    return item;
}

// Shared by the grid and month builders, which add the position or the dates themselves. A
// non-working exception keeps the default white and black values and sets defaultColors instead.
PlannerItem exceptionItem(const ExceptionRow &row)
{
    PlannerItem item;
    item.sourceId = row.id;
    if (row.working) {
        item.kind = ItemKind::WorkingException;
        // Only the first link of the work-period chain: a working exception shows the person.
        item.color = row.employeeColor;
        item.textColor = ContrastTextColor(item.color);
    } else {
        item.kind = ItemKind::NonWorkingException;
        item.defaultColors = true;
    }
    item.lines = itemLines(item.kind);
    if (!row.reason.isEmpty())
        item.lines.append(QStringLiteral("Reason: ") + row.reason);
    if (!row.comments.isEmpty())
        item.lines.append(QStringLiteral("Comments: ") + row.comments);
    item.start = row.startTime;
    item.end = row.endTime;
    return item;
}

// The date a work-period row stands for in a grid view.
QDate workPeriodDate(const GridLayout &layout, int day)
{
    switch (layout.state) {
    case GridState::Week:
    case GridState::PeopleWeek:
        // Day 1 is Sunday, the first column, so day 4 (Wednesday) is three days after the week's
        // start.
        return WeekStart(1, layout.selectedDate).addDays(day - 1);
    case GridState::WorkWeek:
        // The work week starts at day 2, so Monday adds 0 days and Friday (day 6) adds 4.
        return WeekStart(2, layout.selectedDate).addDays(day - 2);
    default:
        // The single-day and people views show one date, and gridFilter asks only for rows of that
        // date's weekday, so the row's own day is not needed here.
        return layout.selectedDate;
    }
}

// Searches the people view's captions, which are bare employee IDs without highlight markup, so a
// plain comparison works. The result does not count the leading caption: with leading 1, a match
// at caption index 3 is position 2. The first match wins.
std::optional<int> captionIndexOfPerson(const GridLayout &layout, const QString &employeeId)
{
    // The leading caption is never a person's.
    for (int i = layout.leading; i < layout.captions.size(); ++i) {
        if (layout.captions.at(i) == employeeId)
            return i - layout.leading;
    }
    return std::nullopt;
}

std::optional<int> indexOfPerson(const GridLayout &layout, const QString &employeeId)
{
    const auto at = layout.personIndex.constFind(employeeId);
    return at == layout.personIndex.cend() ? std::nullopt : std::optional<int>(*at);
}

} // namespace

QString itemKindText(ItemKind kind)
{
    return QString(QChar(char16_t(static_cast<char>(kind))));
}

std::optional<ItemKind> itemKindOf(const QString &text)
{
    for (ItemKind kind :
         {ItemKind::WorkPeriod, ItemKind::WorkingException, ItemKind::NonWorkingException}) {
        if (text == itemKindText(kind))
            return kind;
    }
    return std::nullopt;
}

// --- Grid state and view commands ---

GridState gridStateFromText(const QString &text)
{
    if (text.isEmpty())
        return GridState::Day;
    switch (text.at(0).unicode()) {
    case u'W':
        return GridState::Week;
    case u'P':
        return GridState::People;
    case u'E':
        return GridState::PeopleWeek;
    case u'M':
        return GridState::Month;
    case u'K':
        return GridState::WorkWeek;
    default:
        return GridState::Day;
    }
}

QString gridStateText(GridState state)
{
    return QString(QChar(char16_t(static_cast<char>(state))));
}

// Giving the same command twice returns to the single-day view: Week while in Week gives Day,
// while Month in Week gives Month.
GridState viewCommandState(GridState current, GridState command)
{
    return current == command ? GridState::Day : command;
}

ViewChecks viewChecks(GridState state)
{
    // The single-day and work-week views leave every check off.
    ViewChecks checks;
    checks.people = state == GridState::People;
    checks.weekly = state == GridState::Week;
    checks.peopleWeek = state == GridState::PeopleWeek;
    checks.monthly = state == GridState::Month;
    return checks;
}

// --- Time axis ---

int TimeToSlot(const QTime &time, int interval)
{
    if (interval == 0 || !time.isValid())
        return 0;
    // Whole-number division rounds down to the slot that contains the time: 08:15 at 30 minutes is
    // 495 / 30 = slot 16, the same as 08:00.
    return (time.hour() * 60 + time.minute()) / interval;
}

int TimeAxis::rowCount() const
{
    if (!plainDayAxis)
        return int(rowStartTimes.size());
    // Gives 48 rows at 30 minutes. ConfigureTimeAxis selects the plain axis only for intervals
    // that divide an hour, so the day divides without a remainder.
    return minutesPerRow > 0 ? TimeUnits::MinutesPerDay / minutesPerRow : 0;
}

QTime TimeAxis::rowStartTime(int row) const
{
    const int count = rowCount();
    // A row equal to the count is let through on purpose: it asks for the bottom edge of the last
    // row.
    if (row < 0 || row > count)
        return QTime();
    // addSecs wraps at midnight, so at 30 minutes row 48 gives 00:00.
    if (plainDayAxis)
        return QTime(0, 0).addSecs(row * minutesPerRow * 60);
    if (row < count)
        return rowStartTimes.at(row);
    // Past the last listed row there is no entry, so the end is worked out from the last start.
    // The count is tested first because last() must not be called on an empty list.
    return count > 0 ? rowStartTimes.last().addSecs(minutesPerRow * 60) : QTime();
}

// Chooses between two kinds of axis. With 30 minutes from 08:00 to 21:00, rows are counted from
// midnight and rows 16 to 41 are displayed, the last one starting at 20:30. With 45 minutes, which
// does not divide an hour, the rows are listed explicitly: 18 rows from 08:00 to 20:45.
TimeAxis ConfigureTimeAxis(const TimeAxisSettings &settings)
{
    TimeAxis axis;
    // The fallback must come before the remainder tests below, where an interval of 0 would be a
    // division by zero.
    const int interval = settings.interval > 0 ? settings.interval : kDefaultInterval;
    // An invalid start or end time counts as midnight.
    const QTime start = settings.startTime.isValid() ? settings.startTime : QTime(0, 0);
    const QTime end = settings.endTime.isValid() ? settings.endTime : QTime(0, 0);

    axis.minutesPerRow = interval;
    axis.use24HourClock = settings.use24HourClock;
    axis.rowHeight = settings.minRowHeight > 0 ? settings.minRowHeight : kDefaultRowHeight;

    // Both conditions are needed for the start to fall on a row counted from midnight: 30 minutes
    // from 08:00 qualifies, 30 minutes from 08:15 does not. An interval above 60 never qualifies.
    axis.plainDayAxis = 60 % interval == 0 && start.minute() % interval == 0;
    if (axis.plainDayAxis) {
        axis.firstDisplayedRow = TimeToSlot(start, interval);
        // The end time's slot is the first one no longer shown, hence the minus one: 21:00 is slot
        // 42, so row 41 is the last.
        axis.lastDisplayedRow = TimeToSlot(end, interval) - 1;
        axis.firstActiveRow = 0;
        axis.lastActiveRow = axis.lastDisplayedRow;
        return axis;
    }

    // Rows every interval minutes from the start for as long as they begin on or before the end;
    // a row that would begin on the next day ends the list.
    axis.sidebarWidth = kExplicitAxisSidebarWidth;
    const qint64 endMs = end.msecsSinceStartOfDay();
    // Counts in 64-bit milliseconds rather than in QTime, which would wrap at midnight and could
    // start the list over. A row starting exactly at the end time is included.
    for (qint64 t = start.msecsSinceStartOfDay(); t <= endMs && t < TimeUnits::MsPerDay;
         t += qint64(interval) * 60 * 1000)
        axis.rowStartTimes.append(QTime::fromMSecsSinceStartOfDay(int(t)));
    // The list starts at the start time, so its rows are exactly the rows to show; slot numbers
    // of a day counted from midnight would point past its end.
    axis.firstDisplayedRow = 0;
    // This is -1 when the start lies after the end, because the list is then empty.
    axis.lastDisplayedRow = int(axis.rowStartTimes.size()) - 1;
    axis.firstActiveRow = 0;
    axis.lastActiveRow = axis.lastDisplayedRow;
    return axis;
}

// --- Colours ---

int ContrastTextColor(int color)
{
    // Whichever of black and white contrasts more (WCAG), so the text always reaches 4.5:1.
    const int red = color & 0xFF;
    const int green = (color >> 8) & 0xFF;
    const int blue = (color >> 16) & 0xFF;
    return Contrast::blackReadsBetter(red, green, blue) ? kBlack : kWhite;
}

int workPeriodColor(int employeeColor, int categoryColor, int shiftColor)
{
    // White means "not set" at each step, so a later colour is used only while the result is still
    // white. With a white employee and a red category the result is red and the shift is ignored;
    // if all three give nothing, the item stays white.
    int color = employeeColor;
    if (color == kWhite)
        color = categoryColor;
    if (color == kWhite && shiftColor != 0)
        color = shiftColor;
    return color;
}

// --- Layout ---

QString todayHighlight(const QString &name)
{
    return kHighlightOpen + name + kHighlightClose;
}

QString stripTodayHighlight(const QString &caption)
{
    // The size test keeps the length passed to mid from going negative.
    if (caption.startsWith(kHighlightOpen) && caption.endsWith(kHighlightClose) &&
        caption.size() >= kHighlightOpen.size() + kHighlightClose.size())
        return caption.mid(kHighlightOpen.size(),
                           caption.size() - kHighlightOpen.size() - kHighlightClose.size());
    return caption;
}

int leadingCaptionCount(int sidebarPosition)
{
    return sidebarPosition == 2 ? 0 : 1;
}

GridLayout LayoutGrid(const LayoutInput &input)
{
    GridLayout layout;
    layout.state = input.state;
    layout.selectedDate = input.selectedDate;
    layout.leading = leadingCaptionCount(input.sidebarPosition);
    if (input.people.isEmpty())
        return layout;
    layout.laidOut = true;

    const int todayDay = DayOfWeek(input.today);
    if (layout.leading == 1)
        layout.captions.append(QString());
    if (layout.state == GridState::People || layout.state == GridState::PeopleWeek) {
        layout.people = input.people;
        layout.personIndex.reserve(input.people.size());
        for (int i = int(input.people.size()) - 1; i >= 0; --i)
            layout.personIndex.insert(input.people.at(i), i);
    }

    switch (layout.state) {
    case GridState::Week:
        layout.positions = 7;
        appendShortDayCaptions(layout.captions, 1, 7, todayDay);
        break;
    case GridState::People:
        layout.positions = std::max<int>(1, int(input.people.size()));
        layout.captions.append(input.people);
        break;
    case GridState::PeopleWeek:
        layout.groupSize = 7;
        layout.headerHeight = 36;
        layout.positions = 7 * int(input.people.size());
        for (int i = 0; i < input.people.size(); ++i)
            appendShortDayCaptions(layout.captions, 1, 7, todayDay);
        layout.groupCaptions = input.people;
        break;
    case GridState::WorkWeek:
        layout.positions = 5;
        appendShortDayCaptions(layout.captions, 2, 6, todayDay);
        break;
    case GridState::Month:
        layout.timeGrid = false;
        layout.captions.clear();
        layout.monthDate = input.selectedDate;
        break;
    case GridState::Day: {
        const int day = DayOfWeek(input.selectedDate);
        layout.captions.append(captionFor(DayName(day), day, todayDay));
        break;
    }
    }

    layout.dayLabel = DayName(DayOfWeek(input.selectedDate));

    if (layout.timeGrid) {
        const bool tooNarrow = input.minColWidth * layout.positions >= input.gridWidth;
        layout.positionWidth = tooNarrow ? input.minColWidth : 0;
    }
    return layout;
}

std::pair<int, int> peopleToFill(const GridLayout &layout, int firstPosition, int lastPosition)
{
    if (!layout.laidOut || layout.people.isEmpty())
        return {0, 0};
    const int perPerson = layout.state == GridState::PeopleWeek ? 7 : 1;
    const int count = int(layout.people.size());
    const int first =
        std::clamp(std::max(firstPosition, 0) / perPerson - PeopleFillMargin, 0, count);
    const int last = std::clamp(
        std::max(lastPosition, firstPosition) / perPerson + PeopleFillMargin + 1, first, count);
    return {first, last};
}

QString scheduleReportHeader(GridState state, const QDate &selectedDate, const QString &person,
                             const QLocale &locale)
{
    // The first day the print shows: the week's first day, the month's first day.
    QString prefix = QStringLiteral("Date: ");
    QDate first = shownDates(state, selectedDate).first;
    if (state == GridState::Week || state == GridState::PeopleWeek ||
        state == GridState::WorkWeek) {
        prefix = QStringLiteral("For week starting: ");
    } else if (state == GridState::Month) {
        prefix = QStringLiteral("For month starting: ");
        first = QDate(selectedDate.year(), selectedDate.month(), 1);
    }
    QString who = QStringLiteral(" Employee: ") + person;
    if (state == GridState::People)
        who = QStringLiteral(" All People ");
    else if (state == GridState::PeopleWeek)
        who = QStringLiteral(" All People this week ");
    return prefix + locale.toString(first, QLocale::LongFormat) + who;
}

QString datePickerHint(const QDate &date, const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::LongFormat);
    // "dddd" is Qt's code for the full weekday name; a format with only the short "ddd" still gets
    // the full name put in front.
    if (format.contains(QLatin1String("dddd")))
        return locale.toString(date, format);
    // Uses QDate's own dayOfWeek (1 = Monday), which is what QLocale::dayName expects, not the
    // DayOfWeek function with 1 = Sunday used elsewhere here.
    return locale.dayName(date.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(date, format);
}

// --- Fill ---

std::pair<QDate, QDate> shownDates(GridState state, const QDate &selectedDate)
{
    // Both dates are included in the range, so a week ends 6 days after its start and a work week
    // 4 days after.
    switch (state) {
    case GridState::Week:
    case GridState::PeopleWeek: {
        const QDate first = WeekStart(1, selectedDate);
        return {first, first.addDays(6)};
    }
    case GridState::WorkWeek: {
        const QDate monday = WeekStart(2, selectedDate);
        return {monday, monday.addDays(4)};
    }
    default:
        return {selectedDate, selectedDate};
    }
}

// The people views have a column for everyone, so the chosen person is ignored there. The date
// range is set for every view because it selects the exceptions, while the day applies to work
// periods only.
ScheduleFilter gridFilter(GridState state, const QDate &selectedDate, const QString &person)
{
    ScheduleFilter filter;
    if (!person.isEmpty() && !isPeopleView(state))
        filter.employeeId = person;
    // The week views show every weekday of the template.
    if (!isWeekView(state))
        filter.day = DayOfWeek(selectedDate);
    const auto [first, last] = shownDates(state, selectedDate);
    filter.first = first;
    filter.last = last;
    return filter;
}

// No day is set: exceptions are chosen by date range, not by weekday.
ScheduleFilter monthExceptionFilter(const QString &person, const QDate &first, const QDate &last)
{
    ScheduleFilter filter;
    if (!person.isEmpty())
        filter.employeeId = person;
    filter.first = first;
    filter.last = last;
    return filter;
}

ScheduleFilter monthWorkPeriodFilter(const QString &person, const QDate &day)
{
    ScheduleFilter filter;
    if (!person.isEmpty())
        filter.employeeId = person;
    filter.day = DayOfWeek(day);
    filter.first = day;
    filter.last = day;
    return filter;
}

std::optional<int> positionOf(const GridLayout &layout, const QString &employeeId, int day)
{
    switch (layout.state) {
    case GridState::Week:
        if (day < 1 || day > 7)
            return std::nullopt;
        return day - 1;
    case GridState::WorkWeek:
        if (day < 2 || day > 6)
            return std::nullopt;
        return day - 2;
    case GridState::People:
        if (layout.personIndex.isEmpty())
            return captionIndexOfPerson(layout, employeeId);
        return indexOfPerson(layout, employeeId);
    case GridState::PeopleWeek: {
        if (day < 1 || day > 7)
            return std::nullopt;
        const std::optional<int> group =
            layout.personIndex.isEmpty()
                ? std::optional<int>(int(layout.groupCaptions.indexOf(employeeId)))
                : indexOfPerson(layout, employeeId);
        if (!group || *group < 0)
            return std::nullopt;
        return *group * 7 + day - 1;
    }
    case GridState::Month:
        return std::nullopt;
    case GridState::Day:
        break;
    }
    return 0;
}

QList<PlannerItem> workPeriodItems(const GridLayout &layout, const QList<WorkPeriodRow> &rows,
                                   const IsWorkingOnDateFn &isWorkingOnDate)
{
    QList<PlannerItem> items;
    for (const WorkPeriodRow &row : rows) {
        const std::optional<int> position = positionOf(layout, row.employeeId, row.day);
        if (!position)
            continue;
        const QDate date = workPeriodDate(layout, row.day);
        if (!isWorkingOnDate(row.employeeId, row.scheduleId, date))
            continue;
        PlannerItem item = workPeriodItem(row);
        item.position = *position;
        item.date = date;
        items.append(item);
    }
    return items;
}

QList<PlannerItem> exceptionItems(const GridLayout &layout, const QList<ExceptionRow> &rows)
{
    const auto [first, last] = shownDates(layout.state, layout.selectedDate);
    QList<PlannerItem> items;
    for (const ExceptionRow &row : rows) {
        if (!row.dateFrom.isValid() || !row.dateTo.isValid())
            continue;
        const QDate from = std::max(row.dateFrom, first);
        const QDate to = std::min(row.dateTo, last);
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            const std::optional<int> position = positionOf(layout, row.employeeId, DayOfWeek(d));
            if (!position)
                continue;
            PlannerItem item = exceptionItem(row);
            item.position = *position;
            item.date = d;
            items.append(item);
        }
    }
    return items;
}

QStringList itemFullText(ItemKind kind, const QString &employeeId, const QString &schedule,
                         const QStringList &texts)
{
    QStringList lines;
    switch (kind) {
    case ItemKind::WorkPeriod:
        lines << QStringLiteral("Work period");
        break;
    case ItemKind::WorkingException:
        lines << QStringLiteral("Exception: working");
        break;
    case ItemKind::NonWorkingException:
        lines << QStringLiteral("Exception: not working");
        break;
    }
    if (!employeeId.isEmpty())
        lines << employeeId;
    if (!schedule.isEmpty())
        lines << schedule;
    // The texts are added as they come; only the person and schedule are tested for being empty.
    return lines + texts;
}

QList<PlannerItem> monthExceptionItems(const QList<ExceptionRow> &rows)
{
    QList<PlannerItem> items;
    for (const ExceptionRow &row : rows) {
        PlannerItem item = exceptionItem(row);
        // The span is neither cut to the calendar's days nor split by day, unlike in
        // exceptionItems.
        item.startDate = row.dateFrom;
        item.endDate = row.dateTo;
        items.append(item);
    }
    return items;
}

QList<PlannerItem> monthWorkPeriodItems(const QDate &first, const QDate &last,
                                        const QList<WorkPeriodRow> &rows,
                                        const IsWorkingOnDateFn &isWorkingOnDate)
{
    QList<PlannerItem> items;
    // A null first date would sort before any valid last date and stay null under addDays, so the
    // loop below would never end.
    if (!first.isValid() || !last.isValid())
        return items;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const int day = DayOfWeek(d);
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [day](const WorkPeriodRow &r) { return r.day == day; });
        // Only the first row of the weekday is considered: if its person is off on that date, no
        // later row takes its place.
        if (row == rows.cend() || !isWorkingOnDate(row->employeeId, row->scheduleId, d))
            continue;
        PlannerItem item = workPeriodItem(*row);
        item.startDate = d;
        item.endDate = d;
        items.append(item);
    }
    return items;
}

// --- Cell resolution ---

std::optional<ResolvedCell> resolveCell(const GridLayout &layout, const QString &selectedPerson,
                                        int position, const QTime &rowTop, const QTime &rowBottom)
{
    const GridState view = layout.state;
    if (position < 0 || view == GridState::Month)
        return std::nullopt;

    ResolvedCell cell;
    // Positions do not count the leading caption, so it is added back before captions is read.
    const int captionIndex = position + layout.leading;
    const bool hasCaption = captionIndex < layout.captions.size();

    switch (view) {
    case GridState::People:
        if (!hasCaption)
            return std::nullopt;
        cell.person = layout.captions.at(captionIndex);
        break;
    case GridState::PeopleWeek:
        if (position / 7 >= layout.groupCaptions.size())
            return std::nullopt;
        cell.person = layout.groupCaptions.at(position / 7);
        break;
    default:
        cell.person = selectedPerson;
        break;
    }

    if (isWeekView(view)) {
        if (!hasCaption)
            return std::nullopt;
        // The markup has to go first, or the two-letter day code below would be cut from the tag
        // instead of the weekday.
        cell.dayName = stripTodayHighlight(layout.captions.at(captionIndex));
    } else {
        // The single-day caption holds the full day name and the people view's captions hold
        // people, so the day comes from the selected date here.
        cell.dayName = DayAbbrev(DayOfWeek(layout.selectedDate), 3);
    }
    cell.dayCode = cell.dayName.left(2);
    // Worked out from the two-letter code, so dayName, dayCode and dayNumber all describe the same
    // weekday.
    cell.dayNumber = DayNumber(cell.dayCode);

    switch (view) {
    case GridState::Week:
        cell.date = WeekStart(1, layout.selectedDate).addDays(position);
        break;
    case GridState::PeopleWeek:
        cell.date = WeekStart(1, layout.selectedDate).addDays(position % 7);
        break;
    case GridState::WorkWeek:
        cell.date = WeekStart(2, layout.selectedDate).addDays(position);
        break;
    default:
        cell.date = layout.selectedDate;
        break;
    }

    cell.startTime = rowTop;
    cell.endTime = rowBottom;
    return cell;
}

} // namespace ViewLogic
