#pragma once

#include <QColor>
#include <QDate>
#include <QStringList>

// One item of the month calendar: an exception over whole days, or a work period on one day.
struct MonthCalendarItem
{
    QStringList textLines;
    QString toolTip; // shown on hover; empty: the text lines
    QColor color{Qt::white};
    QColor fontColor{Qt::black};
    QDate startDate;
    QDate endDate; // before the start counts as the start
    int sourceId = 0;
    bool selected = false;
};
