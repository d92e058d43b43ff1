#pragma once

#include "schedule_window/grid/PositionLayout.h"
#include "schedule_window/grid/TimeAxis.h"

#include <QLine>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTime>
#include <QVector>

// Where the time labels stand. Left, right and both keep time running down the grid; at the top,
// time runs across and the positions are stacked downwards. The order is that of the stored
// setting (0 left, 1 left and right, 2 right, 3 top).
enum class SidebarPosition { Left = 0, LeftRight = 1, Right = 2, Top = 3 };

struct GridCell
{
    int position = -1;
    int row = -1;
    bool isValid() const { return position >= 0; }
    bool operator==(const GridCell &o) const { return position == o.position && row == o.row; }
    bool operator!=(const GridCell &o) const { return !(*this == o); }
};

struct ItemSpan
{
    int position = 0;
    QTime start;
    QTime end; // before the start: the item runs past midnight and is drawn to the end of the day
};

// An item laid out on the grid: its rows (with fractions) and its pixels along the time axis from
// the top of the first displayed row, and its lane within its position.
struct ItemBox
{
    int position = -1;
    double beginRow = 0;
    double endRow = 0;
    int begin = 0;
    int end = 0;
    int lane = 0;
    int laneCount = 1;
    bool isValid() const { return position >= 0; }
};

// The geometry of the time grid in the widget's viewport: header band with position and group
// captions, sidebars with the time labels, and the cells, with scrolling along both axes.
//
// It is worked out in two abstract directions, u along the positions and v along time, as if the
// sidebar stood on the left; with the sidebar at the top the result is mirrored on the diagonal.
class TimeGridGeometry
{
public:
    TimeAxis &axis() { return m_axis; }
    const TimeAxis &axis() const { return m_axis; }
    PositionLayout &positions() { return m_positions; }
    const PositionLayout &positions() const { return m_positions; }

    void setSidebar(SidebarPosition position, int width);
    SidebarPosition sidebarPosition() const { return m_sidebar; }
    int sidebarWidth() const { return m_sidebarWidth; }
    bool timeRunsAcross() const { return m_sidebar == SidebarPosition::Top; }
    bool hasSidebarBefore() const { return m_sidebar != SidebarPosition::Right; }
    bool hasSidebarAfter() const;

    // Thickness of the caption line and, when positions are grouped, of the group line above it.
    void setHeader(int captionExtent, int groupExtent);
    int headerExtent() const;
    int groupExtent() const;

    // Rows are at least this many pixels; when all rows fit with room to spare they grow to fill
    // it.
    void setMinRowSize(int pixels);
    int minRowSize() const { return m_minRowSize; }
    // Rows and positions this many times as long as they would be (at least 1): beyond the
    // view, the grid scrolls. Sidebar and header keep their size.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void setViewportSize(const QSize &size);
    QSize viewportSize() const { return m_viewport; }

    // Call after changing the axis or the positions directly, so that sizes and scrolling follow.
    void relayout();

    void setScroll(int timeOffset, int positionOffset);
    int timeScroll() const { return m_timeScroll; }
    int positionScroll() const { return m_positionScroll; }
    int maxTimeScroll() const;
    int maxPositionScroll() const;
    int timePage() const;     // visible pixels of the cells along time
    int positionPage() const; // visible pixels of the cells along the positions

    int firstVisibleRow() const;
    int timeScrollForRow(int row) const;
    // Scrolls as little as it takes to bring the rows (with fractions) of a position into view;
    // what does not fit shows from its beginning.
    void scrollToShow(int position, double beginRow, double endRow);

    // Viewport rectangles.
    QRect cellArea() const;
    QRect rowsArea() const;   // the part of the cells the rows and positions actually cover
    QRect headerArea() const; // above the cells only, without the corners
    QRect cornerRect(bool before) const;
    QRect sidebarRect(bool before) const;
    QRect sidebarRowRect(int row, bool before) const;
    QRect captionRect(int position) const;
    QRect groupRect(int group) const;
    QRect cellRect(int position, int row) const;
    QLine timeLine(const QTime &time) const;

    GridCell cellAt(const QPoint &point) const;  // invalid over header, sidebars and beyond
    int positionNear(const QPoint &point) const; // the nearest position, also off the cells
    int rowAt(const QPoint &point) const;        // the row the point lies in, also off the cells
    int rowBoundaryNear(const QPoint &point) const;

    QVector<ItemBox> layoutItems(const QVector<ItemSpan> &items) const;
    QRect itemRect(const ItemBox &box) const;
    // An item's rectangle if it lay between the given rows (fractional) in the given position.
    QRect spanRect(int position, double beginRow, double endRow, int lane = 0,
                   int laneCount = 1) const;

    // The same grid with every row and position in view and nothing scrolled, for printing: of
    // about the given width-to-height ratio, shared positions at least the given width, and rows
    // grown to fill what the ratio leaves over.
    TimeGridGeometry wholeGrid(double aspectRatio, int minPositionWidth = 24) const;
    // The whole grid at its natural size: rows of the minimum size, positions at least the given
    // width; for a print that runs over several pages.
    TimeGridGeometry naturalGrid(int minPositionWidth = 24) const;

private:
    QRect fromAbstract(int u, int v, int w, int h) const;
    QPoint toAbstract(const QPoint &p) const;
    int abstractWidth() const;  // along the positions
    int abstractHeight() const; // along time
    int before() const;
    int after() const;

    TimeAxis m_axis;
    PositionLayout m_positions;
    SidebarPosition m_sidebar = SidebarPosition::Left;
    int m_sidebarWidth = 56;
    int m_captionExtent = 28;
    int m_groupExtent = 0;
    int m_minRowSize = 20;
    double m_zoom = 1.0;
    QSize m_viewport{640, 480};
    int m_timeScroll = 0;
    int m_positionScroll = 0;
};

// Cuts the stretch [start, end) of a printed grid into pieces no longer than `room`, each ending
// on one of the cell boundaries where one fits, so that pages break between rows and positions.
// A single cell longer than the room is cut where the room ends.
QList<QPair<int, int>> splitForPages(QList<int> boundaries, int start, int end, int room);
