/*
 * Puts the user-facing step in front of the data layer's backup and restore: a backup is handed
 * straight on, while a restore first asks for one archive and passes its path to RestoreData().
 */
#include "data/ui/BackupRestoreUi.h"

#include "common/Translate.h"
#include "data/fDM.h"
#include "settings/Config.h"

#include <QDir>
#include <QFileDialog>

bool BackupDataCommand(QWidget *parent, TDM &dm)
{
    Q_UNUSED(parent);
    return dm.BackupData(false);
}

RestoreResult RestoreDataCommand(QWidget *parent, TDM &dm)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    // Names are matched with case on this system, so both spellings of the extension count.
    dialog.setNameFilters(
        {TranslateText(QStringLiteral("ZIP Files")) + QStringLiteral(" (*.zip *.ZIP)"),
         TranslateText(QStringLiteral("All Files")) + QStringLiteral(" (*)")});
    dialog.setDirectory(dm.config().DataPath + QStringLiteral("Backup"));
    // Accepting with nothing selected counts as a cancel too, so constFirst() below is reached
    // only with a non-empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        RestoreResult r;
        r.outcome = RestoreResult::Outcome::Declined;
        return r;
    }
    return RestoreData(dm, dialog.selectedFiles().constFirst());
}
