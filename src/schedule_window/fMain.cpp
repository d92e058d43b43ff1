#include "schedule_window/fMain.h"

#include "accounts/Accounts.h"
#include "common/Clock.h"
#include "common/DataFns.h"
#include "common/LocaleFormats.h"
#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/fDM.h"
#include "schedule_window/ScheduleUndo.h"
#include "schedule_window/grid/GridTheme.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "schedule_window/logic/ScheduleFill.h"
#include "scheduling/AutoSchedule.h"
#include "scheduling/ShiftRotation.h"
#include "settings/Config.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

using ViewLogic::GridState;

namespace {

// Builds a font from the settings and keeps the application's default family or size where none is
// set. sizeDelta shifts a configured size but not below 6 points: 10 with -2 gives 8, and 7 with
// -2 gives 6. Without a configured size the delta has no effect.
QFont scheduleFont(const TConfig &config, int sizeDelta)
{
    QFont font;
    if (!config.SchedFont.isEmpty())
        font.setFamilies({config.SchedFont});
    if (config.SchedFontSize > 0)
        font.setPointSize(qMax(6, int(config.SchedFontSize) + sizeDelta));
    // The low four bits are separate flags for bold, italic, underline and strike-out; a value of
    // 5 (1 + 4) gives bold underlined text.
    const int style = config.SchedFontStyle & 0xF;
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    return font;
}

} // namespace

TfrmMain::TfrmMain(TConfig &config, Prompter *prompter, QWidget *parent)
    : QMainWindow(parent), m_config(config), m_prompter(prompter)
{
    if (!m_prompter)
        throw std::invalid_argument("TfrmMain needs a prompter for its messages");
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Rostavo"));

    createActions();
    createMenus();
    createToolBar();
    createNavigationBar();

    Planner1 = new TimeGrid;
    Planner1->setObjectName(QStringLiteral("Planner1"));
    PlannerMonthView1 = new MonthCalendar;
    PlannerMonthView1->setObjectName(QStringLiteral("PlannerMonthView1"));
    GridStack = new QStackedWidget;
    GridStack->setObjectName(QStringLiteral("GridStack"));
    GridStack->addWidget(Planner1);
    GridStack->addWidget(PlannerMonthView1);

    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid); // the palette's own, light or dark
    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_navigationBar);
    column->addWidget(rule);
    column->addWidget(GridStack, 1);
    setCentralWidget(central);

    createPopupMenus();
    createEditing();
    createCalendarCommands();
    updateServiceCommands();

    TimeGridItem item = Planner1->defaultItem();
    item.offDuty = true; // the default item's colour is the theme's, light or dark
    Planner1->setDefaultItem(item);
    MonthCalendarItem monthItem = PlannerMonthView1->defaultItem();
    monthItem.offDuty = true;
    PlannerMonthView1->setDefaultItem(monthItem);
    Planner1->setAccessibleName(QStringLiteral("Schedule"));
    PlannerMonthView1->setAccessibleName(QStringLiteral("Month calendar"));

    // The grids' events. What the editing commands need is remembered; the rest waits for them.
    connect(Planner1, &TimeGrid::mousePressed, this, &TfrmMain::Planner1PlannerMouseDown);
    connect(Planner1, &TimeGrid::itemRightClicked, this, &TfrmMain::Planner1ItemRightClick);
    connect(Planner1, &TimeGrid::cellRightClicked, this, &TfrmMain::Planner1CellRightClick);
    connect(Planner1, &TimeGrid::itemMoving, this, &TfrmMain::Planner1ItemMoving);
    connect(Planner1, &TimeGrid::itemMoved, this, &TfrmMain::Planner1ItemMove);
    connect(Planner1, &TimeGrid::itemSized, this, &TfrmMain::Planner1ItemSize);
    connect(PlannerMonthView1, &MonthCalendar::mousePressed, this,
            &TfrmMain::PlannerMonthView1MouseDown);
    connect(PlannerMonthView1, &MonthCalendar::itemRightClicked, this,
            &TfrmMain::PlannerMonthView1ItemRightClick);
    connect(PlannerMonthView1, &MonthCalendar::daySelected, this,
            &TfrmMain::PlannerMonthView1DaySelect);
    connect(PlannerMonthView1, &MonthCalendar::dateChanged, this,
            &TfrmMain::PlannerMonthView1DateChange);
    connect(Planner1, &TimeGrid::itemActivated, this, &TfrmMain::Planner1ItemActivated);
    connect(Planner1, &TimeGrid::cellActivated, this, &TfrmMain::Planner1CellActivated);
    connect(Planner1, &TimeGrid::itemDeleteRequested, this, &TfrmMain::PlannerItemDelete);
    connect(PlannerMonthView1, &MonthCalendar::itemActivated, this,
            &TfrmMain::PlannerMonthView1ItemActivated);
    connect(PlannerMonthView1, &MonthCalendar::itemDeleteRequested, this,
            &TfrmMain::PlannerItemDelete);
    connect(PlannerMonthView1, &MonthCalendar::keyboardSelected, this,
            &TfrmMain::PlannerMonthView1KeyboardSelected);
    connect(Planner1, &TimeGrid::zoomRequested, this,
            [this](int steps, const QPoint &anchor) { stepZoom(steps, anchor); });
    connect(PlannerMonthView1, &MonthCalendar::zoomRequested, this,
            [this](int steps) { stepZoom(steps); });
    Planner1->installEventFilter(this);
    // A people view fills the people who scroll into sight.
    for (QScrollBar *bar : {Planner1->horizontalScrollBar(), Planner1->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &TfrmMain::fillPeopleInView);
        connect(bar, &QScrollBar::rangeChanged, this, &TfrmMain::fillPeopleInView);
    }

    // The date: only the user's own changes run the handler, and browsing the drop-down
    // calendar counts once, when it closes.
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this]() {
        if (m_dateChangeAttached)
            DateEdit1Change();
    });
    DateEdit1->calendarWidget()->window()->installEventFilter(this);

    connect(cboPerson, &QComboBox::activated, this, &TfrmMain::cboPersonSelectionChange);
    connect(cboPerson->lineEdit(), &QLineEdit::editingFinished, this,
            &TfrmMain::cboPersonSelectionChange);
    connect(cboPerson->completer(), qOverload<const QString &>(&QCompleter::activated), this,
            &TfrmMain::cboPersonSelectionChange);

    TimerMoveToCurrentTime.setInterval(MoveToCurrentTimeInterval);
    connect(&TimerMoveToCurrentTime, &QTimer::timeout, this,
            &TfrmMain::TimerMoveToCurrentTimeTimer);

    FormCreate();
    resize(1180, 760);
}

TfrmMain::TfrmMain(TConfig &config, TDM &dm, Prompter *prompter, QWidget *parent)
    : TfrmMain(config, prompter, parent)
{
    setDataModule(&dm);
}

TfrmMain::~TfrmMain()
{
    // FormDestroy.
    if (m_dm) {
        // The hooks capture this window and the data module may live on, so they must not stay
        // behind.
        m_dm->reloadPersonList = nullptr;
        m_dm->startSession = nullptr;
    }
    if (m_services.closeHelpWindows)
        m_services.closeHelpWindows();
    // Read here because the child widgets are still alive; QWidget deletes them after this body
    // has run.
    m_config.LastPerson = cboPerson->currentText();
    m_config.WriteLocalSettings(); // LastGridState goes with it
}

void TfrmMain::FormCreate()
{
    // The short date format every process uses (normalised once, in LocaleFormats).
    DateEdit1->setDisplayFormat(LocaleFormats::shortDateFormat());
    // setSelectedDate blocks the date signal, so nothing is laid out or filled here and the day
    // label has to be set by hand.
    setSelectedDate(today());
    lblDay->setText(DayName(DayOfWeek(today())));
}

void TfrmMain::setDataModule(TDM *dm)
{
    if (m_dm && m_dm != dm) {
        m_dm->reloadPersonList = nullptr;
        m_dm->startSession = nullptr;
    }
    if (m_dm != dm) {
        m_undoStack->clear(); // its edits were made in another data module's tables
        if (m_dm)
            QObject::disconnect(m_dm, nullptr, m_undoStack, nullptr);
    }
    m_dm = dm;
    Planner1->setClock(dm ? &dm->clock() : nullptr);
    PlannerMonthView1->setClock(dm ? &dm->clock() : nullptr);
    if (!dm)
        return;
    // Nobody has seen the window yet: "today" is the data module's.
    setSelectedDate(today());
    lblDay->setText(DayName(DayOfWeek(today())));
    // At start-up the box takes its names once the window is on the screen.
    dm->reloadPersonList = [this]() { reloadPersonList(!isVisible()); };
    dm->startSession = [this]() { StartSession(); };
    clearOnScheduleRewrite(*m_undoStack, *dm);
}

TDM *TfrmMain::dataModule() const
{
    return m_dm;
}

// The constructor updated these commands while no services were set, so they are updated again
// with the new ones.
void TfrmMain::setServices(const Services &services)
{
    m_services = services;
    updateServiceCommands();
}

QDate TfrmMain::today() const
{
    return m_dm ? m_dm->clock().today() : QDate::currentDate();
}

// ---- start-up ---------------------------------------------------------------------------------

void TfrmMain::ReloadPersonList()
{
    reloadPersonList(false);
}

void TfrmMain::reloadPersonList(bool boxWhenShown)
{
    QStringList ids;
    if (m_dm && m_dm->DB.isConnected()) {
        EmployeeAccounts accounts(m_dm->tblEmployees, m_config, *m_prompter, m_dm->clock());
        accounts.ListEmployeeIDs(ids);
    }
    m_people = ids;
    m_freshPeople = ids;
    m_handledPerson = m_config.LastPerson;
    const QSignalBlocker block(cboPerson);
    cboPerson->clear();
    cboPerson->setEditText(m_config.LastPerson);
    m_personBoxPending = true;
    if (!boxWhenShown)
        fillPersonBox();
}

void TfrmMain::fillPersonBox()
{
    if (!m_personBoxPending)
        return;
    m_personBoxPending = false;
    // What the box says stays as it is.
    const QSignalBlocker block(cboPerson);
    const QString text = cboPerson->currentText();
    cboPerson->clear();
    cboPerson->addItems(m_people);
    cboPerson->setEditText(text);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Names read at start-up go into the box right after the window has come up, not before.
    if (m_personBoxPending)
        QTimer::singleShot(0, this, &TfrmMain::fillPersonBox);
}

QStringList TfrmMain::refreshPersonItems()
{
    QStringList ids;
    EmployeeAccounts accounts(m_dm->tblEmployees, m_config, *m_prompter, m_dm->clock());
    accounts.ListEmployeeIDs(ids);
    if (ids != m_people) {
        // The box offers the same people as the columns.
        m_people = ids;
        m_personBoxPending = true;
        fillPersonBox();
    }
    return ids;
}

void TfrmMain::StartSession()
{
    // The top menus stay disabled while the login runs. If the window is closed meanwhile,
    // m_closed is set and the schedule is not drawn at all.
    setTopMenusEnabled(false);
    Login1Click();
    setTopMenusEnabled(true);
    if (m_closed)
        return;
    // ApplyDisplaySettings ends in LayoutGrid, so the fill after it finds a current m_layout.
    UpdateViewChecks();
    ApplyDisplaySettings();
    FillSchedule();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // FormClose.
    TimerMoveToCurrentTime.stop();
    if (m_dm)
        m_dm->TimerRotateShifts.stop();
    m_closed = true;
    event->accept();
    // This window's close ends the program even while other windows (help) are open: the loop
    // returns now, and what ends the program (the user's settings, the log-out time) runs at
    // once instead of when the last other window closes.
    QCoreApplication::exit(0);
}

// ---- views ------------------------------------------------------------------------------------

GridState TfrmMain::gridState() const
{
    return ViewLogic::gridStateFromText(m_config.LastGridState);
}

QString TfrmMain::selectedPerson() const
{
    return cboPerson->currentText();
}

QDate TfrmMain::selectedDate() const
{
    return DateEdit1->date();
}

// Changes the date without running DateEdit1Change. The caller must lay out and fill afterwards,
// or the grid goes on showing the old date.
void TfrmMain::setSelectedDate(const QDate &date)
{
    const QSignalBlocker block(DateEdit1);
    DateEdit1->setDate(date);
}

void TfrmMain::setView(GridState command)
{
    // viewCommandState works out the new view from the current one and the command. It must be
    // stored before the calls below, which each read the view back through gridState().
    m_config.LastGridState =
        ViewLogic::gridStateText(ViewLogic::viewCommandState(gridState(), command));
    UpdateViewChecks();
    LayoutGrid();
    FillSchedule();
}

void TfrmMain::WeeklyView1Click()
{
    setView(GridState::Week);
}

void TfrmMain::PeopleView1Click()
{
    setView(GridState::People);
}

void TfrmMain::PeopleThisWeekView1Click()
{
    setView(GridState::PeopleWeek);
}

void TfrmMain::MonthlyView1Click()
{
    setView(GridState::Month);
}

void TfrmMain::UpdateViewChecks()
{
    const ViewLogic::ViewChecks checks = ViewLogic::viewChecks(gridState());
    PeopleView1->setChecked(checks.people);
    WeeklyView1->setChecked(checks.weekly);
    PeopleThisWeekView1->setChecked(checks.peopleWeek);
    MonthlyView1->setChecked(checks.monthly);
    btnPeopleView->setChecked(checks.people);
    btnWeekView->setChecked(checks.weekly);
    btnPeopleThisWeek->setChecked(checks.peopleWeek);
    btnMonthlyView->setChecked(checks.monthly);
    GridStack->setCurrentWidget(checks.monthly ? static_cast<QWidget *>(PlannerMonthView1)
                                               : static_cast<QWidget *>(Planner1));
    applyZoom();
}

void TfrmMain::ConfigureTimeAxis()
{
    ViewLogic::TimeAxisSettings settings;
    settings.interval = m_config.Interval;
    settings.startTime = m_config.StartTime;
    settings.endTime = m_config.EndTime;
    settings.minRowHeight = m_config.MinRowHeight;
    settings.use24HourClock = m_config.Use24HourClock;
    const ViewLogic::TimeAxis axis = ViewLogic::ConfigureTimeAxis(settings);

    Planner1->setMinutesPerRow(axis.minutesPerRow);
    Planner1->setUse24HourClock(axis.use24HourClock);
    // A plain day axis is passed as an empty list, which replaces row times left from earlier
    // settings. The ranges set next are row numbers on this axis, so the rows come first.
    Planner1->setRowTimes(axis.plainDayAxis ? QList<QTime>() : axis.rowStartTimes);
    Planner1->setDisplayRows(axis.firstDisplayedRow, axis.lastDisplayedRow);
    Planner1->setActiveRows(axis.firstActiveRow, axis.lastActiveRow);
    Planner1->setSidebarWidth(axis.sidebarWidth);
}

// Brings both grids, the rotation timer and the login menus in line with the settings. It lays out
// but does not fill: items take their font colour from the default item when they are added, so
// FillSchedule has to follow.
void TfrmMain::ApplyDisplaySettings()
{
    ConfigureTimeAxis();
    if (m_dm)
        UpdateRotationTimer(*m_dm);
    applyLoginMenuStates();

    // A number above the last known choice falls back to 0 before the cast to the enum: 3 stays 3,
    // 7 becomes 0. The booking shape is treated the same way with a limit of 2.
    const int side = m_config.SidebarPosition <= 3 ? m_config.SidebarPosition : 0;
    Planner1->setSidebarPosition(SidebarPosition(side));
    const int shape = m_config.BookingShape <= 2 ? m_config.BookingShape : 0;
    Planner1->setItemShape(ItemShape(shape));
    PlannerMonthView1->setItemShape(ItemShape(shape));

    Planner1->setShowCurrentTime(m_config.ShowCurrentTime);
    PlannerMonthView1->setShowCurrentDay(m_config.ShowCurrentTime);

    // Whether to scroll to the current time is decided now; the scroll itself waits until rows
    // and fonts have their new sizes, or it would land on the old rows.
    const bool scrollNow = !TimerMoveToCurrentTime.isActive() && m_config.MoveToCurrentTime;
    // scrollNow had to be read before this, as the timer is active from here on. The immediate
    // scroll therefore happens when the option is switched on, not each time the settings are
    // applied.
    if (m_config.MoveToCurrentTime)
        TimerMoveToCurrentTime.start();
    else
        TimerMoveToCurrentTime.stop();

    // Without a positive minimum height the rows get 30.
    Planner1->setRowHeight(m_config.MinRowHeight > 0 ? m_config.MinRowHeight : 30);

    const QFont gridFont = scheduleFont(m_config, 0);
    const QFont smallFont = scheduleFont(m_config, -2);
    const QColor ink = colorFromWindowsRgb(m_config.SchedFontColor);
    Planner1->setGridFont(gridFont);
    Planner1->setItemFont(gridFont);
    Planner1->setSidebarFont(smallFont, ink);
    Planner1->setHeaderFont(smallFont, ink);
    TimeGridItem item = Planner1->defaultItem();
    item.fontColor = ink;
    Planner1->setDefaultItem(item);
    PlannerMonthView1->setFont(gridFont);
    PlannerMonthView1->setCaptionFont(gridFont);
    PlannerMonthView1->setDayFont(gridFont);
    PlannerMonthView1->setWeekFont(gridFont);
    PlannerMonthView1->setItemFont(gridFont);
    MonthCalendarItem monthItem = PlannerMonthView1->defaultItem();
    monthItem.fontColor = ink;
    PlannerMonthView1->setDefaultItem(monthItem);

    // Must come before LayoutGrid, which notes the top row that fillTimeGrid restores; a scroll
    // made after it would be undone by the fill.
    if (scrollNow)
        TimerMoveToCurrentTimeTimer();
    LayoutGrid();
}

QHash<QString, QString> TfrmMain::layoutNames()
{
    // The people's names are read once for the layout and the fill that follows it.
    m_fillNames = m_dm && m_dm->DB.isConnected() ? ScheduleFill::PeopleNames::load(*m_dm)
                                                 : ScheduleFill::PeopleNames();
    m_fillNamesFresh = true;
    return m_fillNames.spoken();
}

void TfrmMain::LayoutGrid()
{
    // The items on the grid belong to the old columns until the fill that follows.
    m_peopleFilled.clear();
    const QDate date = selectedDate();
    DateEdit1->setToolTip(ViewLogic::datePickerHint(date, QLocale::system()));

    ViewLogic::LayoutInput input;
    input.state = gridState();
    input.selectedDate = date;
    input.today = today();
    input.sidebarPosition = m_config.SidebarPosition;
    input.gridWidth = Planner1->width();
    input.minColWidth = m_config.MinColWidth;
    // The people are read anew: another running copy may have added or removed someone since
    // the person box was filled.
    if (!m_freshPeople.isEmpty())
        input.people = std::exchange(m_freshPeople, {});
    else if (m_dm && m_dm->DB.isConnected() && !m_people.isEmpty())
        input.people = refreshPersonItems();
    if (input.people.isEmpty()) {
        m_layout = ViewLogic::LayoutGrid(input); // nothing laid out; the fill finds nothing
        m_layout.laidOut = false;
        return;
    }

    m_savedTopRow = Planner1->firstVisibleRow();
    m_layout = ViewLogic::LayoutGrid(input);
    if (m_layout.timeGrid) {
        Planner1->setGroupSize(m_layout.groupSize);
        Planner1->setHeaderHeight(m_layout.headerHeight);
        Planner1->setHeaderTextHeight(m_layout.headerHeight);
        Planner1->setPositionCount(m_layout.positions);
        Planner1->setHeaderCaptions(m_layout.captions);
        Planner1->setGroupCaptions(m_layout.groupCaptions);
        Planner1->setPositionWidth(m_layout.positionWidth);
        Planner1->setPositionNames(ViewLogic::positionNames(m_layout, layoutNames()));
    } else {
        PlannerMonthView1->setDate(m_layout.monthDate);
    }
    // A screen reader tells what the grid shows as its description.
    const QString shown = scheduleReportHeader();
    Planner1->setAccessibleDescription(shown);
    PlannerMonthView1->setAccessibleDescription(shown);
    lblDay->setText(m_layout.dayLabel);
}

void TfrmMain::applyPositionWidth()
{
    // The columns share the grid's width until they would be narrower than the minimum; the
    // rule is looked at again whenever the grid's width changes.
    if (!m_layout.laidOut || !m_layout.timeGrid)
        return;
    // A position width of 0 lets the columns share the grid. With a minimum of 100 and 7 columns,
    // a grid 650 wide is too narrow (700 >= 650) and the width is fixed at 100; at 900 it is 0. An
    // exact fit counts as too narrow.
    const bool tooNarrow = m_config.MinColWidth * m_layout.positions >= Planner1->width();
    m_layout.positionWidth = tooNarrow ? m_config.MinColWidth : 0;
    // An unchanged width is not set again, so most steps of a resize leave the columns alone.
    if (Planner1->positionWidth() != m_layout.positionWidth)
        Planner1->setPositionWidth(m_layout.positionWidth);
}

// ---- date, person, refresh ----------------------------------------------------------------

void TfrmMain::DateEdit1Change()
{
    LayoutGrid();
    FillSchedule();
    lblDay->setText(DayName(DayOfWeek(selectedDate())));
}

// Date changes are passed over from here until DateEdit1CloseUp, which must follow, or later edits
// of the date would have no effect.
void TfrmMain::DateEdit1DropDown()
{
    m_dateChangeAttached = false;
}

void TfrmMain::DateEdit1CloseUp()
{
    m_dateChangeAttached = true;
    // Runs even if the user closed the calendar without choosing another day.
    DateEdit1Change();
}

void TfrmMain::moveDate(int direction)
{
    const GridState state = gridState();
    // The two week views step seven days and any other view one. Going back from 10 March gives 3
    // March in a week view and 9 March in the people view.
    const int step = (state == GridState::Week || state == GridState::PeopleWeek) ? 7 : 1;
    // The date signal is blocked inside, so the layout and the fill run exactly once, from the
    // calls below.
    setSelectedDate(selectedDate().addDays(direction * step));
    LayoutGrid();
    FillSchedule();
}

void TfrmMain::btnPrevDateClick()
{
    moveDate(-1);
}

void TfrmMain::btnNextDateClick()
{
    moveDate(1);
}

void TfrmMain::cboPersonSelectionChange()
{
    const QString text = cboPerson->currentText();
    if (text == m_handledPerson)
        return; // the same choice reported twice (list pick, then editing finished)
    // An empty box is everybody, which every view knows how to show.
    if (!text.isEmpty()) {
        // The exact ID first: IDs that differ only in letter case are different people.
        int index = cboPerson->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // MatchFixedString ignores case. With "Ann" and "ANN" both listed, typing "ANN" was
        // already found exactly above, while "ann" gets whichever comes first in the list.
        if (index < 0)
            index = cboPerson->findText(text, Qt::MatchFixedString);
        if (index < 0) {
            m_prompter->information(QStringLiteral(
                "That person is not listed.  Contact your admin to add new people."));
            // The grid still shows the person it was filled for; the box names that person
            // again, so the two agree and nothing needs refilling.
            const QSignalBlocker block(cboPerson);
            cboPerson->setEditText(m_handledPerson);
            return;
        }
        // The tables compare IDs exactly: "ann" typed for "Ann" shows Ann's schedule.
        if (cboPerson->itemText(index) != text) {
            const QSignalBlocker block(cboPerson);
            cboPerson->setEditText(cboPerson->itemText(index));
        }
    }
    // Read from the box again, as its text may just have been changed to the listed spelling.
    m_handledPerson = cboPerson->currentText();
    FillSchedule();
}

void TfrmMain::PlannerMonthView1DateChange(const QDate &date)
{
    // The calendar leads here, and the date box, its hint and the day label follow. LayoutGrid,
    // which would set the date on that same calendar again, is not run, so m_layout gets the new
    // date by hand.
    setSelectedDate(date);
    DateEdit1->setToolTip(ViewLogic::datePickerHint(date, QLocale::system()));
    lblDay->setText(DayName(DayOfWeek(date)));
    m_layout.selectedDate = date;
    // The calendar may now show other days: their items are read, not left from the last month.
    FillSchedule();
}

void TfrmMain::PlannerMonthView1DaySelect(const QDate &) {}

// Reads the items again into the existing columns; the people and the layout stay as they are.
void TfrmMain::RefreshSchedule1Click()
{
    FillSchedule();
}

void TfrmMain::TimerMoveToCurrentTimeTimer()
{
    scrollToCurrentTime();
}

void TfrmMain::scrollToCurrentTime()
{
    // Rows grow to fill the grid, so the rows on screen are counted, not guessed from the
    // minimum height.
    const QTime now = m_dm ? m_dm->clock().now().time() : QTime::currentTime();
    const int visible = qMax(1, Planner1->visibleRowCount());
    // Puts the current time in the middle of the grid: with 20 rows visible and the time in row
    // 30, row 20 goes to the top. Early in the day the result can be negative, as row 3 gives -7,
    // and it is handed over unlimited.
    Planner1->setFirstVisibleRow(Planner1->rowOfTime(now) - visible / 2);
}

void TfrmMain::AssignEmployeesToSchedule1Click()
{
    if (!m_dm)
        return;
    ::askAndAssignEmployees(*m_dm, [this]() { FillSchedule(); });
}

void TfrmMain::Exit1Click()
{
    close();
}

// Watches the grid for resizes and the drop-down calendar's window for opening and closing. The
// events are only observed: each goes on to the base class.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Planner1 && event->type() == QEvent::Resize) {
        applyPositionWidth();
    } else if (watched == DateEdit1->calendarWidget()->window()) {
        // A hide counts only after a show has switched the date handler off, so a stray hide does
        // not lay out and fill the schedule again.
        if (event->type() == QEvent::Show)
            DateEdit1DropDown();
        else if (event->type() == QEvent::Hide && !m_dateChangeAttached)
            DateEdit1CloseUp();
    }
    return QMainWindow::eventFilter(watched, event);
}
