#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>
#include <utility>

// What the schedule views show, worked out without a widget or a database: the time axis, the
// columns and captions of each view, which rows the fill asks for, the items it draws, their
// colours, and the way a grid cell is read back as a person, a day and a date. The main window
// feeds these functions with settings, look-ups and query rows and hands their results to the
// grid widgets; everything here is deterministic and tested on its own.
//
// Colours are Windows RGB integers (red in the low byte). Weekday numbers run 1 = Sunday ..
// 7 = Saturday. Positions are 0-based columns, not counting the sidebar.
namespace ViewLogic {

constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0;

// --- Grid state and view commands ---

// The view letter stored as LastGridState. WorkWeek ("K") is only ever read from a settings
// file; no command selects it.
enum class GridState : char {
    Day = 'N',
    Week = 'W',
    People = 'P',
    PeopleWeek = 'E',
    Month = 'M',
    WorkWeek = 'K',
};

// The first character of a stored state; anything unknown (also the empty text) is the
// single-day view, which is what every view step does with a letter it does not know.
GridState gridStateFromText(const QString &text);
QString gridStateText(GridState state);

// The state a view command leads to: its own letter, or back to the single-day view when its
// view is the current one (its menu item is checked exactly then).
GridState viewCommandState(GridState current, GridState command);

// Menu checks and tool-button states of the views; the month calendar is in front exactly when
// monthly is checked.
struct ViewChecks
{
    bool people = false;
    bool weekly = false;
    bool peopleWeek = false;
    bool monthly = false;
};
ViewChecks viewChecks(GridState state);

// --- Time axis ---

// (hours * 60 + minutes) div interval; 0 when interval is 0 or the time is invalid.
int TimeToSlot(const QTime &time, int interval);

// The settings the axis is built from. An Interval or MinRowHeight of 0 can only come from a
// hand-edited settings file (the options dialog refuses it); both read as their default of 30.
struct TimeAxisSettings
{
    int interval = 30;
    QTime startTime = QTime(8, 0);
    QTime endTime = QTime(21, 0);
    int minRowHeight = 30;
    bool use24HourClock = true;
};

struct TimeAxis
{
    int minutesPerRow = 30;
    int firstDisplayedRow = 0;
    int lastDisplayedRow = 0;
    int firstActiveRow = 0;
    int lastActiveRow = 0;
    bool use24HourClock = true;
    // Plain day axis: row r starts r * minutesPerRow after midnight. Otherwise rowStartTimes
    // lists the rows and row r is entry r.
    bool plainDayAxis = true;
    QList<QTime> rowStartTimes;
    // 0 keeps the grid's own sidebar width.
    int sidebarWidth = 0;
    int rowHeight = 30;

    int rowCount() const;
    // The time at the top of a row; row == rowCount() gives the end of the last row (wrapping
    // to 00:00 at midnight). Invalid outside 0..rowCount().
    QTime rowStartTime(int row) const;
};

constexpr int kExplicitAxisSidebarWidth = 60;

TimeAxis ConfigureTimeAxis(const TimeAxisSettings &settings);

// --- Colours ---

// White (0xFFFFFF) or black (0), whichever contrasts more with the colour by the WCAG contrast
// ratio, so the text reaches at least 4.5:1. Takes the low three bytes of a plain RGB value: a
// system colour must be resolved by the caller first.
int ContrastTextColor(int color);

// The background of a work-period item from its three looked-up colours: the employee's, else
// the category's, else the shift's when it is not 0. The look-ups give white for a missing row
// or an empty field, and white (exactly 0xFFFFFF) means "no colour of its own".
int workPeriodColor(int employeeColor, int categoryColor, int shiftColor);

// --- Layout ---

// The header markup that marks today's weekday: centred, red.
QString todayHighlight(const QString &name);
// The caption without that markup; a caption without it comes back unchanged.
QString stripTodayHighlight(const QString &caption);

// SidebarPosition 2 puts the sidebar at the right; at any other place the caption list starts
// with one empty caption above the sidebar.
int leadingCaptionCount(int sidebarPosition);

struct LayoutInput
{
    GridState state = GridState::Day;
    QDate selectedDate;
    QDate today;
    QStringList people; // every EmployeeID, in the person box's order
    int sidebarPosition = 0;
    int gridWidth = 0; // pixels
    int minColWidth = 40;
};

struct GridLayout
{
    // False when there is no one to lay out: the grid keeps its columns and captions (state,
    // selectedDate and leading are filled in all the same, for the fill that follows).
    bool laidOut = false;
    // False in the month view: the time grid keeps its columns; the calendar moves to monthDate.
    bool timeGrid = true;
    GridState state = GridState::Day;
    QDate selectedDate;
    int leading = 1; // L: 1 when captions start with the empty one above the sidebar
    int groupSize = 0;
    int headerHeight = 18; // also the header's text height
    int positions = 1;
    QStringList captions;      // including the leading empty one when leading is 1
    QStringList groupCaptions; // people-week view only
    // People and people-week views: the people in the order of their columns, and each one's
    // place among them (the first, should a name come twice), so that a fill finds a row's
    // column at once.
    QStringList people;
    QHash<QString, int> personIndex;
    int positionWidth = 0; // 0: the positions share the grid's width
    QString dayLabel;      // lblDay
    QDate monthDate;       // month view only
};

GridLayout LayoutGrid(const LayoutInput &input);

// The people and people-week views fill the people whose columns are in sight and this many
// either side at once, the others as they scroll into sight, so that a business of thousands
// shows as soon as one of dozens.
constexpr int PeopleFillMargin = 50;
// Those people, as indexes into layout.people (first, one past the last), for the positions
// first .. last in sight; empty in the other views.
std::pair<int, int> peopleToFill(const GridLayout &layout, int firstPosition, int lastPosition);

// What a screen reader calls each position of a time-grid layout: its weekday ("Monday"), after
// the person's spoken name in the people views ("Anna Kowalski, Monday"). `spoken` maps
// EmployeeIDs to spoken names; an ID without one is said as it is.
QStringList positionNames(const GridLayout &layout, const QHash<QString, QString> &spoken,
                          const QLocale &locale = QLocale());

// The date picker's hint: the date in the long date format when that format names the weekday,
// otherwise the weekday's name, a blank and the date in that format.
// The one header line of a printed view: "For week starting: " (week views), "For month
// starting: " (month) or "Date: ", the first day the print shows in the locale's long date format
// (the week's first day, the month's first day, or the selected day), then " All People "
// (people view), " All People this week " (people-week view) or " Employee: " and the person.
QString scheduleReportHeader(GridState state, const QDate &selectedDate, const QString &person,
                             const QLocale &locale = QLocale());

QString datePickerHint(const QDate &date, const QLocale &locale);

// --- Fill ---

// The conditions of one query of a fill. The data code binds every value as a parameter.
struct ScheduleFilter
{
    std::optional<QString> employeeId; // EmployeeID = value
    QStringList employeeIds;           // EmployeeID IN (values), when not empty
    std::optional<int> day;            // Day = value (work periods only)
    QDate first;                       // exceptions: DateTo >= first AND DateFrom <= last
    QDate last;                        //  (and Approved = True)
};

// The first and last date a grid view shows: the week (Sunday .. Saturday) of the selected
// date for "W" and "E", Monday .. Friday for "K", the selected date alone otherwise.
std::pair<QDate, QDate> shownDates(GridState state, const QDate &selectedDate);

// Work periods and exceptions of a grid view (not the month view).
ScheduleFilter gridFilter(GridState state, const QDate &selectedDate, const QString &person);
// Exceptions of the month view over the calendar's shown days.
ScheduleFilter monthExceptionFilter(const QString &person, const QDate &first, const QDate &last);
// Work periods of one day of the month view.
ScheduleFilter monthWorkPeriodFilter(const QString &person, const QDate &day);

enum class ItemKind : char {
    WorkPeriod = 'S',
    WorkingException = 'E',
    NonWorkingException = 'N',
};

// The letter of a kind, as an item's first text line shows it: "S", "E" or "N".
QString itemKindText(ItemKind kind);
// The kind whose letter `text` is; none for any other text.
std::optional<ItemKind> itemKindOf(const QString &text);

struct PlannerItem
{
    ItemKind kind = ItemKind::WorkPeriod;
    int sourceId = 0;     // ScheduledEmployees.ID for "S", Exceptions.ID otherwise
    QStringList lines;    // the kind letter, then the optional texts
    QStringList fullText; // for the tool tip: what the item is, whose, which schedule, texts
    // What the item shows first when it is narrow (its title) and next, each in forms from the
    // longest to the shortest; then its own texts (comment, reason).
    QStringList title;
    QStringList subtitle;
    QStringList details;
    // What a screen reader says: whose and which schedule, the day and the times; and what kind
    // of item it is with its texts.
    QString spokenName;
    QString spokenDescription;
    bool defaultColors = false; // use the default item's colour and font colour
    int color = kWhite;
    int textColor = kBlack;
    QTime start; // the shift's times (grid views)
    QTime end;
    int position = 0; // grid views
    QDate date;       // grid views: the day the item stands on
    QDate startDate;  // month view
    QDate endDate;
};

// A work-period row with the colours looked up for it (GetEmployeeColor, and GetCategoryColor
// of the employee's category; white when missing).
struct WorkPeriodRow
{
    int id = 0;
    QTime startTime;
    QTime endTime;
    int day = 0;
    QString employeeId;
    int scheduleId = 0;
    QString comment;
    int shiftColor = 0;
    int employeeColor = kWhite;
    int categoryColor = kWhite;
};

struct ExceptionRow
{
    int id = 0;
    QDate dateFrom;
    QDate dateTo;
    QTime startTime; // the shift's
    QTime endTime;
    QString employeeId;
    int scheduleId = 0;
    QString reason;
    QString comments;
    bool working = false;
    int employeeColor = kWhite; // GetEmployeeColor
};

// An item's whole text, for the tool tip of an item whose column is too narrow to show it: what
// kind of item it is in words, the person, the schedule, then the item's own texts (comment,
// reason, comments). Empty person or schedule lines are left out.
QStringList itemFullText(ItemKind kind, const QString &employeeId, const QString &schedule,
                         const QStringList &texts);

// --- Names on items ---

struct PersonName
{
    QString employeeId;
    QString firstName;
    QString lastName;
};

// The ways an item can name each person, longest first: the ID (the name shown everywhere),
// then the first name (with the last name's initial where others share the first name: "Anna
// K."), then the initials ("AK") and one letter. Without stored names the ID's words (capitals
// start them: "AnnaKowalski") stand in for them; an ID of one word is its only form, cut when
// too long.
QHash<QString, QStringList> personForms(const QList<PersonName> &people);

// The person's name in words ("Anna Kowalski"); the ID when no name is stored.
QString spokenName(const PersonName &person);

// The ways an item can name each schedule, longest first: the description, then as few of its
// first words as tell it from the other schedules' ("Weekend coffee" beside "Weekend brunch
// floor"), each form shorter than the last.
QHash<QString, QStringList> scheduleForms(const QStringList &descriptions);

// How an item's day is said: by its weekday where that tells it (a day or a week shown), by its
// date where it does not (a month shows six of each weekday).
enum class SpokenDay { Weekday, Date };

// What a screen reader says of an item: "Anna Kowalski, Morning coffee bar, Monday 08:00 to
// 15:00" (the weekday of `first` before the times), by date "..., Monday, 6 May 2024, 08:00 to
// 15:00", or without times over days, "..., Monday, 6 May 2024 to Wednesday, 8 May 2024" (the
// locale's long date format). Empty parts are left out.
QString itemSpokenName(const QString &person, const QString &schedule, const QDate &first,
                       const QDate &last, const QTime &start, const QTime &end, SpokenDay day,
                       bool use24HourClock, const QLocale &locale = QLocale());

// IsWorkingOnDate(EmployeeID, ScheduleID, date).
using IsWorkingOnDateFn = std::function<bool(const QString &, int, const QDate &)>;

// The column of a person's entry on a weekday in a grid view; none when the person has no
// column or the view has no column for that day.
std::optional<int> positionOf(const GridLayout &layout, const QString &employeeId, int day);

// The items of the work-period rows of a grid view, in row order. A row is left out when its
// person has no column, or when IsWorkingOnDate says the person is off on the row's date.
QList<PlannerItem> workPeriodItems(const GridLayout &layout, const QList<WorkPeriodRow> &rows,
                                   const IsWorkingOnDateFn &isWorkingOnDate);

// One item per exception row and shown day it covers, in row order, then day order.
QList<PlannerItem> exceptionItems(const GridLayout &layout, const QList<ExceptionRow> &rows);

// Month view: one item per exception row over its whole date span.
QList<PlannerItem> monthExceptionItems(const QList<ExceptionRow> &rows);

// Month view: for each day first .. last, the first row whose Day is that day's weekday (rows in
// the order the day's query returns them), shown when the person works on that date. So a
// person with two periods on one weekday gets one item per such day.
QList<PlannerItem> monthWorkPeriodItems(const QDate &first, const QDate &last,
                                        const QList<WorkPeriodRow> &rows,
                                        const IsWorkingOnDateFn &isWorkingOnDate);

// --- Cell resolution ---

struct ResolvedCell
{
    QString person;
    QString dayName;
    QString dayCode;
    int dayNumber = 0;
    QDate date;
    QTime startTime;
    QTime endTime;
};

// The person, day and date of the grid cell at position p, whose row runs from rowTop to
// rowBottom (the times at the top of rows r and r + 1). None when p has no column.
std::optional<ResolvedCell> resolveCell(const GridLayout &layout, const QString &selectedPerson,
                                        int position, const QTime &rowTop, const QTime &rowBottom);

} // namespace ViewLogic
