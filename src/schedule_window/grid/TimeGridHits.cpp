#include "schedule_window/grid/TimeGridHits.h"

#include <QtMath>

namespace TimeGridHits {

namespace {
constexpr int kEdgeZone = 5; // pixels at an item's ends that size it
} // namespace

int beginRow(const ItemBox &box)
{
    return int(qFloor(box.beginRow + 1e-9));
}

int endRow(const ItemBox &box)
{
    return qMax(beginRow(box), int(qCeil(box.endRow - 1e-9)));
}

int itemAt(const TimeGridGeometry &geometry, const QVector<ItemBox> &boxes, int selected,
           const QPoint &point)
{
    if (!geometry.rowsArea().contains(point))
        return -1;
    int found = -1;
    for (int i = int(boxes.size()) - 1; i >= 0; --i) {
        if (!geometry.itemRect(boxes[i]).contains(point))
            continue;
        if (i == selected)
            return i;
        if (found < 0)
            found = i;
    }
    return found;
}

Part partAt(const QRect &r, bool timeRunsAcross, bool sizable, const QPoint &point)
{
    const int length = timeRunsAcross ? r.width() : r.height();
    const int zone = qMin(kEdgeZone, length / 4);
    if (zone <= 0 || !sizable)
        return Part::Body;
    const int at = timeRunsAcross ? point.x() : point.y();
    const int begin = timeRunsAcross ? r.left() : r.top();
    const int end = timeRunsAcross ? r.right() : r.bottom();
    if (at - begin < zone)
        return Part::BeginEdge;
    if (end - at < zone)
        return Part::EndEdge;
    return Part::Body;
}

ItemDrag::ItemDrag(Kind kind, const ItemBox &box, int pressRow)
    : m_kind(kind), m_box(box), m_pressRow(pressRow), m_fromBegin(beginRow(box)),
      m_fromEnd(endRow(box)), m_fromPos(box.position), m_toBegin(m_fromBegin), m_toEnd(m_fromEnd),
      m_toPos(m_fromPos)
{
}

double ItemDrag::ghostBegin() const
{
    switch (m_kind) {
    case Kind::Move:
        return m_box.beginRow + (m_toBegin - m_fromBegin);
    case Kind::SizeBegin:
        return m_toBegin;
    case Kind::SizeEnd:
        break;
    }
    return m_box.beginRow;
}

double ItemDrag::ghostEnd() const
{
    switch (m_kind) {
    case Kind::Move:
        return m_box.endRow + (m_toBegin - m_fromBegin);
    case Kind::SizeEnd:
        return m_toEnd;
    case Kind::SizeBegin:
        break;
    }
    return m_box.endRow;
}

void ItemDrag::moveTo(const TimeGridGeometry &geometry, int begin, int position)
{
    const TimeAxis &axis = geometry.axis();
    const int length = m_fromEnd - m_fromBegin;
    const int lo = qMin(axis.firstRow(), m_fromBegin);
    const int hi = qMax(axis.lastRow() + 1 - length, m_fromBegin);
    m_toBegin = qBound(lo, begin, hi);
    m_toEnd = m_toBegin + length;
    m_toPos = position >= 0 ? position : m_fromPos;
}

void ItemDrag::follow(const TimeGridGeometry &geometry, const QPoint &point)
{
    const TimeAxis &axis = geometry.axis();
    switch (m_kind) {
    case Kind::Move:
        moveTo(geometry, m_fromBegin + geometry.rowAt(point) - m_pressRow,
               geometry.positionNear(point));
        break;
    case Kind::SizeEnd:
        m_toEnd = qBound(m_fromBegin + 1, geometry.rowBoundaryNear(point),
                         qMax(axis.lastRow() + 1, m_fromEnd));
        break;
    case Kind::SizeBegin:
        m_toBegin = qBound(qMin(axis.firstRow(), m_fromBegin), geometry.rowBoundaryNear(point),
                           m_fromEnd - 1);
        break;
    }
}

void ItemDrag::step(const TimeGridGeometry &geometry, int rows, int positions)
{
    const int count = geometry.positions().count();
    const int position = count > 0 ? qBound(0, m_fromPos + positions, count - 1) : m_fromPos;
    moveTo(geometry, m_fromBegin + rows, position);
}

} // namespace TimeGridHits
