#include "schedule_window/grid/TimeGridPainter.h"

#include "schedule_window/grid/HeaderCaption.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

struct Context
{
    QPainter &p;
    const TimeGridGeometry &g;
    const TimeGridScene &s;
    const GridTheme &theme;
    int firstRow;
    int lastRow;
    // The part of the grid the painter may draw on (a printed page's piece of it): what lies
    // wholly outside is not drawn at all.
    QRect view;

    // Grid lines: one device pixel on screen at any scale; on paper they scale with the grid.
    QPen line(const QColor &color) const
    {
        return s.printing ? QPen(color, 1) : GridPaint::hairline(color);
    }
};

// Rows in view, limited to those the axis shows.
std::pair<int, int> visibleRows(const TimeGridGeometry &g)
{
    const TimeAxis &axis = g.axis();
    const int first = qMax(axis.firstRow(), axis.rowAtOffset(g.timeScroll()));
    // The last pixel in view is one less than scroll plus page: scroll 100 and page 200 cover
    // offsets 100 to 299. qMax() keeps an empty page from looking before the scroll offset.
    const int last =
        qMin(axis.lastRow(), axis.rowAtOffset(g.timeScroll() + qMax(0, g.timePage() - 1)));
    return {first, last};
}

// The first row of each hour gets the stronger line and label.
bool startsHour(const TimeAxis &axis, int row)
{
    // The first row counts even when it begins at 8:30, and testing it first avoids asking for the
    // row before it. With half-hour rows, 9:00 follows 8:30 and counts, while 9:30 follows 9:00
    // and does not.
    return row == axis.firstRow() || axis.timeAtRow(row).hour() != axis.timeAtRow(row - 1).hour();
}

ItemLabel labelOf(const TimeGridItem &item)
{
    return item.label.isEmpty() ? ItemLabel::fromLines(item.textLines) : item.label;
}

QColor fillOf(const Context &c, const TimeGridItem &item)
{
    return item.offDuty ? c.theme.offDutyItem : item.color;
}

// A line along the positions at the top of a row (or across, when time runs across).
QLine rowLine(const TimeGridGeometry &g, int row)
{
    // The cell at position 0 only supplies the coordinate along the time axis; the ends of the
    // line come from the cell area. Callers also pass the row after the last, for the closing
    // line.
    const QRect area = g.cellArea();
    const QRect cell = g.cellRect(0, row);
    if (g.timeRunsAcross())
        return QLine(cell.left(), area.top(), cell.left(), area.bottom());
    return QLine(area.left(), cell.top(), area.right(), cell.top());
}

// A position equal to the count gives the line that closes the last one. With throughHeader the
// line starts at the viewport's edge rather than at the cells'.
QLine positionLine(const TimeGridGeometry &g, int position, bool throughHeader)
{
    const QRect area = g.cellArea();
    const QRect cell = g.cellRect(position, g.axis().firstRow());
    const int top = throughHeader ? 0 : area.top();
    const int left = throughHeader ? 0 : area.left();
    if (g.timeRunsAcross())
        return QLine(left, cell.top(), area.right(), cell.top());
    return QLine(cell.left(), top, cell.left(), area.bottom());
}

void paintCells(Context &c)
{
    const QRect area = c.g.cellArea();
    c.p.fillRect(area, c.theme.background);
    const int count = c.g.positions().count();
    // Past the last row (the few pixels rows cannot share evenly, or a short day): no cells.
    const QRect end = c.g.cellRect(0, c.g.axis().lastRow() + 1);
    if (c.g.timeRunsAcross())
        c.p.fillRect(QRect(QPoint(end.left(), area.top()), area.bottomRight()),
                     c.theme.headerBackground);
    else
        c.p.fillRect(QRect(QPoint(area.left(), end.top()), area.bottomRight()),
                     c.theme.headerBackground);

    for (int r = c.firstRow; r <= c.lastRow; ++r) {
        if (!c.s.isActive(r)) {
            const QRect band = c.g.cellRect(0, r).united(c.g.cellRect(qMax(0, count - 1), r));
            c.p.fillRect(band, c.theme.inactiveBackground);
        }
    }
    // Today's column (its caption carries the highlight) gets the faintest warm tint.
    for (int pos = 0; pos < count; ++pos) {
        const QRect column = c.g.cellRect(pos, c.firstRow).united(c.g.cellRect(pos, c.lastRow));
        if (!column.intersects(c.view))
            continue;
        const QString caption = c.s.captions.value(c.s.captionIndex(pos, c.g));
        if (HeaderCaption::isHighlighted(caption)) {
            QColor tint = c.theme.highlightText;
            tint.setAlpha(10);
            c.p.fillRect(column, tint);
        }
    }
    // Hovered and selected empty cells.
    auto markCell = [&](const GridCell &cell, int fillAlpha, int lineAlpha) {
        if (!cell.isValid() || cell.position >= count)
            return;
        const QRectF r =
            QRectF(c.g.cellRect(cell.position, cell.row)).adjusted(1.5, 1.5, -1.5, -1.5);
        QColor fill = c.theme.accent;
        fill.setAlpha(fillAlpha);
        c.p.save();
        c.p.setRenderHint(QPainter::Antialiasing, true);
        c.p.setBrush(fill);
        if (lineAlpha > 0) {
            QColor line = c.theme.accent;
            line.setAlpha(lineAlpha);
            c.p.setPen(QPen(line, 1.2));
        } else {
            c.p.setPen(Qt::NoPen);
        }
        c.p.drawRoundedRect(r, 4, 4);
        c.p.restore();
    };
    if (c.s.hoverCell != c.s.selectedCell)
        markCell(c.s.hoverCell, 14, 0);
    markCell(c.s.selectedCell, 30, 150);

    // Row lines: firm at the hour, faint in between.
    for (int r = c.firstRow; r <= c.lastRow + 1; ++r) {
        const bool hour = r > c.g.axis().lastRow() || startsHour(c.g.axis(), r);
        c.p.setPen(c.line(hour ? c.theme.hourLine : c.theme.minorLine));
        c.p.drawLine(rowLine(c.g, r));
    }
    // Position lines, firmer where a group begins.
    for (int pos = 1; pos <= count && c.g.axis().rowCount() > 0; ++pos) {
        const QLine line = positionLine(c.g, pos, false);
        if (!QRect(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1).intersects(c.view))
            continue;
        const bool group = pos < count && c.g.positions().startsGroup(pos);
        c.p.setPen(c.line(group ? c.theme.groupLine : c.theme.columnLine));
        c.p.drawLine(line);
    }
}

void paintItems(Context &c, const QVector<ItemBox> &boxes)
{
    const Qt::Orientation timeDirection = c.g.timeRunsAcross() ? Qt::Horizontal : Qt::Vertical;
    QVector<int> order;
    for (int i = 0; i < boxes.size() && i < c.s.items.size(); ++i) {
        const QRect r = c.g.itemRect(boxes[i]);
        if (!r.isEmpty() && r.intersects(c.g.cellArea()) && r.intersects(c.view))
            order.append(i);
    }
    // Selected items on top, so their ring is never covered.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return !c.s.items[a].selected && c.s.items[b].selected; });
    const QRect rows = c.g.rowsArea();
    for (int i : order) {
        QRect r = c.g.itemRect(boxes[i]);
        // An item that begins above the rows in sight (scrolled away, or before the first
        // displayed row) is drawn from their edge, its open end hidden, so its text stays
        // readable.
        if (timeDirection == Qt::Vertical && r.top() < rows.top() && r.bottom() > rows.top())
            r.setTop(rows.top() - 3);
        else if (timeDirection == Qt::Horizontal && r.left() < rows.left() &&
                 r.right() > rows.left())
            r.setLeft(rows.left() - 3);
        const TimeGridItem &item = c.s.items[i];
        ItemLook look;
        look.selected = item.selected;
        look.hovered = i == c.s.hoverItem;
        look.faded = i == c.s.ghostItem;
        GridPaint::drawItem(c.p, r, c.s.shape, timeDirection, fillOf(c, item), item.fontColor,
                            c.s.itemFont, labelOf(item), look, c.theme);
    }
    if (c.s.ghostItem >= 0 && c.s.ghostItem < c.s.items.size()) {
        const TimeGridItem &item = c.s.items[c.s.ghostItem];
        const QRect r = c.g.spanRect(c.s.ghostPosition, c.s.ghostBegin, c.s.ghostEnd);
        ItemLook look;
        look.ghost = true;
        GridPaint::drawItem(c.p, r, c.s.shape, timeDirection, fillOf(c, item), item.fontColor,
                            c.s.itemFont, labelOf(item), look, c.theme);
    }
}

// Moves 5 pixels along the line from its start. With the radius of 4.5 the dot then covers 0.5 to
// 9.5 pixels from that end.
QPointF dotPoint(const TimeGridGeometry &g, const QLine &line)
{
    return g.timeRunsAcross() ? QPointF(line.p1()) + QPointF(0, 5)
                              : QPointF(line.p1()) + QPointF(5, 0);
}

void paintCurrentTime(Context &c)
{
    if (!c.s.showCurrentTime || !c.s.now.isValid())
        return;
    // A fractional row, tested against the whole axis rather than the rows in view; a line
    // scrolled out of sight is left to the clip. The upper limit is the end of the last row: if
    // that is row 35, 35.5 is drawn and 36.2 is not.
    const double row = c.g.axis().rowCoordinate(TimeAxis::minuteOfDay(c.s.now));
    if (row < c.g.axis().firstRow() || row > c.g.axis().lastRow() + 1)
        return;
    const QLine line = c.g.timeLine(c.s.now);
    c.p.save();
    c.p.setRenderHint(QPainter::Antialiasing, true);
    c.p.setPen(QPen(c.theme.currentTime, 2));
    c.p.drawLine(line);
    // Without this the 2 pixel pen would widen the dot by a pixel all round, past the edge of the
    // cells.
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(c.theme.currentTime);
    // The dot sits just inside the cells, where the clip leaves it whole.
    const QPointF dot = dotPoint(c.g, line);
    c.p.drawEllipse(dot, 4.5, 4.5);
    c.p.restore();
}

void paintSidebar(Context &c, bool before)
{
    const QRect band = c.g.sidebarRect(before);
    if (band.isEmpty())
        return;
    c.p.save();
    c.p.setClipRect(band, Qt::IntersectClip);
    c.p.fillRect(band, c.theme.sidebarBackground);
    const bool across = c.g.timeRunsAcross();
    const TimeAxis &axis = c.g.axis();
    const QFontMetrics fm(c.s.sidebarFont, c.p.device());
    const int needed =
        across ? fm.horizontalAdvance(TimeGridPainter::rowLabel(QTime(12, 30), c.s.use24Hour)) + 10
               : fm.height() + 2;
    // Label every row when there is room, otherwise every few rows, on round times.
    int step = 1;
    for (int s : {1, 2, 3, 4, 6, 8, 12, 24, 48, 96}) {
        step = s;
        if (s * axis.rowSize() >= needed)
            break;
    }
    const QColor major =
        c.s.sidebarFontColor.isValid() ? c.s.sidebarFontColor : c.theme.sidebarText;
    const QColor minor = c.s.sidebarFontColor.isValid()
                             ? readableOn(major, c.theme.sidebarBackground)
                             : c.theme.sidebarMinorText;
    c.p.setFont(c.s.sidebarFont);
    for (int r = c.firstRow; r <= c.lastRow; ++r) {
        const bool hour = startsHour(axis, r);
        if (r % step != 0)
            continue;
        const QRect cell = c.g.sidebarRowRect(r, before);
        c.p.setPen(hour ? major : minor);
        const QString text = TimeGridPainter::rowLabel(axis.timeAtRow(r), c.s.use24Hour);
        if (across) {
            c.p.drawText(
                QRect(cell.left() + 5, cell.top(), qMax(cell.width(), needed), cell.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        } else {
            const QRect label = cell.adjusted(6, 2, -8, 0);
            c.p.drawText(
                label.left(), label.top(), label.width(), qMax(label.height(), fm.height()),
                (before ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
                text);
        }
    }
    c.p.setPen(c.line(c.theme.headerBorder));
    if (across)
        c.p.drawLine(band.bottomLeft(), band.bottomRight());
    else if (before)
        c.p.drawLine(band.topRight(), band.bottomRight());
    else
        c.p.drawLine(band.topLeft(), band.bottomLeft());
    c.p.restore();
}

void paintHeader(Context &c)
{
    const QRect header = c.g.headerArea();
    const bool across = c.g.timeRunsAcross();
    const QRect whole = across ? QRect(0, 0, header.width(), c.g.viewportSize().height())
                               : QRect(0, 0, c.g.viewportSize().width(), header.height());
    c.p.save();
    c.p.fillRect(whole, c.theme.headerBackground);
    const QColor ink = c.s.headerFontColor.isValid() ? c.s.headerFontColor : c.theme.headerText;
    const int count = c.g.positions().count();

    c.p.save();
    c.p.setClipRect(header, Qt::IntersectClip);
    for (int pos = 0; pos < count; ++pos) {
        const QRect r = c.g.captionRect(pos);
        if (!r.intersects(header) || !r.intersects(c.view))
            continue;
        const QString caption = c.s.captions.value(c.s.captionIndex(pos, c.g));
        GridPaint::drawCaption(c.p, r, HeaderCaption::plainText(caption),
                               HeaderCaption::isHighlighted(caption), c.s.headerFont, ink, c.theme);
        if (pos > 0) {
            c.p.setPen(
                c.line(c.g.positions().startsGroup(pos) ? c.theme.groupLine : c.theme.columnLine));
            c.p.drawLine(across ? QLine(r.topLeft(), r.topRight())
                                : QLine(r.topLeft(), r.bottomLeft()));
        }
    }
    if (c.g.groupExtent() > 0) {
        QFont groupFont = c.s.headerFont;
        groupFont.setWeight(QFont::DemiBold);
        for (int gi = 0; gi < c.g.positions().groupCount(); ++gi) {
            const QRect r = c.g.groupRect(gi);
            if (!r.intersects(header) || !r.intersects(c.view))
                continue;
            const QString caption = c.s.groupCaptions.value(gi);
            GridPaint::drawCaption(c.p, r, HeaderCaption::plainText(caption),
                                   HeaderCaption::isHighlighted(caption), groupFont, ink, c.theme);
            c.p.setPen(c.line(c.theme.groupLine));
            c.p.drawLine(across ? QLine(r.topLeft(), r.topRight())
                                : QLine(r.topLeft(), r.bottomLeft()));
        }
        c.p.setPen(c.line(c.theme.columnLine));
        const QRect first = c.g.captionRect(0);
        c.p.drawLine(across ? QLine(first.left(), header.top(), first.left(), header.bottom())
                            : QLine(header.left(), first.top(), header.right(), first.top()));
    }
    c.p.restore();

    // Captions over the sidebars: the leading caption, and one past the positions on the right.
    if (!c.g.cornerRect(true).isEmpty())
        GridPaint::drawCaption(c.p, c.g.cornerRect(true),
                               HeaderCaption::plainText(c.s.captions.value(0)), false,
                               c.s.headerFont, ink, c.theme);
    if (!c.g.cornerRect(false).isEmpty()) {
        const int index = c.g.hasSidebarBefore() ? count + 1 : count;
        GridPaint::drawCaption(c.p, c.g.cornerRect(false),
                               HeaderCaption::plainText(c.s.captions.value(index)), false,
                               c.s.headerFont, ink, c.theme);
    }
    c.p.setPen(c.line(c.theme.headerBorder));
    if (across)
        c.p.drawLine(whole.topRight(), whole.bottomRight());
    else
        c.p.drawLine(whole.bottomLeft(), whole.bottomRight());
    c.p.restore();
}

} // namespace

namespace TimeGridPainter {

// 13:30 becomes "13:30" or "1:30 PM". paintSidebar() also measures its label width with this, so a
// longer format widens the spacing by itself.
QString rowLabel(const QTime &time, bool use24Hour)
{
    return time.toString(use24Hour ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP"));
}

void paint(QPainter &p, const TimeGridGeometry &geometry, const TimeGridScene &scene,
           const QVector<ItemBox> &boxes)
{
    const auto [first, last] = visibleRows(geometry);
    // Each part is clipped within the caller's clip, never beyond it: a printed page draws its
    // own piece of the grid beside the captions and time labels it repeats.
    const QRect whole(QPoint(0, 0), geometry.viewportSize());
    const QRect view = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() & whole : whole;
    Context c{p, geometry, scene, scene.theme, first, last, view};
    p.save();
    p.fillRect(whole, c.theme.background);
    p.save();
    p.setClipRect(geometry.cellArea(), Qt::IntersectClip);
    paintCells(c);
    p.restore();
    p.save();
    p.setClipRect(geometry.rowsArea(), Qt::IntersectClip);
    paintItems(c, boxes);
    paintCurrentTime(c);
    p.restore();
    paintSidebar(c, true);
    paintSidebar(c, false);
    paintHeader(c);
    p.restore();
}

} // namespace TimeGridPainter
