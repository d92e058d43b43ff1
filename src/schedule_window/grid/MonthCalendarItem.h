#pragma once

#include "schedule_window/grid/ItemText.h"

#include <QColor>
#include <QDate>
#include <QStringList>

// One item of the month calendar: an exception over whole days, or a work period on one day.
struct MonthCalendarItem
{
    QStringList textLines; // the kind marker first, then one text a line
    // What the item shows, most identifying first; empty: the text lines.
    ItemLabel label;
    QString toolTip; // shown on hover; empty: the text lines
    // What a screen reader says of the item; empty: the text lines and dates.
    QString accessibleName;
    QString accessibleDescription;
    QColor color{Qt::white};
    // Drawn in the theme's off-duty colour instead (light or dark, and light on paper): the
    // program's colour, not a user's.
    bool offDuty = false;
    QColor fontColor{Qt::black};
    QDate startDate;
    QDate endDate; // before the start counts as the start
    int sourceId = 0;
    bool selected = false;
};
