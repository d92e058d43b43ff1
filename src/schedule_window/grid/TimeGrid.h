#pragma once

#include "schedule_window/grid/GridNavigation.h"
#include "schedule_window/grid/GridZoom.h"
#include "schedule_window/grid/TimeGridHits.h"
#include "schedule_window/grid/TimeGridPainter.h"

#include <QAbstractScrollArea>
#include <QPageLayout>

class Clock;
class QPagedPaintDevice;
class QPrinter;
class QTimer;
class SmoothScroller;

// The schedule's time grid: time rows down the side (or across, with the sidebar at the top), one
// position per day, person or person and day, and the items of the schedule laid on them.
//
// The grid edits nothing. Selecting, right-clicking, dragging an item to another place and sizing
// it by an edge are reported as signals with rows and positions; the owner decides, and puts an
// item where it belongs with setItemRows() or setItemPlace() (a dragged item is left where it came
// from until then).
//
// The keyboard reaches everything the mouse does: the arrow keys move the selection between
// items and cells (GridNavigation), Ctrl+Shift with an arrow moves the selected item a row or a
// position as a drag would (the same signals), Enter or F2 opens it, Delete asks to delete it and
// the Menu key opens its menu; Tab leaves the grid. Ctrl with the wheel asks for a zoom. A screen
// reader is told the grid's items and cells (GridAccessible).
class TimeGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TimeGrid(QWidget *parent = nullptr);
    ~TimeGrid() override;

    // Time axis.
    void setMinutesPerRow(int minutes);
    int minutesPerRow() const;
    void setDisplayRows(int first, int last);
    int firstDisplayRow() const;
    int lastDisplayRow() const;
    void setActiveRows(int first, int last);
    bool isRowActive(int row) const;
    void setUse24HourClock(bool on);
    bool use24HourClock() const { return m_scene.use24Hour; }
    // An explicit list of row start times (row r starts at entry r; the display rows then do not
    // apply); empty for the plain day axis.
    void setRowTimes(const QList<QTime> &times);
    QList<QTime> rowTimes() const;
    void setSidebarPosition(SidebarPosition position);
    SidebarPosition sidebarPosition() const;
    void setSidebarWidth(int pixels); // at least what the labels need
    int sidebarWidth() const { return m_sidebarWidth; }
    void setRowHeight(int pixels); // the minimum; rows grow when there is room
    int rowHeight() const;

    // Positions, header and groups.
    void setPositionCount(int count);
    int positionCount() const;
    void setPositionWidth(int pixels); // 0: share the width; otherwise scroll sideways
    int positionWidth() const;
    void setGroupSize(int size); // 0: no groups
    int groupSize() const;
    // The first caption stands above the sidebar unless it is on the right; a caption may carry
    // the today highlight (HeaderCaption).
    void setHeaderCaptions(const QStringList &captions);
    QStringList headerCaptions() const { return m_scene.captions; }
    QString positionCaption(int position) const;
    void setGroupCaptions(const QStringList &captions);
    QStringList groupCaptions() const { return m_scene.groupCaptions; }
    void setHeaderHeight(int pixels);
    void setHeaderTextHeight(int pixels);

    // Items.
    void clearItems();
    TimeGridItem defaultItem() const { return m_defaultItem; }
    void setDefaultItem(const TimeGridItem &item) { m_defaultItem = item; }
    int addItem(); // a copy of the default item; returns its index
    int addItem(const TimeGridItem &item);
    int itemCount() const { return int(m_scene.items.size()); }
    const TimeGridItem &item(int index) const { return m_scene.items.at(index); }
    void setItem(int index, const TimeGridItem &item);
    void removeItem(int index);
    void setItemPlace(int index, const QTime &start, const QTime &end, int position);
    // Start and end at the tops of the given rows.
    void setItemRows(int index, int beginRow, int endRow, int position);
    int selectedItem() const; // -1 when none
    void setSelectedItem(int index);
    // The empty cell selected (by a click or the keyboard); invalid when an item is or nothing.
    GridCell selectedCell() const { return m_scene.selectedCell; }
    void setSelectedCell(const GridCell &cell);
    // Scrolls as little as it takes to show the selected item or cell.
    void showSelection();
    void setItemShape(ItemShape shape);
    ItemShape itemShape() const { return m_scene.shape; }
    void setItemFont(const QFont &font);
    QFont itemFont() const { return m_scene.itemFont; }

    // Rows, times and points (points in viewport coordinates).
    int firstVisibleRow() const;
    void setFirstVisibleRow(int row);
    int visibleRowCount() const;
    int rowOfTime(const QTime &time) const;
    QTime timeAt(int position, int row) const;
    GridCell cellAt(const QPoint &point) const;
    int itemAt(const QPoint &point) const;
    QRect itemRect(int index) const;
    QRect cellRect(int position, int row) const;
    // The rows an item covers: its start's row and the row at whose top it ends.
    int itemBeginRow(int index) const;
    int itemEndRow(int index) const;

    // Zoom: rows and positions this many percent of the size that fits the view (at least
    // 100); the point `anchor` of the viewport stays over the same time and position.
    void setZoom(int percent, const QPoint &anchor = QPoint(-1, -1));
    int zoom() const { return m_zoom; }

    // What a screen reader calls each position ("Monday", "AnnaKowalski, Wednesday"); a cell is
    // named by its position's name and its times. Empty: the position's caption.
    void setPositionNames(const QStringList &names) { m_positionNames = names; }
    QString positionName(int position) const;
    QString cellAccessibleName(int position, int row) const;
    QString itemAccessibleName(int index) const;

    // Current time line and fonts.
    void setShowCurrentTime(bool on);
    bool showCurrentTime() const { return m_scene.showCurrentTime; }
    void setClock(const Clock *clock); // not owned; null: the system clock
    void setGridFont(const QFont &font);
    void setSidebarFont(const QFont &font, const QColor &color = {});
    void setHeaderFont(const QFont &font, const QColor &color = {});

    // Printing: the whole grid, scaled to the page, below the header lines.
    void setPrintHeader(const QStringList &lines) { m_printHeader = lines; }
    QStringList printHeader() const { return m_printHeader; }
    void setPrintOrientation(QPageLayout::Orientation orientation)
    {
        m_printOrientation = orientation;
    }
    QPageLayout::Orientation printOrientation() const { return m_printOrientation; }
    // The whole grid on one page.
    void renderTo(QPainter *painter, const QRect &page) const;
    // On as many pages as it takes to stay legible, the header lines on each; the number of pages.
    int renderPages(QPainter *painter, QPagedPaintDevice *device, const QRect &page) const;
    int print(QPrinter *printer) const;

    const TimeGridGeometry &geometry() const { return m_geometry; }
    QSize sizeHint() const override;

Q_SIGNALS:
    // Rows in the signals below are the rows of the time axis: an item from 9:00 to 12:00 on
    // hourly rows begins in row 9 and ends at the top of row 12; timeAt() turns them into times.
    // Every press inside the grid; position and row are -1 off the cells, item -1 off the items.
    void mousePressed(int position, int row, Qt::MouseButton button, int item);
    void itemSelected(int item); // -1 when the selection was cleared
    void itemRightClicked(int item, const QPoint &globalPos);
    void cellRightClicked(int position, int row, const QPoint &globalPos);
    // While an item is dragged: where it would land. Always followed by itemMoved.
    void itemMoving(int item, int toBegin, int toEnd, int toPos);
    // The drop (the To values equal the From values when the drag was cancelled).
    void itemMoved(int item, int fromBegin, int fromEnd, int fromPos, int toBegin, int toEnd,
                   int toPos);
    void itemSized(int item, int position, int fromBegin, int fromEnd, int toBegin, int toEnd);
    // Enter or F2 on an item (or a double-click), and on an empty cell.
    void itemActivated(int item);
    void cellActivated(int position, int row, const QPoint &globalPos);
    // The Delete key on an item.
    void itemDeleteRequested(int item);
    // Ctrl with the wheel: steps in (positive) or out, around the point under the mouse.
    void zoomRequested(int steps, const QPoint &anchor);
    // The keyboard moved the selection (item -1: the cell).
    void selectionMoved(int item, int position, int row);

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
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Gesture { None, Pressed, Moving, Sizing };

    void relayout();
    void syncScrollBars();
    void itemsChanged();
    const QVector<ItemBox> &boxes() const;
    TimeGridHits::Part partAt(int index, const QPoint &point) const;
    void updateHover(const QPoint &point);
    void startGesture(const QPoint &point);
    void updateGesture(const QPoint &point);
    void showGhost();
    void finishGesture(bool cancelled);
    void autoScroll();
    void selectItem(int index, bool notify);
    void selectCell(const GridCell &cell);
    // The keyboard (TimeGridKeyboard.cpp).
    GridNavigation::Selection currentSelection() const;
    void moveSelection(GridNavigation::Step step, int rows = 1);
    void moveSelectedItem(int rows, int positions);
    void activateSelection();
    void tellScreenReader();
    QString toolTipFor(int index) const;
    TimeGridScene printScene() const;
    int printPositionWidth() const;

    TimeGridGeometry m_geometry;
    TimeGridScene m_scene;
    TimeGridItem m_defaultItem;
    mutable QVector<ItemBox> m_boxes;
    mutable bool m_boxesValid = false;
    int m_syncDepth = 0;
    int m_zoom = GridZoom::Default;
    GridZoom::WheelSteps m_wheelZoom;
    QStringList m_positionNames;
    int m_sidebarWidth = 0;
    int m_headerHeight = 18;
    int m_headerTextHeight = 18;
    const Clock *m_clock = nullptr;
    QTimer *m_clockTimer;
    QTimer *m_autoScrollTimer;
    SmoothScroller *m_scroller;
    QStringList m_printHeader;
    QPageLayout::Orientation m_printOrientation = QPageLayout::Portrait;

    struct Drag
    {
        Gesture gesture = Gesture::None;
        int item = -1;
        TimeGridHits::Part part = TimeGridHits::Part::Body;
        QPoint pressPoint;
        QPoint lastPoint;
        TimeGridHits::ItemDrag target;
    } m_drag;
};
