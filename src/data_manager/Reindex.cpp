/*
 * Repairs and optimises one table under exclusive access, then reopens it normally after success
 * and engine error alike.
 */
#include "data_manager/Reindex.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/OpenTableSafely.h"
#include "data/engine/Database.h"
#include "data/engine/EngineError.h"
#include "data/engine/Table.h"
#include "data/fDM.h"

#include <QDir>

bool ReindexTable(TDM &dm, Table *table)
{
    if (!table) {
        dm.prompter().information(QStringLiteral("Cannot re-index this dataset."));
        return false;
    }
    bool ok = false;
    {
        // The normal opening has to end before the table can be opened exclusively.
        table->close();
        WaitCursorGuard wait(dm.cursor());
        const QString temp = dm.DB.tempFolder();
        try {
            table->openExclusive();
            // The temporary folder is the data folder only during the repair. Both outcomes put
            // the earlier one back, with the system's temporary path in place of an empty setting.
            dm.DB.setTempFolder(dm.DB.folder());
            table->repair();
            table->optimise();
            dm.DB.setTempFolder(temp.isEmpty() ? QDir::tempPath() : temp);
            ok = true;
        } catch (const EngineError &e) {
            dm.DB.setTempFolder(temp.isEmpty() ? QDir::tempPath() : temp);
            if (e.code() == EngineCode::AccessDenied) {
                dm.prompter().information(TranslateText(QStringLiteral(
                    "Re-index failed: To re-index this table no one else can have it open. You "
                    "must also have write access to the data folder.")));
            } else {
                dm.prompter().information(
                    QStringLiteral("Error: \"%1\" \"%2\"").arg(e.code()).arg(e.message()));
            }
        }
        // Ends the exclusive opening before the normal one below; leaving the block also ends the
        // wait cursor before the success message.
        table->close();
    }
    OpenTableSafely(*table, dm.prompter());
    if (ok)
        dm.prompter().information(TranslateText(QStringLiteral("Re-Indexing successful.")));
    return ok;
}
