#pragma once

#include "accounts/LoginCommand.h"
#include "common/LocaleFormats.h"
#include "data_manager/ui/DataManagerServices.h"
#include "schedule_window/grid/TimeGridGeometry.h"
#include "schedule_window/logic/ScheduleFill.h"
#include "schedule_window/logic/ViewLogic.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class MonthCalendar;
class Prompter;
class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QUndoStack;
class TConfig;
class TDM;
class TimeGrid;
namespace ScheduleEditing {
struct Outcome;
}

// The schedule window: the tool bar and menus, the person and date controls, and the schedule in
// one of its views (a day, a person's week, everybody, everybody's week, a month) built afresh
// from the tables on every change.
//
// The window is made before the data module (which may use its prompter) and is handed the module
// with setDataModule(); until then it lays out and fills nothing. Windows of other parts of the
// program that do not exist yet keep their commands disabled (notBuiltYet()).
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    // What the window asks of the rest of the program. An unset hook leaves its commands
    // disabled.
    struct Services
    {
        std::function<void(int topic)> showHelpTopic; // topic 0: the help's contents page
        std::function<void()> showHelpSearch;         // the help's full-text search
        std::function<void()> closeHelpWindows;       // when the window goes
        std::function<void()> openProductPage;        // "Rostavo on the web"
        std::function<void()> sendFeedbackMail;       // after the user confirmed
        std::function<void()> openOtherSoftware;      // the maker's other programs
        std::function<void()> showAbout;              // the About box
        std::function<void()> showReports;            // the reports window
        // The version check; true when the user went to fetch a newer version and the program
        // is to close.
        std::function<bool()> checkForNewVersion;
        // Commands of the Data Manager that other parts of the program provide (its help
        // topics come from showHelpTopic when unset there).
        DataManagerServices dataManager;
    };

    static constexpr int HelpTopic = 50;
    static constexpr int CommonQuestionsTopic = 300;
    static constexpr int MoveToCurrentTimeInterval = 60000;

    // `prompter` shows the window's messages (the program gives it message boxes over the
    // window); it must outlive the window.
    explicit TfrmMain(TConfig &config, Prompter *prompter, QWidget *parent = nullptr);
    TfrmMain(TConfig &config, TDM &dm, Prompter *prompter, QWidget *parent = nullptr);
    ~TfrmMain() override; // FormDestroy

    // Also sets the module's person-list, session and close hooks to this window's steps.
    void setDataModule(TDM *dm);
    TDM *dataModule() const;
    Prompter &prompter() const { return *m_prompter; }
    // The window was closed (also while still hidden during start-up): the program ends.
    bool wasClosed() const { return m_closed; }
    void setServices(const Services &services);

    // Commands whose windows are not part of the program yet; they stay disabled whatever the
    // user's level.
    static const QSet<QString> &notBuiltYet();

    // Start-up steps the data module runs once the database is open.
    void ReloadPersonList();
    void StartSession();

    // The views.
    ViewLogic::GridState gridState() const;
    const ViewLogic::GridLayout &gridLayout() const { return m_layout; }
    QString selectedPerson() const;
    QDate selectedDate() const;
    void ApplyDisplaySettings();
    void ConfigureTimeAxis();
    void UpdateViewChecks();
    void LayoutGrid();
    void FillSchedule();

    // Commands.
    void WeeklyView1Click();
    void PeopleView1Click();
    void PeopleThisWeekView1Click();
    void MonthlyView1Click();
    // "&Schedule Report": the printer set-up (printers, PDF, preview), then the current view.
    void ScheduleReport1Click();
    // The header line of the current view, and the view printed on `printer` with it (the
    // number of pages).
    QString scheduleReportHeader() const;
    int printScheduleReport(QPrinter *printer);
    // "&Reports": the reports window.
    void Reports1Click();
    void RefreshSchedule1Click();
    void AssignEmployeesToSchedule1Click();
    // "&Options": the Options dialog; after OK the views take the new settings and refill.
    void Options1Click();
    // "&Messages": the logged-in employee's staff messages.
    void Messages1Click();
    // "&Data Manager": the Data Manager; afterwards the person list goes back to the last
    // person and the view is laid out and filled anew.
    void DataManager1Click();
    void Exit1Click();
    void btnPrevDateClick();
    void btnNextDateClick();
    void DateEdit1Change();
    void DateEdit1DropDown();
    void DateEdit1CloseUp();
    void cboPersonSelectionChange();
    void PlannerMonthView1DateChange(const QDate &date);
    void TimerMoveToCurrentTimeTimer();
    // View > Zoom (also Ctrl with the wheel over the grid): the columns and rows of the view in
    // front, remembered for each view in the user settings.
    void ZoomIn1Click();
    void ZoomOut1Click();
    void ZoomReset1Click();
    int viewZoom() const; // the zoom of the view in front, in percent

    // Log-in.
    LoginResult RunLoginDialog();
    void Login1Click();
    void Logout1Click();
    void ChangePassword1Click();

    // Editing the schedule on the grids (fMainEditing.cpp).
    void Addday1Click();
    void Addexceptiontoschedule1Click();
    void Removeexceptionfromschedule1Click();
    void Deleteworkperiod1Click();
    void Createexceptioninworkperiod1Click();
    // The edits made here, for Edit > Undo and Redo.
    QUndoStack *undoStack() const { return m_undoStack; }

    // Calendar export and placement explanations (fMainCalendar.cpp).
    void ExportCalendar1Click();
    void ExplainWeek1Click();
    void WhyNobodyPlaced1Click();

    // Help.
    void HowtouseRostavo1Click();
    void Keywordsearch1Click();
    void Commonquestions1Click();
    void Rostavoontheweb1Click();
    void Emailfeedback1Click();
    void OtherOrvantasoftware1Click();
    void CheckforNewVersion1Click();
    void About1Click();

    // Sets the date without running the change handler, as every change made by the program does.
    void setSelectedDate(const QDate &date);

    // Controls, named as the rest of the program refers to them.
    QToolBar *ToolBar1 = nullptr;
    QToolButton *btnAutoSchedule = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnWeekView = nullptr;
    QToolButton *btnPeopleView = nullptr;
    QToolButton *btnPeopleThisWeek = nullptr;
    QToolButton *btnMonthlyView = nullptr;
    QToolButton *btnReports = nullptr;
    QToolButton *btnDataManager = nullptr;
    QToolButton *btnOptions = nullptr;
    QToolButton *btnHelp = nullptr;

    QLabel *lblPerson = nullptr;
    QComboBox *cboPerson = nullptr;
    QLabel *lblDate = nullptr;
    QDateEdit *DateEdit1 = nullptr;
    QToolButton *btnPrevDate = nullptr;
    QToolButton *btnNextDate = nullptr;
    QLabel *lblDay = nullptr;

    QStackedWidget *GridStack = nullptr;
    TimeGrid *Planner1 = nullptr;
    MonthCalendar *PlannerMonthView1 = nullptr;

    QMenu *File1 = nullptr;
    QAction *Login1 = nullptr;
    QAction *Logout1 = nullptr;
    QAction *ChangePassword1 = nullptr;
    QAction *AssignEmployeesToSchedule1 = nullptr;
    QAction *ExportCalendar1 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Edit1 = nullptr;
    QAction *Undo1 = nullptr;
    QAction *Redo1 = nullptr;
    QMenu *View1 = nullptr;
    QAction *DataManager1 = nullptr;
    QAction *Options1 = nullptr;
    QAction *Reports1 = nullptr;
    QAction *ScheduleReport1 = nullptr;
    QAction *Messages1 = nullptr;
    QAction *WeeklyView1 = nullptr;
    QAction *PeopleView1 = nullptr;
    QAction *PeopleThisWeekView1 = nullptr;
    QAction *MonthlyView1 = nullptr;
    QAction *RefreshSchedule1 = nullptr;
    QMenu *Zoom1 = nullptr;
    QAction *ZoomIn1 = nullptr;
    QAction *ZoomOut1 = nullptr;
    QAction *ZoomReset1 = nullptr;
    QMenu *Person1 = nullptr;
    QAction *ExplainWeek1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *HowtouseRostavo1 = nullptr;
    QAction *Keywordsearch1 = nullptr;
    QAction *Commonquestions1 = nullptr;
    QAction *Rostavoontheweb1 = nullptr;
    QAction *Orvantawebsite1 = nullptr;
    QAction *Emailfeedback1 = nullptr;
    QAction *OtherOrvantasoftware1 = nullptr;
    QAction *CheckforNewVersion1 = nullptr;
    QAction *About1 = nullptr;

    // Pop-up menus of the grids: empty cells, and items.
    QMenu *popGrid = nullptr;
    QAction *Addday1 = nullptr;
    QAction *Addexceptiontoschedule1 = nullptr;
    QAction *Removeexceptionfromschedule1 = nullptr;
    QAction *WhyNobodyPlaced1 = nullptr;
    QMenu *popPlanner = nullptr;
    QAction *Deleteworkperiod1 = nullptr;
    QAction *Createexceptioninworkperiod1 = nullptr;

    QTimer TimerMoveToCurrentTime;

    // Grid state the editing commands work from.
    GridCell rememberedCell() const { return m_rememberedCell; }
    QDate monthClickDate() const { return m_monthClickDate; }
    bool moveInProgress() const { return m_moveInProgress; }
    bool gridPopupEnabled() const { return m_popGridAutoPopup; }

Q_SIGNALS:
    // A fill of the current view has finished.
    void scheduleFilled();

protected:
    void closeEvent(QCloseEvent *event) override; // FormClose
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    // Menus, tool bar, pop-up menus (fMainMenus.cpp).
    void createActions();
    void createMenus();
    void createToolBar();
    void createNavigationBar();
    void createPopupMenus();
    // The editing commands, the Edit menu and the undo stack (fMainEditing.cpp).
    void createEditing();
    void createCalendarCommands();
    void applyEditOutcome(const ScheduleEditing::Outcome &outcome, const QString &dialogEditText,
                          int removeItem);
    void setTopMenusEnabled(bool enabled);
    void updateServiceCommands();
    // Enables a control by its name, unless its window is not built yet.
    void setControlEnabled(const QString &name, bool enabled);
    QObject *controlByName(const QString &name) const;

    void applyLoginOutcome(LoginOutcome outcome);
    // The time-clock terminal's loop of log-in and Time Clock window, one person after another.
    void runTimeClockLogins();
    void showTimeClock();
    void applyLoginRights();
    void applyLoginMenuStates();
    // Reads every EmployeeID anew and brings the person box's list up to date with it.
    QStringList refreshPersonItems();
    // ReloadPersonList, the box's names when the window shows when `boxWhenShown`.
    void reloadPersonList(bool boxWhenShown);
    void fillPersonBox();
    void setView(ViewLogic::GridState command);
    void moveDate(int direction);
    void applyPositionWidth();
    void applyZoom();
    void stepZoom(int steps, const QPoint &anchor = QPoint(-1, -1));
    void fillTimeGrid();
    // The people views fill the people in sight (ViewLogic::peopleToFill) and the others as they
    // come into sight; the whole grid (a print) takes the rest at once.
    void fillPeopleInView();
    void fillAllPeople();
    void fillPeople(int first, int last);
    void addGridItems(const QList<ViewLogic::PlannerItem> &items);
    QHash<QString, QString> layoutNames();
    void fillMonthView();
    void scrollToCurrentTime();
    QDate today() const;

    // Grid events: what the editing commands will act on.
    void Planner1PlannerMouseDown(int position, int row, Qt::MouseButton button, int item);
    void Planner1ItemRightClick(int item, const QPoint &globalPos);
    void Planner1CellRightClick(int position, int row, const QPoint &globalPos);
    void Planner1ItemMoving(int item, int toBegin, int toEnd, int toPos);
    void Planner1ItemMove(int item, int fromBegin, int fromEnd, int fromPos, int toBegin, int toEnd,
                          int toPos);
    void Planner1ItemSize(int item, int position, int fromBegin, int fromEnd, int toBegin,
                          int toEnd);
    void PlannerMonthView1MouseDown(const QDate &date, Qt::MouseButton button, int item);
    void PlannerMonthView1ItemRightClick(int item, const QPoint &globalPos);
    void PlannerMonthView1DaySelect(const QDate &date);
    // The keyboard on the grids: Enter or F2 opens, Delete deletes as the menu does, and in the
    // month calendar the day the keyboard is on counts as the day clicked.
    void Planner1ItemActivated(int item);
    void Planner1CellActivated(int position, int row, const QPoint &globalPos);
    void PlannerItemDelete();
    void PlannerMonthView1ItemActivated(int item);
    void PlannerMonthView1KeyboardSelected(const QDate &date, int item);
    // Opens a pop-up menu unless every command in it is disabled.
    void popupMenu(QMenu *menu, const QPoint &globalPos);

    TConfig &m_config;
    QPointer<TDM> m_dm; // the module may go first at shutdown
    Prompter *m_prompter;
    Services m_services;

    QFrame *m_navigationBar = nullptr;
    bool m_closed = false;
    ViewLogic::GridLayout m_layout;
    int m_savedTopRow = -1; // saved by LayoutGrid, restored by the next fill
    bool m_dateChangeAttached = true;
    QString m_handledPerson; // the person box text the last fill was made for
    // The people just read by ReloadPersonList, for the layout that follows it at once (the
    // start of a session), which then need not read them again; empty once used.
    QStringList m_freshPeople;
    // The people as last read, which the person box offers (once filled).
    QStringList m_people;
    bool m_personBoxPending = false;
    // The people of a people view whose items are on the grid (by their place in
    // m_layout.people); empty when the view is filled whole.
    QVector<bool> m_peopleFilled;
    // The people's names of the last layout and fill; fresh from a layout until the fill uses it.
    ScheduleFill::PeopleNames m_fillNames;
    bool m_fillNamesFresh = false;
    bool m_popGridAutoPopup = true;

    GridCell m_rememberedCell{0, 0};
    bool m_moveInProgress = false;
    QDate m_monthClickDate;
    QUndoStack *m_undoStack = nullptr;
};
