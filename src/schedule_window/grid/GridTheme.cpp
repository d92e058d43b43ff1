/*
 * Paints the parts the grids share (item boxes, captions, print header lines) and converts colours
 * and font sizes for them. drawItem() gets its outlines from itemPath() and its plain edge from
 * borderFor(); fixed colours come from the one palette in GridTheme::standard(). The drawing
 * functions save the painter and restore it before they return, so pens, fonts, clips and opacity
 * set here do not leak into the caller's painting.
 */
#include "schedule_window/grid/GridTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

QColor colorFromWindowsRgb(int rgb)
{
    // Red sits in the low byte, the reverse of Qt's own QRgb, so the value can't be handed to
    // QColor directly: 0x0000ff is pure red here. Bits above the third byte are ignored.
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

int windowsRgbFromColor(const QColor &color)
{
    // Alpha has no place in the integer, so a translucent colour comes back opaque after a round
    // trip.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

const GridTheme &GridTheme::standard()
{
    static const GridTheme theme;
    return theme;
}

namespace GridPaint {

QPainterPath itemPath(const QRectF &r, ItemShape shape, Qt::Orientation timeDirection)
{
    QPainterPath path;
    switch (shape) {
    case ItemShape::Rectangle:
        path.addRect(r);
        break;
    case ItemShape::Rounded: {
        // Half the shorter side is the limit, so that opposite corners never overlap: an item 8
        // high gets a radius of 4, one 20 high the full 6.
        const qreal radius = qMin<qreal>(6.0, qMin(r.width(), r.height()) / 2.0);
        path.addRoundedRect(r, radius, radius);
        break;
    }
    case ItemShape::Hexagon: {
        QPolygonF poly;
        if (timeDirection == Qt::Vertical) {
            // The points take at most a quarter of the length each, which leaves a straight side
            // between them: a height of 20 gives 5, and from 32 upwards it stays at 8.
            const qreal c = qMin<qreal>(8.0, r.height() / 4.0);
            poly << QPointF(r.left(), r.top() + c) << QPointF(r.center().x(), r.top())
                 << QPointF(r.right(), r.top() + c) << QPointF(r.right(), r.bottom() - c)
                 << QPointF(r.center().x(), r.bottom()) << QPointF(r.left(), r.bottom() - c);
        } else {
            const qreal c = qMin<qreal>(8.0, r.width() / 4.0);
            poly << QPointF(r.left() + c, r.top()) << QPointF(r.right() - c, r.top())
                 << QPointF(r.right(), r.center().y()) << QPointF(r.right() - c, r.bottom())
                 << QPointF(r.left() + c, r.bottom()) << QPointF(r.left(), r.center().y());
        }
        path.addPolygon(poly);
        // addPolygon() leaves the outline open; without this the border would lack its last edge.
        path.closeSubpath();
        break;
    }
    }
    return path;
}

QColor borderFor(const QColor &fill)
{
    // Light fills (white items above all) need a visible grey edge; darker ones a deeper shade.
    if (fill.lightnessF() > 0.85)
        return QColor(0xc3, 0xc9, 0xd1);
    return fill.darker(125);
}

// Layers go down in a fixed order: shadow, body, border, text. Each covers the one before, so the
// shadow shows only outside the item.
void drawItem(QPainter &p, const QRectF &rect, ItemShape shape, Qt::Orientation timeDirection,
              const QColor &fill, const QColor &textColor, const QFont &font,
              const QStringList &lines, const ItemLook &look, bool singleLine)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset puts the one-pixel border on pixel centres; on whole coordinates
    // antialiasing would smear it over two pixels.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = itemPath(r, shape, timeDirection);
    const GridTheme &theme = GridTheme::standard();

    if (look.faded)
        p.setOpacity(0.4);
    if (look.selected && !look.ghost) {
        // A soft shadow lifts the selected item off the grid.
        for (int i = 1; i <= 3; ++i) {
            // Alphas run 12, 8, 4 as the outlines grow, so the shadow thins outwards; the extra 1
            // in the vertical offsets moves it down a pixel.
            QColor shadow(0, 0, 0, 16 - 4 * i);
            p.fillPath(itemPath(r.adjusted(-i, -i + 1, i, i + 1), shape, timeDirection), shadow);
        }
    }
    QColor body = fill.isValid() ? fill : QColor(Qt::white);
    // A nearly white fill can't get visibly lighter, so hovering darkens it instead.
    if (look.hovered && !look.ghost)
        body = body.lightnessF() > 0.9 ? body.darker(104) : body.lighter(108);
    if (look.ghost)
        body.setAlpha(170);
    p.fillPath(path, body);

    // A ghost takes the dashed outline even when it is also selected.
    if (look.ghost) {
        QPen pen(theme.accent, 1.5, Qt::DashLine);
        p.strokePath(path, pen);
    } else if (look.selected) {
        // The two-pixel pen runs along an outline one pixel further out, so the ring lies around
        // the body and takes nothing from the text area.
        p.strokePath(itemPath(r.adjusted(-1, -1, 1, 1), shape, timeDirection),
                     QPen(theme.accent, 2.0));
    } else {
        p.strokePath(path, QPen(borderFor(body), 1.0));
    }

    if (!lines.isEmpty() && r.width() > 8 && r.height() > 6) {
        p.setClipPath(path, Qt::IntersectClip);
        p.setFont(font);
        p.setPen(textColor.isValid() ? textColor : QColor(Qt::black));
        const QFontMetricsF fm(font);
        // Padding shrinks with the item: a width of 24 gives 3 at each side, and a height of 18
        // with a 14-high font gives 2 above and below.
        const qreal padX = qBound<qreal>(2.0, r.width() / 8, 5.0),
                    padY = qMin<qreal>(3.0, qMax<qreal>(0.0, (r.height() - fm.height()) / 2));
        const QRectF text = r.adjusted(padX, padY, -padX, -padY);
        // With no room for two full lines, even a multi-line item joins its texts on one line
        // rather than show only the first.
        if (singleLine || text.height() < 2 * fm.height()) {
            const QString joined = lines.join(QStringLiteral("  \u00b7  "));
            QString shown = fm.elidedText(joined, Qt::ElideRight, text.width());
            if (shown == QStringLiteral("\u2026"))
                shown.clear();
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        } else {
            qreal y = text.top();
            // One pixel of overrun is allowed for rounding. With 14-high lines in a height of 42,
            // three lines fit and the fourth, which would end at 56, is left out.
            for (int i = 0; i < lines.size() && y + fm.height() <= text.bottom() + 1; ++i) {
                QFont lineFont = font;
                if (i == 0)
                    lineFont.setWeight(QFont::DemiBold); // the kind marker leads
                p.setFont(lineFont);
                // Measured with the line's own font, since the heavier first line is wider and
                // would otherwise be cut too late.
                const QFontMetricsF lm(lineFont);
                const QString shown = lm.elidedText(lines.at(i), Qt::ElideRight, text.width());
                if (shown == QStringLiteral("\u2026"))
                    break; // a lone ellipsis says nothing; the tool tip has the text
                p.drawText(QRectF(text.left(), y, text.width(), lm.height()),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
                y += lm.height();
            }
        }
    }
    p.restore();
}

void drawCaption(QPainter &p, const QRectF &rect, const QString &text, bool highlighted,
                 const QFont &font, const QColor &color)
{
    p.save();
    QFont f = font;
    if (highlighted)
        f.setWeight(QFont::Bold);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const QRectF inner = rect.adjusted(4, 0, -4, 0);
    const QString shown = fm.elidedText(text, Qt::ElideRight, inner.width());
    // A highlighted caption ignores the colour passed in.
    const QColor ink = highlighted ? GridTheme::standard().highlightText : color;
    p.setPen(ink);
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
    if (highlighted && rect.height() > fm.height() + 4) {
        // A short bar under the caption marks today at a glance.
        const qreal w = qMin(inner.width(), fm.horizontalAdvance(shown) + 8);
        const QRectF bar(rect.center().x() - w / 2, rect.bottom() - 3, w, 3);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(bar, 1.5, 1.5);
    }
    p.restore();
}

} // namespace GridPaint

namespace GridPaint {

int drawPrintHeader(QPainter &p, const QRect &page, const QStringList &lines, const QFont &font)
{
    // No lines means no gap either, so the grid starts at the very top of the page.
    if (lines.isEmpty())
        return 0;
    p.save();
    int y = page.top();
    for (int i = 0; i < lines.size(); ++i) {
        QFont f = font;
        if (i == 0)
            f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(GridTheme::standard().headerText);
        // Metrics must come from the painter's device: at a printer's resolution, screen metrics
        // would make the lines overlap.
        const QFontMetrics fm(f, p.device());
        p.drawText(QRect(page.left(), y, page.width(), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(lines.at(i), Qt::ElideRight, page.width()));
        y += fm.height();
    }
    // Half a line of the regular font: two lines of 20 return 50.
    const int gap = QFontMetrics(font, p.device()).height() / 2;
    p.restore();
    return y - page.top() + gap;
}

QFont pixelSized(const QFont &font, qreal dpi)
{
    QFont f = font;
    // A font set in pixels reports a point size of -1 and is left alone. 9 points at 96 dpi become
    // 12 pixels.
    if (f.pointSizeF() > 0)
        f.setPixelSize(qMax(1, qRound(f.pointSizeF() * dpi / 72.0)));
    return f;
}

} // namespace GridPaint
