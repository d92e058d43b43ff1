#pragma once

#include "schedule_window/logic/EditRecord.h"

#include <QPointer>
#include <QUndoCommand>

#include <functional>

class QUndoStack;
class TDM;

// One edit of the schedule made in the schedule window, on the window's undo stack. The edit is
// already in the tables when it is pushed, so the stack's first redo does nothing; later undo and
// redo put the recorded rows back (EditRecords) and refill the view. An edit that can no longer
// be taken back or made again (the rows changed since, a write no undo stack records has been
// made since (TDM::noteScheduleRewritten), or the database failed) says so and leaves the stack,
// as does one whose data module has gone.
class ScheduleEditCommand : public QUndoCommand
{
public:
    ScheduleEditCommand(TDM &dm, EditRecord record, std::function<void()> refill);

    void undo() override;
    void redo() override;

    const EditRecord &record() const { return m_record; }

private:
    void replay(bool backwards);

    QPointer<TDM> m_dm;
    quint64 m_rewrites; // the data module's count of unrecorded writes when the edit was made
    EditRecord m_record;
    std::function<void()> m_refill;
    bool m_pushed = false;
};

// Pushes an edit that has been written; an edit that wrote nothing is not pushed.
void pushScheduleEdit(QUndoStack &stack, TDM &dm, const EditRecord &record,
                      const std::function<void()> &refill);

// Empties the stack whenever the data module reports a write that no undo stack records, so that
// its commands are not offered for edits that can no longer be taken back.
void clearOnScheduleRewrite(QUndoStack &stack, TDM &dm);
