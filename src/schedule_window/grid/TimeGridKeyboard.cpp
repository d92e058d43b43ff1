// The time grid's keyboard and wheel: the arrow keys move the selection between items and cells,
// Ctrl+Shift with an arrow moves the selected item as a drag would, Enter or F2 opens it, Delete
// asks to delete it and the Menu key opens its menu; Escape gives up a drag. The wheel scrolls,
// and with Ctrl asks for a zoom.
#include "schedule_window/grid/TimeGrid.h"

#include "schedule_window/grid/GridAccessible.h"
#include "schedule_window/grid/SmoothScroller.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWheelEvent>

using GridNavigation::Step;

GridNavigation::Selection TimeGrid::currentSelection() const
{
    return {selectedItem(), selectedItem() >= 0 ? GridCell() : m_scene.selectedCell};
}

void TimeGrid::moveSelection(Step step, int rows)
{
    GridNavigation::Selection from = currentSelection();
    if (!from.isValid()) {
        // Nothing chosen yet: the first cell in view.
        const int row = qMax(m_geometry.axis().firstRow(), firstVisibleRow());
        const int position = qMax(0, m_geometry.positionNear(m_geometry.cellArea().topLeft()));
        setSelectedCell({position, qMin(row, m_geometry.axis().lastRow())});
        showSelection();
        tellScreenReader();
        return;
    }
    const GridNavigation::Selection to =
        GridNavigation::step(m_geometry, boxes(), from, step, rows);
    if (to == from)
        return;
    if (to.item >= 0)
        selectItem(to.item, true);
    else {
        selectItem(-1, true);
        selectCell(to.cell);
    }
    showSelection();
    tellScreenReader();
    const int row = GridNavigation::rowOf(m_geometry, boxes(), to);
    Q_EMIT selectionMoved(to.item,
                          to.item >= 0 ? m_scene.items[to.item].position : to.cell.position, row);
}

void TimeGrid::moveSelectedItem(int rows, int positions)
{
    // The same gesture as the mouse's: only a movable item moves, and the owner decides.
    const int index = selectedItem();
    if (index < 0 || !m_scene.items[index].movable)
        return;
    TimeGridHits::ItemDrag drag(TimeGridHits::ItemDrag::Kind::Move, boxes()[index], 0);
    drag.step(m_geometry, rows, positions);
    if (!drag.moved())
        return;
    Q_EMIT itemMoving(index, drag.toBegin(), drag.toEnd(), drag.toPosition());
    Q_EMIT itemMoved(index, drag.fromBegin(), drag.fromEnd(), drag.fromPosition(), drag.toBegin(),
                     drag.toEnd(), drag.toPosition());
    showSelection();
}

void TimeGrid::activateSelection()
{
    const int item = selectedItem();
    if (item >= 0) {
        Q_EMIT itemActivated(item);
        return;
    }
    const GridCell c = m_scene.selectedCell;
    if (c.isValid())
        Q_EMIT cellActivated(c.position, c.row,
                             viewport()->mapToGlobal(cellRect(c.position, c.row).center()));
}

void TimeGrid::tellScreenReader()
{
    if (hasFocus())
        GridAccessible::focusMoved(this);
}

void TimeGrid::keyPressEvent(QKeyEvent *event)
{
    if (m_drag.gesture != Gesture::None) {
        if (event->key() == Qt::Key_Escape) {
            if (m_drag.gesture == Gesture::Pressed)
                m_drag = Drag();
            else
                finishGesture(true);
        }
        event->accept(); // nothing else happens in the middle of a drag
        return;
    }
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool across = m_geometry.timeRunsAcross();
    // Arrow keys as steps along time and across the positions.
    int alongTime = 0, alongPositions = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        (across ? alongPositions : alongTime) = -1;
        break;
    case Qt::Key_Down:
        (across ? alongPositions : alongTime) = 1;
        break;
    case Qt::Key_Left:
        (across ? alongTime : alongPositions) = -1;
        break;
    case Qt::Key_Right:
        (across ? alongTime : alongPositions) = 1;
        break;
    default:
        break;
    }
    if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        // The menu key's other key, as on Windows and in the desktops.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    if (alongTime != 0 || alongPositions != 0) {
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            moveSelectedItem(alongTime, alongPositions);
        } else if (mods == Qt::NoModifier) {
            if (alongTime != 0)
                moveSelection(alongTime < 0 ? Step::Earlier : Step::Later);
            else
                moveSelection(alongPositions < 0 ? Step::PreviousPosition : Step::NextPosition);
        } else {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        event->accept();
        return;
    }
    if (mods == Qt::NoModifier) {
        const int page = qMax(1, visibleRowCount() - 1);
        switch (event->key()) {
        case Qt::Key_PageUp:
            moveSelection(Step::Earlier, page);
            event->accept();
            return;
        case Qt::Key_PageDown:
            moveSelection(Step::Later, page);
            event->accept();
            return;
        case Qt::Key_Home:
            moveSelection(Step::FirstRow);
            event->accept();
            return;
        case Qt::Key_End:
            moveSelection(Step::LastRow);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            activateSelection();
            event->accept();
            return;
        case Qt::Key_Delete:
            if (selectedItem() >= 0)
                Q_EMIT itemDeleteRequested(selectedItem());
            event->accept();
            return;
        default:
            break;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TimeGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // With the focus here there is always something chosen for the keys to start from; a mouse
    // press chooses for itself.
    const Qt::FocusReason reason = event->reason();
    if (!currentSelection().isValid() && reason != Qt::MouseFocusReason &&
        reason != Qt::PopupFocusReason)
        moveSelection(Step::Earlier);
    tellScreenReader();
}

void TimeGrid::focusOutEvent(QFocusEvent *event)
{
    if (m_drag.gesture != Gesture::None && m_drag.gesture != Gesture::Pressed)
        finishGesture(true);
    QAbstractScrollArea::focusOutEvent(event);
}

void TimeGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // Mouse right-clicks are reported on the press; this is the keyboard's menu key.
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    const int item = selectedItem();
    if (item >= 0) {
        Q_EMIT itemRightClicked(item, viewport()->mapToGlobal(itemRect(item).center()));
    } else if (m_scene.selectedCell.isValid()) {
        const GridCell c = m_scene.selectedCell;
        Q_EMIT cellRightClicked(c.position, c.row,
                                viewport()->mapToGlobal(cellRect(c.position, c.row).center()));
    }
}

void TimeGrid::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = m_wheelZoom.add(event->angleDelta().y());
        if (steps != 0)
            Q_EMIT zoomRequested(steps, event->position().toPoint());
        event->accept();
        return;
    }
    m_wheelZoom.reset();
    m_scroller->handle(event);
}
