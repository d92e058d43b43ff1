#pragma once

#include "data/engine/DataSet.h"
#include "data_manager/GridSearch.h"
#include "data_manager/ui/DataManagerServices.h"

#include <QDialog>
#include <QModelIndex>

#include <memory>

class DataGrid;
class Prompter;
class QAction;
class QCheckBox;
class QDialog;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QWidget;
class Query;
class RecordPages;
class TConfig;
class TDM;
class Table;
class TableGridModel;

// "Data Manager": every table of the database in a grid (the Detail page, with the list "Select
// Data to View") or one record at a time (a page per table), with a navigator, Find and Replace,
// inserting and deleting, re-indexing and SQL files. It works only through the data module: its
// table objects (and an SQL file's editable result) carry the cascades, row locks and edit-error
// answers, and every write reports itself to TDM::noteScheduleRewritten() so that the schedule
// window's undo list cannot step over it.
//
// One editing state (TableGridModel) holds the data set shown, its marked rows, the new row and
// what is typed; the grid and the record pages (RecordPages) both work through it, and the
// navigator and every command act on it, so they act on what is on screen. Before the table, the
// page or the window changes, what is typed is posted; when that fails, the user chooses between
// mending it (the change does not happen, the focus goes to the field at fault) and discarding
// it.
class TfrmTables : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpTopic = 130;        // the window (F1)
    static constexpr int DataManagerTopic = 120; // Help > Data Manager
    static constexpr int SqlDialectTopic = 121;  // Help > DB Engine Manual

    TfrmTables(TConfig &config, TDM &dm, Prompter &prompter,
               const DataManagerServices &services = {}, QWidget *parent = nullptr);
    ~TfrmTables() override;

    // State.
    int listChoice() const { return m_listChoice; }
    int activePage() const;
    DataSet *navigatorDataSet() const;
    TableGridModel *gridModel() const { return m_model; }
    // The table the navigator works on (nullptr for an SQL result or none).
    Table *navigatorTable() const;
    // The SQL file's result (nullptr until one was opened).
    Query *sqlResult() const { return m_sqlQuery.get(); }
    GridSearch &search() { return m_search; }
    // The field Find and Replace read: the grid's column on the Detail page, the field of the
    // focused editor on a record page.
    QString searchedField() const;

    // Steps.
    void lstTablesClick(int choice); // choosing from "Select Data to View"
    void PageControl1Change(int page);
    void grdDetailTitleClick(int column);

    // Menu commands.
    void Export1Click();
    void Import1Click();
    void NewSQLFile1Click();
    void EditSQLFile1Click();
    void OpenSQLFile1Click();
    void ExecuteSQLFile1Click();
    void Reindex1Click();
    void Close1Click();
    void Find1Click();
    void Replace1Click();
    void InsertRecord1Click();
    void DeleteSelected1Click();
    void DeleteAll1Click();
    void BackupData1Click();
    void RestoreData1Click();
    void DataManagerHelp1Click();
    void DBEngineManual1Click();

    // The find and replace dialogs' steps.
    void FindDialog1Find();
    void ReplaceDialog1Find();
    void ReplaceDialog1Replace();
    void ReplaceDialog1ReplaceAll();

    // Navigator.
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    void navInsert();
    void navDelete();
    void navPost();
    void navCancel();
    void navRefresh();

    // Asks for a file, as the window's file dialogs do (tests replace it). Empty: cancelled.
    std::function<QString(const QString &title)> askOpenFileName;

    // The file dialogs start here (DataPath).
    QString dialogFolder() const { return m_dialogFolder; }
    Prompter &prompter() const { return m_prompter; }

    // After a restore replaced the tables under the window: the data set shown in the grid is
    // opened again (a table through OpenTableSafely, an SQL result by running it again).
    void reopenGridData();

    // Controls.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *Export1 = nullptr;
    QAction *Import1 = nullptr;
    QAction *NewSQLFile1 = nullptr;
    QAction *EditSQLFile1 = nullptr;
    QAction *OpenSQLFile1 = nullptr;
    QAction *ExecuteSQLFile1 = nullptr;
    QAction *Reindex1 = nullptr;
    QAction *Close1 = nullptr;
    QMenu *Search1 = nullptr;
    QAction *Find1 = nullptr;
    QAction *Replace1 = nullptr;
    QMenu *Records1 = nullptr;
    QAction *InsertRecord1 = nullptr;
    QAction *DeleteSelected1 = nullptr;
    QAction *DeleteAll1 = nullptr;
    QAction *BackupData1 = nullptr;
    QAction *RestoreData1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *DataManagerHelp1 = nullptr;
    QAction *DBEngineManual1 = nullptr;

    QToolBar *DBNavigator = nullptr;
    QAction *navFirstAction = nullptr;
    QAction *navPriorAction = nullptr;
    QAction *navNextAction = nullptr;
    QAction *navLastAction = nullptr;
    QAction *navInsertAction = nullptr;
    QAction *navDeleteAction = nullptr;
    QAction *navPostAction = nullptr;
    QAction *navCancelAction = nullptr;
    QAction *navRefreshAction = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QListWidget *lstTables = nullptr;
    DataGrid *grdDetail = nullptr;

    QDialog *FindDialog1 = nullptr;
    QLineEdit *edtFindText = nullptr;
    QCheckBox *chkMatchCase = nullptr;
    QRadioButton *rbUp = nullptr;
    QRadioButton *rbDown = nullptr;
    QDialog *ReplaceDialog1 = nullptr;
    QLineEdit *edtReplaceFind = nullptr;
    QLineEdit *edtReplaceWith = nullptr;

    // The editor of a field on a record page (nullptr when that page has none).
    QWidget *editorFor(int page, const QString &field) const;

    void done(int result) override;

    // Posts what is typed (an open cell, a record page's editor, the new row). False when that
    // failed and the user chose to mend it: the focus is on the field at fault.
    bool settleEdits();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createMenus();
    void createNavigator();
    void createPages();
    void createFindDialogs();
    void applyCommandStates();
    void applyNavigatorStates();
    // Shows `ds` (nullptr: nothing) in the grid, the record page and the navigator; `first`
    // moves it to its first row (the list step).
    void bind(DataSet *ds, bool first);
    void showCurrentRow();
    void enterPage(int page);
    // Posts what is typed; on a failure either asks whether to mend or discard it (`ask`), or
    // shows it. False: not posted, the focus on the field at fault.
    bool postTyped(bool ask);
    Table *tableOfChoice(int choice) const;
    Table *tableOfPage(int page) const;
    Table *openedTable(Table *table);
    void selectListRow(int choice);
    void selectPage(int page);
    // Asks for an SQL file and opens its statement into a result of its own; the window shows
    // nothing of it until it opened. False when cancelled or refused (shown).
    bool openSqlFile();
    void showSqlResult();
    void focusFault(const QString &field, const QModelIndex &cell, const QString &typed);
    int searchColumn() const;
    void finishClose();

    TConfig &m_config;
    TDM &m_dm;
    Prompter &m_prompter;
    DataManagerServices m_services;
    QString m_dialogFolder;
    int m_listChoice = 0;
    int m_lastPage = 0;
    bool m_closed = false;
    TableGridModel *m_model = nullptr;
    RecordPages *m_pages = nullptr;
    QMetaObject::Connection m_currentConnection;
    std::unique_ptr<Query> m_sqlQuery;
    GridSearch m_search;
};
