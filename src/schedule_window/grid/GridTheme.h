#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>

class QPainter;
class QPainterPath;

// Outline of every item of a grid (the default item's shape).
enum class ItemShape { Rectangle = 0, Rounded = 1, Hexagon = 2 };

// Colours are stored as Windows RGB integers (red in the low byte); the widgets take QColor.
QColor colorFromWindowsRgb(int rgb);
int windowsRgbFromColor(const QColor &color);

// The quiet, flat palette both grids paint with.
struct GridTheme
{
    QColor background{0xff, 0xff, 0xff};
    QColor inactiveBackground{0xf4, 0xf5, 0xf7};
    QColor hourLine{0xe1, 0xe4, 0xe8};
    QColor minorLine{0xf0, 0xf1, 0xf4};
    QColor columnLine{0xe6, 0xe8, 0xec};
    QColor groupLine{0xc5, 0xcb, 0xd3};
    QColor headerBackground{0xf8, 0xf9, 0xfb};
    QColor headerBorder{0xd8, 0xdc, 0xe2};
    QColor headerText{0x2b, 0x30, 0x38};
    QColor highlightText{0xd9, 0x30, 0x25};
    QColor sidebarBackground{0xfa, 0xfb, 0xfc};
    QColor sidebarText{0x4b, 0x52, 0x5c};
    QColor sidebarMinorText{0x9a, 0xa1, 0xab};
    QColor accent{0x2f, 0x6f, 0xeb};
    QColor currentTime{0xe5, 0x48, 0x4d};
    QColor mutedText{0xa8, 0xae, 0xb6};

    static const GridTheme &standard();
};

// How an item is drawn at the moment.
struct ItemLook
{
    bool selected = false;
    bool hovered = false;
    bool ghost = false; // where a dragged item would land
    bool faded = false; // the item being dragged, at its old place
};

namespace GridPaint {

// The item's outline; hexagons point along the direction time runs in.
QPainterPath itemPath(const QRectF &rect, ItemShape shape, Qt::Orientation timeDirection);

// Fill, border, selection ring and text of one item. With singleLine the text lines are joined
// on one line (the month calendar's bars); otherwise each goes on a line of its own as room allows.
void drawItem(QPainter &p, const QRectF &rect, ItemShape shape, Qt::Orientation timeDirection,
              const QColor &fill, const QColor &textColor, const QFont &font,
              const QStringList &lines, const ItemLook &look, bool singleLine = false);

// A header caption cell: plain or with the today highlight (centred, red, with a marker).
void drawCaption(QPainter &p, const QRectF &rect, const QString &text, bool highlighted,
                 const QFont &font, const QColor &color);

// The colour a line around an item of this fill gets.
QColor borderFor(const QColor &fill);

} // namespace GridPaint

namespace GridPaint {

// The print header lines above a printed grid, in the given font (the first line bold). Returns
// the height they take, with a gap below.
int drawPrintHeader(QPainter &p, const QRect &page, const QStringList &lines, const QFont &font);

// The font with its point size turned into pixels at the given resolution, so that a painter
// scaled for printing scales the text with everything else.
QFont pixelSized(const QFont &font, qreal dpi);

} // namespace GridPaint
