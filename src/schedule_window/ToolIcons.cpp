#include "schedule_window/ToolIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QtMath>

namespace ToolIcons {

namespace {

// Colours of the drawings, from the palette as it is now (light or dark): calm ink, the
// highlight for a checked view, the disabled text colour when disabled.
QColor inkFor(QIcon::Mode mode, QIcon::State state)
{
    const QPalette palette = QApplication::palette();
    if (mode == QIcon::Disabled)
        return palette.color(QPalette::Disabled, QPalette::ButtonText);
    if (state == QIcon::On)
        return palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::ButtonText);
    // On a light palette a slightly softened black reads as "icon", not "text".
    return text.lightnessF() < 0.5 ? QColor(0x34, 0x3c, 0x48) : text;
}

QPointF onCircle(const QPointF &c, qreal r, qreal degrees)
{
    // Angles run counterclockwise from three o'clock, as in Qt's arcs. The y part is subtracted
    // because y grows downwards: around (12, 12) with radius 7.5, 90 degrees gives (12, 4.5).
    const qreal a = qDegreesToRadians(degrees);
    return {c.x() + r * qCos(a), c.y() - r * qSin(a)};
}

void calendar(QPainter &p, const QRectF &r)
{
    p.drawRoundedRect(r, 2.5, 2.5);
    // The header line and the rings follow the rectangle's size, which lets one function serve the
    // large calendars and the small one beside the person. For the 17 x 16 calendar at (3.5, 4.5)
    // the line lies at y 9.78.
    const qreal top = r.top() + r.height() * 0.33;
    p.drawLine(QPointF(r.left(), top), QPointF(r.right(), top));
    const qreal ring = r.width() * 0.27;
    p.drawLine(QPointF(r.left() + ring, r.top() - 2), QPointF(r.left() + ring, r.top() + 2));
    p.drawLine(QPointF(r.right() - ring, r.top() - 2), QPointF(r.right() - ring, r.top() + 2));
}

void person(QPainter &p, const QPointF &head, qreal headRadius, const QRectF &shoulders,
            qreal sweep = 180)
{
    p.drawEllipse(head, headRadius, headRadius);
    QPainterPath body;
    // The rectangle bounds a whole ellipse of which only the upper arc is drawn, so the shoulders
    // take up at most half its height. A sweep of 150 starts at 15 degrees and ends at 165,
    // trimming both ends equally.
    const qreal start = (180 - sweep) / 2;
    // Without this move the arc would be joined to the path's origin by a line.
    body.arcMoveTo(shoulders, start);
    body.arcTo(shoulders, start, sweep);
    p.drawPath(body);
}

void dot(QPainter &p, const QPointF &at, qreal radius)
{
    p.save();
    // Filled with the ink and drawn without a pen, so that the line width does not enlarge the
    // radius. The restore brings back the empty brush the outlines after it rely on.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(at, radius, radius);
    p.restore();
}

void chevron(QPainter &p, bool left)
{
    // The two directions mirror each other about x = 12.
    const qreal tip = left ? 8.5 : 15.5, back = left ? 15 : 9;
    p.drawPolyline(QPolygonF{QPointF(back, 5.5), QPointF(tip, 12), QPointF(back, 18.5)});
}

void arrowHead(QPainter &p, const QPointF &tip, const QPointF &direction, qreal size)
{
    const qreal len = qSqrt(direction.x() * direction.x() + direction.y() * direction.y());
    // A zero direction has no heading and would divide by zero below.
    if (len == 0)
        return;
    const QPointF d = direction / len;
    // The normal sets the two barbs apart. For the login arrow, with its tip at (14, 12), pointing
    // right and size 3.6, they end at (10.4, 14.88) and (10.4, 9.12).
    const QPointF n(-d.y(), d.x());
    p.drawPolyline(
        QPolygonF{tip - d * size + n * size * 0.8, tip, tip - d * size - n * size * 0.8});
}

// One drawing on a 24 x 24 canvas.
void paintGlyph(QPainter &p, Glyph glyph)
{
    // Expects the ink pen and an empty brush from the caller. A glyph without a case here leaves
    // the canvas blank.
    switch (glyph) {
    case Glyph::AutoSchedule: {
        // A wand with sparkles: the schedule fills itself.
        QPen thick = p.pen();
        // Only the wand is thicker; the restore returns to the normal pen for the sparkles, each a
        // pair of crossing strokes.
        thick.setWidthF(2.4);
        p.save();
        p.setPen(thick);
        p.drawLine(QPointF(4, 20), QPointF(14, 10));
        p.restore();
        p.drawLine(QPointF(17.5, 2.5), QPointF(17.5, 8.5));
        p.drawLine(QPointF(14.5, 5.5), QPointF(20.5, 5.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        p.drawLine(QPointF(6.25, 4.75), QPointF(9.75, 4.75));
        p.drawLine(QPointF(19.5, 13), QPointF(19.5, 16.5));
        p.drawLine(QPointF(17.75, 14.75), QPointF(21.25, 14.75));
        break;
    }
    case Glyph::Refresh: {
        const QPointF c(12, 12);
        const qreal r = 7.5;
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        QPainterPath arc;
        arc.arcMoveTo(box, 70);
        // Runs counterclockwise from 70 to 360 degrees, which leaves the gap at the upper right.
        arc.arcTo(box, 70, 290);
        p.drawPath(arc);
        const qreal end = 70 + 290;
        const qreal a = qDegreesToRadians(end);
        // The direction is the circle's tangent for counterclockwise travel. At 360 degrees the
        // tip is at (19.5, 12) and points straight up, into the gap.
        arrowHead(p, onCircle(c, r, end), QPointF(-qSin(a), -qCos(a)), 3.6);
        break;
    }
    case Glyph::WeekView: {
        calendar(p, QRectF(3.5, 4.5, 17, 16));
        QPainterPath band;
        band.addRoundedRect(QRectF(6.5, 12.5, 11, 4), 1.2, 1.2);
        p.fillPath(band, p.pen().color());
        break;
    }
    case Glyph::MonthView: {
        calendar(p, QRectF(3.5, 4.5, 17, 16));
        for (qreal y : {13.3, 17.3})
            for (qreal x : {8.0, 12.0, 16.0})
                dot(p, QPointF(x, y), 1.15);
        break;
    }
    case Glyph::PeopleView:
        person(p, QPointF(9, 8), 3.3, QRectF(2.8, 14.2, 12.4, 12));
        // The second person stands a little behind the first.
        p.drawArc(QRectF(13.2, 4.3, 6.2, 6.2), 200 * 16, 320 * 16);
        // drawArc counts in sixteenths of a degree. The head above starts at 200 degrees and spans
        // 320, which leaves it open by 40 degrees towards the first person; of the shoulders only
        // the upper right quarter is drawn.
        p.drawArc(QRectF(14.5, 14.2, 7.5, 12), 0, 90 * 16);
        break;
    case Glyph::PeopleWeekView:
        person(p, QPointF(7.5, 7.5), 3, QRectF(2, 13.5, 11, 11), 150);
        calendar(p, QRectF(12.5, 11.5, 9, 9));
        break;
    case Glyph::Reports: {
        QPainterPath page;
        page.moveTo(14, 3);
        page.lineTo(6.5, 3);
        page.quadTo(5, 3, 5, 4.5);
        page.lineTo(5, 19.5);
        page.quadTo(5, 21, 6.5, 21);
        page.lineTo(17.5, 21);
        page.quadTo(19, 21, 19, 19.5);
        page.lineTo(19, 8);
        // Closing the path draws the slanted edge from (19, 8) back to (14, 3); the polyline after
        // it adds the folded corner.
        page.closeSubpath();
        p.drawPath(page);
        p.drawPolyline(QPolygonF{QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)});
        p.drawLine(QPointF(9, 17.5), QPointF(9, 14.5));
        p.drawLine(QPointF(12, 17.5), QPointF(12, 11.5));
        p.drawLine(QPointF(15, 17.5), QPointF(15, 13.5));
        break;
    }
    case Glyph::DataManager: {
        const QRectF top(5, 3, 14, 5.5);
        p.drawEllipse(top);
        // The sides run between the middles of the top and bottom ellipses, 3 + 2.75 and 15.5 +
        // 2.75. The arcs are lower halves only, the front rims of a cylinder.
        p.drawLine(QPointF(5, 5.75), QPointF(5, 18.25));
        p.drawLine(QPointF(19, 5.75), QPointF(19, 18.25));
        p.drawArc(QRectF(5, 9.25, 14, 5.5), 180 * 16, 180 * 16);
        p.drawArc(QRectF(5, 15.5, 14, 5.5), 180 * 16, 180 * 16);
        break;
    }
    case Glyph::Options: {
        // Three sliders.
        const struct
        {
            qreal y, knob;
        } rows[] = {{6.5, 9}, {12, 15.5}, {17.5, 7.5}};
        for (const auto &row : rows) {
            // The track stops at the knob's edge on both sides, as the knob is not filled and a
            // line through it would show. With the knob at 9 the gap runs from 6.6 to 11.4.
            p.drawLine(QPointF(3.5, row.y), QPointF(row.knob - 2.4, row.y));
            p.drawLine(QPointF(row.knob + 2.4, row.y), QPointF(20.5, row.y));
            p.drawEllipse(QPointF(row.knob, row.y), 2.4, 2.4);
        }
        break;
    }
    case Glyph::Help: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath mark;
        mark.moveTo(9.4, 9.6);
        mark.cubicTo(9.4, 6.4, 14.7, 6.3, 14.7, 9.4);
        mark.cubicTo(14.7, 11.4, 12, 11.7, 12, 13.8);
        p.drawPath(mark);
        dot(p, QPointF(12, 16.9), 1.2);
        break;
    }
    case Glyph::Previous:
        chevron(p, true);
        break;
    case Glyph::Next:
        chevron(p, false);
        break;
    case Glyph::Login:
    case Glyph::Logout: {
        // A door with an arrow going in or out.
        p.drawPolyline(QPolygonF{QPointF(13, 4), QPointF(18.5, 4), QPointF(19.5, 5),
                                 QPointF(19.5, 19), QPointF(18.5, 20), QPointF(13, 20)});
        const bool in = glyph == Glyph::Login;
        // Both glyphs share the door; swapping the ends turns the arrow, and its head follows
        // because it is given to - from.
        const QPointF from(in ? 3.5 : 15, 12), to(in ? 14 : 4, 12);
        p.drawLine(from, to);
        arrowHead(p, to, to - from, 3.6);
        break;
    }
    case Glyph::Password: {
        p.drawRoundedRect(QRectF(4.5, 10.5, 15, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // The curve does not reach its control points at y 2.5; the shackle's top is at 3.75.
        shackle.cubicTo(8, 2.5, 16, 2.5, 16, 7.5);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
        dot(p, QPointF(12, 15.5), 1.4);
        break;
    }
    case Glyph::Exit:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::Messages: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3.5, 4.5, 17, 12.5), 3, 3);
        p.drawPath(bubble);
        // The tail starts and ends on the bubble's lower edge, 4.5 + 12.5 = 17.
        p.drawPolyline(QPolygonF{QPointF(8, 17), QPointF(7.5, 21), QPointF(12, 17)});
        break;
    }
    case Glyph::Print:
        p.drawPolyline(QPolygonF{QPointF(7, 8), QPointF(7, 3.5), QPointF(17, 3.5), QPointF(17, 8)});
        p.drawRoundedRect(QRectF(3.5, 8, 17, 8.5), 2, 2);
        p.drawRect(QRectF(7, 13.5, 10, 7));
        break;
    }
}

class GlyphEngine : public QIconEngine
{
public:
    explicit GlyphEngine(Glyph glyph) : m_glyph(glyph) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The drawing stays square and is centred in the rectangle: in one of 40 x 24 it is 24
        // wide with 8 free on each side.
        const qreal side = qMin(rect.width(), rect.height());
        if (side <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        // The pen width is scaled too: at a side of 16 the width 2.0 comes out as about 1.33
        // pixels, where 1.75 would give 1.17.
        painter->scale(side / 24.0, side / 24.0);
        // Small sizes get a slightly heavier line so that they stay legible.
        QPen pen(inkFor(mode, state), side < 20 ? 2.0 : 1.75, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        paintGlyph(*painter, m_glyph);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // The size is taken as device-independent: 24 x 24 at scale 2 is drawn as 48 x 48 pixels,
        // and the ratio set at the end makes it take up 24 x 24 again, only sharper.
        const QSize pixels = (QSizeF(size) * scale).toSize();
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is turned into a pixmap.
            QPainter p(&image);
            paint(&p, QRect(QPoint(0, 0), pixels), mode, state);
        }
        QPixmap pm = QPixmap::fromImage(image);
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // The drawing has no fixed sizes to choose from, so any size asked for is met exactly.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new GlyphEngine(m_glyph); }
    QString key() const override { return QStringLiteral("RostavoGlyph"); }

private:
    Glyph m_glyph;
};

// Names to look up in the icon theme, plain ASCII as icon() reads them as Latin-1. A new glyph
// needs a name here and a drawing in paintGlyph().
const char *themeName(Glyph glyph)
{
    switch (glyph) {
    case Glyph::AutoSchedule:
        return "tools-wizard";
    case Glyph::Refresh:
        return "view-refresh";
    case Glyph::WeekView:
        return "view-calendar-week";
    case Glyph::PeopleView:
        return "system-users";
    case Glyph::PeopleWeekView:
        return "view-calendar-list";
    case Glyph::MonthView:
        return "view-calendar-month";
    case Glyph::Reports:
        return "x-office-document";
    case Glyph::DataManager:
        return "server-database";
    case Glyph::Options:
        return "preferences-system";
    case Glyph::Help:
        return "help-contents";
    case Glyph::Previous:
        return "go-previous";
    case Glyph::Next:
        return "go-next";
    case Glyph::Login:
        return "system-log-in";
    case Glyph::Logout:
        return "system-log-out";
    case Glyph::Password:
        return "dialog-password";
    case Glyph::Exit:
        return "application-exit";
    case Glyph::Messages:
        return "mail-message";
    case Glyph::Print:
        return "document-print";
    }
    return "";
}

} // namespace

QIcon drawnIcon(Glyph glyph)
{
    // The icon takes ownership of the engine.
    return QIcon(new GlyphEngine(glyph));
}

QIcon icon(Glyph glyph)
{
    const QString name = QString::fromLatin1(themeName(glyph));
    // Decided once, at the call: an icon already handed out does not change between theme and
    // drawing later. A theme icon brings its own colours, so inkFor() has no say in it.
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return drawnIcon(glyph);
}

} // namespace ToolIcons
