#include "schedule_window/grid/PositionLayout.h"

#include <QtGlobal>

void PositionLayout::setCount(int positions)
{
    m_count = qMax(0, positions);
}

void PositionLayout::setFixedWidth(int pixels)
{
    m_fixedWidth = qMax(0, pixels);
}

void PositionLayout::setAvailable(int pixels)
{
    m_available = qMax(0, pixels);
}

void PositionLayout::setGroupSize(int size)
{
    m_groupSize = qMax(0, size);
}

void PositionLayout::setZoom(double zoom)
{
    m_zoom = qMax(1.0, zoom);
}

int PositionLayout::unit() const
{
    return qMax(1, qRound(m_fixedWidth * m_zoom));
}

int PositionLayout::length() const
{
    return m_fixedWidth > 0 ? m_count * unit() : qRound(m_available * m_zoom);
}

int PositionLayout::start(int position) const
{
    if (m_fixedWidth > 0)
        return position * unit();
    if (m_count == 0)
        return 0;
    // Shared space: the remainder pixels are spread over the positions instead of piling up in
    // the last one.
    return int((long long)position * length() / m_count);
}

int PositionLayout::end(int position) const
{
    return start(position + 1);
}

int PositionLayout::positionAt(int offset) const
{
    if (offset < 0 || offset >= length() || m_count == 0)
        return -1;
    int p =
        m_fixedWidth > 0 ? offset / unit() : int((long long)offset * m_count / qMax(1, length()));
    // The integer division above can land one off next to a boundary; settle it exactly.
    while (p > 0 && start(p) > offset)
        --p;
    while (p + 1 < m_count && end(p) <= offset)
        ++p;
    return p < m_count ? p : -1;
}

int PositionLayout::groupCount() const
{
    // Rounds up, so a last group that is not full counts as well: 10 positions in sevens make 2
    // groups.
    return m_groupSize > 0 ? (m_count + m_groupSize - 1) / m_groupSize : 0;
}

int PositionLayout::groupOf(int position) const
{
    if (m_groupSize <= 0 || position < 0 || position >= m_count)
        return -1;
    return position / m_groupSize;
}

int PositionLayout::groupStart(int group) const
{
    return start(group * m_groupSize);
}

int PositionLayout::groupEnd(int group) const
{
    // The last group may be short, so its end is held to the last position.
    return end(qMin(m_count, (group + 1) * m_groupSize) - 1);
}

bool PositionLayout::startsGroup(int position) const
{
    return m_groupSize > 0 && position % m_groupSize == 0;
}
