#include "data_manager/ui/fTables.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/OpenTableSafely.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "data_manager/DataManagerLayout.h"
#include "data_manager/SqlFiles.h"
#include "data_manager/TableGridModel.h"
#include "data_manager/ui/DataGrid.h"
#include "data_manager/ui/RecordPages.h"
#include "settings/Config.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

using namespace DataManagerLayout;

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

} // namespace

TfrmTables::TfrmTables(TConfig &config, TDM &dm, Prompter &prompter,
                       const DataManagerServices &services, QWidget *parent)
    : QDialog(parent), m_config(config), m_dm(dm), m_prompter(prompter), m_services(services)
{
    setObjectName(QStringLiteral("frmTables"));
    setWindowTitle(QStringLiteral("Data Manager"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 600);

    m_model = new TableGridModel(dm, this);
    m_pages = new RecordPages(dm, *m_model, prompter, this);
    // Whenever the rows are laid out anew (read again, written), the row the data set is on
    // stays the current one: the data set keeps it by identity (the grid restores its own).
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() {
        if (activePage() != DetailPage)
            m_pages->read();
    });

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
    selectListRow(m_listChoice);
    const int page = startingPage(m_config.LastTableTab);
    selectPage(page);
    enterPage(page);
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
    lstTables->setAccessibleName(listBox->title());
    for (const ListChoice &c : listChoices())
        lstTables->addItem(c.caption);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(lstTables);
    listBox->setMaximumWidth(190);
    grdDetail = new DataGrid(detail);
    grdDetail->setAccessibleName(QStringLiteral("Rows"));
    auto *detailLayout = new QHBoxLayout(detail);
    detailLayout->addWidget(listBox);
    detailLayout->addWidget(grdDetail, 1);
    PageControl1->addTab(detail, pages().at(DetailPage).caption);

    connect(lstTables, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstTablesClick(row);
    });
    // Choosing "SQL File" again asks for another file.
    connect(lstTables, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = lstTables->row(item);
        if (row == SqlFileChoice && row == m_listChoice && m_sqlQuery && m_sqlQuery->isOpen())
            lstTablesClick(row);
    });
    connect(grdDetail, &DataGrid::titleClicked, this, &TfrmTables::grdDetailTitleClick);
    connect(grdDetail, &DataGrid::rowEntered, this, [this](int row) {
        DataSet *ds = navigatorDataSet();
        const DataSet::RowRef ref = m_model->rowRef(row);
        // A new row is posted or dropped by the grid itself, never by moving off it here.
        if (!ds || !ds->isOpen() || ds->state() != DataSet::State::Browse || ref.isNull() ||
            ds->currentRowRef() == ref)
            return;
        try {
            ds->moveToRow(ref);
        } catch (const EngineError &e) {
            m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        }
    });
    connect(grdDetail, &DataGrid::deleteCurrentRequested, this, &TfrmTables::navDelete);
    connect(grdDetail, &DataGrid::contextMenuWanted, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addActions({InsertRecord1, DeleteSelected1, Find1, Replace1});
        menu.exec(at);
    });

    for (int p = 1; p < pages().size(); ++p)
        PageControl1->addTab(m_pages->createPage(p), pages().at(p).caption);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmTables::PageControl1Change);
}

void TfrmTables::createFindDialogs()
{
    FindDialog1 = new QDialog(this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    FindDialog1->setWindowTitle(QStringLiteral("Find"));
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
    connect(cancel, &QPushButton::clicked, FindDialog1, &QDialog::hide);
    auto *grid = new QGridLayout(FindDialog1);
    auto *findLabel = new QLabel(QStringLiteral("Fi&nd what:"), FindDialog1);
    findLabel->setBuddy(edtFindText);
    grid->addWidget(findLabel, 0, 0);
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
    auto *replaceFindLabel = new QLabel(QStringLiteral("Fi&nd what:"), ReplaceDialog1);
    replaceFindLabel->setBuddy(edtReplaceFind);
    rGrid->addWidget(replaceFindLabel, 0, 0);
    rGrid->addWidget(edtReplaceFind, 0, 1);
    rGrid->addWidget(rFind, 0, 2);
    auto *replaceWithLabel = new QLabel(QStringLiteral("Re&place with:"), ReplaceDialog1);
    replaceWithLabel->setBuddy(edtReplaceWith);
    rGrid->addWidget(replaceWithLabel, 1, 0);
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

DataSet *TfrmTables::navigatorDataSet() const
{
    return m_model->dataSet();
}

QWidget *TfrmTables::editorFor(int page, const QString &field) const
{
    return m_pages->editorFor(page, field);
}

Table *TfrmTables::tableOfChoice(int choice) const
{
    if (choice < 0 || choice >= listChoices().size() || listChoices().at(choice).table.isEmpty())
        return nullptr;
    return m_dm.tableNamed(listChoices().at(choice).table);
}

Table *TfrmTables::tableOfPage(int page) const
{
    if (page <= DetailPage || page >= pages().size())
        return nullptr;
    return m_dm.tableNamed(pages().at(page).table);
}

Table *TfrmTables::navigatorTable() const
{
    return qobject_cast<Table *>(navigatorDataSet());
}

Table *TfrmTables::openedTable(Table *table)
{
    if (!table)
        return nullptr;
    OpenTableSafely(*table, m_prompter);
    return table->isOpen() ? table : nullptr;
}

void TfrmTables::selectListRow(int choice)
{
    const QSignalBlocker block(lstTables);
    lstTables->setCurrentRow(choice);
}

void TfrmTables::selectPage(int page)
{
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(page);
}

void TfrmTables::applyCommandStates()
{
    const CommandStates s = commandStates(activePage(), m_listChoice);
    Reindex1->setEnabled(s.reindex);
    Replace1->setEnabled(s.replace);
    // The replace dialog acts on what is shown: where Replace is off, it goes too.
    if (!s.replace)
        ReplaceDialog1->hide();
    InsertRecord1->setEnabled(s.insert);
    DeleteSelected1->setEnabled(s.deleteSelected);
    DeleteAll1->setEnabled(s.deleteAll);
}

void TfrmTables::applyNavigatorStates()
{
    DataSet *ds = navigatorDataSet();
    const bool shown = ds && ds->isOpen();
    // A result that cannot be written offers nothing to insert, delete, post or cancel.
    const bool writable = shown && ds->canModify();
    for (QAction *a :
         {navFirstAction, navPriorAction, navNextAction, navLastAction, navRefreshAction})
        a->setEnabled(shown);
    for (QAction *a : {navInsertAction, navDeleteAction, navPostAction, navCancelAction})
        a->setEnabled(writable);
}

void TfrmTables::bind(DataSet *ds, bool first)
{
    if (ds && ds->isOpen() && first) {
        try {
            ds->first();
        } catch (const EngineError &e) {
            m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        }
    }
    disconnect(m_currentConnection);
    m_model->setDataSet(ds);
    // The grid shows the editing state on the Detail page only; on a record page it waits.
    TableGridModel *shown = activePage() == DetailPage && ds ? m_model : nullptr;
    if (grdDetail->gridModel() != shown)
        grdDetail->setGridModel(shown);
    grdDetail->horizontalHeader()->setSortIndicatorShown(false);
    if (ds) {
        m_currentConnection =
            connect(ds, &DataSet::currentChanged, this, &TfrmTables::showCurrentRow);
    }
    applyNavigatorStates();
    m_pages->read(true);
    showCurrentRow();
}

void TfrmTables::showCurrentRow()
{
    DataSet *ds = navigatorDataSet();
    if (activePage() != DetailPage) {
        m_pages->read();
        return;
    }
    if (!ds || !ds->isOpen() || m_model->hasInsertRow())
        return;
    const int row = ds->recNo();
    const QModelIndex cur = grdDetail->currentIndex();
    if (row >= 0 && (!cur.isValid() || cur.row() != row))
        grdDetail->showRow(row);
}

// ---- list and page steps ---------------------------------------------------------------------

void TfrmTables::lstTablesClick(int choice)
{
    if (choice < 0 || choice >= listChoices().size())
        return;
    // Whatever is typed is posted before another table is shown; mending it keeps this one.
    if (!settleEdits()) {
        selectListRow(m_listChoice);
        return;
    }
    if (choice == SqlFileChoice) {
        // Nothing changes until a file is open: cancelled or refused, the table shown stays.
        if (!openSqlFile()) {
            selectListRow(m_listChoice);
            return;
        }
        m_listChoice = choice;
        selectListRow(choice);
        applyCommandStates();
        showSqlResult();
        return;
    }
    m_listChoice = choice;
    selectListRow(choice);
    applyCommandStates();
    bind(openedTable(tableOfChoice(choice)), true);
}

void TfrmTables::PageControl1Change(int page)
{
    if (page == m_lastPage)
        return;
    if (!settleEdits()) {
        selectPage(m_lastPage);
        return;
    }
    enterPage(page);
}

void TfrmTables::enterPage(int page)
{
    m_lastPage = page;
    m_pages->setBoundPage(page);
    applyCommandStates();
    if (page == DetailPage) {
        if (m_listChoice == SqlFileChoice)
            showSqlResult();
        else
            bind(openedTable(tableOfChoice(m_listChoice)), true);
        return;
    }
    Table *t = openedTable(tableOfPage(page));
    m_pages->fillLookups(page);
    bind(t, false);
}

bool TfrmTables::openSqlFile()
{
    const QString file = askOpenFileName(TranslateText(QStringLiteral("Select SQL file to open")));
    if (file.isEmpty())
        return false;
    QString text;
    try {
        text = SqlFiles::readFile(file);
    } catch (const std::exception &e) {
        m_prompter.error(QString::fromStdString(e.what()), TranslateText(QStringLiteral("Error")));
        return false;
    }
    // A statement that does not read rows is run, not opened: said so before anything runs.
    const QStringList statements = SqlText::splitStatements(text);
    const QString verb = statements.size() == 1 ? SqlText::mainVerb(statements.first()) : QString();
    // Reads of their own, and writes that return rows (refused by the engine's read-only run).
    static const QStringList mayReturnRows{QStringLiteral("PRAGMA"),  QStringLiteral("EXPLAIN"),
                                           QStringLiteral("SHOW"),    QStringLiteral("INSERT"),
                                           QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),
                                           QStringLiteral("REPLACE"), QStringLiteral("MERGE")};
    if (statements.size() == 1 && !SqlFiles::isQuery(statements.first()) &&
        !mayReturnRows.contains(verb)) {
        m_prompter.error(TranslateText(QStringLiteral("This statement does not read rows, so there "
                                                      "is nothing to open. Statements that change "
                                                      "data are run with File > Execute SQL "
                                                      "File.")),
                         TranslateText(QStringLiteral("Error")));
        return false;
    }
    auto query = std::make_unique<Query>(m_dm.DB);
    query->setSql(text);
    try {
        // Opening only reads: a statement that could change data is refused by the engine.
        query->openReadOnly();
        query->first();
    } catch (const EngineError &e) {
        QString message = e.message();
        if (e.code() == EngineCode::ReadOnly)
            message += QLatin1Char(' ') +
                       TranslateText(QStringLiteral("Statements that change data are run with "
                                                    "File > Execute SQL File."));
        m_prompter.error(message, TranslateText(QStringLiteral("Error")));
        return false;
    }
    // Edits of the result go through the same rules as the table's own pages.
    m_dm.attachRules(*query);
    if (m_sqlQuery && navigatorDataSet() == m_sqlQuery.get())
        bind(nullptr, false);
    m_sqlQuery = std::move(query);
    return true;
}

void TfrmTables::showSqlResult()
{
    DataSet *ds = m_sqlQuery && m_sqlQuery->isOpen() ? m_sqlQuery.get() : nullptr;
    bind(ds, false);
}

void TfrmTables::grdDetailTitleClick(int column)
{
    DataSet *ds = navigatorDataSet();
    if (!ds || column == TableGridModel::MarkColumn || activePage() != DetailPage)
        return;
    const QString field = m_model->fieldName(column);
    if (m_listChoice != SqlFileChoice) {
        Table *t = tableOfChoice(m_listChoice);
        if (!t || !settleEdits())
            return;
        try {
            t->setOrderFields({field});
        } catch (const EngineError &) {
            return; // an order the table cannot take is ignored
        }
    }
    grdDetail->horizontalHeader()->setSortIndicatorShown(true);
    grdDetail->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

// ---- what is typed -------------------------------------------------------------------------

bool TfrmTables::postTyped(bool ask)
{
    std::optional<EngineError> failure;
    QModelIndex cell;
    QString typed;
    const auto fail = [&failure](const std::exception &e, const QString &field) {
        if (const auto *engine = dynamic_cast<const EngineError *>(&e))
            failure.emplace(engine->code(), engine->message(),
                            engine->field().isEmpty() ? field : engine->field());
        else
            failure.emplace(EngineCode::General, QString::fromLocal8Bit(e.what()), field);
    };
    // An open cell of the grid.
    QModelIndex at;
    QString text;
    if (grdDetail->pendingEdit(&at, &text)) {
        grdDetail->closeEditing(false);
        try {
            m_model->setRowField(at.row(), m_model->fieldOfColumn(at.column()), text);
        } catch (const std::exception &e) {
            fail(e, m_model->fieldName(at.column()));
            cell = at;
            typed = text;
        }
    } else {
        grdDetail->closeEditing(false);
    }
    // A record page's editor not yet left.
    if (!failure && m_pages->hasPending()) {
        try {
            m_pages->writePending();
        } catch (const std::exception &e) {
            fail(e, QString());
        }
    }
    // The new row.
    if (!failure && m_model->hasInsertRow()) {
        try {
            m_model->postInsertRow();
        } catch (const std::exception &e) {
            fail(e, QString());
        }
    }
    if (!failure)
        return true;
    if (!ask) {
        m_prompter.error(failure->message(), TranslateText(QStringLiteral("Error")));
        focusFault(failure->field(), cell, typed);
        return false;
    }
    const QString question =
        failure->message() + QStringLiteral("\n\n") +
        TranslateText(QStringLiteral("Do you want to correct it? Choose No to discard what was "
                                     "typed."));
    if (m_prompter.askYesNo(question, TranslateText(QStringLiteral("Confirmation"))) ==
        Prompter::Yes) {
        focusFault(failure->field(), cell, typed);
        return false;
    }
    // Discarded: the new row goes, the editors show what is stored.
    m_model->cancelInsert();
    if (DataSet *ds = navigatorDataSet(); ds && ds->isOpen() && ds->state() == DataSet::State::Edit)
        ds->cancel();
    m_pages->read(true);
    return true;
}

bool TfrmTables::settleEdits()
{
    return postTyped(true);
}

void TfrmTables::focusFault(const QString &field, const QModelIndex &cell, const QString &typed)
{
    // What was typed belongs to the page the editing state is bound for, which a change of page
    // may already have hidden.
    if (activePage() != m_lastPage)
        selectPage(m_lastPage);
    if (activePage() != DetailPage) {
        m_pages->focusField(field);
        return;
    }
    if (cell.isValid()) {
        grdDetail->editAgain(cell, typed);
        return;
    }
    DataSet *ds = navigatorDataSet();
    const int f = ds && ds->isOpen() ? ds->fieldIndex(field) : -1;
    const int column = f >= 0 ? m_model->columnOfField(f) : grdDetail->selectedFieldColumn();
    const int row =
        m_model->hasInsertRow() ? m_model->insertRow() : (ds && ds->isOpen() ? ds->recNo() : -1);
    if (row < 0)
        return;
    grdDetail->setFocus();
    grdDetail->setCurrentIndex(m_model->index(row, column));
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
    // What is typed is posted first; mending it keeps the window open.
    if (!m_closed && !settleEdits())
        return;
    finishClose();
    QDialog::done(result);
}

void TfrmTables::finishClose()
{
    if (m_closed)
        return;
    m_closed = true;
    FindDialog1->hide();
    ReplaceDialog1->hide();
    try {
        grdDetail->closeEditing(false);
        m_model->cancelInsert();
        if (DataSet *ds = navigatorDataSet();
            ds && ds->isOpen() && ds->state() != DataSet::State::Browse)
            ds->cancel();
        bind(nullptr, false);
        m_config.LastTable = quint16(m_listChoice);
        m_config.LastTableTab = quint16(activePage());
        m_config.WriteLocalSettings();
        // Every table goes back to its primary order for the rest of the program.
        for (Table *t : m_dm.tables()) {
            if (!t->orderFields().isEmpty())
                t->setOrderFields({});
        }
        if (m_sqlQuery)
            m_sqlQuery->close();
    } catch (const std::exception &e) {
        const auto *engine = dynamic_cast<const EngineError *>(&e);
        m_prompter.error(engine ? engine->message() : QString::fromLocal8Bit(e.what()),
                         TranslateText(QStringLiteral("Error")));
    }
}
