/*
 * Builds the start-up window and paints its picture with vector calls. The constructor stacks the
 * picture and the title on a white panel, fixes the window's size and only then centres it, as the
 * centring reads that size. Each paint event hands the widget's rectangle to the static
 * paintPicture, which holds no state and can draw on another painter just as well. The drawing
 * goes from back to front: shadow, page, header band, rings, grid, shifts, clock.
 */
#include "schedule_window/Splash.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QColor Navy(0, 0, 128);

} // namespace

TSplashPicture::TSplashPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgSplash"));
    // The drawing leaves the area around the page and the clock untouched, so Qt must still paint
    // what lies behind before each paint event.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TSplashPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPicture(p, rect());
}

void TSplashPicture::paintPicture(QPainter &p, const QRectF &bounds)
{
    // Designed on a 300 x 200 canvas and scaled into the bounds.
    const qreal scale = qMin(bounds.width() / 300.0, bounds.height() / 200.0);
    // Empty bounds have nothing to draw; returning before save() keeps the painter's save and
    // restore calls paired.
    if (scale <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the scaled canvas: bounds of 600 x 300 give a scale of 1.5, a picture of 450 x 300
    // and 75 units free on the left and on the right.
    p.translate(bounds.center().x() - 150 * scale, bounds.center().y() - 100 * scale);
    p.scale(scale, scale);

    // Soft shadow, then the calendar page.
    const QRectF page(40, 22, 190, 160);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(page.translated(4, 5), 10, 10);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(176, 184, 204), 1.5));
    p.drawRoundedRect(page, 10, 10);

    // Header band with the binding rings.
    QPainterPath pageShape;
    pageShape.addRoundedRect(page, 10, 10);
    // The band is a plain rectangle; clipping it to the page's outline rounds its upper corners.
    // The restore lifts the clip again, or the rings, which stand 10 units above the page, would
    // be cut off, and it brings back the page's grey outline pen for them.
    p.save();
    p.setClipPath(pageShape);
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawRect(QRectF(page.left(), page.top(), page.width(), 34));
    p.restore();
    for (qreal x : {78.0, 192.0}) {
        p.setBrush(QColor(225, 229, 240));
        p.drawRoundedRect(QRectF(x - 4, page.top() - 10, 8, 22), 4, 4);
    }

    // Seven days by four weeks; a few cells carry shifts in the program's item colours.
    const qreal left = page.left() + 12, top = page.top() + 46;
    // The page is 190 wide, so 12 units of margin on each side leave 166, about 23.7 for a day.
    const qreal cw = (page.width() - 24) / 7.0, ch = 26;
    p.setPen(QPen(QColor(226, 230, 238), 1));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row <= 4; ++row)
        p.drawLine(QPointF(left, top + row * ch), QPointF(left + 7 * cw, top + row * ch));
    for (int col = 0; col <= 7; ++col)
        p.drawLine(QPointF(left + col * cw, top), QPointF(left + col * cw, top + 4 * ch));
    // Row and column count from 0, and col + span must stay within 7 or the bar runs past the
    // grid.
    struct Shift
    {
        int row, col, span;
        QColor colour;
    };
    const Shift shifts[] = {
        {0, 1, 2, QColor(64, 160, 171)},  {0, 4, 1, QColor(242, 177, 52)},
        {1, 0, 1, QColor(229, 103, 86)},  {1, 2, 3, QColor(64, 160, 171)},
        {2, 1, 1, QColor(242, 177, 52)},  {2, 3, 2, QColor(120, 144, 214)},
        {3, 0, 2, QColor(120, 144, 214)}, {3, 5, 1, QColor(229, 103, 86)},
    };
    p.setPen(Qt::NoPen);
    for (const Shift &s : shifts) {
        p.setBrush(s.colour);
        // Bars keep 3 units from the day lines and 7 from the week lines. The one at row 1, column
        // 2, span 3 starts at about x 102.4, y 101 and is about 65 wide and 12 high.
        p.drawRoundedRect(
            QRectF(left + s.col * cw + 3, top + s.row * ch + 7, s.span * cw - 6, ch - 14), 4, 4);
    }

    // The clock, overlapping the page's lower right corner.
    const QPointF c(222, 140);
    const qreal r = 46;
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(c + QPointF(3, 4), r, r);
    p.setBrush(Qt::white);
    p.setPen(QPen(Navy, 6));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(Navy, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Each mark is drawn at twelve o'clock and turned into place. With a radius of 46 they start
    // 38 from the centre; every third one is 8 long, the others 4.
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 30.0);
        p.drawLine(QPointF(0, -r + 8), QPointF(0, -r + (i % 3 == 0 ? 16 : 12)));
        p.restore();
    }
    // Hands at ten past nine: the start of a morning shift.
    p.save();
    p.translate(c);
    p.setPen(QPen(Navy, 5, Qt::SolidLine, Qt::RoundCap));
    p.save();
    // The hour hand also moves half a degree a minute: 270 + 5 = 275 degrees clockwise from
    // twelve. The minute hand below turns 6 degrees a minute, so 60.
    p.rotate(9 * 30.0 + 10 * 0.5);
    p.drawLine(QPointF(0, 4), QPointF(0, -r * 0.48));
    p.restore();
    p.setPen(QPen(Navy, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.save();
    p.rotate(10 * 6.0);
    p.drawLine(QPointF(0, 6), QPointF(0, -r * 0.72));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(229, 103, 86));
    p.drawEllipse(QPointF(0, 0), 4.5, 4.5);
    p.restore();

    p.restore();
}

QFont TfrmSplash::titleFont()
{
    QFont font;
    // Qt takes the first family that is installed; the style hint covers a system with none.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Verdana"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels, because the window is fixed in pixels too: a size in points would grow
    // with the font resolution and take height from the picture.
    font.setPixelSize(24);
    font.setBold(true);
    return font;
}

QColor TfrmSplash::titleColor()
{
    return Navy;
}

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Loading Rostavo"));
    // Closing deletes the object, so it has to be created with new, and pointers to it are invalid
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Width, Height);

    pnlSplash = new QWidget(this);
    pnlSplash->setObjectName(QStringLiteral("pnlSplash"));
    pnlSplash->setAutoFillBackground(true);
    QPalette white = pnlSplash->palette();
    // The panel fills itself from the Window role, which makes this colour the background of both
    // the picture and the title.
    white.setColor(QPalette::Window, Qt::white);
    pnlSplash->setPalette(white);

    imgSplash = new TSplashPicture(pnlSplash);
    lblTitle = new QLabel(QStringLiteral("Orvanta Rostavo\u2122"), pnlSplash);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setFont(titleFont());
    QPalette navy = lblTitle->palette();
    navy.setColor(QPalette::WindowText, Navy);
    lblTitle->setPalette(navy);

    auto *inner = new QVBoxLayout(pnlSplash);
    inner->setContentsMargins(24, 20, 24, 28);
    inner->addWidget(imgSplash, 1);
    inner->addSpacing(8);
    inner->addWidget(lblTitle);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlSplash);

    // The available geometry leaves out task bars and panels, so the window is centred in the part
    // of the screen that is free.
    if (const QScreen *s = screen()) {
        QRect r(QPoint(), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
