#pragma once

#include "schedule_window/grid/ItemText.h"

#include <QColor>
#include <QStringList>
#include <QTime>

// One item of the time grid: a work period or an exception on one day. New items start as a copy
// of the grid's default item.
struct TimeGridItem
{
    QStringList textLines; // the kind marker first, then one text a line
    // What the item shows, most identifying first; empty: the text lines.
    ItemLabel label;
    QString toolTip; // shown on hover; empty: the text lines
    // What a screen reader says of the item; empty: the text lines and times.
    QString accessibleName;
    QString accessibleDescription;
    QColor color{Qt::white};
    // Drawn in the theme's off-duty colour instead (light or dark, and light on paper): the
    // program's colour, not a user's.
    bool offDuty = false;
    QColor fontColor{Qt::black};
    QTime start{8, 0};
    QTime end{9, 0}; // before the start: the item runs past midnight, drawn to the day's end
    int position = 0;
    int sourceId = 0;
    bool selected = false;
    bool movable = true; // may be dragged to another position or time
    bool sizable = true; // may be sized by its edges
};
