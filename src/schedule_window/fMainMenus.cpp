// The schedule window's menus, tool bar, person and date bar, and the grids' pop-up menus.
#include "schedule_window/fMain.h"

#include "schedule_window/ComboMatch.h"
#include "schedule_window/ToolIcons.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

using ToolIcons::Glyph;

namespace {

// Builds the window's commands: the actions first, then the menus, tool bar, navigation bar and
// pop-up menus that offer them. The actions must exist before createMenus, which puts their
// pointers straight into the menus. Each one carries an object name, and setControlEnabled finds
// controls by it, so these strings are keys that the log-in rights depend on, not just labels.
// Menu items and tool buttons are separate objects connected to the same slots. Afterwards
// commands are switched on and off by name, by which services are set, or a whole menu at a time.
QAction *makeAction(QObject *parent, const char *name, const QString &text,
                    const QKeySequence &shortcut = {})
{
    // With the window as parent, the action is owned by it and can be found by controlByName,
    // which searches the window's children.
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

} // namespace

// A name listed here stays off: createPopupMenus disables it once, and setControlEnabled turns
// later requests to enable it into a disable. With the set empty, both let everything through.
const QSet<QString> &TfrmMain::notBuiltYet()
{
    // The windows behind these commands are made elsewhere and join the program later; a command
    // that opened nothing would only confuse. Remove a name here when its window lands.
    static const QSet<QString> names{};
    return names;
}

void TfrmMain::createActions()
{
    // "Log&in" is a hidden item: it stays out of the menu (a hidden QAction could not keep its
    // enabled state) and runs only from the session start and "Log&out".
    Login1 = makeAction(this, "Login1", QStringLiteral("Log&in"));
    Login1->setIcon(ToolIcons::icon(Glyph::Login));
    Logout1 = makeAction(this, "Logout1", QStringLiteral("Log&out"));
    Logout1->setIcon(ToolIcons::icon(Glyph::Logout));
    ChangePassword1 = makeAction(this, "ChangePassword1", QStringLiteral("&Change Password"));
    ChangePassword1->setIcon(ToolIcons::icon(Glyph::Password));
    AssignEmployeesToSchedule1 = makeAction(this, "AssignEmployeesToSchedule1",
                                            QStringLiteral("&Assign Employees to Schedule"),
                                            QKeySequence(Qt::CTRL | Qt::Key_A));
    AssignEmployeesToSchedule1->setIcon(ToolIcons::icon(Glyph::AutoSchedule));
    Exit1 = makeAction(this, "Exit1", QStringLiteral("E&xit"));

    DataManager1 = makeAction(this, "DataManager1", QStringLiteral("&Data Manager"),
                              QKeySequence(Qt::CTRL | Qt::Key_D));
    DataManager1->setIcon(ToolIcons::icon(Glyph::DataManager));
    Options1 = makeAction(this, "Options1", QStringLiteral("&Options"));
    Options1->setIcon(ToolIcons::icon(Glyph::Options));
    Reports1 = makeAction(this, "Reports1", QStringLiteral("&Reports"),
                          QKeySequence(Qt::CTRL | Qt::Key_R));
    Reports1->setIcon(ToolIcons::icon(Glyph::Reports));
    ScheduleReport1 = makeAction(this, "ScheduleReport1", QStringLiteral("&Schedule Report"));
    ScheduleReport1->setIcon(ToolIcons::icon(Glyph::Print));
    Messages1 = makeAction(this, "Messages1", QStringLiteral("&Messages"));
    Messages1->setIcon(ToolIcons::icon(Glyph::Messages));
    WeeklyView1 = makeAction(this, "WeeklyView1", QStringLiteral("&Weekly View"));
    PeopleView1 = makeAction(this, "PeopleView1", QStringLiteral("&People View"));
    PeopleThisWeekView1 =
        makeAction(this, "PeopleThisWeekView1", QStringLiteral("P&eople Week View"));
    MonthlyView1 = makeAction(this, "MonthlyView1", QStringLiteral("Mo&nthly View"));
    for (QAction *view : {WeeklyView1, PeopleView1, PeopleThisWeekView1, MonthlyView1})
        view->setCheckable(true);
    WeeklyView1->setIcon(ToolIcons::icon(Glyph::WeekView));
    PeopleView1->setIcon(ToolIcons::icon(Glyph::PeopleView));
    PeopleThisWeekView1->setIcon(ToolIcons::icon(Glyph::PeopleWeekView));
    MonthlyView1->setIcon(ToolIcons::icon(Glyph::MonthView));
    RefreshSchedule1 = makeAction(this, "RefreshSchedule1", QStringLiteral("Re&fresh Schedule"));
    RefreshSchedule1->setIcon(ToolIcons::icon(Glyph::Refresh));
    ZoomIn1 = makeAction(this, "ZoomIn1", QStringLiteral("Zoom &In"));
    // Ctrl++ needs Shift on most keyboards; Ctrl+= is the same key without it.
    ZoomIn1->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = makeAction(this, "ZoomOut1", QStringLiteral("Zoom &Out"), QKeySequence::ZoomOut);
    ZoomReset1 = makeAction(this, "ZoomReset1", QStringLiteral("&Actual Size"),
                            QKeySequence(Qt::CTRL | Qt::Key_0));

    HowtouseRostavo1 = makeAction(this, "HowtouseRostavo1", QStringLiteral("Rostavo help"));
    HowtouseRostavo1->setIcon(ToolIcons::icon(Glyph::Help));
    Keywordsearch1 = makeAction(this, "Keywordsearch1", QStringLiteral("Keyword search"));
    Commonquestions1 = makeAction(this, "Commonquestions1", QStringLiteral("Common questions"));
    Rostavoontheweb1 = makeAction(this, "Rostavoontheweb1", QStringLiteral("Rostavo on the web"));
    Orvantawebsite1 = makeAction(this, "Orvantawebsite1", QStringLiteral("Orvanta web site"));
    // The item has never had a command of its own; it stays, greyed, where users know it.
    Orvantawebsite1->setEnabled(false);
    Emailfeedback1 = makeAction(this, "Emailfeedback1", QStringLiteral("Email feedback"));
    OtherOrvantasoftware1 =
        makeAction(this, "OtherOrvantasoftware1", QStringLiteral("Other Orvanta software"));
    CheckforNewVersion1 =
        makeAction(this, "CheckforNewVersion1", QStringLiteral("Check for New &Version"));
    About1 = makeAction(this, "About1", QStringLiteral("About"));

    connect(Login1, &QAction::triggered, this, &TfrmMain::Login1Click);
    connect(Logout1, &QAction::triggered, this, &TfrmMain::Logout1Click);
    connect(ChangePassword1, &QAction::triggered, this, &TfrmMain::ChangePassword1Click);
    connect(AssignEmployeesToSchedule1, &QAction::triggered, this,
            &TfrmMain::AssignEmployeesToSchedule1Click);
    connect(Exit1, &QAction::triggered, this, &TfrmMain::Exit1Click);
    connect(Options1, &QAction::triggered, this, &TfrmMain::Options1Click);
    connect(Messages1, &QAction::triggered, this, &TfrmMain::Messages1Click);
    connect(DataManager1, &QAction::triggered, this, &TfrmMain::DataManager1Click);
    connect(WeeklyView1, &QAction::triggered, this, &TfrmMain::WeeklyView1Click);
    connect(PeopleView1, &QAction::triggered, this, &TfrmMain::PeopleView1Click);
    connect(PeopleThisWeekView1, &QAction::triggered, this, &TfrmMain::PeopleThisWeekView1Click);
    connect(MonthlyView1, &QAction::triggered, this, &TfrmMain::MonthlyView1Click);
    connect(RefreshSchedule1, &QAction::triggered, this, &TfrmMain::RefreshSchedule1Click);
    connect(ZoomIn1, &QAction::triggered, this, &TfrmMain::ZoomIn1Click);
    connect(ZoomOut1, &QAction::triggered, this, &TfrmMain::ZoomOut1Click);
    connect(ZoomReset1, &QAction::triggered, this, &TfrmMain::ZoomReset1Click);
    connect(HowtouseRostavo1, &QAction::triggered, this, &TfrmMain::HowtouseRostavo1Click);
    connect(Keywordsearch1, &QAction::triggered, this, &TfrmMain::Keywordsearch1Click);
    connect(Commonquestions1, &QAction::triggered, this, &TfrmMain::Commonquestions1Click);
    connect(Rostavoontheweb1, &QAction::triggered, this, &TfrmMain::Rostavoontheweb1Click);
    connect(Emailfeedback1, &QAction::triggered, this, &TfrmMain::Emailfeedback1Click);
    connect(OtherOrvantasoftware1, &QAction::triggered, this,
            &TfrmMain::OtherOrvantasoftware1Click);
    connect(CheckforNewVersion1, &QAction::triggered, this, &TfrmMain::CheckforNewVersion1Click);
    connect(About1, &QAction::triggered, this, &TfrmMain::About1Click);
    connect(ScheduleReport1, &QAction::triggered, this, &TfrmMain::ScheduleReport1Click);
    connect(Reports1, &QAction::triggered, this, &TfrmMain::Reports1Click);
}

void TfrmMain::createMenus()
{
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addActions({Logout1, ChangePassword1});
    File1->addSeparator();
    File1->addAction(AssignEmployeesToSchedule1);
    File1->addSeparator();
    File1->addAction(Exit1);

    View1 = menuBar()->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    View1->addActions({DataManager1, Options1, Reports1, ScheduleReport1, Messages1});
    View1->addSeparator();
    View1->addActions(
        {WeeklyView1, PeopleView1, PeopleThisWeekView1, MonthlyView1, RefreshSchedule1});
    View1->addSeparator();
    Zoom1 = View1->addMenu(QStringLiteral("&Zoom"));
    Zoom1->setObjectName(QStringLiteral("Zoom1"));
    Zoom1->addActions({ZoomIn1, ZoomOut1, ZoomReset1});

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->addActions({HowtouseRostavo1, Keywordsearch1, Commonquestions1});
    Help1->addSeparator();
    Help1->addActions({Rostavoontheweb1, Orvantawebsite1, Emailfeedback1});
    Help1->addSeparator();
    Help1->addActions({OtherOrvantasoftware1, CheckforNewVersion1});
    Help1->addSeparator();
    Help1->addAction(About1);
}

void TfrmMain::createToolBar()
{
    ToolBar1 = new QToolBar(QStringLiteral("Commands"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    // Stops the pop-up that QMainWindow offers on its tool bars, from which the user could hide
    // the bar. PreventContextMenu also keeps the request from passing on to the window, which
    // NoContextMenu would not.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Makes a button and appends it to the bar, so the order of the calls below is the order on
    // screen. The hint also serves as the accessible name, since the button shows an icon and no
    // text.
    const auto button = [this](const char *name, Glyph glyph, const QString &hint,
                               bool checkable = false) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ToolIcons::icon(glyph));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setAutoRaise(true);
        b->setCheckable(checkable);
        b->setMinimumSize(45, 40);
        // The button can be reached with Tab, but a mouse click does not take the focus from the
        // field being edited.
        b->setFocusPolicy(Qt::TabFocus);
        ToolBar1->addWidget(b);
        return b;
    };
    btnAutoSchedule =
        button("btnAutoSchedule", Glyph::AutoSchedule, QStringLiteral("Auto schedule employees"));
    btnRefresh = button("btnRefresh", Glyph::Refresh, QStringLiteral("Refresh schedule"));
    // The four view buttons are checkable but not exclusive, like their menu actions. Clicking one
    // neither unchecks its neighbours nor updates the matching action.
    btnWeekView = button("btnWeekView", Glyph::WeekView, QStringLiteral("Weekly view"), true);
    btnPeopleView = button("btnPeopleView", Glyph::PeopleView, QStringLiteral("People view"), true);
    btnPeopleThisWeek = button("btnPeopleThisWeek", Glyph::PeopleWeekView,
                               QStringLiteral("People week view"), true);
    btnMonthlyView =
        button("btnMonthlyView", Glyph::MonthView, QStringLiteral("Monthly view"), true);
    ToolBar1->addSeparator();
    btnReports = button("btnReports", Glyph::Reports, QStringLiteral("Reports"));
    btnDataManager = button("btnDataManager", Glyph::DataManager, QStringLiteral("Manage data"));
    btnOptions = button("btnOptions", Glyph::Options, QStringLiteral("Set options"));
    ToolBar1->addSeparator();
    btnHelp = button("btnHelp", Glyph::Help, QStringLiteral("Get help"));

    // The buttons call the slots directly instead of triggering the menu actions. Disabling an
    // action therefore leaves its button live, and a command with both needs both switched.
    connect(btnAutoSchedule, &QToolButton::clicked, this,
            &TfrmMain::AssignEmployeesToSchedule1Click);
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmMain::RefreshSchedule1Click);
    connect(btnWeekView, &QToolButton::clicked, this, &TfrmMain::WeeklyView1Click);
    connect(btnPeopleView, &QToolButton::clicked, this, &TfrmMain::PeopleView1Click);
    connect(btnPeopleThisWeek, &QToolButton::clicked, this, &TfrmMain::PeopleThisWeekView1Click);
    connect(btnMonthlyView, &QToolButton::clicked, this, &TfrmMain::MonthlyView1Click);
    connect(btnOptions, &QToolButton::clicked, this, &TfrmMain::Options1Click);
    connect(btnDataManager, &QToolButton::clicked, this, &TfrmMain::DataManager1Click);
    connect(btnReports, &QToolButton::clicked, this, &TfrmMain::Reports1Click);
    connect(btnHelp, &QToolButton::clicked, this, &TfrmMain::HowtouseRostavo1Click);
}

void TfrmMain::createNavigationBar()
{
    // The frame starts without a parent, while the controls below belong to it. Until it is placed
    // inside the window, nothing owns it and controlByName cannot find what it holds.
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("NavigationBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);

    lblPerson = new QLabel(QStringLiteral("Person:"), bar);
    lblPerson->setObjectName(QStringLiteral("lblPerson"));
    cboPerson = new QComboBox(bar);
    cboPerson->setObjectName(QStringLiteral("cboPerson"));
    cboPerson->setEditable(true);
    PreferExactItem(cboPerson);
    // Pressing Enter on typed text does not add it to the list, which holds only what the program
    // puts there.
    cboPerson->setInsertPolicy(QComboBox::NoInsert);
    // Together with the size policy below, this fixes the width hint at 16 characters plus an
    // icon, whatever the items are. A refill with longer names does not make the bar jump.
    cboPerson->setMinimumContentsLength(16);
    cboPerson->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboPerson->setMaxVisibleItems(20);
    // Shown while the edit is empty, so an empty box reads as everybody.
    cboPerson->lineEdit()->setPlaceholderText(QStringLiteral("Everybody"));
    // Replaces the completer Qt gives an editable combo box. It works on the box's own model, so
    // it follows refills of the list without being rebuilt. Matching is from the start of the name
    // and ignores case: "an" offers "Anna" but not "Joanna". The matches appear in a pop-up, and
    // the typed text is not completed in place.
    auto *completer = new QCompleter(cboPerson->model(), cboPerson);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    cboPerson->setCompleter(completer);
    lblPerson->setBuddy(cboPerson);

    lblDate = new QLabel(QStringLiteral("Date:"), bar);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    DateEdit1 = new QDateEdit(bar);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setMinimumWidth(120);
    lblDate->setBuddy(DateEdit1);

    const auto stepButton = [bar](const char *name, Glyph glyph, const QString &hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(ToolIcons::icon(glyph));
        b->setIconSize(QSize(18, 18));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setAutoRaise(true);
        b->setMinimumSize(30, 28);
        return b;
    };
    btnPrevDate = stepButton("btnPrevDate", Glyph::Previous, QStringLiteral("Previous"));
    btnNextDate = stepButton("btnNextDate", Glyph::Next, QStringLiteral("Next"));

    lblDay = new QLabel(bar);
    lblDay->setObjectName(QStringLiteral("lblDay"));
    QFont dayFont = lblDay->font();
    // A quarter larger than the label's own font: 10 points become 12.5. Fractional sizes are
    // kept, hence the F variants.
    dayFont.setPointSizeF(dayFont.pointSizeF() * 1.25);
    dayFont.setWeight(QFont::DemiBold);
    lblDay->setFont(dayFont);
    // Measured with the enlarged font, because the label's former font would give too small a
    // width. The 8 extra pixels are slack, and a shorter day name does not make the label narrower
    // than this.
    lblDay->setMinimumWidth(QFontMetrics(dayFont).horizontalAdvance(QStringLiteral("Wednesday")) +
                            8);

    row->addWidget(lblPerson);
    row->addWidget(cboPerson);
    row->addSpacing(18);
    row->addWidget(lblDate);
    row->addWidget(DateEdit1);
    row->addSpacing(4);
    row->addWidget(btnPrevDate);
    row->addWidget(btnNextDate);
    row->addSpacing(12);
    row->addWidget(lblDay);
    // The stretch takes the spare width, so the controls stay packed at the left when the window
    // grows.
    row->addStretch(1);
    m_navigationBar = bar;

    connect(btnPrevDate, &QToolButton::clicked, this, &TfrmMain::btnPrevDateClick);
    connect(btnNextDate, &QToolButton::clicked, this, &TfrmMain::btnNextDateClick);
}

// The pop-up actions are only created here; createEditing connects them and so has to run
// afterwards.
void TfrmMain::createPopupMenus()
{
    popGrid = new QMenu(this);
    popGrid->setObjectName(QStringLiteral("popGrid"));
    Addday1 = makeAction(this, "Addday1", QStringLiteral("&Add to schedule"));
    Addexceptiontoschedule1 =
        makeAction(this, "Addexceptiontoschedule1", QStringLiteral("Add e&xception to schedule"));
    Removeexceptionfromschedule1 = makeAction(this, "Removeexceptionfromschedule1",
                                              QStringLiteral("&Remove exception from schedule"));
    // Commands for an empty cell: their slots work from the cell remembered at the last press, not
    // from a selected item.
    popGrid->addActions({Addday1, Addexceptiontoschedule1, Removeexceptionfromschedule1});

    // Commands for an existing item: their slots look up the selected item of the grid in front,
    // which in the month view is the month calendar.
    popPlanner = new QMenu(this);
    popPlanner->setObjectName(QStringLiteral("popPlanner"));
    Deleteworkperiod1 =
        makeAction(this, "Deleteworkperiod1", QStringLiteral("&Delete work period/exception"));
    Createexceptioninworkperiod1 = makeAction(this, "Createexceptioninworkperiod1",
                                              QStringLiteral("Create e&xception in work period"));
    popPlanner->addActions({Deleteworkperiod1, Createexceptioninworkperiod1});

    // Done once the pop-up actions exist, since setControlEnabled looks controls up by name and
    // silently passes over one it cannot find.
    for (const QString &name : notBuiltYet())
        setControlEnabled(name, false);
}

// Switches the menu titles in the bar, not the items inside. The items keep the states that rights
// and services gave them, and these show again when the menus come back.
void TfrmMain::setTopMenusEnabled(bool enabled)
{
    // Each pointer is used without a test, so all five menus must have been created before the
    // first call.
    for (QMenu *menu : {File1, Edit1, View1, Person1, Help1})
        menu->menuAction()->setEnabled(enabled);
}

// Takes each state from whether the callback is set at this moment, so it has to run again after
// m_services changes. It sets the controls directly and does not consult notBuiltYet.
void TfrmMain::updateServiceCommands()
{
    const bool help = bool(m_services.showHelpTopic);
    HowtouseRostavo1->setEnabled(help);
    btnHelp->setEnabled(help);
    Commonquestions1->setEnabled(help);
    Keywordsearch1->setEnabled(bool(m_services.showHelpSearch));
    Rostavoontheweb1->setEnabled(bool(m_services.openProductPage));
    Emailfeedback1->setEnabled(bool(m_services.sendFeedbackMail));
    OtherOrvantasoftware1->setEnabled(bool(m_services.openOtherSoftware));
    CheckforNewVersion1->setEnabled(bool(m_services.checkForNewVersion));
    About1->setEnabled(bool(m_services.showAbout));
    Reports1->setEnabled(bool(m_services.showReports));
    // The tool button needs its own call, as it does not follow Reports1; btnHelp above is handled
    // the same way.
    btnReports->setEnabled(bool(m_services.showReports));
}

// The search covers children at every depth and returns a match, or null when there is none.
// Object names must therefore be unique within the window, or the wrong control may be switched.
QObject *TfrmMain::controlByName(const QString &name) const
{
    return findChild<QObject *>(name);
}

// Switches one control by its object name, for callers such as applyLoginRights that hold names
// instead of pointers.
void TfrmMain::setControlEnabled(const QString &name, bool enabled)
{
    // Disabling always goes through, while enabling is refused for a name in notBuiltYet.
    const bool on = enabled && !notBuiltYet().contains(name);
    // For this menu the state is kept as a flag instead. Without the return, the menu would be
    // disabled as a widget below, because QMenu is a QWidget.
    if (name == QLatin1String("popGrid")) {
        m_popGridAutoPopup = on;
        return;
    }
    QObject *control = controlByName(name);
    // Widgets and actions share no common setEnabled, hence the two casts. An unknown name gives
    // null, both casts then give null too, and nothing happens. The name of a menu lands in the
    // widget branch, which disables the menu itself and not its title action, unlike
    // setTopMenusEnabled.
    if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setEnabled(on);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setEnabled(on);
}
