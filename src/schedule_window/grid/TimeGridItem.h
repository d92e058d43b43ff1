#pragma once

#include <QColor>
#include <QStringList>
#include <QTime>

// One item of the time grid: a work period or an exception on one day. New items start as a copy
// of the grid's default item.
struct TimeGridItem
{
    QStringList textLines;
    QString toolTip; // shown on hover; empty: the text lines
    QColor color{Qt::white};
    QColor fontColor{Qt::black};
    QTime start{8, 0};
    QTime end{9, 0}; // before the start: the item runs past midnight, drawn to the day's end
    int position = 0;
    int sourceId = 0;
    bool selected = false;
    bool movable = true; // may be dragged to another position or time
    bool sizable = true; // may be sized by its edges
};
