#pragma once

#include "schedule_window/grid/GridZoom.h"
#include "schedule_window/grid/MonthCalendarPainter.h"

#include <QAbstractScrollArea>

class Clock;
class QPrinter;
class SmoothScroller;

// The schedule's month view: six weeks around the month of its date, with items spanning days.
// Like the time grid it edits nothing; pressing, selecting and right-clicking are reported as
// signals. Only the user's own changes of the date (clicking a day, the arrows, the keyboard) send
// dateChanged; setDate() from the program does not.
//
// From the keyboard, Left and Right go to the day before or after, Up and Down through each
// day's bars and on to the week above or below (GridNavigation), Page Up and Down a month;
// Enter or F2 opens the selected item, Delete asks to delete it, the Menu key opens its menu;
// Tab leaves. Ctrl with the wheel asks for a zoom.
class MonthCalendar : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit MonthCalendar(QWidget *parent = nullptr);
    ~MonthCalendar() override;

    void setDate(const QDate &date);
    QDate date() const { return m_geometry.date(); }
    QDate firstDay() const { return m_geometry.firstDay(); }
    QDate lastDay() const { return m_geometry.lastDay(); }

    void clearItems();
    MonthCalendarItem defaultItem() const { return m_defaultItem; }
    void setDefaultItem(const MonthCalendarItem &item) { m_defaultItem = item; }
    int addItem(); // a copy of the default item
    int addItem(const MonthCalendarItem &item);
    int itemCount() const { return int(m_scene.items.size()); }
    const MonthCalendarItem &item(int index) const { return m_scene.items.at(index); }
    void setItem(int index, const MonthCalendarItem &item);
    void removeItem(int index);
    int selectedItem() const;
    void setSelectedItem(int index);

    // Points in viewport coordinates.
    QDate dateAt(const QPoint &point) const;
    int itemAt(const QPoint &point) const;
    QRect itemRect(int index) const; // its first visible bar
    QRect dayRect(const QDate &date) const;
    QRect previousButtonRect() const { return m_geometry.previousButtonRect(); }
    QRect nextButtonRect() const { return m_geometry.nextButtonRect(); }

    void setShowCurrentDay(bool on);
    bool showCurrentDay() const { return m_scene.showCurrentDay; }
    void setClock(const Clock *clock); // not owned; null: the system clock
    void setItemShape(ItemShape shape);
    ItemShape itemShape() const { return m_scene.shape; }
    void setItemFont(const QFont &font);
    void setCaptionFont(const QFont &font);
    void setDayFont(const QFont &font);
    void setWeekFont(const QFont &font);

    // Zoom: days and weeks this many percent of the size that fits the view (at least 100).
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    // What a screen reader says of an item (its own name, or its text lines and dates).
    QString itemAccessibleName(int index) const;

    void setPrintHeader(const QStringList &lines) { m_printHeader = lines; }
    QStringList printHeader() const { return m_printHeader; }
    void renderTo(QPainter *painter, const QRect &page) const;
    void print(QPrinter *printer) const;

    const MonthGeometry &geometry() const { return m_geometry; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void dateChanged(const QDate &date);
    void daySelected(const QDate &date);
    // Every press; the date is invalid off the days, item -1 off the items.
    void mousePressed(const QDate &date, Qt::MouseButton button, int item);
    void itemSelected(int item);
    void itemRightClicked(int item, const QPoint &globalPos);
    // Enter or F2 (or a double-click) on an item; the Delete key on one.
    void itemActivated(int item);
    void itemDeleteRequested(int item);
    // Ctrl with the wheel: steps in (positive) or out.
    void zoomRequested(int steps);
    // The keyboard chose a day, or an item on it (item -1: the day).
    void keyboardSelected(const QDate &date, int item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    void itemsChanged();
    const QVector<MonthGeometry::Segment> &segments() const;
    void changeDateByUser(const QDate &date);
    void selectItem(int index, bool notify);
    void syncScrollBars();
    void showDay(const QDate &date);
    void tellScreenReader();
    QDate today() const;

    MonthGeometry m_geometry;
    MonthCalendarScene m_scene;
    MonthCalendarItem m_defaultItem;
    mutable QVector<MonthGeometry::Segment> m_segments;
    mutable bool m_segmentsValid = false;
    const Clock *m_clock = nullptr;
    int m_syncDepth = 0;
    int m_zoom = GridZoom::Default;
    GridZoom::WheelSteps m_wheelZoom;
    SmoothScroller *m_scroller;
    QStringList m_printHeader;
};
