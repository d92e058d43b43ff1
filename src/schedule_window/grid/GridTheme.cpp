#include "schedule_window/grid/GridTheme.h"

#include "common/Contrast.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QtMath>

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

namespace {

QColor mixed(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return Contrast::relativeLuminance(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    return Contrast::ratio(luminance(a), luminance(b));
}

QColor inkOn(const QColor &fill)
{
    const QColor rgb = fill.toRgb();
    return Contrast::blackReadsBetter(rgb.red(), rgb.green(), rgb.blue()) ? QColor(Qt::black)
                                                                          : QColor(Qt::white);
}

QColor readableOn(const QColor &text, const QColor &background, double ratio)
{
    if (contrastRatio(text, background) >= ratio)
        return text;
    const QColor target = inkOn(background);
    // The least step toward black or white that reaches the ratio (black or white itself
    // always reaches 4.5:1 on the side inkOn picks).
    for (int step = 1; step <= 20; ++step) {
        const QColor c = mixed(text, target, step / 20.0);
        if (contrastRatio(c, background) >= ratio)
            return c;
    }
    return target;
}

const GridTheme &GridTheme::standard()
{
    static const GridTheme theme;
    return theme;
}

GridTheme GridTheme::fromPalette(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const bool dark = base.lightnessF() < 0.5;
    GridTheme t;
    if (!dark && base == QColor(Qt::white) && text.lightnessF() < 0.2)
        t = standard(); // the usual light palette: the designed colours
    else {
        // Lines and bands are the base with a little of the text in it, so they sit alike on
        // a light and a dark base.
        t.background = base;
        t.inactiveBackground = mixed(base, text, 0.045);
        t.hourLine = mixed(base, text, 0.13);
        t.minorLine = mixed(base, text, 0.065);
        t.columnLine = mixed(base, text, 0.10);
        t.groupLine = mixed(base, text, 0.26);
        t.headerBackground = mixed(base, text, 0.03);
        t.headerBorder = mixed(base, text, 0.17);
        t.headerText = mixed(text, base, 0.08);
        t.sidebarBackground = mixed(base, text, 0.02);
        t.sidebarText = mixed(text, base, 0.25);
        t.sidebarMinorText = mixed(text, base, 0.4);
        t.mutedText = mixed(text, base, 0.4);
        t.highlightText = dark ? QColor(0xff, 0x7b, 0x70) : QColor(0xc8, 0x2a, 0x1f);
        t.currentTime = dark ? QColor(0xff, 0x6b, 0x6b) : QColor(0xd6, 0x33, 0x39);
        t.offDutyItem = dark ? mixed(base, text, 0.18) : QColor(0xe9, 0xec, 0xf0);
    }
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    if (highlight.isValid())
        t.accent = highlight;
    // Whatever the palette, the texts stay readable on their backgrounds.
    t.headerText = readableOn(t.headerText, t.headerBackground);
    t.highlightText = readableOn(t.highlightText, t.headerBackground);
    t.sidebarText = readableOn(t.sidebarText, t.sidebarBackground);
    t.sidebarMinorText = readableOn(t.sidebarMinorText, t.sidebarBackground);
    t.mutedText = readableOn(t.mutedText, t.inactiveBackground);
    return t;
}

QList<GridTheme::TextPair> GridTheme::textPairs() const
{
    return {{"header text", headerText, headerBackground},
            {"header text on the cells", headerText, background},
            {"today's caption", highlightText, headerBackground},
            {"time labels", sidebarText, sidebarBackground},
            {"time labels between the hours", sidebarMinorText, sidebarBackground},
            {"weekday names", sidebarText, headerBackground},
            {"hidden bars' count", sidebarText, background},
            {"days of other months", mutedText, inactiveBackground},
            {"today's day number", inkOn(currentTime), currentTime}};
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

QPen hairline(const QColor &color)
{
    // Width 0 is one device pixel whatever the scale; a width of 1 would be two at 200 %.
    QPen pen(color, 0);
    pen.setCosmetic(true);
    return pen;
}

namespace {

struct ItemFonts
{
    QFont title;
    QFont condensed; // the title narrowed, for a name that would not fit otherwise
    QFont text;
    QFont kind; // the letter beside the title
    QFont mark; // the letter small in the corner
};

ItemFonts itemFonts(const QFont &font, bool singleLine)
{
    ItemFonts f{font, font, font, font, font};
    f.kind.setWeight(QFont::DemiBold);
    f.mark.setWeight(QFont::DemiBold);
    if (!singleLine)
        f.title.setWeight(QFont::DemiBold); // the name leads
    f.condensed = f.title;
    f.condensed.setStretch(QFont::Condensed);
    if (font.pixelSize() > 0)
        f.mark.setPixelSize(qMax(6, qRound(font.pixelSize() * 0.8)));
    else if (font.pointSizeF() > 0)
        f.mark.setPointSizeF(qMax(5.0, font.pointSizeF() * 0.8));
    return f;
}

QRectF textArea(const QRectF &r, const QFontMetricsF &fm)
{
    // Narrow items keep most of their width for the name.
    const qreal padX = qBound<qreal>(2.0, r.width() / 10, 5.0);
    const qreal padY = qMin<qreal>(3.0, qMax<qreal>(0.0, (r.height() - fm.height()) / 2));
    return r.adjusted(padX, padY, -padX, -padY);
}

} // namespace

FittedText fittedItemText(const QRectF &rect, const QFont &font, const ItemLabel &label,
                          bool singleLine, const QPaintDevice *device)
{
    const ItemFonts fonts = itemFonts(font, singleLine);
    const auto metrics = [device](const QFont &f) {
        return device ? QFontMetricsF(f, device) : QFontMetricsF(f);
    };
    const QFontMetricsF title = metrics(fonts.title);
    const QFontMetricsF condensed = metrics(fonts.condensed);
    const QFontMetricsF text = metrics(fonts.text);
    const QFontMetricsF kind = metrics(fonts.kind);
    const QFontMetricsF mark = metrics(fonts.mark);
    const QRectF area = textArea(rect.adjusted(0.5, 0.5, -0.5, -0.5), text);
    ItemTextRoom room;
    room.width = int(qFloor(area.width()));
    room.height = int(qFloor(area.height()) + 1);
    room.lineHeight = qCeil(text.height());
    room.markLineHeight = qCeil(mark.height());
    room.kindWidth = qCeil(kind.horizontalAdvance(label.kind) + text.averageCharWidth() * 0.7);
    room.singleLine = singleLine;
    room.titleWidth = [title](const QString &s) { return qCeil(title.horizontalAdvance(s)); };
    room.textWidth = [text](const QString &s) { return qCeil(text.horizontalAdvance(s)); };
    room.condensedTitleWidth = [condensed](const QString &s) {
        return qCeil(condensed.horizontalAdvance(s));
    };
    return fitItemText(label, room);
}

void drawItem(QPainter &p, const QRectF &rect, ItemShape shape, Qt::Orientation timeDirection,
              const QColor &fill, const QColor &textColor, const QFont &font,
              const ItemLabel &label, const ItemLook &look, const GridTheme &theme, bool singleLine)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = itemPath(r, shape, timeDirection);

    if (look.faded)
        p.setOpacity(0.4);
    if (look.selected && !look.ghost) {
        // A soft shadow lifts the selected item off the grid.
        for (int i = 1; i <= 3; ++i) {
            QColor shadow(0, 0, 0, 16 - 4 * i);
            p.fillPath(itemPath(r.adjusted(-i, -i + 1, i, i + 1), shape, timeDirection), shadow);
        }
    }
    QColor body = fill.isValid() ? fill : QColor(Qt::white);
    if (look.hovered && !look.ghost)
        body = body.lightnessF() > 0.9 ? body.darker(104) : body.lighter(108);
    if (look.ghost)
        body.setAlpha(170);
    p.fillPath(path, body);

    if (look.ghost) {
        QPen pen(theme.accent, 1.5, Qt::DashLine);
        p.strokePath(path, pen);
    } else if (look.selected) {
        p.strokePath(itemPath(r.adjusted(-1, -1, 1, 1), shape, timeDirection),
                     QPen(theme.accent, 2.0));
    } else {
        p.strokePath(path, QPen(borderFor(body), 1.0));
    }

    if (!label.isEmpty() && r.width() > 4 && r.height() > 4) {
        const ItemFonts fonts = itemFonts(font, singleLine);
        const QFontMetricsF fm(fonts.text, p.device());
        const QFontMetricsF tm(fonts.title, p.device());
        const QFontMetricsF km(fonts.kind, p.device());
        const QFontMetricsF mm(fonts.mark, p.device());
        const QRectF area = textArea(r, fm);
        const FittedText fitted = fittedItemText(rect, font, label, singleLine, p.device());
        QColor ink = textColor.isValid() ? textColor : QColor(Qt::black);
        if (contrastRatio(ink, fill.isValid() ? fill : QColor(Qt::white)) < Contrast::Readable)
            ink = inkOn(fill.isValid() ? fill : QColor(Qt::white));
        p.setClipPath(path, Qt::IntersectClip);
        p.setPen(ink);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        // A short item centres its one line; a taller one starts at its top.
        const qreal lineBox = fitted.singleLine ? qMax(area.height(), fm.height()) : tm.height();
        qreal x = area.left();
        qreal y = area.top();
        switch (fitted.mark) {
        case KindMark::Inline:
            if (!label.kind.isEmpty()) {
                p.setFont(fonts.kind);
                p.drawText(QRectF(x, y, area.width(), lineBox), flags, label.kind);
                x += km.horizontalAdvance(label.kind) + fm.averageCharWidth() * 0.7;
            }
            break;
        case KindMark::Corner:
            p.setFont(fonts.mark);
            p.drawText(QRectF(x, y, area.width(), mm.height()), flags, label.kind);
            y += mm.height();
            break;
        case KindMark::Stripe: {
            // No room for the letter: a stripe along the leading edge says "there is more".
            QColor stripe = ink;
            stripe.setAlphaF(0.55);
            p.fillRect(QRectF(r.left() + 1, r.top() + 2, 2, qMax<qreal>(0, r.height() - 4)),
                       stripe);
            break;
        }
        }
        for (int i = 0; i < fitted.lines.size(); ++i) {
            const QString &line = fitted.lines.at(i);
            const QFontMetricsF &lm = i == 0 ? tm : fm;
            p.setFont(i > 0 ? fonts.text : fitted.condensedTitle ? fonts.condensed : fonts.title);
            const qreal left = i == 0 ? x : area.left();
            const qreal height = i == 0 ? lineBox : lm.height();
            if (!line.isEmpty())
                p.drawText(QRectF(left, y, area.right() - left, height), flags, line);
            y += i == 0 ? lineBox : lm.height();
        }
    }
    p.restore();
}

void drawCaption(QPainter &p, const QRectF &rect, const QString &text, bool highlighted,
                 const QFont &font, const QColor &color, const GridTheme &theme)
{
    p.save();
    QFont f = font;
    if (highlighted)
        f.setWeight(QFont::Bold);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const QRectF inner = rect.adjusted(4, 0, -4, 0);
    const QString shown = fm.elidedText(text, Qt::ElideRight, inner.width());
    const QColor ink = highlighted ? theme.highlightText : color;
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
