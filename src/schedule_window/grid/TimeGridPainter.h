#pragma once

#include "schedule_window/grid/GridTheme.h"
#include "schedule_window/grid/TimeGridGeometry.h"
#include "schedule_window/grid/TimeGridItem.h"

#include <QFont>
#include <QStringList>
#include <QVector>
#include <climits>

class QPainter;

// Everything the time grid shows apart from its geometry.
struct TimeGridScene
{
    QVector<TimeGridItem> items;
    QStringList captions;      // the first stands above the sidebar unless it is on the right
    QStringList groupCaptions; // one per group
    int activeFirst = INT_MIN;
    int activeLast = INT_MAX;
    bool use24Hour = true;
    ItemShape shape = ItemShape::Rounded;
    QFont itemFont;
    QFont sidebarFont;
    QFont headerFont;
    QColor sidebarFontColor;
    QColor headerFontColor;
    bool showCurrentTime = false;
    QTime now;
    GridTheme theme; // the platform's on screen, the light one on paper
    bool printing = false;

    // What the mouse is doing; none of it is printed.
    int hoverItem = -1;
    GridCell hoverCell;
    GridCell selectedCell;
    int ghostItem = -1;
    int ghostPosition = -1;
    double ghostBegin = 0;
    double ghostEnd = 0;

    bool isActive(int row) const { return row >= activeFirst && row <= activeLast; }
    // The caption index of a position: one on when a caption stands above a leading sidebar.
    int captionIndex(int position, const TimeGridGeometry &g) const
    {
        return position + (g.hasSidebarBefore() ? 1 : 0);
    }
};

// Paints the time grid; the widget's paint event and printing both come through here.
namespace TimeGridPainter {

void paint(QPainter &p, const TimeGridGeometry &geometry, const TimeGridScene &scene,
           const QVector<ItemBox> &boxes);

// The text of a row's label in the sidebar.
QString rowLabel(const QTime &time, bool use24Hour);

} // namespace TimeGridPainter
