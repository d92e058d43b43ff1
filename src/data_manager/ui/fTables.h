#pragma once

#include "data/engine/DataSet.h"
#include "data_manager/GridSearch.h"
#include "data_manager/ui/DataManagerServices.h"

#include <QDialog>
#include <QPointer>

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
class TConfig;
class TDM;
class Table;
class TableGridModel;

// "Data Manager": every table of the database in a grid (the Detail page, with the list "Select
// Data to View") or one record at a time (a page per table), with a navigator, Find and Replace,
// inserting and deleting, re-indexing and SQL files. It works only through the data module: its
// table objects carry the cascades, row locks and edit-error answers, and every write reports
// itself to TDM::noteScheduleRewritten() so that the schedule window's undo list cannot step
// over it.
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
    DataSet *navigatorDataSet() const { return m_navDs; }
    TableGridModel *gridModel() const { return m_gridModel; }
    TableGridModel *navigatorModel() const { return m_navModel; }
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct PageEditor;
    void createMenus();
    void createNavigator();
    void createPages();
    void createFindDialogs();
    QWidget *createRecordPage(int page);
    void applyCommandStates();
    void bindNavigator(DataSet *ds);
    void bindGrid(DataSet *ds);
    Table *tableByName(const QString &name) const;
    Table *tableOfChoice(int choice) const;
    Table *tableOfPage(int page) const;
    bool openSqlFileStep();
    void readEditors();
    void writeEditor(const PageEditor &editor, const QVariant &value);
    void fillLookup(const PageEditor &editor);
    void chooseColor(const PageEditor &editor);
    void chooseDays(const PageEditor &editor);
    void moveNavigatorTo(int row);
    int navigatorRow() const;
    void readSearchedField(const QString &field);
    QString rowText(int row, const QString &field) const;
    void noteWrite();
    void finishClose();

    TConfig &m_config;
    TDM &m_dm;
    Prompter &m_prompter;
    DataManagerServices m_services;
    QString m_dialogFolder;
    int m_listChoice = 0;
    int m_lastPage = 0;
    bool m_closed = false;
    QPointer<DataSet> m_navDs;
    TableGridModel *m_gridModel = nullptr;
    TableGridModel *m_navModel = nullptr;
    std::unique_ptr<Query> m_sqlQuery;
    bool m_sqlShown = false;
    GridSearch m_search;
    QString m_focusedField; // the record page field last focused
    QList<std::shared_ptr<PageEditor>> m_editors;
};
