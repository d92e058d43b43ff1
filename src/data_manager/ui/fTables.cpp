/*
 * Runs the Data Manager window: a page with a list of data sets and a grid, and further pages of
 * field editors, one per table. m_gridModel feeds the grid, while m_navModel follows m_navDs, the
 * data set that the navigator, the searches and the record pages work on; on the grid page both
 * normally share one data set. List clicks and page changes settle pending rows, open the new
 * source and then bind it. Successful writes are reported through noteWrite, and finishClose
 * unbinds everything and saves the list and page choice once.
 */
#include "data_manager/ui/fTables.h"

#include "common/Passwords.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/OpenTableSafely.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "data_manager/DataManagerLayout.h"
#include "data_manager/Reindex.h"
#include "data_manager/SqlFiles.h"
#include "data_manager/TableGridModel.h"
#include "data_manager/ui/DBDateTimePicker.h"
#include "data_manager/ui/DataGrid.h"
#include "data_manager/ui/fDaySelect.h"
#include "settings/Config.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace DataManagerLayout;

// One field editor on a record page. m_editors and the signal handlers share it through a
// shared_ptr, so a handler's copy stays valid for as long as its connection exists. The widgets
// are not owned here but by their Qt parents.
struct TfrmTables::PageEditor
{
    // Index into pages() and at the same time the position of the tab.
    int page = 0;
    Editor def;
    QWidget *widget = nullptr; // the editor itself
    // Set only for colour and day editors, which have a "..." button beside the line.
    QToolButton *button = nullptr;
};

namespace {

QAction *makeAction(QObject *parent, const char *name, const QString &text,
                    const QKeySequence &shortcut = {})
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// A Windows RGB value (red in the low byte) and back.
QColor fromWindowsRgb(qlonglong value)
{
    // 33023 is 0x0080FF: the low byte gives red 255, the next green 128, the third blue 0. Bits
    // above the lowest 24 are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qlonglong toWindowsRgb(const QColor &c)
{
    // Red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023. The alpha part is dropped.
    return qlonglong(c.red()) | (qlonglong(c.green()) << 8) | (qlonglong(c.blue()) << 16);
}

} // namespace

TfrmTables::TfrmTables(TConfig &config, TDM &dm, Prompter &prompter,
                       const DataManagerServices &services, QWidget *parent)
    : QDialog(parent), m_config(config), m_dm(dm), m_prompter(prompter), m_services(services)
{
    setObjectName(QStringLiteral("frmTables"));
    setWindowTitle(QStringLiteral("Data Manager"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 600);

    // Both models must exist before the pages are built, because createRecordPage hands m_navModel
    // to the date pickers.
    m_gridModel = new TableGridModel(dm, this);
    m_navModel = new TableGridModel(dm, this);
    connect(m_gridModel, &TableGridModel::written, this, &TfrmTables::noteWrite);
    connect(m_navModel, &TableGridModel::written, this, &TfrmTables::noteWrite);

    // The folder is read when the function is called, not here, so m_dialogFolder can be set
    // further down.
    askOpenFileName = [this](const QString &title) {
        return QFileDialog::getOpenFileName(this, title, m_dialogFolder, SqlFiles::fileFilter());
    };

    createMenus();
    createNavigator();
    createPages();
    createFindDialogs();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(DBNavigator);
    layout->addWidget(PageControl1, 1);

    // Creation: the file dialogs start in the data folder; the list starts on the remembered
    // table (not "SQL File", which has no file yet, nor "Employees"), the pages on the remembered
    // page.
    m_dialogFolder = m_config.DataPath;
    m_listChoice = startingChoice(m_config.LastTable);
    {
        // Signals are blocked here and for the page below, so that restoring the two choices opens
        // nothing. The direct call of PageControl1Change at the end then opens the right data
        // once, with both values in place; it is also needed when the remembered page is already
        // current and the tab widget would report no change.
        const QSignalBlocker block(lstTables);
        lstTables->setCurrentRow(m_listChoice);
    }
    const int page = startingPage(m_config.LastTableTab);
    {
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(page);
    }
    PageControl1Change(page);
}

TfrmTables::~TfrmTables()
{
    // A window destroyed without passing through done still has to drop its edits and save its
    // choices.
    if (!m_closed)
        finishClose();
}

// ---- construction ------------------------------------------------------------------------------

void TfrmTables::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    Export1 = makeAction(this, "Export1", QStringLiteral("&Export to CSV"));
    Import1 = makeAction(this, "Import1", QStringLiteral("I&mport CSV File"));
    NewSQLFile1 = makeAction(this, "NewSQLFile1", QStringLiteral("&New SQL File"));
    EditSQLFile1 = makeAction(this, "EditSQLFile1", QStringLiteral("E&dit SQL File"));
    OpenSQLFile1 = makeAction(this, "OpenSQLFile1", QStringLiteral("&Open SQL File"));
    ExecuteSQLFile1 = makeAction(this, "ExecuteSQLFile1", QStringLiteral("E&xecute SQL File"));
    Reindex1 = makeAction(this, "Reindex1", QStringLiteral("&Re-index Table"));
    Close1 = makeAction(this, "Close1", QStringLiteral("&Close"));
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addActions({Export1, Import1});
    File1->addSeparator();
    File1->addActions({NewSQLFile1, EditSQLFile1, OpenSQLFile1, ExecuteSQLFile1});
    File1->addSeparator();
    File1->addAction(Reindex1);
    File1->addSeparator();
    File1->addAction(Close1);

    Find1 = makeAction(this, "Find1", QStringLiteral("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Replace1 = makeAction(this, "Replace1", QStringLiteral("&Replace"),
                          QKeySequence(Qt::CTRL | Qt::Key_R));
    Search1 = MainMenu1->addMenu(QStringLiteral("&Search"));
    Search1->setObjectName(QStringLiteral("Search1"));
    Search1->addActions({Find1, Replace1});

    InsertRecord1 = makeAction(this, "InsertRecord1", QStringLiteral("&Insert Record"),
                               QKeySequence(Qt::CTRL | Qt::Key_I));
    DeleteSelected1 =
        makeAction(this, "DeleteSelected1", QStringLiteral("&Delete Selected Records"),
                   QKeySequence(Qt::CTRL | Qt::Key_D));
    DeleteAll1 = makeAction(this, "DeleteAll1", QStringLiteral("Delete &All Records"));
    BackupData1 = makeAction(this, "BackupData1", QStringLiteral("&Backup Data"));
    RestoreData1 = makeAction(this, "RestoreData1", QStringLiteral("Re&store Data"));
    Records1 = MainMenu1->addMenu(QStringLiteral("&Records"));
    Records1->setObjectName(QStringLiteral("Records1"));
    Records1->addActions({InsertRecord1, DeleteSelected1, DeleteAll1});
    Records1->addSeparator();
    Records1->addActions({BackupData1, RestoreData1});

    DataManagerHelp1 = makeAction(this, "DataManagerHelp1", QStringLiteral("&Data Manager"));
    DBEngineManual1 = makeAction(this, "DBEngineManual1", QStringLiteral("DB &Engine Manual"));
    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->addActions({DataManagerHelp1, DBEngineManual1});

    for (QAction *a : {Export1, Import1, NewSQLFile1, EditSQLFile1, OpenSQLFile1, ExecuteSQLFile1,
                       Reindex1, Close1, Find1, Replace1, InsertRecord1, DeleteSelected1,
                       DeleteAll1, BackupData1, RestoreData1, DataManagerHelp1, DBEngineManual1})
        addAction(a); // shortcuts work wherever the focus is
    connect(Export1, &QAction::triggered, this, &TfrmTables::Export1Click);
    connect(Import1, &QAction::triggered, this, &TfrmTables::Import1Click);
    connect(NewSQLFile1, &QAction::triggered, this, &TfrmTables::NewSQLFile1Click);
    connect(EditSQLFile1, &QAction::triggered, this, &TfrmTables::EditSQLFile1Click);
    connect(OpenSQLFile1, &QAction::triggered, this, &TfrmTables::OpenSQLFile1Click);
    connect(ExecuteSQLFile1, &QAction::triggered, this, &TfrmTables::ExecuteSQLFile1Click);
    connect(Reindex1, &QAction::triggered, this, &TfrmTables::Reindex1Click);
    connect(Close1, &QAction::triggered, this, &TfrmTables::Close1Click);
    connect(Find1, &QAction::triggered, this, &TfrmTables::Find1Click);
    connect(Replace1, &QAction::triggered, this, &TfrmTables::Replace1Click);
    connect(InsertRecord1, &QAction::triggered, this, &TfrmTables::InsertRecord1Click);
    connect(DeleteSelected1, &QAction::triggered, this, &TfrmTables::DeleteSelected1Click);
    connect(DeleteAll1, &QAction::triggered, this, &TfrmTables::DeleteAll1Click);
    connect(BackupData1, &QAction::triggered, this, &TfrmTables::BackupData1Click);
    connect(RestoreData1, &QAction::triggered, this, &TfrmTables::RestoreData1Click);
    connect(DataManagerHelp1, &QAction::triggered, this, &TfrmTables::DataManagerHelp1Click);
    connect(DBEngineManual1, &QAction::triggered, this, &TfrmTables::DBEngineManual1Click);

    // Parts that join later plug in through the services; until then their items stay off.
    Export1->setEnabled(bool(m_services.exportToCsv));
    Import1->setEnabled(bool(m_services.importCsvFile));
    BackupData1->setEnabled(bool(m_services.backupData));
    RestoreData1->setEnabled(bool(m_services.restoreData));
    DataManagerHelp1->setEnabled(bool(m_services.showHelpTopic));
    DBEngineManual1->setEnabled(bool(m_services.showHelpTopic));
}

void TfrmTables::createNavigator()
{
    DBNavigator = new QToolBar(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    // Takes the slot as a member function pointer, so that the name, hint, icon and action of a
    // button stand together in one call.
    const auto add = [this](const char *name, const QString &hint, QStyle::StandardPixmap icon,
                            void (TfrmTables::*slot)()) {
        QAction *a = DBNavigator->addAction(style()->standardIcon(icon), hint);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    navFirstAction = add("navFirst", QStringLiteral("First record"), QStyle::SP_MediaSkipBackward,
                         &TfrmTables::navFirst);
    navPriorAction = add("navPrior", QStringLiteral("Prior record"), QStyle::SP_MediaSeekBackward,
                         &TfrmTables::navPrior);
    navNextAction = add("navNext", QStringLiteral("Next record"), QStyle::SP_MediaSeekForward,
                        &TfrmTables::navNext);
    navLastAction = add("navLast", QStringLiteral("Last record"), QStyle::SP_MediaSkipForward,
                        &TfrmTables::navLast);
    navInsertAction = add("navInsert", QStringLiteral("Insert record"),
                          QStyle::SP_FileDialogNewFolder, &TfrmTables::navInsert);
    navDeleteAction = add("navDelete", QStringLiteral("Delete record"), QStyle::SP_TrashIcon,
                          &TfrmTables::navDelete);
    navPostAction = add("navPost", QStringLiteral("Post edit"), QStyle::SP_DialogApplyButton,
                        &TfrmTables::navPost);
    navCancelAction = add("navCancel", QStringLiteral("Cancel edit"), QStyle::SP_DialogCancelButton,
                          &TfrmTables::navCancel);
    navRefreshAction = add("navRefresh", QStringLiteral("Refresh data"), QStyle::SP_BrowserReload,
                           &TfrmTables::navRefresh);
}

void TfrmTables::createPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("tabDetail"));
    auto *listBox = new QGroupBox(QStringLiteral("Select Data to View"), detail);
    lstTables = new QListWidget(listBox);
    lstTables->setObjectName(QStringLiteral("lstTables"));
    // The items follow the order of listChoices(), so a list row can be used as a choice index
    // everywhere else.
    for (const ListChoice &c : listChoices())
        lstTables->addItem(c.caption);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(lstTables);
    listBox->setMaximumWidth(190);
    grdDetail = new DataGrid(detail);
    auto *detailLayout = new QHBoxLayout(detail);
    detailLayout->addWidget(listBox);
    detailLayout->addWidget(grdDetail, 1);
    PageControl1->addTab(detail, pages().at(DetailPage).caption);

    // The list reports -1 when it has no current row; that is not a choice and must not reach the
    // list step.
    connect(lstTables, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstTablesClick(row);
    });
    // Choosing "SQL File" again asks for another file.
    connect(lstTables, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = lstTables->row(item);
        if (row == SqlFileChoice && row == m_listChoice && m_sqlShown)
            lstTablesClick(row);
    });
    connect(grdDetail, &DataGrid::titleClicked, this, &TfrmTables::grdDetailTitleClick);
    connect(grdDetail, &DataGrid::rowEntered, this, [this](int row) {
        // The data set follows the grid's current row. A position at or past totalRows has no
        // stored record to move to. When recNo already matches nothing is moved, so a move that
        // began in the data set is not sent back to it.
        if (m_navDs && m_navDs->isOpen() && row < m_gridModel->totalRows() &&
            m_navDs->recNo() != row) {
            try {
                m_navDs->moveTo(row);
            } catch (const EngineError &e) {
                m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
            }
        }
    });
    connect(grdDetail, &DataGrid::deleteCurrentRequested, this, &TfrmTables::navDelete);
    connect(grdDetail, &DataGrid::contextMenuWanted, this, [this](const QPoint &at) {
        // The popup uses the menu bar's own actions, so the enabled states set by
        // applyCommandStates hold here too.
        QMenu menu(this);
        menu.addActions({InsertRecord1, DeleteSelected1, Find1, Replace1});
        menu.exec(at);
    });

    // Starts at 1 because the grid page is already in place as the first tab; this keeps tab
    // positions equal to indexes into pages().
    for (int p = 1; p < pages().size(); ++p)
        PageControl1->addTab(createRecordPage(p), pages().at(p).caption);
    // Connected last: adding the first tab makes it current, and that signal must not start the
    // page step while the pages are still being built.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmTables::PageControl1Change);
}

QWidget *TfrmTables::createRecordPage(int page)
{
    const Page &def = pages().at(page);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tab") + def.table);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *form = new QFormLayout(inner);
    for (const Editor &e : def.editors) {
        auto editor = std::make_shared<PageEditor>();
        editor->page = page;
        editor->def = e;
        // Joining table and field keeps the object names distinct when the same field name occurs
        // on two pages.
        const QString name = def.table + QLatin1Char('_') + e.field;
        QWidget *row = nullptr;
        // The widget class created for a kind must match the one readEditors casts to. That method
        // uses static_cast, so a kind moved to another widget here has to be moved there as well.
        switch (e.kind) {
        case EditorKind::Text:
        case EditorKind::ReadOnly:
        case EditorKind::Password:
        case EditorKind::Color:
        case EditorKind::Days: {
            auto *line = new QLineEdit;
            line->setReadOnly(e.kind == EditorKind::ReadOnly);
            if (e.kind == EditorKind::Password) {
                line->setEchoMode(QLineEdit::Password);
                line->setMaxLength(kMaxPasswordLength);
            }
            editor->widget = line;
            // editingFinished also comes when an untouched line loses the focus, so only text
            // changed by the user is written. The flag is cleared before the write: a message
            // shown during it takes the focus away, and the same text would otherwise be sent a
            // second time.
            connect(line, &QLineEdit::editingFinished, this, [this, editor, line]() {
                if (!line->isModified())
                    return;
                line->setModified(false);
                writeEditor(*editor, line->text());
            });
            // Colours and day codes can be typed as well as picked; both ways end in writeEditor.
            // The line and its button go into the form as one box.
            if (e.kind == EditorKind::Color || e.kind == EditorKind::Days) {
                auto *button = new QToolButton;
                button->setText(QStringLiteral("..."));
                button->setObjectName(QStringLiteral("btn") + name);
                editor->button = button;
                auto *box = new QWidget;
                auto *h = new QHBoxLayout(box);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(line, 1);
                h->addWidget(button);
                row = box;
                if (e.kind == EditorKind::Color)
                    connect(button, &QToolButton::clicked, this,
                            [this, editor]() { chooseColor(*editor); });
                else
                    connect(button, &QToolButton::clicked, this,
                            [this, editor]() { chooseDays(*editor); });
            }
            break;
        }
        case EditorKind::Lookup:
        case EditorKind::Level: {
            auto *combo = new QComboBox;
            if (e.kind == EditorKind::Level) {
                // The blank entry carries an invalid QVariant, which stands for a field without a
                // value. The other entries carry their own letter as data, and readEditors finds
                // them by it.
                combo->addItem(QString(), QVariant());
                for (const char *level : {"A", "M", "U"})
                    combo->addItem(QLatin1String(level), QString::fromLatin1(level));
            }
            editor->widget = combo;
            // activated reports only choices made by the user, not setCurrentIndex, so loading a
            // row into the combo box writes nothing.
            connect(combo, &QComboBox::activated, this,
                    [this, editor, combo](int i) { writeEditor(*editor, combo->itemData(i)); });
            break;
        }
        case EditorKind::Memo: {
            auto *memo = new QPlainTextEdit;
            memo->setMaximumHeight(80);
            editor->widget = memo;
            memo->installEventFilter(this);
            break;
        }
        case EditorKind::Date: {
            // The picker reads and writes through m_navModel by itself, so it needs no connection
            // to writeEditor.
            auto *picker = new TDBDateTimePicker;
            picker->setDataSource(m_navModel);
            picker->setDataField(e.field);
            editor->widget = picker;
            break;
        }
        case EditorKind::Check: {
            auto *check = new QCheckBox;
            editor->widget = check;
            // clicked, unlike toggled, is not emitted by setChecked, so only the user's own click
            // is written.
            connect(check, &QCheckBox::clicked, this,
                    [this, editor](bool on) { writeEditor(*editor, on); });
            break;
        }
        }
        editor->widget->setObjectName(QStringLiteral("edt") + name);
        // The property and the event filter work together: when the editor takes the focus,
        // eventFilter reads this name and remembers it as the field to search.
        editor->widget->setProperty("dataField", e.field);
        editor->widget->installEventFilter(this);
        form->addRow(e.field + QLatin1Char(':'), row ? row : editor->widget);
        m_editors << editor;
    }
    scroll->setWidget(inner);
    return scroll;
}

void TfrmTables::createFindDialogs()
{
    FindDialog1 = new QDialog(this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    FindDialog1->setWindowTitle(QStringLiteral("Find"));
    // Both search dialogs are modeless, so the user can move in the data between two searches;
    // each search starts from the row that is current at that moment.
    FindDialog1->setModal(false);
    edtFindText = new QLineEdit(FindDialog1);
    edtFindText->setObjectName(QStringLiteral("edtFindText"));
    chkMatchCase = new QCheckBox(QStringLiteral("Match &case"), FindDialog1);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    auto *direction = new QGroupBox(QStringLiteral("Direction"), FindDialog1);
    rbUp = new QRadioButton(QStringLiteral("&Up"), direction);
    rbUp->setObjectName(QStringLiteral("rbUp"));
    rbDown = new QRadioButton(QStringLiteral("&Down"), direction);
    rbDown->setObjectName(QStringLiteral("rbDown"));
    rbDown->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(rbUp);
    dirLayout->addWidget(rbDown);
    auto *findNext = new QPushButton(QStringLiteral("&Find Next"), FindDialog1);
    findNext->setObjectName(QStringLiteral("btnFindNext"));
    findNext->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), FindDialog1);
    connect(findNext, &QPushButton::clicked, this, &TfrmTables::FindDialog1Find);
    // Hidden and not destroyed: Find1Click shows the same dialog again, with the text last typed
    // still in it.
    connect(cancel, &QPushButton::clicked, FindDialog1, &QDialog::hide);
    auto *grid = new QGridLayout(FindDialog1);
    grid->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), FindDialog1), 0, 0);
    grid->addWidget(edtFindText, 0, 1);
    grid->addWidget(findNext, 0, 2);
    grid->addWidget(chkMatchCase, 1, 0);
    grid->addWidget(direction, 1, 1);
    grid->addWidget(cancel, 1, 2);

    ReplaceDialog1 = new QDialog(this);
    ReplaceDialog1->setObjectName(QStringLiteral("ReplaceDialog1"));
    ReplaceDialog1->setWindowTitle(QStringLiteral("Replace"));
    ReplaceDialog1->setModal(false);
    edtReplaceFind = new QLineEdit(ReplaceDialog1);
    edtReplaceFind->setObjectName(QStringLiteral("edtReplaceFind"));
    edtReplaceWith = new QLineEdit(ReplaceDialog1);
    edtReplaceWith->setObjectName(QStringLiteral("edtReplaceWith"));
    auto *rFind = new QPushButton(QStringLiteral("&Find Next"), ReplaceDialog1);
    rFind->setObjectName(QStringLiteral("btnReplaceFindNext"));
    rFind->setDefault(true);
    auto *rOne = new QPushButton(QStringLiteral("&Replace"), ReplaceDialog1);
    rOne->setObjectName(QStringLiteral("btnReplace"));
    auto *rAll = new QPushButton(QStringLiteral("Replace &All"), ReplaceDialog1);
    rAll->setObjectName(QStringLiteral("btnReplaceAll"));
    auto *rCancel = new QPushButton(QStringLiteral("Cancel"), ReplaceDialog1);
    connect(rFind, &QPushButton::clicked, this, &TfrmTables::ReplaceDialog1Find);
    connect(rOne, &QPushButton::clicked, this, &TfrmTables::ReplaceDialog1Replace);
    connect(rAll, &QPushButton::clicked, this, &TfrmTables::ReplaceDialog1ReplaceAll);
    connect(rCancel, &QPushButton::clicked, ReplaceDialog1, &QDialog::hide);
    auto *rGrid = new QGridLayout(ReplaceDialog1);
    rGrid->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), ReplaceDialog1), 0, 0);
    rGrid->addWidget(edtReplaceFind, 0, 1);
    rGrid->addWidget(rFind, 0, 2);
    rGrid->addWidget(new QLabel(QStringLiteral("Re&place with:"), ReplaceDialog1), 1, 0);
    rGrid->addWidget(edtReplaceWith, 1, 1);
    rGrid->addWidget(rOne, 1, 2);
    rGrid->addWidget(rAll, 2, 2);
    rGrid->addWidget(rCancel, 3, 2);
}

// ---- state ---------------------------------------------------------------------------------

int TfrmTables::activePage() const
{
    return PageControl1->currentIndex();
}

QWidget *TfrmTables::editorFor(int page, const QString &field) const
{
    // The page has to match too, because several pages may have a field of the same name. Names
    // are compared without regard to case, and nullptr means that the page has no such editor.
    for (const auto &e : m_editors) {
        if (e->page == page && e->def.field.compare(field, Qt::CaseInsensitive) == 0)
            return e->widget;
    }
    return nullptr;
}

Table *TfrmTables::tableByName(const QString &name) const
{
    // Looks through the ten table objects of the data module by name, ignoring case. The data
    // module owns the result; an unknown name gives nullptr, so callers have to test it.
    for (Table *t : {&m_dm.tblCategories, &m_dm.tblEmployees, &m_dm.tblSchedules, &m_dm.tblUsers,
                     &m_dm.tblShifts, &m_dm.tblScheduledEmployees, &m_dm.tblExceptions,
                     &m_dm.tblEmployeeTime, &m_dm.tblMessages, &m_dm.tblEmployeesAvailable}) {
        if (t->tableName().compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

Table *TfrmTables::tableOfChoice(int choice) const
{
    // The range is tested before the list is read. A choice with an empty table name gives
    // nullptr, just like one outside the list.
    if (choice < 0 || choice >= listChoices().size() || listChoices().at(choice).table.isEmpty())
        return nullptr;
    return tableByName(listChoices().at(choice).table);
}

Table *TfrmTables::tableOfPage(int page) const
{
    // The grid page has no table of its own; what it shows depends on the list, through
    // tableOfChoice.
    if (page <= DetailPage || page >= pages().size())
        return nullptr;
    return tableByName(pages().at(page).table);
}

Table *TfrmTables::navigatorTable() const
{
    // Gives nullptr for a query result as well as for no data set, which is how
    // ReplaceDialog1ReplaceAll tells a table from an SQL result.
    return qobject_cast<Table *>(m_navDs.data());
}

void TfrmTables::applyCommandStates()
{
    // The states depend on both the page and the list choice, so this has to run after either
    // changes, with m_listChoice already set. The state of InsertRecord1 counts beyond the menu:
    // navInsert tests it for the toolbar button.
    const CommandStates s = commandStates(activePage(), m_listChoice);
    Reindex1->setEnabled(s.reindex);
    Replace1->setEnabled(s.replace);
    InsertRecord1->setEnabled(s.insert);
    DeleteSelected1->setEnabled(s.deleteSelected);
    DeleteAll1->setEnabled(s.deleteAll);
}

void TfrmTables::bindGrid(DataSet *ds)
{
    // The model gets its data set before the view gets the model; with nullptr the view is left
    // with no model at all.
    m_gridModel->setDataSet(ds);
    grdDetail->setGridModel(ds ? m_gridModel : nullptr);
    // The arrow belongs to the sorting of the data shown before; grdDetailTitleClick turns it on
    // again.
    grdDetail->horizontalHeader()->setSortIndicatorShown(false);
    // recNo is below 0 when no row is current; the grid then starts on row 0. An empty data set is
    // left without a current cell.
    if (ds && ds->isOpen() && m_gridModel->totalRows() > 0)
        grdDetail->showRow(std::max(0, ds->recNo()));
}

void TfrmTables::bindNavigator(DataSet *ds)
{
    // Drops only the connections from the old data set to this window. Without this, binding the
    // same data set twice would run the handler below twice for each move.
    if (m_navDs)
        disconnect(m_navDs, nullptr, this, nullptr);
    m_navDs = ds;
    m_navModel->setDataSet(ds);
    if (ds) {
        // Carries moves of the data set to the display: to the grid's current row on the grid
        // page, to the editors elsewhere. A grid already on that row is left alone, and while a
        // new row is being typed the cursor is not pulled away from it.
        connect(ds, &DataSet::currentChanged, this, [this]() {
            if (activePage() == DetailPage) {
                if (m_navDs == m_gridModel->dataSet() && m_navDs->isOpen()) {
                    const int row = m_navDs->recNo();
                    const QModelIndex cur = grdDetail->currentIndex();
                    if (row >= 0 && (!cur.isValid() || cur.row() != row) &&
                        !m_gridModel->hasInsertRow())
                        grdDetail->showRow(row);
                }
            } else {
                readEditors();
            }
        });
    }
    for (QAction *a :
         {navFirstAction, navPriorAction, navNextAction, navLastAction, navInsertAction,
          navDeleteAction, navPostAction, navCancelAction, navRefreshAction})
        a->setEnabled(ds != nullptr);
    // Needed with nullptr as well: the editors of the active page are then emptied.
    readEditors();
}

// ---- list and page steps ---------------------------------------------------------------------

void TfrmTables::lstTablesClick(int choice)
{
    if (choice < 0 || choice >= listChoices().size())
        return;
    m_listChoice = choice;
    // The step is also called from code, so the list is brought to the same row. Its signal is
    // blocked, as it would start this step a second time.
    if (lstTables->currentRow() != choice) {
        const QSignalBlocker block(lstTables);
        lstTables->setCurrentRow(choice);
    }
    applyCommandStates();
    // An edit of an existing row is dropped; a new row follows the grid's own rules.
    if (m_navDs && m_navDs->isOpen() && m_navDs->state() == DataSet::State::Edit)
        m_navDs->cancel();
    // leaveInsertRow returns false when the post failed. The row is then given up, because the
    // grid is about to lose its data set.
    if (m_gridModel->hasInsertRow() && !m_gridModel->leaveInsertRow())
        m_gridModel->cancelInsert();
    // The grid lets go of the old data first. If no SQL file is chosen or it cannot be opened, the
    // grid stays empty, and ds, still null, unbinds the navigator at the end.
    bindGrid(nullptr);
    m_sqlShown = false;

    DataSet *ds = nullptr;
    if (choice == SqlFileChoice) {
        if (openSqlFileStep())
            ds = m_sqlQuery.get();
    } else if (Table *t = tableOfChoice(choice)) {
        // Whether the opening worked is read from isOpen afterwards. A table that stays closed
        // leaves ds null, which unbinds both the grid and the navigator.
        OpenTableSafely(*t, m_prompter);
        if (t->isOpen()) {
            t->first();
            ds = t;
        }
        bindGrid(ds);
    }
    bindNavigator(ds);
}

void TfrmTables::PageControl1Change(int page)
{
    // New rows are settled before the navigator gets another data set: posted, or given up when
    // the post fails. A new row in the grid is left alone here when the grid page is the one being
    // entered.
    if (m_gridModel->hasInsertRow() && page != DetailPage && !m_gridModel->leaveInsertRow())
        m_gridModel->cancelInsert();
    if (m_navModel->hasInsertRow() && !m_navModel->leaveInsertRow())
        m_navModel->cancelInsert();
    m_lastPage = page;
    applyCommandStates();
    if (m_navDs && m_navDs->isOpen() && m_navDs->state() == DataSet::State::Edit)
        m_navDs->cancel();
    if (page == DetailPage) {
        // A table goes through the list step and is opened afresh. An SQL result is kept, because
        // the list step would ask for a file again; only the navigator is put back on the grid's
        // data set.
        if (m_listChoice != SqlFileChoice) {
            lstTablesClick(m_listChoice);
        } else {
            bindNavigator(m_gridModel->dataSet());
            applyCommandStates();
        }
        return;
    }
    Table *t = tableOfPage(page);
    if (t) {
        OpenTableSafely(*t, m_prompter);
        if (!t->isOpen())
            t = nullptr;
    }
    // The remembered field belongs to the page just left; without clearing it, searchedField would
    // look for it in this page's table.
    m_focusedField.clear();
    // Lookup lists are filled again on every visit, so changes made to their source table
    // meanwhile show up. This has to come before bindNavigator, whose readEditors selects the
    // entry that matches the current row.
    for (const auto &e : m_editors) {
        if (e->page == page && e->def.kind == EditorKind::Lookup)
            fillLookup(*e);
    }
    bindNavigator(t);
}

bool TfrmTables::openSqlFileStep()
{
    const QString file = askOpenFileName(TranslateText(QStringLiteral("Select SQL file to open")));
    if (file.isEmpty())
        return false;
    QString text;
    try {
        // The file is read before the query is touched, so an unreadable file leaves the query
        // object as it was.
        text = SqlFiles::readFile(file);
    } catch (const std::exception &e) {
        m_prompter.error(QString::fromStdString(e.what()), TranslateText(QStringLiteral("Error")));
        return false;
    }
    // One query object serves all files: the first one creates it, later ones close it and give it
    // the new text.
    if (m_sqlQuery)
        m_sqlQuery->close();
    else
        m_sqlQuery = std::make_unique<Query>(m_dm.DB);
    m_sqlQuery->setSql(text);
    try {
        m_sqlQuery->open();
        m_sqlQuery->first();
    } catch (const EngineError &e) {
        m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        m_sqlQuery->close();
        return false;
    }
    // Only the grid is bound here; both callers bind the navigator themselves.
    bindGrid(m_sqlQuery.get());
    m_sqlShown = true;
    return true;
}

void TfrmTables::grdDetailTitleClick(int column)
{
    DataSet *ds = m_gridModel->dataSet();
    if (!ds || column == TableGridModel::MarkColumn)
        return;
    const QString field = m_gridModel->fieldName(column);
    if (m_listChoice != SqlFileChoice) {
        Table *t = tableOfChoice(m_listChoice);
        if (!t)
            return;
        try {
            // The table object itself is reordered, not just the view, so the navigator and the
            // searches walk the new order too. finishClose takes the order back.
            t->setOrderFields({field});
        } catch (const EngineError &) {
            return; // an order the table cannot take is ignored
        }
    }
    grdDetail->horizontalHeader()->setSortIndicatorShown(true);
    grdDetail->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

// ---- record pages ------------------------------------------------------------------------------

void TfrmTables::fillLookup(const PageEditor &editor)
{
    auto *combo = qobject_cast<QComboBox *>(editor.widget);
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    // The first entry has no value: readEditors selects index 0 for an empty field, and choosing
    // it passes an invalid QVariant to writeEditor.
    combo->addItem(QString(), QVariant());
    try {
        // A short-lived query: it holds no table open while the window is up.
        Query q(m_dm.DB);
        QStringList columns;
        for (const QString &f : editor.def.lookupFields)
            columns << SqlText::quoteName(f);
        // With the lookup fields Code and Name of a table Depts this selects Code and Name from
        // Depts ordered by Code, each name quoted. At least one lookup field is required, because
        // the first one gives the order.
        q.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                     .arg(columns.join(QStringLiteral(", ")),
                          SqlText::quoteName(editor.def.lookupTable), columns.first()));
        q.open();
        const int n = q.recordCount();
        for (int r = 0; r < n; ++r) {
            QStringList shown;
            for (int c = 0; c < columns.size(); ++c)
                shown << q.valueAt(r, c).toString();
            // The first lookup field is the value that gets stored; the others are only shown. A
            // row with 7 and Night reads "7  Night" in the list and carries 7.
            combo->addItem(shown.join(QStringLiteral("  ")), q.valueAt(r, 0));
        }
    } catch (const EngineError &e) {
        m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
    }
}

void TfrmTables::readEditors()
{
    // Loads the editors of the active page from the current row of m_navDs. With no open data set,
    // an unknown field or no current row, the value stays invalid and the editor is emptied. In
    // the Insert state the value is read even when recNo is below 0.
    const int page = activePage();
    DataSet *ds = m_navDs;
    for (const auto &e : m_editors) {
        if (e->page != page)
            continue;
        QVariant v;
        if (ds && ds->isOpen() && ds->fieldIndex(e->def.field) >= 0 &&
            (ds->recNo() >= 0 || ds->state() == DataSet::State::Insert))
            v = ds->value(e->def.field);
        // Loading must not look like input, so the widget's signals are held back until its value
        // is in place.
        const QSignalBlocker block(e->widget);
        switch (e->def.kind) {
        case EditorKind::Password: {
            auto *line = static_cast<QLineEdit *>(e->widget);
            // The stored value never enters the line; the mask appears only as a placeholder, to
            // show that there is one. The line is left unmodified, so that leaving it untouched
            // writes nothing.
            line->clear();
            line->setPlaceholderText(
                v.isValid() && !v.toString().isEmpty() ? TableGridModel::PasswordMask : QString());
            line->setModified(false);
            break;
        }
        case EditorKind::Text:
        case EditorKind::ReadOnly:
        case EditorKind::Color:
        case EditorKind::Days: {
            auto *line = static_cast<QLineEdit *>(e->widget);
            const int field = ds && ds->isOpen() ? ds->fieldIndex(e->def.field) : -1;
            QString text;
            // A stored row is shown through displayText and so reads the same as in the grid. For
            // a new row the value is taken from the data set directly.
            if (field >= 0 && ds->state() != DataSet::State::Insert && ds->recNo() >= 0)
                text = m_navModel->displayText(ds->recNo(), m_navModel->columnOfField(field));
            else if (v.isValid())
                text = v.toString();
            line->setText(text);
            line->setModified(false);
            break;
        }
        case EditorKind::Lookup:
        case EditorKind::Level: {
            auto *combo = static_cast<QComboBox *>(e->widget);
            // The value is looked up as it is, then as text, since its type may differ from that
            // of the entries. If both fail, an entry is added, so that an unlisted value is shown
            // and not taken for blank: an X with the entries blank, A, M and U goes in at index 4.
            int i = v.isValid() ? combo->findData(v) : 0;
            if (i < 0 && v.isValid()) {
                i = combo->findData(v.toString());
                if (i < 0) {
                    combo->addItem(v.toString(), v);
                    i = combo->count() - 1;
                }
            }
            combo->setCurrentIndex(std::max(i, 0));
            break;
        }
        case EditorKind::Memo: {
            auto *memo = static_cast<QPlainTextEdit *>(e->widget);
            memo->setPlainText(v.toString());
            // eventFilter writes a memo only when its document is marked as modified, so loaded
            // text must not count as a change.
            memo->document()->setModified(false);
            break;
        }
        case EditorKind::Date:
            static_cast<TDBDateTimePicker *>(e->widget)->readField();
            break;
        case EditorKind::Check:
            // A field without a value looks the same as a stored false.
            static_cast<QCheckBox *>(e->widget)->setChecked(v.isValid() && v.toBool());
            break;
        }
    }
}

void TfrmTables::writeEditor(const PageEditor &editor, const QVariant &value)
{
    DataSet *ds = m_navDs;
    if (!ds || !ds->isOpen())
        return;
    const int field = ds->fieldIndex(editor.def.field);
    // The navigator's own new row comes first, then the current row. While the data set is
    // inserting for the grid, the row is set to -1, which refuses the write and loads the editors
    // again.
    int row = ds->recNo();
    if (m_navModel->hasInsertRow())
        row = m_navModel->insertRow();
    else if (ds->state() == DataSet::State::Insert && m_gridModel->hasInsertRow())
        row = -1;
    if (field < 0 || row < 0) {
        readEditors();
        return;
    }
    m_navModel->writeField(row, field, value);
    // Runs whatever writeField returned: a refused value gives way to the stored one, and an
    // accepted one is shown as it was stored.
    readEditors();
}

void TfrmTables::chooseColor(const PageEditor &editor)
{
    DataSet *ds = m_navDs;
    if (!ds || !ds->isOpen())
        return;
    // A field without a value converts to 0, so the colour dialog opens on black.
    const QColor initial = fromWindowsRgb(ds->value(editor.def.field).toLongLong());
    const QColor chosen = QColorDialog::getColor(initial, this);
    // An invalid colour means that the dialog was cancelled.
    if (!chosen.isValid())
        return;
    writeEditor(editor, toWindowsRgb(chosen));
}

void TfrmTables::chooseDays(const PageEditor &editor)
{
    if (!m_navDs || !m_navDs->isOpen())
        return;
    TfrmDaySelect dialog(this);
    // Starts from what the line shows, so codes typed but not yet written are taken over. The cast
    // relies on createRecordPage making a QLineEdit for day editors.
    dialog.setDays(static_cast<QLineEdit *>(editor.widget)->text());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Accepting the dialog with no day selected writes an empty text.
    writeEditor(editor, dialog.days());
}

bool TfrmTables::eventFilter(QObject *watched, QEvent *event)
{
    // The name is kept after the focus moves on, for example to the Find dialog, which is what
    // searchedField relies on.
    if (event->type() == QEvent::FocusIn) {
        const QVariant field = watched->property("dataField");
        if (field.isValid())
            m_focusedField = field.toString();
    } else if (event->type() == QEvent::FocusOut) {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(watched)) {
            // A multi-line editor has no editingFinished signal, so losing the focus counts as the
            // end of input. The flag is cleared before the write, for the same reason as with the
            // line editors.
            if (memo->document()->isModified()) {
                memo->document()->setModified(false);
                for (const auto &e : m_editors) {
                    if (e->widget == memo) {
                        writeEditor(*e, memo->toPlainText());
                        break;
                    }
                }
            }
        }
    }
    // The filter only watches: the event goes on to the widget as usual.
    return QDialog::eventFilter(watched, event);
}

QString TfrmTables::searchedField() const
{
    // The grid page searches the column in use. A record page searches the editor that last had
    // the focus, or its first one when none has had it since the page was opened. A page without
    // editors gives an empty name.
    if (activePage() == DetailPage)
        return m_gridModel->fieldName(grdDetail->selectedFieldColumn());
    if (!m_focusedField.isEmpty())
        return m_focusedField;
    for (const auto &e : m_editors) {
        if (e->page == activePage())
            return e->def.field;
    }
    return QString();
}

int TfrmTables::navigatorRow() const
{
    // Row 0 stands in when nothing is open or no row is current, so that a search has a starting
    // point.
    return m_navDs && m_navDs->isOpen() ? std::max(0, m_navDs->recNo()) : 0;
}

void TfrmTables::moveNavigatorTo(int row)
{
    if (!m_navDs || !m_navDs->isOpen())
        return;
    // The data set moves first, because readEditors loads whatever row it is on. The grid is moved
    // along only when it shows the same data set.
    m_navDs->moveTo(row);
    if (activePage() == DetailPage && m_navDs == m_gridModel->dataSet())
        grdDetail->showRow(row);
    else
        readEditors();
}

QString TfrmTables::rowText(int row, const QString &field) const
{
    // A search compares the text as displayed, so a password field offers just its mask. An
    // unknown field gives an empty text.
    if (!m_navDs)
        return QString();
    const int f = m_navDs->fieldIndex(field);
    return f < 0 ? QString() : m_navModel->displayText(row, m_navModel->columnOfField(f));
}

void TfrmTables::readSearchedField(const QString &field)
{
    // A search walks one field of every row: read that field at once rather than whole rows.
    const int f = m_navDs ? m_navDs->fieldIndex(field) : -1;
    if (f >= 0)
        m_navDs->readField(f);
}

void TfrmTables::noteWrite()
{
    // The schedule window's undo list cannot tell what this write did to its rows.
    m_dm.noteScheduleRewritten();
}

// ---- File menu
// -----------------------------------------------------------------------------------

void TfrmTables::Export1Click()
{
    // Calling an empty std::function throws, so this and the other service commands test their
    // hook first.
    if (m_services.exportToCsv)
        m_services.exportToCsv(*this);
}

void TfrmTables::Import1Click()
{
    if (m_services.importCsvFile)
        m_services.importCsvFile(*this);
}

void TfrmTables::NewSQLFile1Click()
{
    SqlFiles::launchEditor(QString(), m_prompter);
}

void TfrmTables::EditSQLFile1Click()
{
    const QString file = askOpenFileName(QString());
    if (!file.isEmpty())
        SqlFiles::launchEditor(file, m_prompter);
}

void TfrmTables::OpenSQLFile1Click()
{
    // SQL results appear in the grid, so that page is brought up first. The tab signal is blocked
    // because the page step is wanted in only one of the two cases below.
    if (activePage() != DetailPage) {
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(DetailPage);
        if (m_listChoice == SqlFileChoice) {
            // The page step would not ask for a file: the open step below does.
            m_lastPage = DetailPage;
            applyCommandStates();
        } else {
            PageControl1Change(DetailPage);
        }
    }
    // With the SQL entry already current the file is replaced in place, and cancelling the file
    // dialog keeps the result in the grid. Otherwise the list step switches to the entry and asks
    // for the file itself.
    if (m_listChoice == SqlFileChoice) {
        if (openSqlFileStep())
            bindNavigator(m_sqlQuery.get());
    } else {
        lstTablesClick(SqlFileChoice);
    }
}

void TfrmTables::ExecuteSQLFile1Click()
{
    const QString file =
        askOpenFileName(TranslateText(QStringLiteral("Select SQL file to execute")));
    if (file.isEmpty())
        return;
    QString text;
    try {
        text = SqlFiles::readFile(file);
    } catch (const std::exception &e) {
        m_prompter.error(QString::fromStdString(e.what()), TranslateText(QStringLiteral("Error")));
        return;
    }
    // The models let go of the SQL result before its query is closed, and the query is closed so
    // that it is not open while the statement runs.
    if (m_sqlQuery && m_gridModel->dataSet() == m_sqlQuery.get()) {
        bindGrid(nullptr);
        bindNavigator(nullptr);
    }
    if (m_sqlQuery)
        m_sqlQuery->close();
    // Text that mayExecute turns down is answered with a message and is not run.
    if (!SqlFiles::mayExecute(text)) {
        m_prompter.information(TranslateText(SqlFiles::selectRefusedMessage()));
        return;
    }
    try {
        Query q(m_dm.DB);
        q.setSql(text);
        q.execute();
    } catch (const EngineError &e) {
        m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        return;
    }
    // Which tables the file changed is not known here, so each successful run is reported as a
    // write.
    noteWrite();
}

void TfrmTables::Reindex1Click()
{
    Table *table =
        activePage() == DetailPage ? tableOfChoice(m_listChoice) : tableOfPage(activePage());
    // Both flags include the null test, so the table is used below only when there is one. They
    // are taken first, because unbinding would lose the answer.
    const bool onGrid = table && m_gridModel->dataSet() == table;
    const bool onNavigator = table && m_navDs == table;
    if (onGrid)
        m_gridModel->setDataSet(nullptr);
    if (onNavigator)
        m_navModel->setDataSet(nullptr);
    // Neither model holds the table while it is being re-indexed. Afterwards only those that had
    // it are bound again, and to nothing if it did not come back open.
    ReindexTable(m_dm, table);
    if (onGrid)
        bindGrid(table->isOpen() ? table : nullptr);
    if (onNavigator)
        bindNavigator(table->isOpen() ? table : nullptr);
}

void TfrmTables::Close1Click()
{
    // accept leads to done, where finishClose drops open edits and saves the choices.
    accept();
}

// ---- Search menu ------------------------------------------------------------------------------

void TfrmTables::Find1Click()
{
    // Each opening starts a fresh search from the first row, and hiding the other dialog keeps the
    // two from being shown together.
    m_search.restart();
    if (!m_navDs || !m_navDs->isOpen())
        return;
    moveNavigatorTo(0);
    ReplaceDialog1->hide();
    FindDialog1->show();
    FindDialog1->raise();
}

void TfrmTables::Replace1Click()
{
    m_search.restart();
    // Called once each time the dialog is opened; the replace steps do not call it again.
    m_dm.BackupData(true);
    if (!m_navDs || !m_navDs->isOpen())
        return;
    moveNavigatorTo(0);
    FindDialog1->hide();
    ReplaceDialog1->show();
    ReplaceDialog1->raise();
}

void TfrmTables::FindDialog1Find()
{
    if (!m_navDs || !m_navDs->isOpen())
        return;
    const QString field = searchedField();
    // The row is noted before the search, because the navigator is put back on it when nothing is
    // found. The field's values are read in advance, since findNext asks rowText for row after
    // row.
    const int start = navigatorRow();
    readSearchedField(field);
    const int found = m_search.findNext(
        start, m_navDs->recordCount(), edtFindText->text(), rbDown->isChecked(),
        chkMatchCase->isChecked(), [this, &field](int row) { return rowText(row, field); },
        m_prompter);
    moveNavigatorTo(found >= 0 ? found : start);
}

void TfrmTables::ReplaceDialog1Find()
{
    if (!m_navDs || !m_navDs->isOpen())
        return;
    const QString field = searchedField();
    const int start = navigatorRow();
    readSearchedField(field);
    // This dialog has no options for direction or case: the two fixed arguments mean downwards and
    // ignoring case.
    const int found = m_search.findNext(
        start, m_navDs->recordCount(), edtReplaceFind->text(), true, false,
        [this, &field](int row) { return rowText(row, field); }, m_prompter);
    moveNavigatorTo(found >= 0 ? found : start);
}

void TfrmTables::ReplaceDialog1Replace()
{
    DataSet *ds = m_navDs;
    if (!ds || !ds->isOpen())
        return;
    const QString field = searchedField();
    const int start = navigatorRow();
    if (field.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
        // Stored passwords are hashes: there is nothing in them to replace.
        m_prompter.information(TranslateText(GridSearch::NoMatches));
        return;
    }
    readSearchedField(field);
    // The search reaches the data only through callbacks: the first gives the text as displayed,
    // the second the field's own value, and the third writes a new value to a row.
    const int found = m_search.replaceNext(
        start, ds->recordCount(), edtReplaceFind->text(), edtReplaceWith->text(),
        [this, &field](int row) { return rowText(row, field); },
        [ds, &field](int row) {
            return ds->value(field).isValid() && ds->recNo() == row
                       ? ds->asString(field)
                       : ds->valueAt(row, ds->fieldIndex(field)).toString();
        },
        [this, ds, &field](int row, const QString &value) {
            // edit works on the current row, so the move comes first. When it is refused, the row
            // is left unchanged.
            ds->moveTo(row);
            if (!ds->edit())
                return;
            try {
                ds->setValue(field, value);
                m_dm.postRecord(*ds);
            } catch (...) {
                // A failed post must not leave the row in the Edit state, so the edit is dropped
                // before the exception is passed on.
                if (ds->state() == DataSet::State::Edit)
                    ds->cancel();
                throw;
            }
            noteWrite();
        },
        m_prompter);
    // The new value went straight to the data set, past the models, so both have to read their
    // rows again before the navigator is placed. A result below 0 returns it to the starting row.
    if (found >= 0) {
        if (Table *t = qobject_cast<Table *>(ds))
            t->flush();
        m_navModel->reload();
        if (m_gridModel->dataSet() == ds)
            m_gridModel->reload();
        moveNavigatorTo(std::max(0, ds->recNo()));
    } else {
        moveNavigatorTo(start);
    }
}

void TfrmTables::ReplaceDialog1ReplaceAll()
{
    DataSet *ds = m_navDs;
    if (!ds || !ds->isOpen())
        return;
    const QString field = searchedField();
    QString table;
    // replaceAll works on a table by name: the navigator's own table, or the source table of an
    // editable SQL result. For other results the name stays empty, and the user is told that there
    // are no matches.
    if (Table *t = navigatorTable())
        table = t->tableName();
    else if (m_sqlQuery && ds == m_sqlQuery.get() && m_sqlQuery->isEditable())
        table = m_sqlQuery->sourceTable();
    if (table.isEmpty() || field.isEmpty() ||
        field.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
        m_prompter.information(TranslateText(GridSearch::NoMatches));
        return;
    }
    int changed = 0;
    try {
        changed =
            m_search.replaceAll(m_dm, table, field, edtReplaceFind->text(), edtReplaceWith->text());
    } catch (const EngineError &e) {
        m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
    }
    if (changed > 0)
        noteWrite();
    // replaceAll changes the table by name and not through the models, so their rows are read
    // again whatever the count.
    m_navModel->reload();
    if (m_gridModel->dataSet() == ds)
        m_gridModel->reload();
}

// ---- Records menu ------------------------------------------------------------------------------

void TfrmTables::InsertRecord1Click()
{
    navInsert();
}

void TfrmTables::DeleteSelected1Click()
{
    // Marks exist only in the grid, so this command acts on the grid's data set. The positions
    // come in ascending order, as deleteRows requires.
    const QList<int> marked = m_gridModel->markedRows();
    if (!m_gridModel->dataSet() || marked.isEmpty()) {
        m_prompter.information(TranslateText(
            QStringLiteral("No records are selected. Select records by checking to box to the "
                           "left of the desired records.")));
        return;
    }
    if (m_prompter.taskDialog(
            TranslateText(QStringLiteral("Confirm Delete")),
            TranslateText(QStringLiteral("Delete selected records")),
            TranslateText(QStringLiteral("Are you sure you want to delete the selected records??")),
            Prompter::Buttons::YesNo, Prompter::Icon::Question) == Prompter::No)
        return;
    m_gridModel->deleteRows(marked);
    // Deleting shifts the positions of the remaining rows, so the navigator returns to the first
    // one, if there is one.
    if (m_gridModel->totalRows() > 0)
        moveNavigatorTo(0);
}

void TfrmTables::DeleteAll1Click()
{
    // The question is put together from three parts: with the caption Users, the untranslated text
    // ends in "all records in the Users table?".
    const QString name = activePage() == DetailPage ? listChoices().at(m_listChoice).caption
                                                    : pages().at(activePage()).caption;
    if (m_prompter.taskDialog(
            TranslateText(QStringLiteral("Confirm Delete")),
            TranslateText(QStringLiteral("Delete all records")),
            TranslateText(QStringLiteral("Are you sure you want to delete all records in the")) +
                QLatin1Char(' ') + name + QLatin1Char(' ') +
                TranslateText(QStringLiteral("table?")),
            Prompter::Buttons::YesNo, Prompter::Icon::Question) == Prompter::No)
        return;
    // Runs after the user has confirmed and before the first record is deleted.
    m_dm.BackupData(true);
    if (!m_navDs || !m_navDs->isOpen())
        return;
    WaitCursorGuard wait(m_dm.cursor());
    // Lists all positions in ascending order, as deleteRows expects: three records give 0, 1 and
    // 2.
    const int total = m_navDs->recordCount();
    QList<int> all;
    all.reserve(total);
    for (int i = 0; i < total; ++i)
        all << i;
    // The rows are deleted through the grid's model when it shows this data set, otherwise through
    // the navigator's. In the first case m_navModel knows nothing of the change and is reloaded
    // afterwards.
    TableGridModel *model = m_gridModel->dataSet() == m_navDs ? m_gridModel : m_navModel;
    model->deleteRows(all);
    if (model != m_navModel)
        m_navModel->reload();
    readEditors();
}

void TfrmTables::BackupData1Click()
{
    if (m_services.backupData)
        m_services.backupData(*this);
}

void TfrmTables::RestoreData1Click()
{
    if (m_services.restoreData)
        m_services.restoreData(*this);
}

// ---- Help menu ------------------------------------------------------------------------------

void TfrmTables::DataManagerHelp1Click()
{
    if (m_services.showHelpTopic)
        m_services.showHelpTopic(DataManagerTopic);
}

void TfrmTables::DBEngineManual1Click()
{
    // The engine's own manual has no counterpart here: our page on its SQL dialect.
    if (m_services.showHelpTopic)
        m_services.showHelpTopic(SqlDialectTopic);
}

void TfrmTables::keyPressEvent(QKeyEvent *event)
{
    // F1 is used up here even when there is no help hook, so the base class does not see it.
    if (event->key() == Qt::Key_F1) {
        if (m_services.showHelpTopic)
            m_services.showHelpTopic(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- navigator
// -----------------------------------------------------------------------------------

void TfrmTables::navFirst()
{
    // All four move buttons make this test, since an empty data set has no row to go to.
    if (m_navDs && m_navDs->isOpen() && m_navDs->recordCount() > 0)
        moveNavigatorTo(0);
}

void TfrmTables::navPrior()
{
    // On the first row max(0, 0 - 1) gives 0, so the navigator stays where it is.
    if (m_navDs && m_navDs->isOpen() && m_navDs->recordCount() > 0)
        moveNavigatorTo(std::max(0, m_navDs->recNo() - 1));
}

void TfrmTables::navNext()
{
    // With 10 records, row 9 gives min(9, 10) = 9 and stays put; with no current row, -1 + 1 leads
    // to row 0.
    if (m_navDs && m_navDs->isOpen() && m_navDs->recordCount() > 0)
        moveNavigatorTo(std::min(m_navDs->recordCount() - 1, m_navDs->recNo() + 1));
}

void TfrmTables::navLast()
{
    if (m_navDs && m_navDs->isOpen() && m_navDs->recordCount() > 0)
        moveNavigatorTo(m_navDs->recordCount() - 1);
}

void TfrmTables::navInsert()
{
    // The toolbar button is enabled for any data set, so the menu item's state decides whether new
    // records are allowed here.
    if (!m_navDs || !m_navDs->isOpen() || !InsertRecord1->isEnabled())
        return;
    if (activePage() == DetailPage && m_gridModel->dataSet() == m_navDs) {
        if (m_gridModel->insertRecord()) {
            grdDetail->setFocus();
            // Column 1 is the first field, as column 0 holds the mark. The position of the new row
            // is known only once insertRecord has succeeded.
            grdDetail->setCurrentIndex(m_gridModel->index(m_gridModel->insertRow(), 1));
        }
        return;
    }
    // On a record page m_navModel keeps the new row, and writeEditor finds it there. Reading the
    // editors shows the new record's values in place of the previous one's.
    m_navModel->insertRecord();
    readEditors();
}

void TfrmTables::navDelete()
{
    if (!m_navDs || !m_navDs->isOpen())
        return;
    if (m_prompter.askYesNo(TranslateText(QStringLiteral("Delete record?")),
                            TranslateText(QStringLiteral("Confirmation"))) != Prompter::Yes)
        return;
    TableGridModel *model = m_gridModel->dataSet() == m_navDs ? m_gridModel : m_navModel;
    // A new row not yet posted has no stored record, so deleting it means cancelling it.
    if (model->hasInsertRow()) {
        model->cancelInsert();
    } else {
        const int row = m_navDs->recNo();
        if (row >= 0)
            model->deleteRows({row});
    }
    if (model != m_navModel)
        m_navModel->reload();
    readEditors();
}

void TfrmTables::navPost()
{
    if (!m_navDs || !m_navDs->isOpen())
        return;
    // Only new rows need this button: a change to an existing row is posted by writeField as soon
    // as it is made.
    if (m_gridModel->dataSet() == m_navDs && m_gridModel->hasInsertRow())
        m_gridModel->leaveInsertRow();
    else if (m_navModel->hasInsertRow())
        m_navModel->leaveInsertRow();
    readEditors();
}

void TfrmTables::navCancel()
{
    if (!m_navDs || !m_navDs->isOpen())
        return;
    // The models go first, because they keep track of the new rows. The data set is cancelled
    // directly only if it is still not browsing after that.
    if (m_gridModel->hasInsertRow())
        m_gridModel->cancelInsert();
    if (m_navModel->hasInsertRow())
        m_navModel->cancelInsert();
    if (m_navDs->state() != DataSet::State::Browse)
        m_navDs->cancel();
    readEditors();
}

void TfrmTables::reopenGridData()
{
    DataSet *ds = m_gridModel->dataSet();
    if (!ds)
        return;
    // Noted before unbinding, because bindNavigator(nullptr) clears m_navDs and the comparison
    // could no longer be made.
    const bool navigated = m_navDs == ds;
    bindGrid(nullptr);
    if (navigated)
        bindNavigator(nullptr);
    // A table goes through OpenTableSafely, while a query is closed and opened so that its
    // statement runs again.
    if (auto *table = dynamic_cast<Table *>(ds)) {
        OpenTableSafely(*table, m_prompter);
    } else {
        try {
            if (auto *query = dynamic_cast<Query *>(ds)) {
                query->close();
                query->open();
            }
        } catch (const EngineError &e) {
            m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        }
    }
    // A data set that did not open is replaced by nullptr, which leaves the grid and, if it was
    // there too, the navigator unbound.
    if (!ds->isOpen())
        ds = nullptr;
    else
        ds->first();
    bindGrid(ds);
    if (navigated)
        bindNavigator(ds);
    readEditors();
}

void TfrmTables::navRefresh()
{
    if (!m_navDs || !m_navDs->isOpen())
        return;
    try {
        // The two models read their rows separately, so when they share a data set both are
        // reloaded.
        m_navModel->reload();
        if (m_gridModel->dataSet() == m_navDs)
            m_gridModel->reload();
    } catch (const EngineError &e) {
        m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
    }
    readEditors();
}

// ---- closing ------------------------------------------------------------------------------------

void TfrmTables::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void TfrmTables::done(int result)
{
    // OK, Cancel and closing the window all pass through done, so the closing steps run for each
    // of them, ahead of the dialog's own.
    finishClose();
    QDialog::done(result);
}

void TfrmTables::finishClose()
{
    // Both done and the destructor call this. The flag is set before the work starts, so a step
    // that fails does not bring the whole sequence back later.
    if (m_closed)
        return;
    m_closed = true;
    FindDialog1->hide();
    ReplaceDialog1->hide();
    try {
        // What the navigator is doing is dropped: an edit or a new row not yet posted is lost.
        if (m_gridModel->hasInsertRow())
            m_gridModel->cancelInsert();
        if (m_navModel->hasInsertRow())
            m_navModel->cancelInsert();
        if (m_navDs && m_navDs->isOpen() && m_navDs->state() != DataSet::State::Browse)
            m_navDs->cancel();
        // Comes after the cancels, which still need the data sets, and before the tables are
        // reordered and the query is closed, so that the models do not follow those changes.
        bindNavigator(nullptr);
        bindGrid(nullptr);
        m_config.LastTable = quint16(m_listChoice);
        m_config.LastTableTab = quint16(activePage());
        m_config.WriteLocalSettings();
        // Every table goes back to its primary order for the rest of the program.
        for (Table *t :
             {&m_dm.tblCategories, &m_dm.tblEmployees, &m_dm.tblSchedules, &m_dm.tblUsers,
              &m_dm.tblShifts, &m_dm.tblScheduledEmployees, &m_dm.tblExceptions,
              &m_dm.tblEmployeeTime, &m_dm.tblMessages, &m_dm.tblEmployeesAvailable}) {
            // An empty field list stands for the primary order, so tables already in it are left
            // untouched.
            if (!t->orderFields().isEmpty())
                t->setOrderFields({});
        }
        if (m_sqlQuery)
            m_sqlQuery->close();
    } catch (const std::exception &e) {
        // An EngineError has its text in message(), other exceptions only in what(), taken as
        // local 8-bit text. The exception is not passed on: the destructor is one of the callers,
        // and an exception leaving a destructor ends the program.
        const auto *engine = dynamic_cast<const EngineError *>(&e);
        m_prompter.error(engine ? engine->message() : QString::fromLocal8Bit(e.what()),
                         TranslateText(QStringLiteral("Error")));
    }
}

void TfrmTables::closeEvent(QCloseEvent *event)
{
    // For a visible dialog the base class turns this into reject, which leads on to done and
    // finishClose.
    QDialog::closeEvent(event);
}
