#include "schedule_window/grid/GridNavigation.h"

#include <QtMath>

#include <algorithm>

namespace GridNavigation {

int firstRowOf(const ItemBox &box)
{
    return int(qFloor(box.beginRow + 1e-9));
}

int endRowOf(const ItemBox &box)
{
    return qMax(firstRowOf(box) + 1, int(qCeil(box.endRow - 1e-9)));
}

namespace {

// The items of the grid the keyboard can reach, looked up by position and row.
class Stops
{
public:
    Stops(const TimeGridGeometry &g, const QVector<ItemBox> &boxes)
        : m_boxes(boxes), m_first(g.axis().firstRow()), m_last(g.axis().lastRow()),
          m_count(g.positions().count())
    {
    }

    int first() const { return m_first; }
    int last() const { return m_last; }
    int count() const { return m_count; }

    bool reachable(int i) const
    {
        if (i < 0 || i >= m_boxes.size())
            return false;
        const ItemBox &b = m_boxes[i];
        return b.isValid() && b.position < m_count && firstRowOf(b) <= m_last &&
               endRowOf(b) > m_first;
    }

    // The items of a position that cover a row, in lane order.
    QVector<int> covering(int position, int row) const
    {
        QVector<int> found;
        for (int i = 0; i < m_boxes.size(); ++i) {
            if (!reachable(i) || m_boxes[i].position != position)
                continue;
            if (firstRowOf(m_boxes[i]) <= row && row < endRowOf(m_boxes[i]))
                found.append(i);
        }
        std::stable_sort(found.begin(), found.end(),
                         [this](int a, int b) { return m_boxes[a].lane < m_boxes[b].lane; });
        return found;
    }

    // The items of the same position whose rows overlap an item's, in lane order, the item too.
    QVector<int> overlapping(int item) const
    {
        const ItemBox &a = m_boxes[item];
        QVector<int> found;
        for (int i = 0; i < m_boxes.size(); ++i) {
            if (!reachable(i) || m_boxes[i].position != a.position)
                continue;
            if (firstRowOf(m_boxes[i]) < endRowOf(a) && firstRowOf(a) < endRowOf(m_boxes[i]))
                found.append(i);
        }
        std::stable_sort(found.begin(), found.end(),
                         [this](int x, int y) { return m_boxes[x].lane < m_boxes[y].lane; });
        return found;
    }

    // What there is to select at a row of a position: the item in `lane` when one covers the
    // row there, else the first of the covering items in lane order, else the cell.
    Selection land(int position, int row, int lane = -1) const
    {
        const QVector<int> items = covering(position, row);
        for (int i : items)
            if (m_boxes[i].lane == lane)
                return {i, {}};
        if (!items.isEmpty())
            return {items.first(), {}};
        return {-1, {position, row}};
    }

    const ItemBox &box(int i) const { return m_boxes[i]; }

private:
    const QVector<ItemBox> &m_boxes;
    int m_first;
    int m_last;
    int m_count;
};

Selection alongTime(const Stops &s, const Selection &from, Step step, int rows)
{
    const bool onItem = from.item >= 0;
    const ItemBox *box = onItem ? &s.box(from.item) : nullptr;
    const int position = onItem ? box->position : from.cell.position;
    int target = 0;
    switch (step) {
    case Step::Earlier:
        target = (onItem ? firstRowOf(*box) : from.cell.row) - rows;
        break;
    case Step::Later:
        target = (onItem ? endRowOf(*box) - 1 : from.cell.row) + rows;
        break;
    case Step::FirstRow:
        target = s.first();
        break;
    case Step::LastRow:
        target = s.last();
        break;
    default:
        return from;
    }
    // One row at a time stops at the ends; a page goes as far as there is.
    if ((target < s.first() || target > s.last()) && rows <= 1 &&
        (step == Step::Earlier || step == Step::Later))
        return from;
    target = qBound(s.first(), target, s.last());
    if (onItem)
        return s.land(position, target, box->lane);
    // A cell under items (the strip beside them) keeps to the strip.
    if (!s.covering(position, from.cell.row).isEmpty())
        return {-1, {position, target}};
    return s.land(position, target);
}

Selection acrossPositions(const Stops &s, const Selection &from, bool next, int row)
{
    if (from.item >= 0) {
        // Side by side: the items of the same position whose times overlap this one's, in lane
        // order; past the last of them the position's cell, past the first the position before.
        const ItemBox &box = s.box(from.item);
        const QVector<int> beside = s.overlapping(from.item);
        if (next) {
            for (int i : beside)
                if (s.box(i).lane > box.lane)
                    return {i, {}};
            return {-1, {box.position, row}};
        }
        for (int k = int(beside.size()) - 1; k >= 0; --k)
            if (s.box(beside[k]).lane < box.lane)
                return {beside[k], {}};
        if (box.position == 0)
            return from;
        return {-1, {box.position - 1, row}};
    }
    const int position = from.cell.position;
    if (next) {
        if (position + 1 >= s.count())
            return from;
        return s.land(position + 1, row);
    }
    const QVector<int> under = s.covering(position, row);
    if (!under.isEmpty())
        return {under.last(), {}};
    if (position == 0)
        return from;
    return {-1, {position - 1, row}};
}

} // namespace

int rowOf(const TimeGridGeometry &geometry, const QVector<ItemBox> &boxes,
          const Selection &selection)
{
    if (selection.item >= 0 && selection.item < boxes.size())
        return qBound(geometry.axis().firstRow(), firstRowOf(boxes[selection.item]),
                      geometry.axis().lastRow());
    return selection.cell.row;
}

Selection step(const TimeGridGeometry &geometry, const QVector<ItemBox> &boxes,
               const Selection &from, Step step, int rows)
{
    const Stops stops(geometry, boxes);
    if (stops.count() <= 0 || stops.last() < stops.first())
        return from;
    if (from.item >= 0 && !stops.reachable(from.item))
        return from;
    if (from.item < 0 && (!from.cell.isValid() || from.cell.position >= stops.count() ||
                          from.cell.row < stops.first() || from.cell.row > stops.last()))
        return from;
    const int row = rowOf(geometry, boxes, from);
    switch (step) {
    case Step::PreviousPosition:
        return acrossPositions(stops, from, false, row);
    case Step::NextPosition:
        return acrossPositions(stops, from, true, row);
    default:
        return alongTime(stops, from, step, qMax(1, rows));
    }
}

QVector<int> barsOn(const MonthGeometry &geometry, const QVector<MonthGeometry::Segment> &segments,
                    const QDate &date)
{
    QVector<QPair<int, int>> lanes; // lane, item
    const int index = geometry.indexOf(date);
    if (index < 0)
        return {};
    const int capacity = geometry.laneCapacity();
    for (const MonthGeometry::Segment &s : segments) {
        if (s.week == index / 7 && s.firstColumn <= index % 7 && index % 7 <= s.lastColumn &&
            s.lane < capacity)
            lanes.append({s.lane, s.item});
    }
    std::sort(lanes.begin(), lanes.end());
    QVector<int> items;
    for (const auto &l : lanes)
        items.append(l.second);
    return items;
}

MonthSelection monthStep(const MonthGeometry &geometry,
                         const QVector<MonthGeometry::Segment> &segments,
                         const MonthSelection &from, MonthStep step)
{
    if (!from.date.isValid())
        return from;
    switch (step) {
    case MonthStep::PreviousDay:
        return {from.date.addDays(-1), -1};
    case MonthStep::NextDay:
        return {from.date.addDays(1), -1};
    case MonthStep::Down: {
        const QVector<int> bars = barsOn(geometry, segments, from.date);
        const int k = from.item >= 0 ? int(bars.indexOf(from.item)) : -1;
        if (k + 1 < bars.size())
            return {from.date, bars.at(k + 1)};
        return {from.date.addDays(7), -1};
    }
    case MonthStep::Up: {
        if (from.item >= 0) {
            const QVector<int> bars = barsOn(geometry, segments, from.date);
            const int k = int(bars.indexOf(from.item));
            return {from.date, k > 0 ? bars.at(k - 1) : -1};
        }
        const QDate above = from.date.addDays(-7);
        const QVector<int> bars = barsOn(geometry, segments, above);
        return {above, bars.isEmpty() ? -1 : bars.last()};
    }
    }
    return from;
}

} // namespace GridNavigation
