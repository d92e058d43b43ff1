// The time grid's mouse: hover, selection, right-clicks, and the gestures that drag an item to
// another place or size it by an edge (reported as intents; the owner decides), with scrolling
// while the mouse waits near the cells' edge, and the items' tool tips.
#include "schedule_window/grid/TimeGrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

using TimeGridHits::ItemDrag;

namespace {
constexpr int kAutoScrollZone = 28; // pixels near the cells' edge that scroll while dragging
} // namespace

TimeGridHits::Part TimeGrid::partAt(int index, const QPoint &point) const
{
    return TimeGridHits::partAt(itemRect(index), m_geometry.timeRunsAcross(),
                                m_scene.items[index].sizable, point);
}

void TimeGrid::updateHover(const QPoint &point)
{
    const int item = itemAt(point);
    const GridCell cell = item < 0 ? cellAt(point) : GridCell();
    if (item != m_scene.hoverItem || cell != m_scene.hoverCell) {
        m_scene.hoverItem = item;
        m_scene.hoverCell = cell;
        viewport()->update();
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (item >= 0) {
        const TimeGridHits::Part part = partAt(item, point);
        if (part != TimeGridHits::Part::Body)
            shape = m_geometry.timeRunsAcross() ? Qt::SizeHorCursor : Qt::SizeVerCursor;
        else if (m_scene.items[item].movable)
            shape = Qt::OpenHandCursor;
    }
    viewport()->setCursor(shape);
}

void TimeGrid::mousePressEvent(QMouseEvent *event)
{
    if (m_drag.gesture == Gesture::Moving || m_drag.gesture == Gesture::Sizing)
        return;
    const QPoint point = event->position().toPoint();
    const GridCell cell = cellAt(point);
    int item = itemAt(point);
    Q_EMIT mousePressed(cell.position, cell.row, event->button(), item);
    if (item >= itemCount()) // the owner refilled the grid meanwhile
        item = itemAt(point);

    if (event->button() == Qt::LeftButton) {
        selectCell(item < 0 ? cell : GridCell());
        selectItem(item, true);
        if (item >= 0 && item < itemCount()) {
            m_drag = Drag();
            m_drag.gesture = Gesture::Pressed;
            m_drag.item = item;
            m_drag.part = partAt(item, point);
            m_drag.pressPoint = m_drag.lastPoint = point;
        }
    } else if (event->button() == Qt::RightButton) {
        if (item >= 0) {
            selectItem(item, true);
            Q_EMIT itemRightClicked(item, event->globalPosition().toPoint());
        } else if (cell.isValid()) {
            selectCell(cell);
            selectItem(-1, true);
            Q_EMIT cellRightClicked(cell.position, cell.row, event->globalPosition().toPoint());
        }
    }
    viewport()->update();
}

void TimeGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click on an item opens it, as Enter does.
    const int item = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && item >= 0) {
        m_drag = Drag();
        selectItem(item, true);
        Q_EMIT itemActivated(item);
        return;
    }
    mousePressEvent(event);
}

void TimeGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    m_drag.lastPoint = point;
    switch (m_drag.gesture) {
    case Gesture::None:
        updateHover(point);
        break;
    case Gesture::Pressed:
        if ((point - m_drag.pressPoint).manhattanLength() >= QApplication::startDragDistance())
            startGesture(point);
        break;
    default:
        updateGesture(point);
        break;
    }
}

void TimeGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_drag.gesture == Gesture::Pressed)
        m_drag = Drag();
    else if (m_drag.gesture != Gesture::None)
        finishGesture(false);
    updateHover(event->position().toPoint());
}

void TimeGrid::startGesture(const QPoint &point)
{
    const int index = m_drag.item;
    if (index < 0 || index >= itemCount()) {
        m_drag = Drag();
        return;
    }
    const TimeGridItem &item = m_scene.items[index];
    ItemDrag::Kind kind = ItemDrag::Kind::Move;
    if (m_drag.part == TimeGridHits::Part::BeginEdge && item.sizable)
        kind = ItemDrag::Kind::SizeBegin;
    else if (m_drag.part == TimeGridHits::Part::EndEdge && item.sizable)
        kind = ItemDrag::Kind::SizeEnd;
    else if (!item.movable) {
        m_drag = Drag();
        return;
    }
    m_drag.gesture = kind == ItemDrag::Kind::Move ? Gesture::Moving : Gesture::Sizing;
    m_drag.target = ItemDrag(kind, boxes()[index], m_geometry.rowAt(m_drag.pressPoint));
    m_scene.ghostItem = index;
    m_scene.hoverItem = -1;
    m_scene.hoverCell = GridCell();
    if (m_drag.gesture == Gesture::Moving) {
        viewport()->setCursor(Qt::ClosedHandCursor);
        const ItemDrag &t = m_drag.target;
        Q_EMIT itemMoving(index, t.toBegin(), t.toEnd(), t.toPosition());
    }
    updateGesture(point);
}

void TimeGrid::showGhost()
{
    const ItemDrag &t = m_drag.target;
    m_scene.ghostPosition = t.ghostPosition();
    m_scene.ghostBegin = t.ghostBegin();
    m_scene.ghostEnd = t.ghostEnd();
    viewport()->update();
}

void TimeGrid::updateGesture(const QPoint &point)
{
    if (m_drag.item < 0 || m_drag.item >= itemCount())
        return;
    ItemDrag &t = m_drag.target;
    const int oldBegin = t.toBegin(), oldEnd = t.toEnd(), oldPos = t.toPosition();
    t.follow(m_geometry, point);
    showGhost();

    // Scroll while the mouse waits near the cells' edge.
    const QRect area = m_geometry.cellArea();
    const bool nearEdge =
        !area.adjusted(kAutoScrollZone, kAutoScrollZone, -kAutoScrollZone, -kAutoScrollZone)
             .contains(point);
    if (nearEdge && !m_autoScrollTimer->isActive())
        m_autoScrollTimer->start();
    else if (!nearEdge)
        m_autoScrollTimer->stop();

    if (m_drag.gesture == Gesture::Moving &&
        (t.toBegin() != oldBegin || t.toEnd() != oldEnd || t.toPosition() != oldPos))
        Q_EMIT itemMoving(m_drag.item, t.toBegin(), t.toEnd(), t.toPosition());
}

void TimeGrid::autoScroll()
{
    if (m_drag.gesture == Gesture::None || m_drag.gesture == Gesture::Pressed) {
        m_autoScrollTimer->stop();
        return;
    }
    const QRect area = m_geometry.cellArea();
    const QPoint p = m_drag.lastPoint;
    auto speed = [](int distanceIn) { return qBound(2, (kAutoScrollZone - distanceIn) / 2, 24); };
    int dx = 0, dy = 0;
    if (p.x() < area.left() + kAutoScrollZone)
        dx = -speed(p.x() - area.left());
    else if (p.x() > area.right() - kAutoScrollZone)
        dx = speed(area.right() - p.x());
    if (p.y() < area.top() + kAutoScrollZone)
        dy = -speed(p.y() - area.top());
    else if (p.y() > area.bottom() - kAutoScrollZone)
        dy = speed(area.bottom() - p.y());
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    updateGesture(p);
}

void TimeGrid::finishGesture(bool cancelled)
{
    // Reset first: the owner may refill the grid from within the signal.
    const Drag d = m_drag;
    m_drag = Drag();
    m_scene.ghostItem = -1;
    m_autoScrollTimer->stop();
    viewport()->unsetCursor();
    viewport()->update();
    const ItemDrag &t = d.target;
    const int toBegin = cancelled ? t.fromBegin() : t.toBegin();
    const int toEnd = cancelled ? t.fromEnd() : t.toEnd();
    const int toPos = cancelled ? t.fromPosition() : t.toPosition();
    if (d.gesture == Gesture::Moving)
        Q_EMIT itemMoved(d.item, t.fromBegin(), t.fromEnd(), t.fromPosition(), toBegin, toEnd,
                         toPos);
    else if (d.gesture == Gesture::Sizing)
        Q_EMIT itemSized(d.item, t.fromPosition(), t.fromBegin(), t.fromEnd(), toBegin, toEnd);
}

QString TimeGrid::toolTipFor(int index) const
{
    const TimeGridItem &item = m_scene.items[index];
    const QString format = m_scene.use24Hour ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP");
    QStringList lines = item.toolTip.isEmpty() ? item.textLines : QStringList{item.toolTip};
    lines.append(item.start.toString(format) + QStringLiteral(" \u2013 ") +
                 item.end.toString(format));
    return lines.join(QLatin1Char('\n'));
}

bool TimeGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int item = m_drag.gesture == Gesture::None ? itemAt(help->pos()) : -1;
        if (item >= 0)
            QToolTip::showText(help->globalPos(), toolTipFor(item), viewport(), itemRect(item));
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::Leave && m_drag.gesture == Gesture::None) {
        m_scene.hoverItem = -1;
        m_scene.hoverCell = GridCell();
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}
