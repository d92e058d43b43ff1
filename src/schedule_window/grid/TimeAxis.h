#pragma once

#include "common/TimeUnits.h"

#include <QList>
#include <QTime>

// The time axis of the schedule grid: which rows it shows and where a time of day falls on it.
//
// Rows are numbered from midnight in steps of the minutes per row (the plain day axis), or they
// are the entries of an explicit list of start times (row r starts at entry r; the list is then the
// whole axis and the display range is not used). Offsets are pixels along the axis, measured from
// the top of the first displayed row.
class TimeAxis
{
public:
    static constexpr int MinutesPerDay = TimeUnits::MinutesPerDay;

    // Minutes per row. Zero or less would leave no usable axis; the axis then counts in hours.
    void setMinutesPerRow(int minutes);
    int minutesPerRow() const { return m_minutesPerRow; }

    void setDisplayRows(int first, int last);
    void setRowTimes(const QList<QTime> &times); // empty: the plain day axis
    const QList<QTime> &rowTimes() const { return m_rowTimes; }
    bool hasRowTimes() const { return !m_rowTimes.isEmpty(); }

    void setRowSize(int pixels);
    int rowSize() const { return m_rowSize; }

    int firstRow() const;
    int lastRow() const;
    int rowCount() const;
    int length() const { return rowCount() * m_rowSize; }

    // The time at the top of a row. Rows past the list or the day go on in steps of the minutes
    // per row and wrap at midnight.
    QTime timeAtRow(int row) const;
    // The row a time falls in (the row whose top is at or before it).
    int rowOfTime(const QTime &time) const;
    // The place of a minute of the day in rows, with the fraction inside the row. Minute 1440 is
    // the end of the day.
    double rowCoordinate(double minuteOfDay) const;
    static double minuteOfDay(const QTime &time);

    int rowOffset(int row) const;
    int coordinateOffset(double rowCoordinate) const;
    int rowAtOffset(int offset) const;        // the row the pixel lies in
    int nearestRowBoundary(int offset) const; // the row whose top line is closest

private:
    int m_minutesPerRow = 30;
    int m_firstRow = 0;
    int m_lastRow = 47;
    int m_rowSize = 20;
    QList<QTime> m_rowTimes;
};
