/*
 * Fills the empty hooks of the Data Manager with CSV export and import, backup and restore. The
 * hooks are lambdas that get the window only when they run: export and import start from what its
 * navigator shows at that moment, backup and restore from the data module. All but the export hold
 * the data module by reference, so it must outlive the services object and its copies.
 */
#include "schedule_window/DataManagerCommands.h"

#include "csv/ui/CsvCommands.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "data/ui/BackupRestoreUi.h"
#include "data_manager/ui/fTables.h"

void AddDataManagerCommands(DataManagerServices &services, TDM &dm)
{
    if (!services.exportToCsv) {
        services.exportToCsv = [](TfrmTables &window) {
            DataSet *ds = window.navigatorDataSet();
            if (!ds || !ds->isOpen())
                return;
            // The proposed name is the data set's own: the table's, or that of the SQL result.
            const Table *table = window.navigatorTable();
            const QString proposed =
                table ? QStringLiteral("tbl") + table->tableName() : QStringLiteral("qry1");
            ExportTableToCsv(&window, *ds, proposed, window.dialogFolder(), window.prompter());
        };
    }
    if (!services.importCsvFile) {
        services.importCsvFile = [&dm](TfrmTables &window) {
            const Table *table = window.navigatorTable();
            const int result = RunImportCsvWizard(&window, table ? table->tableName() : QString(),
                                                  dm.DB, window.prompter());
            // The rows it added may belong to the schedule the main window shows.
            if (result == QDialog::Accepted)
                dm.noteScheduleRewritten();
        };
    }
    if (!services.backupData)
        services.backupData = [&dm](TfrmTables &window) { BackupDataCommand(&window, dm); };
    if (!services.restoreData) {
        services.restoreData = [&dm](TfrmTables &window) {
            // The grid is reopened whatever became of the restore, as its outcome is not looked at
            // here.
            RestoreDataCommand(&window, dm);
            window.reopenGridData();
        };
    }
}
