#include "data_manager/RecordCommands.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "common/WaitCursor.h"
#include "data/engine/DataSet.h"
#include "data/engine/EngineError.h"
#include "data/fDM.h"
#include "data_manager/TableGridModel.h"

namespace RecordCommands {

QString namedList(const QStringList &labels, int shown)
{
    // Questions are shown on one line: "; " between the rows.
    QStringList parts = labels.mid(0, shown);
    if (labels.size() > shown)
        parts << TranslateText(QStringLiteral("and %1 more")).arg(labels.size() - shown);
    return parts.join(QStringLiteral("; "));
}

namespace {

void sayNothingSelected(Prompter &prompter)
{
    prompter.information(
        TranslateText(QStringLiteral("No records are selected. Select records by checking to box "
                                     "to the left of the desired records.")));
}

void saySkipped(int skipped, Prompter &prompter)
{
    if (skipped > 0)
        prompter.information(TranslateText(QStringLiteral("%1 of the selected records had been "
                                                          "deleted by another user meanwhile; "
                                                          "they were skipped."))
                                 .arg(skipped));
}

} // namespace

void deleteSelected(TableGridModel &model, Prompter &prompter)
{
    DataSet *ds = model.dataSet();
    if (!ds || !ds->isOpen() || model.markedRefs().isEmpty()) {
        sayNothingSelected(prompter);
        return;
    }
    // The rows as they are now: another copy may have added or removed rows since they were
    // marked.
    try {
        ds->recordCount();
    } catch (const EngineError &e) {
        prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        return;
    }
    const QList<TableGridModel::RowRef> refs = model.markedRefs();
    QStringList labels;
    int gone = 0;
    for (const TableGridModel::RowRef &ref : refs) {
        const int row = model.rowOf(ref);
        if (row >= 0)
            labels << model.rowLabel(row);
        else
            ++gone;
    }
    if (labels.isEmpty()) {
        model.clearMarks();
        saySkipped(gone, prompter);
        return;
    }
    if (prompter.taskDialog(TranslateText(QStringLiteral("Confirm Delete")),
                            TranslateText(QStringLiteral("Delete selected records")),
                            TranslateText(QStringLiteral(
                                "Are you sure you want to delete the selected records??")) +
                                QLatin1Char(' ') + namedList(labels),
                            Prompter::Buttons::YesNo, Prompter::Icon::Question) == Prompter::No)
        return;
    const TableGridModel::DeleteResult result = model.deleteRowRefs(refs);
    saySkipped(result.skipped, prompter);
    if (ds->isOpen() && ds->recordCount() > 0)
        ds->first();
}

void deleteAll(TableGridModel &model, const QString &name, Prompter &prompter)
{
    if (prompter.taskDialog(
            TranslateText(QStringLiteral("Confirm Delete")),
            TranslateText(QStringLiteral("Delete all records")),
            TranslateText(QStringLiteral("Are you sure you want to delete all records in the")) +
                QLatin1Char(' ') + name + QLatin1Char(' ') +
                TranslateText(QStringLiteral("table?")),
            Prompter::Buttons::YesNo, Prompter::Icon::Question) == Prompter::No)
        return;
    TDM &dm = model.dataModule();
    dm.BackupData(true);
    DataSet *ds = model.dataSet();
    if (!ds || !ds->isOpen())
        return;
    WaitCursorGuard wait(dm.cursor());
    QList<TableGridModel::RowRef> refs;
    try {
        const int n = ds->recordCount();
        refs.reserve(n);
        for (int row = 0; row < n; ++row)
            refs << ds->rowRefAt(row);
    } catch (const EngineError &e) {
        prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        return;
    }
    // Rows another copy deleted meanwhile are already gone, as asked.
    model.deleteRowRefs(refs);
}

} // namespace RecordCommands
