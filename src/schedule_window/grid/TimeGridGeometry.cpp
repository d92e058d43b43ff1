#include "schedule_window/grid/TimeGridGeometry.h"

#include "schedule_window/grid/ItemLanes.h"

#include <QtMath>

#include <algorithm>

namespace {
constexpr int kItemInset = 2;  // gap between a position's line and its items
constexpr int kLaneGap = 2;    // gap between items side by side
constexpr int kMaxGutter = 12; // free strip on the far side, so the cell can still be clicked
} // namespace

void TimeGridGeometry::setSidebar(SidebarPosition position, int width)
{
    m_sidebar = position;
    m_sidebarWidth = qMax(0, width);
    relayout();
}

bool TimeGridGeometry::hasSidebarAfter() const
{
    return m_sidebar == SidebarPosition::Right || m_sidebar == SidebarPosition::LeftRight;
}

void TimeGridGeometry::setHeader(int captionExtent, int groupExtent)
{
    m_captionExtent = qMax(0, captionExtent);
    m_groupExtent = qMax(0, groupExtent);
    relayout();
}

int TimeGridGeometry::groupExtent() const
{
    return m_positions.groupSize() > 0 ? m_groupExtent : 0;
}

int TimeGridGeometry::headerExtent() const
{
    return m_captionExtent + groupExtent();
}

void TimeGridGeometry::setMinRowSize(int pixels)
{
    m_minRowSize = qMax(1, pixels);
    relayout();
}

void TimeGridGeometry::setZoom(double zoom)
{
    m_zoom = qMax(1.0, zoom);
    relayout();
}

void TimeGridGeometry::setViewportSize(const QSize &size)
{
    m_viewport = size;
    relayout();
}

int TimeGridGeometry::abstractWidth() const
{
    return timeRunsAcross() ? m_viewport.height() : m_viewport.width();
}

int TimeGridGeometry::abstractHeight() const
{
    return timeRunsAcross() ? m_viewport.width() : m_viewport.height();
}

int TimeGridGeometry::before() const
{
    return hasSidebarBefore() ? m_sidebarWidth : 0;
}

int TimeGridGeometry::after() const
{
    return hasSidebarAfter() ? m_sidebarWidth : 0;
}

int TimeGridGeometry::timePage() const
{
    return qMax(0, abstractHeight() - headerExtent());
}

int TimeGridGeometry::positionPage() const
{
    return qMax(0, abstractWidth() - before() - after());
}

void TimeGridGeometry::relayout()
{
    m_positions.setAvailable(positionPage());
    m_positions.setZoom(m_zoom);
    const int rows = m_axis.rowCount();
    const int stretched = rows > 0 ? timePage() / rows : 0;
    m_axis.setRowSize(qMax(m_minRowSize, qRound(qMax(m_minRowSize, stretched) * m_zoom)));
    setScroll(m_timeScroll, m_positionScroll);
}

void TimeGridGeometry::setScroll(int timeOffset, int positionOffset)
{
    m_timeScroll = qBound(0, timeOffset, maxTimeScroll());
    m_positionScroll = qBound(0, positionOffset, maxPositionScroll());
}

int TimeGridGeometry::maxTimeScroll() const
{
    return qMax(0, m_axis.length() - timePage());
}

int TimeGridGeometry::maxPositionScroll() const
{
    return qMax(0, m_positions.length() - positionPage());
}

int TimeGridGeometry::firstVisibleRow() const
{
    return m_axis.rowAtOffset(m_timeScroll);
}

int TimeGridGeometry::timeScrollForRow(int row) const
{
    return qBound(0, m_axis.rowOffset(row), maxTimeScroll());
}

void TimeGridGeometry::scrollToShow(int position, double beginRow, double endRow)
{
    const auto show = [](int scroll, int page, int from, int to) {
        if (to - from > page || from < scroll)
            return from;
        if (to > scroll + page)
            return to - page;
        return scroll;
    };
    int time = m_timeScroll;
    int across = m_positionScroll;
    if (m_axis.rowCount() > 0) {
        const int from = m_axis.coordinateOffset(qMax<double>(beginRow, m_axis.firstRow()));
        const int to = m_axis.coordinateOffset(qMin<double>(endRow, m_axis.lastRow() + 1));
        time = show(m_timeScroll, timePage(), from, qMax(from, to));
    }
    if (position >= 0 && position < m_positions.count())
        across = show(m_positionScroll, positionPage(), m_positions.start(position),
                      m_positions.end(position));
    setScroll(time, across);
}

QRect TimeGridGeometry::fromAbstract(int u, int v, int w, int h) const
{
    return timeRunsAcross() ? QRect(v, u, h, w) : QRect(u, v, w, h);
}

QPoint TimeGridGeometry::toAbstract(const QPoint &p) const
{
    return timeRunsAcross() ? QPoint(p.y(), p.x()) : p;
}

QRect TimeGridGeometry::cellArea() const
{
    return fromAbstract(before(), headerExtent(), positionPage(), timePage());
}

QRect TimeGridGeometry::rowsArea() const
{
    const int rows = qMin(timePage(), m_axis.length() - m_timeScroll);
    const int positions = qMin(positionPage(), m_positions.length() - m_positionScroll);
    return fromAbstract(before(), headerExtent(), qMax(0, positions), qMax(0, rows));
}

QRect TimeGridGeometry::headerArea() const
{
    return fromAbstract(before(), 0, positionPage(), headerExtent());
}

QRect TimeGridGeometry::cornerRect(bool atStart) const
{
    const int w = atStart ? before() : after();
    if (w == 0)
        return {};
    return fromAbstract(atStart ? 0 : abstractWidth() - w, 0, w, headerExtent());
}

QRect TimeGridGeometry::sidebarRect(bool atStart) const
{
    const int w = atStart ? before() : after();
    if (w == 0)
        return {};
    return fromAbstract(atStart ? 0 : abstractWidth() - w, headerExtent(), w, timePage());
}

QRect TimeGridGeometry::sidebarRowRect(int row, bool atStart) const
{
    const int w = atStart ? before() : after();
    if (w == 0)
        return {};
    return fromAbstract(atStart ? 0 : abstractWidth() - w,
                        headerExtent() + m_axis.rowOffset(row) - m_timeScroll, w, m_axis.rowSize());
}

QRect TimeGridGeometry::captionRect(int position) const
{
    const int u = before() + m_positions.start(position) - m_positionScroll;
    return fromAbstract(u, groupExtent(), m_positions.end(position) - m_positions.start(position),
                        m_captionExtent);
}

QRect TimeGridGeometry::groupRect(int group) const
{
    const int u = before() + m_positions.groupStart(group) - m_positionScroll;
    return fromAbstract(u, 0, m_positions.groupEnd(group) - m_positions.groupStart(group),
                        groupExtent());
}

QRect TimeGridGeometry::cellRect(int position, int row) const
{
    const int u = before() + m_positions.start(position) - m_positionScroll;
    const int v = headerExtent() + m_axis.rowOffset(row) - m_timeScroll;
    return fromAbstract(u, v, m_positions.end(position) - m_positions.start(position),
                        m_axis.rowSize());
}

QLine TimeGridGeometry::timeLine(const QTime &time) const
{
    const double row = m_axis.rowCoordinate(TimeAxis::minuteOfDay(time));
    const int v = headerExtent() + m_axis.coordinateOffset(row) - m_timeScroll;
    const int u0 = before();
    const int u1 = before() + qMin(positionPage(), m_positions.length() - m_positionScroll) - 1;
    return timeRunsAcross() ? QLine(v, u0, v, u1) : QLine(u0, v, u1, v);
}

GridCell TimeGridGeometry::cellAt(const QPoint &point) const
{
    const QPoint a = toAbstract(point);
    if (a.y() < headerExtent() || a.y() >= abstractHeight())
        return {};
    if (a.x() < before() || a.x() >= abstractWidth() - after())
        return {};
    const int p = m_positions.positionAt(a.x() - before() + m_positionScroll);
    const int r = m_axis.rowAtOffset(a.y() - headerExtent() + m_timeScroll);
    if (p < 0 || r < m_axis.firstRow() || r > m_axis.lastRow())
        return {};
    return {p, r};
}

int TimeGridGeometry::positionNear(const QPoint &point) const
{
    const int count = m_positions.count();
    if (count == 0)
        return -1;
    const int offset = toAbstract(point).x() - before() + m_positionScroll;
    if (offset < 0)
        return 0;
    if (offset >= m_positions.length())
        return count - 1;
    return m_positions.positionAt(offset);
}

int TimeGridGeometry::rowAt(const QPoint &point) const
{
    return m_axis.rowAtOffset(toAbstract(point).y() - headerExtent() + m_timeScroll);
}

int TimeGridGeometry::rowBoundaryNear(const QPoint &point) const
{
    return m_axis.nearestRowBoundary(toAbstract(point).y() - headerExtent() + m_timeScroll);
}

QVector<ItemBox> TimeGridGeometry::layoutItems(const QVector<ItemSpan> &items) const
{
    // Items too short to see or hit get a minimum size; the lanes use the size as drawn.
    const int minExtent = qMax(6, m_axis.rowSize() / 2);
    QVector<ItemBox> boxes(items.size());
    QVector<LaneInterval> lanes(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const ItemSpan &s = items[i];
        ItemBox &b = boxes[i];
        const double from = TimeAxis::minuteOfDay(s.start);
        double to = TimeAxis::minuteOfDay(s.end);
        if (to < from)
            to = TimeAxis::MinutesPerDay;
        b.position = (s.position >= 0 && s.position < m_positions.count()) ? s.position : -1;
        b.beginRow = m_axis.rowCoordinate(from);
        b.endRow = m_axis.rowCoordinate(to);
        b.begin = m_axis.coordinateOffset(b.beginRow);
        b.end = qMax(m_axis.coordinateOffset(b.endRow), b.begin + minExtent);
        // Items outside every position go to a group of their own, so they crowd nobody.
        lanes[i] = {b.isValid() ? b.position : -1 - i, b.begin, b.end};
    }
    const QVector<LanePlacement> placed = assignLanes(lanes);
    for (int i = 0; i < boxes.size(); ++i) {
        boxes[i].lane = placed[i].lane;
        boxes[i].laneCount = placed[i].laneCount;
    }
    return boxes;
}

QRect TimeGridGeometry::spanRect(int position, double beginRow, double endRow, int lane,
                                 int laneCount) const
{
    if (position < 0 || position >= m_positions.count())
        return {};
    const int begin = m_axis.coordinateOffset(beginRow);
    const int end = qMax(m_axis.coordinateOffset(endRow), begin + qMax(6, m_axis.rowSize() / 2));
    const int width = m_positions.end(position) - m_positions.start(position);
    const int gutter = qBound(0, width / 6, kMaxGutter);
    const int usable = qMax(1, width - kItemInset - gutter);
    laneCount = qMax(1, laneCount);
    const int laneStart = usable * lane / laneCount;
    const int laneEnd = usable * (lane + 1) / laneCount;
    const int gap = lane + 1 < laneCount ? kLaneGap : 0;
    const int u =
        before() + m_positions.start(position) - m_positionScroll + kItemInset + laneStart;
    const int v = headerExtent() + begin - m_timeScroll + 1;
    return fromAbstract(u, v, qMax(1, laneEnd - laneStart - gap), qMax(1, end - begin - 1));
}

QRect TimeGridGeometry::itemRect(const ItemBox &box) const
{
    if (!box.isValid())
        return {};
    return spanRect(box.position, box.beginRow, box.endRow, box.lane, box.laneCount);
}

TimeGridGeometry TimeGridGeometry::wholeGrid(double aspectRatio, int minPositionWidth) const
{
    TimeGridGeometry g = *this;
    g.m_timeScroll = 0;
    g.m_positionScroll = 0;
    g.m_zoom = 1.0; // paper shows the whole grid, whatever the screen's zoom
    // The page's ratio in u over v: width over height, or the inverse when time runs across.
    const double ratio = qMax(0.01, aspectRatio);
    const double uPerV = timeRunsAcross() ? 1.0 / ratio : ratio;
    int v = headerExtent() + m_axis.rowCount() * m_minRowSize;
    int u;
    if (m_positions.fixedWidth() > 0) {
        u = before() + after() + m_positions.count() * m_positions.fixedWidth();
    } else {
        u = qMax(before() + after() + m_positions.count() * minPositionWidth, int(v * uPerV));
    }
    v = qMax(v, int(u / uPerV));
    // Whole rows only, so no strip is left below the last one.
    if (m_axis.rowCount() > 0)
        v = headerExtent() + (v - headerExtent()) / m_axis.rowCount() * m_axis.rowCount();
    g.setViewportSize(timeRunsAcross() ? QSize(v, u) : QSize(u, v));
    return g;
}

TimeGridGeometry TimeGridGeometry::naturalGrid(int minPositionWidth) const
{
    TimeGridGeometry g = *this;
    g.m_timeScroll = 0;
    g.m_positionScroll = 0;
    g.m_zoom = 1.0;
    // On paper nothing scrolls: every position as wide as its caption needs, or wider when the
    // screen has them so.
    g.m_positions.setFixedWidth(qMax(m_positions.fixedWidth(), minPositionWidth));
    const int v = headerExtent() + m_axis.rowCount() * m_minRowSize;
    const int u = before() + after() + g.m_positions.length();
    g.setViewportSize(timeRunsAcross() ? QSize(v, u) : QSize(u, v));
    return g;
}

QList<QPair<int, int>> splitForPages(QList<int> boundaries, int start, int end, int room)
{
    QList<QPair<int, int>> pieces;
    if (end <= start)
        return pieces;
    room = qMax(1, room);
    std::sort(boundaries.begin(), boundaries.end());
    int from = start;
    while (from < end) {
        if (end - from <= room) {
            pieces.append({from, end});
            break;
        }
        // The farthest cell boundary that still fits; a cell wider than the room is cut.
        int to = from + room;
        for (int i = int(boundaries.size()) - 1; i >= 0; --i) {
            const int b = boundaries.at(i);
            if (b > from && b <= from + room) {
                to = b;
                break;
            }
        }
        pieces.append({from, to});
        from = to;
    }
    return pieces;
}
