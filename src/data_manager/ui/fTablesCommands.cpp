// The Data Manager's menu commands, the find and replace dialogs' steps and the navigator. Each
// acts on the data set shown (the editing state's) and posts what is typed before it starts.

#include "data_manager/ui/fTables.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/OpenTableSafely.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "data_manager/DataManagerLayout.h"
#include "data_manager/RecordCommands.h"
#include "data_manager/Reindex.h"
#include "data_manager/SqlFiles.h"
#include "data_manager/TableGridModel.h"
#include "data_manager/ui/DataGrid.h"
#include "data_manager/ui/RecordPages.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

using namespace DataManagerLayout;

QString TfrmTables::searchedField() const
{
    if (activePage() == DetailPage)
        return m_model->fieldName(grdDetail->selectedFieldColumn());
    return m_pages->focusedField();
}

int TfrmTables::searchColumn() const
{
    DataSet *ds = navigatorDataSet();
    const int f = ds && ds->isOpen() ? ds->fieldIndex(searchedField()) : -1;
    return f < 0 ? -1 : m_model->columnOfField(f);
}

// ---- File menu ----------------------------------------------------------------------------

void TfrmTables::Export1Click()
{
    if (m_services.exportToCsv && settleEdits())
        m_services.exportToCsv(*this);
}

void TfrmTables::Import1Click()
{
    if (m_services.importCsvFile && settleEdits())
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
    // The file first: cancelled or refused, the page, the list and the grid stay as they are.
    if (!settleEdits() || !openSqlFile())
        return;
    m_listChoice = SqlFileChoice;
    selectListRow(SqlFileChoice);
    selectPage(DetailPage);
    m_lastPage = DetailPage;
    m_pages->setBoundPage(DetailPage);
    applyCommandStates();
    showSqlResult();
}

void TfrmTables::ExecuteSQLFile1Click()
{
    if (!settleEdits())
        return;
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
    if (!SqlFiles::executeFile(m_dm, text, m_prompter))
        return;
    // What is shown is read again, so that it shows what the file did (an SQL result is run
    // again); the row shown stays the one it was.
    DataSet *ds = navigatorDataSet();
    if (!ds || !ds->isOpen())
        return;
    try {
        m_model->reload();
    } catch (const EngineError &e) {
        m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        if (m_sqlQuery && ds == m_sqlQuery.get()) {
            bind(nullptr, false);
            m_sqlQuery->close();
        }
    }
    m_pages->read();
}

void TfrmTables::Reindex1Click()
{
    if (!settleEdits())
        return;
    Table *table =
        activePage() == DetailPage ? tableOfChoice(m_listChoice) : tableOfPage(activePage());
    const bool shown = table && navigatorDataSet() == table;
    if (shown)
        bind(nullptr, false);
    ReindexTable(m_dm, table);
    if (shown)
        bind(table->isOpen() ? table : nullptr, false);
}

void TfrmTables::Close1Click()
{
    accept();
}

// ---- Search menu ------------------------------------------------------------------------------

void TfrmTables::Find1Click()
{
    m_search.restart();
    DataSet *ds = navigatorDataSet();
    if (!ds || !ds->isOpen() || !settleEdits())
        return;
    ds->first();
    ReplaceDialog1->hide();
    FindDialog1->show();
    FindDialog1->raise();
}

void TfrmTables::Replace1Click()
{
    m_search.restart();
    m_dm.BackupData(true);
    DataSet *ds = navigatorDataSet();
    if (!ds || !ds->isOpen() || !settleEdits())
        return;
    ds->first();
    FindDialog1->hide();
    ReplaceDialog1->show();
    ReplaceDialog1->raise();
}

void TfrmTables::FindDialog1Find()
{
    const int column = searchColumn();
    if (column < 0 || !settleEdits())
        return;
    m_search.findNext(*m_model, column, edtFindText->text(), rbDown->isChecked(),
                      chkMatchCase->isChecked(), m_prompter);
    showCurrentRow();
}

void TfrmTables::ReplaceDialog1Find()
{
    const int column = searchColumn();
    if (column < 0 || !Replace1->isEnabled() || !settleEdits())
        return;
    m_search.findNext(*m_model, column, edtReplaceFind->text(), true, false, m_prompter);
    showCurrentRow();
}

void TfrmTables::ReplaceDialog1Replace()
{
    const int column = searchColumn();
    if (column < 0 || !Replace1->isEnabled() || !settleEdits())
        return;
    m_search.replaceNext(*m_model, column, edtReplaceFind->text(), edtReplaceWith->text(),
                         m_prompter);
    showCurrentRow();
}

void TfrmTables::ReplaceDialog1ReplaceAll()
{
    const int column = searchColumn();
    if (column < 0 || !Replace1->isEnabled() || !settleEdits())
        return;
    m_search.replaceAll(*m_model, column, edtReplaceFind->text(), edtReplaceWith->text(),
                        m_prompter);
    showCurrentRow();
}

// ---- Records menu ------------------------------------------------------------------------------

void TfrmTables::InsertRecord1Click()
{
    navInsert();
}

void TfrmTables::DeleteSelected1Click()
{
    if (activePage() != DetailPage || !settleEdits())
        return;
    RecordCommands::deleteSelected(*m_model, m_prompter);
    showCurrentRow();
}

void TfrmTables::DeleteAll1Click()
{
    if (!settleEdits())
        return;
    const QString name = activePage() == DetailPage ? listChoices().at(m_listChoice).caption
                                                    : pages().at(activePage()).caption;
    RecordCommands::deleteAll(*m_model, name, m_prompter);
    m_pages->read(true);
}

void TfrmTables::BackupData1Click()
{
    if (m_services.backupData && settleEdits())
        m_services.backupData(*this);
}

void TfrmTables::RestoreData1Click()
{
    if (m_services.restoreData && settleEdits())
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
    // Escape takes back what is typed first (a new row, a record page's editor); only then does
    // it close the window.
    if (event->key() == Qt::Key_Escape && (m_model->hasInsertRow() || m_pages->hasPending())) {
        navCancel();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        if (m_services.showHelpTopic)
            m_services.showHelpTopic(HelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- navigator ---------------------------------------------------------------------------------

void TfrmTables::navFirst()
{
    DataSet *ds = navigatorDataSet();
    if (ds && ds->isOpen() && settleEdits())
        ds->first();
}

void TfrmTables::navPrior()
{
    DataSet *ds = navigatorDataSet();
    if (ds && ds->isOpen() && settleEdits())
        ds->prior();
}

void TfrmTables::navNext()
{
    DataSet *ds = navigatorDataSet();
    if (ds && ds->isOpen() && settleEdits() && ds->recNo() + 1 < ds->recordCount())
        ds->next();
}

void TfrmTables::navLast()
{
    DataSet *ds = navigatorDataSet();
    if (ds && ds->isOpen() && settleEdits())
        ds->last();
}

void TfrmTables::navInsert()
{
    DataSet *ds = navigatorDataSet();
    if (!ds || !ds->isOpen() || !ds->canModify() || !InsertRecord1->isEnabled() || !settleEdits())
        return;
    if (!m_model->insertRecord())
        return;
    if (activePage() == DetailPage) {
        grdDetail->setFocus();
        grdDetail->setCurrentIndex(m_model->index(m_model->insertRow(), 1));
    } else {
        m_pages->read(true);
    }
}

void TfrmTables::navDelete()
{
    DataSet *ds = navigatorDataSet();
    if (!ds || !ds->isOpen() || !ds->canModify())
        return;
    if (m_prompter.askYesNo(TranslateText(QStringLiteral("Delete record?")),
                            TranslateText(QStringLiteral("Confirmation"))) != Prompter::Yes)
        return;
    grdDetail->closeEditing(false);
    // The row shown: the grid's is the data set's current one, a record page's the one its
    // editors were filled from (held by identity, also when another copy deleted it since).
    const bool page = activePage() != DetailPage;
    if (page ? m_pages->showsNewRow() : m_model->hasInsertRow()) {
        m_model->cancelInsert();
    } else if (const DataSet::RowRef ref = page ? m_pages->shownRow() : ds->currentRowRef();
               !ref.isNull()) {
        if (m_model->deleteRowRefs({ref}).skipped > 0)
            m_prompter.information(TranslateText(
                QStringLiteral("The record had been deleted by another user meanwhile.")));
    }
    m_pages->read(true);
}

void TfrmTables::navPost()
{
    DataSet *ds = navigatorDataSet();
    if (ds && ds->isOpen())
        postTyped(false);
}

void TfrmTables::navCancel()
{
    DataSet *ds = navigatorDataSet();
    if (!ds || !ds->isOpen())
        return;
    // Everything not posted goes: an open cell, what a record page holds, the new row.
    grdDetail->closeEditing(false);
    m_model->cancelInsert();
    if (ds->state() != DataSet::State::Browse)
        ds->cancel();
    m_pages->read(true);
}

void TfrmTables::navRefresh()
{
    DataSet *ds = navigatorDataSet();
    if (!ds || !ds->isOpen() || !settleEdits())
        return;
    try {
        m_model->reload();
    } catch (const EngineError &e) {
        m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
    }
    m_pages->read(true);
}

void TfrmTables::reopenGridData()
{
    DataSet *ds = navigatorDataSet();
    if (!ds)
        return;
    bind(nullptr, false);
    if (auto *table = qobject_cast<Table *>(ds)) {
        OpenTableSafely(*table, m_prompter);
    } else if (auto *query = qobject_cast<Query *>(ds)) {
        try {
            query->openReadOnly(); // an SQL file's result, run as it was opened
        } catch (const EngineError &e) {
            m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
            query->close();
        }
    }
    bind(ds->isOpen() ? ds : nullptr, true);
}
