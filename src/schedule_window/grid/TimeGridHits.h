#pragma once

#include "schedule_window/grid/TimeGridGeometry.h"

#include <QPoint>
#include <QRect>
#include <QVector>

// The time grid's hit tests and drag targets, worked out from its geometry and the laid-out
// items alone: which item lies under a point and which part of it, and where an item being
// dragged (by the mouse, or moved by the keyboard) would land.
namespace TimeGridHits {

// The rows an item covers: the row its start lies in, and the row at whose top it ends (never
// before the first).
int beginRow(const ItemBox &box);
int endRow(const ItemBox &box);

// The topmost item under the point: the selected one first (it is drawn above the rest), then
// later items above earlier ones. -1 when none, and off the rows.
int itemAt(const TimeGridGeometry &geometry, const QVector<ItemBox> &boxes, int selected,
           const QPoint &point);

enum class Part { Body, BeginEdge, EndEdge };

// The part of an item the point is in. Only a sizable item long enough for them has edges: a
// few pixels at each end, never more than a quarter of its length.
Part partAt(const QRect &itemRect, bool timeRunsAcross, bool sizable, const QPoint &point);

// Where an item being dragged lands. A move keeps the item's length in whole rows and never
// leaves the shown rows unless the item already lay outside them; sizing keeps at least one row.
class ItemDrag
{
public:
    enum class Kind { Move, SizeBegin, SizeEnd };

    ItemDrag() = default;
    // `pressRow` is the row the mouse was pressed in (a move follows its distance from there).
    ItemDrag(Kind kind, const ItemBox &box, int pressRow);

    Kind kind() const { return m_kind; }
    int fromBegin() const { return m_fromBegin; }
    int fromEnd() const { return m_fromEnd; }
    int fromPosition() const { return m_fromPos; }
    int toBegin() const { return m_toBegin; }
    int toEnd() const { return m_toEnd; }
    int toPosition() const { return m_toPos; }
    bool moved() const
    {
        return m_toBegin != m_fromBegin || m_toEnd != m_fromEnd || m_toPos != m_fromPos;
    }
    // Where the outline of the landing item is drawn: its position and its rows with fractions.
    int ghostPosition() const { return m_toPos; }
    double ghostBegin() const;
    double ghostEnd() const;

    // The landing place for the mouse at `point`.
    void follow(const TimeGridGeometry &geometry, const QPoint &point);
    // A move by whole rows and positions from where the item lies (the keyboard's move), within
    // the same limits as the mouse's.
    void step(const TimeGridGeometry &geometry, int rows, int positions);

private:
    void moveTo(const TimeGridGeometry &geometry, int begin, int position);

    Kind m_kind = Kind::Move;
    ItemBox m_box;
    int m_pressRow = 0;
    int m_fromBegin = 0;
    int m_fromEnd = 0;
    int m_fromPos = 0;
    int m_toBegin = 0;
    int m_toEnd = 0;
    int m_toPos = 0;
};

} // namespace TimeGridHits
