#pragma once

#include "schedule_window/grid/GridTheme.h"
#include "schedule_window/grid/MonthCalendarItem.h"
#include "schedule_window/grid/MonthGeometry.h"

#include <QFont>
#include <QVector>

class QPainter;

// Everything the month calendar shows apart from its geometry.
struct MonthCalendarScene
{
    QVector<MonthCalendarItem> items;
    ItemShape shape = ItemShape::Rounded;
    QFont captionFont;
    QFont dayFont;
    QFont weekFont; // the weekday names
    QFont itemFont;
    bool showCurrentDay = false;
    QDate today;
    bool printing = false; // no buttons, hover or selection on paper
    GridTheme theme;       // the platform's on screen, the light one on paper

    int hoverItem = -1;
    QDate hoverDate;
    int hoverButton = 0; // -1 previous, 1 next
};

namespace MonthCalendarPainter {

void paint(QPainter &p, const MonthGeometry &geometry, const MonthCalendarScene &scene,
           const QVector<MonthGeometry::Segment> &segments);

} // namespace MonthCalendarPainter
