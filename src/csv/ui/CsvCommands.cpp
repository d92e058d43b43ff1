/*
 * Carries out the two CSV menu commands: one asks for a file name and exports a data set, the
 * other runs the import wizard and returns its result code.
 */
#include "csv/ui/CsvCommands.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "csv/CsvExport.h"
#include "csv/ui/fImportCsv.h"
#include "data/engine/EngineError.h"

#include <QDir>
#include <QFileDialog>

bool ExportTableToCsv(QWidget *parent, DataSet &dataSet, const QString &proposedName,
                      const QString &dataPath, Prompter &prompter)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({TranslateText(QStringLiteral("CSV Files (*.CSV *.csv)")),
                           TranslateText(QStringLiteral("Text Files (*.TXT *.txt)")),
                           TranslateText(QStringLiteral("All Files (*)"))});
    dialog.setDefaultSuffix(QStringLiteral("CSV"));
    dialog.setDirectory(dataPath);
    dialog.selectFile(proposedName);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    try {
        // An EngineError is shown to the user and becomes false, the same result as a cancelled
        // dialog; other exceptions pass to the caller.
        ExportDataSetToCsv(dataSet, dialog.selectedFiles().first());
    } catch (const EngineError &e) {
        prompter.error(e.message(), QStringLiteral("Error"));
        return false;
    }
    return true;
}

int RunImportCsvWizard(QWidget *parent, const QString &tableName, Database &db, Prompter &prompter)
{
    // The wizard lives on the stack and is gone when this function returns, so the result code is
    // what remains.
    TfrmImportCSV wizard(db, prompter, parent);
    wizard.setTableName(tableName);
    return wizard.run();
}
