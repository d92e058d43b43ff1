#include "schedule_window/grid/MonthCalendarPainter.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

// Grid lines: one device pixel on screen at any scale; on paper they scale with the calendar.
QPen lineOf(const MonthCalendarScene &s, const QColor &color)
{
    return s.printing ? QPen(color, 1) : GridPaint::hairline(color);
}

void paintChevron(QPainter &p, const QRect &r, bool left, bool hovered, const GridTheme &theme)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (hovered) {
        p.setPen(Qt::NoPen);
        QColor bg = theme.accent;
        bg.setAlpha(24);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(r), 6, 6);
    }
    const QPointF c = QRectF(r).center();
    const qreal s = r.height() / 6.0;
    QPainterPath path;
    // The sign mirrors the path: with 1 both ends lie right of the centre and the tip left of it,
    // so the arrow points left. In a button 28 pixels high s is about 4.7, which gives an arrow
    // about 9 pixels high and 6 wide.
    const qreal dir = left ? 1 : -1;
    path.moveTo(c.x() + dir * s * 0.6, c.y() - s);
    path.lineTo(c.x() - dir * s * 0.6, c.y());
    path.lineTo(c.x() + dir * s * 0.6, c.y() + s);
    p.setPen(QPen(hovered ? theme.accent : theme.sidebarText, 1.8, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void paintCaption(QPainter &p, const MonthGeometry &g, const MonthCalendarScene &s,
                  const GridTheme &theme)
{
    const QRect caption = g.captionRect();
    p.fillRect(caption, theme.background);
    p.setFont(s.captionFont);
    p.setPen(theme.headerText);
    const QString title = QLocale().toString(g.date(), QStringLiteral("MMMM yyyy"));
    p.drawText(caption.adjusted(14, 0, -100, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!s.printing) {
        paintChevron(p, g.previousButtonRect(), true, s.hoverButton < 0, theme);
        paintChevron(p, g.nextButtonRect(), false, s.hoverButton > 0, theme);
    }
    for (int c = 0; c < 7; ++c) {
        const QRect r = g.weekdayRect(c);
        p.fillRect(r, theme.headerBackground);
        const QDate day = g.dayAt(c);
        p.setFont(s.weekFont);
        p.setPen(theme.sidebarText);
        p.drawText(r.adjusted(10, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QLocale().dayName(day.dayOfWeek(), QLocale::ShortFormat));
    }
    p.setPen(lineOf(s, theme.headerBorder));
    const QRect band = g.weekdayRect(0).united(g.weekdayRect(6));
    p.drawLine(band.topLeft(), band.topRight());
    p.drawLine(band.bottomLeft(), band.bottomRight());
}

void paintDays(QPainter &p, const MonthGeometry &g, const MonthCalendarScene &s,
               const QVector<MonthGeometry::Segment> &segments, const GridTheme &theme)
{
    const QRect area = g.weeksArea();
    p.save();
    p.setClipRect(area);
    p.fillRect(area, theme.background);
    const QFontMetrics dayMetrics(s.dayFont, p.device());
    const QVector<int> hidden = MonthGeometry::hiddenPerDay(segments, g.laneCapacity());
    for (int i = 0; i < MonthGeometry::DayCount; ++i) {
        const QRect r = g.dayRect(i);
        if (!r.intersects(area))
            continue;
        const QDate day = g.dayAt(i);
        const bool inMonth = day.month() == g.date().month();
        if (!inMonth)
            p.fillRect(r, theme.inactiveBackground);
        if (!s.printing && (day == g.date() || day == s.hoverDate)) {
            QColor fill = theme.accent;
            fill.setAlpha(day == g.date() ? 22 : 10);
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setBrush(fill);
            if (day == g.date()) {
                QColor line = theme.accent;
                line.setAlpha(150);
                p.setPen(QPen(line, 1.2));
            } else {
                p.setPen(Qt::NoPen);
            }
            p.drawRoundedRect(QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
            p.restore();
        }
        // The day's number; the first of a month names the month too; today is circled.
        QString label = QString::number(day.day());
        if (day.day() == 1)
            label = QLocale().toString(day, QStringLiteral("MMM d"));
        const QRect labelRect(r.left() + 6, r.top() + 4, r.width() - 12, dayMetrics.height() + 4);
        const bool today = s.showCurrentDay && day == s.today;
        p.setFont(s.dayFont);
        if (today) {
            const int w = qMax(dayMetrics.horizontalAdvance(label) + 12, labelRect.height());
            const QRectF pill(labelRect.left(), labelRect.top(), w, labelRect.height());
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.currentTime);
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            p.restore();
            p.setPen(inkOn(theme.currentTime));
            p.drawText(pill, Qt::AlignCenter, label);
        } else {
            p.setPen(inMonth ? theme.headerText : theme.mutedText);
            p.drawText(labelRect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
        }
        if (hidden[i] > 0) {
            p.setPen(theme.sidebarText);
            p.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("+%1").arg(hidden[i]));
        }
    }
    // Grid lines.
    p.setPen(lineOf(s, theme.columnLine));
    for (int w = 1; w < MonthGeometry::Weeks; ++w) {
        const QRect r = g.dayRect(w * 7);
        p.drawLine(area.left(), r.top(), area.right(), r.top());
    }
    const QRect lastWeek = g.dayRect(MonthGeometry::DayCount - 1);
    p.drawLine(area.left(), lastWeek.bottom(), area.right(), lastWeek.bottom());
    for (int c = 1; c < 7; ++c) {
        const QRect r = g.dayRect(c);
        p.drawLine(r.left(), area.top(), r.left(), qMin(area.bottom(), lastWeek.bottom()));
    }

    // Items, selected ones on top.
    const int capacity = g.laneCapacity();
    for (int pass = 0; pass < 2; ++pass) {
        for (const MonthGeometry::Segment &seg : segments) {
            if (seg.lane >= capacity || seg.item < 0 || seg.item >= s.items.size())
                continue;
            const MonthCalendarItem &item = s.items[seg.item];
            const bool selected = item.selected && !s.printing;
            if (selected != (pass == 1))
                continue;
            ItemLook look;
            look.selected = selected;
            look.hovered = !s.printing && seg.item == s.hoverItem;
            GridPaint::drawItem(
                p, g.segmentRect(seg), s.shape, Qt::Horizontal,
                item.offDuty ? theme.offDutyItem : item.color, item.fontColor, s.itemFont,
                item.label.isEmpty() ? ItemLabel::fromLines(item.textLines) : item.label, look,
                theme, true);
        }
    }
    p.restore();
}

} // namespace

namespace MonthCalendarPainter {

void paint(QPainter &p, const MonthGeometry &geometry, const MonthCalendarScene &scene,
           const QVector<MonthGeometry::Segment> &segments)
{
    const GridTheme &theme = scene.theme;
    p.save();
    paintCaption(p, geometry, scene, theme);
    paintDays(p, geometry, scene, segments, theme);
    p.restore();
}

} // namespace MonthCalendarPainter
