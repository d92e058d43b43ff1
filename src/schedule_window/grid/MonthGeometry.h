#pragma once

#include <QDate>
#include <QRect>
#include <QSize>
#include <QVector>

// The month calendar's layout: a caption band with the month's name and the buttons to the
// previous and next month, a line of weekday names, then six weeks of seven days (42 days, so that
// every month fits whatever weekday it starts on). Items span whole days; an item that crosses a
// week's end is drawn as one bar per week, and bars that share days are stacked in lanes.
class MonthGeometry
{
public:
    static constexpr int Weeks = 6;
    static constexpr int DayCount = Weeks * 7;

    void setDate(const QDate &date);
    QDate date() const { return m_date; }
    void setFirstDayOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDayOfWeek; }
    QDate firstDay() const; // the first day of the week that holds the 1st of the month
    QDate lastDay() const { return firstDay().addDays(DayCount - 1); }
    QDate dayAt(int index) const { return firstDay().addDays(index); }
    int indexOf(const QDate &date) const; // -1 when not shown

    // Bands and sizes in pixels. Weeks share the height left below the bands but never get less
    // than the minimum; then the weeks scroll.
    void setViewportSize(const QSize &size);
    void setBands(int caption, int weekdays);
    void setMinWeekHeight(int pixels);
    // Inside a day: the line with the day's number, then lanes of bars of this height and gap.
    void setBarMetrics(int dayLabel, int bar, int gap);
    void setScroll(int offset);
    int scroll() const { return m_scroll; }
    int maxScroll() const;
    int weeksPage() const; // visible height of the weeks
    int weekHeight() const;
    // Days this many times as wide and weeks as high as they would be (at least 1); the days
    // then scroll sideways too.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    int daysWidth() const; // all seven columns
    void setHorizontalScroll(int offset);
    int horizontalScroll() const { return m_hscroll; }
    int maxHorizontalScroll() const;
    // Scrolls as little as it takes to bring a shown day into view.
    void scrollToShow(int index);

    QRect captionRect() const;
    QRect previousButtonRect() const;
    QRect nextButtonRect() const;
    QRect weekdayRect(int column) const;
    QRect weeksArea() const;
    QRect dayRect(int index) const;
    QDate dateAt(const QPoint &point) const; // invalid off the days

    struct Segment
    {
        int item = -1;
        int week = 0;
        int firstColumn = 0;
        int lastColumn = 0;
        int lane = 0;
        bool continuesBefore = false; // the item began in an earlier week
        bool continuesAfter = false;  // and goes on in a later one
    };
    // The bars of items spanning [first, last] days (a last before the first counts as the first);
    // parts outside the shown days are left out.
    QVector<Segment> layoutItems(const QVector<QPair<QDate, QDate>> &spans) const;
    int laneCapacity() const; // lanes that fit in a day
    QRect segmentRect(const Segment &segment) const;
    // For each shown day, how many bars lie in lanes beyond the capacity.
    static QVector<int> hiddenPerDay(const QVector<Segment> &segments, int capacity);

private:
    int columnLeft(int column) const;

    QDate m_date = QDate(2000, 1, 1);
    Qt::DayOfWeek m_firstDayOfWeek = Qt::Sunday;
    QSize m_viewport{700, 500};
    int m_captionBand = 40;
    int m_weekdayBand = 24;
    int m_minWeekHeight = 60;
    int m_dayLabel = 22;
    int m_bar = 18;
    int m_barGap = 2;
    int m_scroll = 0;
    int m_hscroll = 0;
    double m_zoom = 1.0;
};
