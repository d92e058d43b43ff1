#include "schedule_window/grid/MonthGeometry.h"

#include "schedule_window/grid/ItemLanes.h"

#include <QPoint>

namespace {
// Pixels left free beside a bar's true start and end, and below the lanes in a day.
constexpr int kBarInset = 3;
}

void MonthGeometry::setDate(const QDate &date)
{
    // An invalid date is ignored, so m_date stays valid for firstDay(), which the other date
    // functions build on.
    if (date.isValid())
        m_date = date;
}

void MonthGeometry::setFirstDayOfWeek(Qt::DayOfWeek day)
{
    m_firstDayOfWeek = day;
}

QDate MonthGeometry::firstDay() const
{
    const QDate first(m_date.year(), m_date.month(), 1);
    // Adding 7 keeps the remainder from going negative. For May 2024, which begins on a Wednesday
    // (3), with weeks starting on Sunday (7), (3 - 7 + 7) % 7 = 3 days back gives 28 April.
    const int back = (first.dayOfWeek() - int(m_firstDayOfWeek) + 7) % 7;
    return first.addDays(-back);
}

int MonthGeometry::indexOf(const QDate &date) const
{
    if (!date.isValid())
        return -1;
    const qint64 i = firstDay().daysTo(date);
    return (i >= 0 && i < DayCount) ? int(i) : -1;
}

void MonthGeometry::setViewportSize(const QSize &size)
{
    m_viewport = size;
    setScroll(m_scroll);
    setHorizontalScroll(m_hscroll);
}

void MonthGeometry::setZoom(double zoom)
{
    m_zoom = qMax(1.0, zoom);
    setScroll(m_scroll);
    setHorizontalScroll(m_hscroll);
}

int MonthGeometry::daysWidth() const
{
    return qRound(m_viewport.width() * m_zoom);
}

void MonthGeometry::setHorizontalScroll(int offset)
{
    m_hscroll = qBound(0, offset, maxHorizontalScroll());
}

int MonthGeometry::maxHorizontalScroll() const
{
    return qMax(0, daysWidth() - m_viewport.width());
}

void MonthGeometry::scrollToShow(int index)
{
    if (index < 0 || index >= DayCount)
        return;
    const auto show = [](int scroll, int page, int from, int to) {
        if (to - from > page || from < scroll)
            return from;
        if (to > scroll + page)
            return to - page;
        return scroll;
    };
    const int week = index / 7, column = index % 7;
    setScroll(show(m_scroll, weeksPage(), week * weekHeight(), (week + 1) * weekHeight()));
    setHorizontalScroll(show(m_hscroll, m_viewport.width(), daysWidth() * column / 7,
                             daysWidth() * (column + 1) / 7));
}

void MonthGeometry::setBands(int caption, int weekdays)
{
    m_captionBand = qMax(0, caption);
    m_weekdayBand = qMax(0, weekdays);
    setScroll(m_scroll);
}

void MonthGeometry::setMinWeekHeight(int pixels)
{
    // At least 1, because dateAt() divides by the week height.
    m_minWeekHeight = qMax(1, pixels);
    setScroll(m_scroll);
}

void MonthGeometry::setBarMetrics(int dayLabel, int bar, int gap)
{
    m_dayLabel = qMax(0, dayLabel);
    // At least 1, so that the divisor in laneCapacity() is never zero.
    m_bar = qMax(1, bar);
    m_barGap = qMax(0, gap);
}

int MonthGeometry::weeksPage() const
{
    return qMax(0, m_viewport.height() - m_captionBand - m_weekdayBand);
}

int MonthGeometry::weekHeight() const
{
    return qRound(qMax(m_minWeekHeight, weeksPage() / Weeks) * m_zoom);
}

int MonthGeometry::maxScroll() const
{
    return qMax(0, weekHeight() * Weeks - weeksPage());
}

void MonthGeometry::setScroll(int offset)
{
    m_scroll = qBound(0, offset, maxScroll());
}

QRect MonthGeometry::captionRect() const
{
    return QRect(0, 0, m_viewport.width(), m_captionBand);
}

QRect MonthGeometry::previousButtonRect() const
{
    const int side = qMax(0, m_captionBand - 12);
    // With the default band of 40 a side is 28, so the buttons lie 6 pixels apart and the next one
    // ends 10 pixels from the right edge.
    return QRect(m_viewport.width() - 2 * side - 16, (m_captionBand - side) / 2, side, side);
}

QRect MonthGeometry::nextButtonRect() const
{
    const int side = qMax(0, m_captionBand - 12);
    return QRect(m_viewport.width() - side - 10, (m_captionBand - side) / 2, side, side);
}

int MonthGeometry::columnLeft(int column) const
{
    // Spread the remainder pixels instead of widening the last column.
    return daysWidth() * column / 7 - m_hscroll;
}

QRect MonthGeometry::weekdayRect(int column) const
{
    // The width is the distance to the next column's left edge, so columns meet without gaps;
    // column 7 yields the full width.
    return QRect(columnLeft(column), m_captionBand, columnLeft(column + 1) - columnLeft(column),
                 m_weekdayBand);
}

QRect MonthGeometry::weeksArea() const
{
    return QRect(0, m_captionBand + m_weekdayBand, m_viewport.width(), weeksPage());
}

QRect MonthGeometry::dayRect(int index) const
{
    const int week = index / 7;
    const int column = index % 7;
    const int top = m_captionBand + m_weekdayBand + week * weekHeight() - m_scroll;
    return QRect(columnLeft(column), top, columnLeft(column + 1) - columnLeft(column),
                 weekHeight());
}

QDate MonthGeometry::dateAt(const QPoint &point) const
{
    if (!weeksArea().contains(point))
        return {};
    const int week = (point.y() - weeksArea().top() + m_scroll) / weekHeight();
    int column = (point.x() + m_hscroll) * 7 / qMax(1, daysWidth());
    while (column > 0 && columnLeft(column) > point.x())
        --column;
    while (column < 6 && columnLeft(column + 1) <= point.x())
        ++column;
    if (week < 0 || week >= Weeks)
        return {};
    return dayAt(week * 7 + column);
}

QVector<MonthGeometry::Segment>
MonthGeometry::layoutItems(const QVector<QPair<QDate, QDate>> &spans) const
{
    QVector<Segment> segments;
    const QDate first = firstDay();
    for (int i = 0; i < spans.size(); ++i) {
        const QDate from = spans[i].first;
        if (!from.isValid())
            continue;
        const QDate to =
            (spans[i].second.isValid() && spans[i].second >= from) ? spans[i].second : from;
        // Clamped to the shown days; for an item wholly outside them a ends up greater than b and
        // the loop adds nothing.
        const qint64 a = qMax<qint64>(0, first.daysTo(from));
        const qint64 b = qMin<qint64>(DayCount - 1, first.daysTo(to));
        // Each round makes one bar and jumps to the next week's first day. Days 5 to 15 give
        // columns 5 to 6, then 0 to 6, then 0 to 1.
        for (qint64 start = a; start <= b; start = (start / 7 + 1) * 7) {
            Segment s;
            s.item = i;
            s.week = int(start / 7);
            s.firstColumn = int(start % 7);
            s.lastColumn = int(qMin<qint64>(b, s.week * 7 + 6) % 7);
            // Tested against the unclamped dates, so a bar cut off by the edge of the shown days
            // is also marked as continuing.
            s.continuesBefore = first.daysTo(from) < start;
            s.continuesAfter = first.daysTo(to) > s.week * 7 + s.lastColumn;
            segments.append(s);
        }
    }
    QVector<LaneInterval> intervals;
    intervals.reserve(segments.size());
    for (const Segment &s : segments)
        intervals.append({s.week, s.firstColumn, s.lastColumn + 1});
    // Lane intervals end one past the last column, and the placements are read back by the
    // segments' own index.
    const QVector<LanePlacement> lanes = assignLanes(intervals);
    for (int i = 0; i < segments.size(); ++i)
        segments[i].lane = lanes[i].lane;
    return segments;
}

int MonthGeometry::laneCapacity() const
{
    const int room = weekHeight() - m_dayLabel - kBarInset;
    // The last bar needs no gap after it, so one gap is added to the room. A week of 72 leaves 47,
    // and (47 + 2) / 20 = 2 lanes.
    return qMax(0, (room + m_barGap) / (m_bar + m_barGap));
}

QRect MonthGeometry::segmentRect(const Segment &s) const
{
    const QRect firstDay = dayRect(s.week * 7 + s.firstColumn);
    const QRect lastDay = dayRect(s.week * 7 + s.lastColumn);
    // An end that continues in another week runs to the cell's edge, without the inset.
    const int left = firstDay.left() + (s.continuesBefore ? 0 : kBarInset);
    const int right = lastDay.right() - (s.continuesAfter ? 0 : kBarInset);
    const int top = firstDay.top() + m_dayLabel + s.lane * (m_bar + m_barGap);
    return QRect(QPoint(left, top), QPoint(right, top + m_bar - 1));
}

QVector<int> MonthGeometry::hiddenPerDay(const QVector<Segment> &segments, int capacity)
{
    QVector<int> hidden(DayCount, 0);
    for (const Segment &s : segments) {
        if (s.lane < capacity)
            continue;
        for (int c = s.firstColumn; c <= s.lastColumn; ++c)
            ++hidden[s.week * 7 + c];
    }
    return hidden;
}
