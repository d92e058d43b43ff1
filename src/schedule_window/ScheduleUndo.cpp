#include "schedule_window/ScheduleUndo.h"

#include "common/Prompter.h"
#include "common/WaitCursor.h"
#include "data/engine/EngineError.h"
#include "data/fDM.h"

#include <QUndoStack>

ScheduleEditCommand::ScheduleEditCommand(TDM &dm, EditRecord record, std::function<void()> refill)
    : QUndoCommand(record.text), m_dm(&dm), m_rewrites(dm.scheduleRewrites()),
      m_record(std::move(record)), m_refill(std::move(refill))
{
}

void ScheduleEditCommand::undo()
{
    replay(true);
}

void ScheduleEditCommand::redo()
{
    // The push: the edit has just been written.
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    replay(false);
}

void ScheduleEditCommand::replay(bool backwards)
{
    if (!m_dm) {
        setObsolete(true);
        return;
    }
    TDM &dm = *m_dm;
    // Rows written since without a record (the assign command, say) may stand where this edit
    // would put its own: the rows it checks cannot show that.
    EditRecords::Applied applied = EditRecords::Applied::Changed;
    if (dm.scheduleRewrites() == m_rewrites) {
        applied = EditRecords::Applied::Abandoned;
        try {
            WaitCursorGuard wait(dm.cursor());
            applied = backwards ? EditRecords::undo(dm, m_record) : EditRecords::redo(dm, m_record);
        } catch (const EngineError &e) {
            dm.prompter().error(e.message());
        }
    }
    if (applied == EditRecords::Applied::Changed)
        dm.prompter().information(EditRecords::conflictMessage());
    // The stack has moved past this edit whatever happened; one that did not replay cannot stay
    // on it, or the next step would start from rows that are not there.
    if (applied != EditRecords::Applied::Done)
        setObsolete(true);
    if (m_refill)
        m_refill();
}

void pushScheduleEdit(QUndoStack &stack, TDM &dm, const EditRecord &record,
                      const std::function<void()> &refill)
{
    if (record.isEmpty())
        return;
    stack.push(new ScheduleEditCommand(dm, record, refill));
}

void clearOnScheduleRewrite(QUndoStack &stack, TDM &dm)
{
    QObject::connect(&dm, &TDM::scheduleRewritten, &stack, &QUndoStack::clear,
                     Qt::UniqueConnection);
}
