/*
 * Maps times of day to rows and pixel offsets and back. Rows are either of equal length, counted
 * from midnight, or start at the listed row times. Times pass through rowCoordinate(), a
 * fractional row number, which coordinateOffset() turns into pixels.
 */
#include "schedule_window/grid/TimeAxis.h"

#include <QtMath>

void TimeAxis::setMinutesPerRow(int minutes)
{
    m_minutesPerRow = minutes > 0 ? minutes : 60;
}

void TimeAxis::setDisplayRows(int first, int last)
{
    m_firstRow = first;
    m_lastRow = last;
}

void TimeAxis::setRowTimes(const QList<QTime> &times)
{
    m_rowTimes = times;
}

void TimeAxis::setRowSize(int pixels)
{
    m_rowSize = qMax(1, pixels);
}

int TimeAxis::firstRow() const
{
    // With row times the list sets the range, and the display rows are ignored.
    return hasRowTimes() ? 0 : m_firstRow;
}

int TimeAxis::lastRow() const
{
    return hasRowTimes() ? int(m_rowTimes.size()) - 1 : m_lastRow;
}

int TimeAxis::rowCount() const
{
    return qMax(0, lastRow() - firstRow() + 1);
}

double TimeAxis::minuteOfDay(const QTime &time)
{
    if (!time.isValid())
        return 0;
    return time.msecsSinceStartOfDay() / 60000.0;
}

QTime TimeAxis::timeAtRow(int row) const
{
    long long minute;
    if (hasRowTimes()) {
        const int n = int(m_rowTimes.size());
        if (row >= 0 && row < n)
            return m_rowTimes.at(row);
        const int anchor = row < 0 ? 0 : n - 1;
        // Rows beyond the list continue from its nearest end in steps of m_minutesPerRow.
        minute = m_rowTimes.at(anchor).msecsSinceStartOfDay() / 60000 +
                 (long long)(row - anchor) * m_minutesPerRow;
    } else {
        minute = (long long)row * m_minutesPerRow;
    }
    minute %= MinutesPerDay;
    // The remainder keeps its sign, so rows before midnight wrap here: row -1 at 30 minutes
    // becomes 23:30.
    if (minute < 0)
        minute += MinutesPerDay;
    return QTime(0, 0).addSecs(int(minute) * 60);
}

double TimeAxis::rowCoordinate(double minute) const
{
    if (!hasRowTimes())
        return minute / m_minutesPerRow;
    const int n = int(m_rowTimes.size());
    const double first = minuteOfDay(m_rowTimes.first());
    if (minute < first)
        return (minute - first) / m_minutesPerRow;
    int k = 0;
    // Expects ascending times, as the search stops at the first later one.
    while (k + 1 < n && minuteOfDay(m_rowTimes.at(k + 1)) <= minute)
        ++k;
    const double top = minuteOfDay(m_rowTimes.at(k));
    // The last row has no successor and uses this length. With rows at 08:00, 09:30 and 12:00,
    // 10:00 gives 1 + 30 / 150 = 1.2.
    double span = m_minutesPerRow;
    if (k + 1 < n && minuteOfDay(m_rowTimes.at(k + 1)) > top)
        span = minuteOfDay(m_rowTimes.at(k + 1)) - top;
    return k + (minute - top) / span;
}

int TimeAxis::rowOfTime(const QTime &time) const
{
    // A hair of tolerance, so that a time exactly on a row line never lands in the row above
    // through rounding.
    return int(qFloor(rowCoordinate(minuteOfDay(time)) + 1e-9));
}

int TimeAxis::rowOffset(int row) const
{
    return (row - firstRow()) * m_rowSize;
}

int TimeAxis::coordinateOffset(double rowCoordinate) const
{
    return qRound((rowCoordinate - firstRow()) * m_rowSize);
}

int TimeAxis::rowAtOffset(int offset) const
{
    // Floor, not truncation, so an offset of -1 falls in the row before the first.
    return firstRow() + int(qFloor(double(offset) / m_rowSize));
}

int TimeAxis::nearestRowBoundary(int offset) const
{
    // With rows of 20 pixels, offset 9 goes to the first boundary and 10 to the next.
    return firstRow() + int(qFloor(double(offset) / m_rowSize + 0.5));
}
