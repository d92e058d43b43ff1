#pragma once

#include "schedule_window/grid/ItemText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>

class QPainter;
class QPalette;
class QPaintDevice;
class QPainterPath;
class QPen;

// Outline of every item of a grid (the default item's shape).
enum class ItemShape { Rectangle = 0, Rounded = 1, Hexagon = 2 };

// Colours are stored as Windows RGB integers (red in the low byte); the widgets take QColor.
QColor colorFromWindowsRgb(int rgb);
int windowsRgbFromColor(const QColor &color);

// The quiet, flat palette both grids paint with. On screen it follows the platform's palette,
// light or dark (everything but the users' own colours of items); on paper it is always the light
// one. Every text colour reaches a contrast of 4.5:1 with the background it is drawn on.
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
    QColor highlightText{0xc8, 0x2a, 0x1f};
    QColor sidebarBackground{0xfa, 0xfb, 0xfc};
    QColor sidebarText{0x4b, 0x52, 0x5c};
    QColor sidebarMinorText{0x67, 0x6e, 0x79};
    QColor accent{0x2f, 0x6f, 0xeb};
    QColor currentTime{0xd6, 0x33, 0x39};
    QColor mutedText{0x69, 0x70, 0x7a};
    // Off-duty items (non-working exceptions) take the program's colour, not a user's.
    QColor offDutyItem{0xe9, 0xec, 0xf0};

    // The light theme, also the one on paper.
    static const GridTheme &standard();
    // The theme of a palette: its base and text colours, with lines and bands mixed between
    // them and the accent from its highlight.
    static GridTheme fromPalette(const QPalette &palette);

    // Each text colour with the background it is drawn on, for the contrast check.
    struct TextPair
    {
        const char *name;
        QColor text;
        QColor background;
    };
    QList<TextPair> textPairs() const;
};

// Black or white, whichever contrasts more with the colour (WCAG).
QColor inkOn(const QColor &fill);
// The contrast ratio of two colours (WCAG), 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);
// The colour moved toward black or white (whichever contrasts more with the background) just
// far enough to reach the ratio on it.
QColor readableOn(const QColor &text, const QColor &background, double ratio = 4.5);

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

// Fill, border, selection ring and text of one item: as much of its label as fits (ItemText),
// in the text colour, or in black or white where that colour would not reach 4.5:1 on the
// fill. With singleLine the label goes on one line (the month calendar's bars).
void drawItem(QPainter &p, const QRectF &rect, ItemShape shape, Qt::Orientation timeDirection,
              const QColor &fill, const QColor &textColor, const QFont &font,
              const ItemLabel &label, const ItemLook &look, const GridTheme &theme,
              bool singleLine = false);

// The text an item shows in a rectangle of that size, as drawItem lays it out.
FittedText fittedItemText(const QRectF &rect, const QFont &font, const ItemLabel &label,
                          bool singleLine, const QPaintDevice *device = nullptr);

// A line one device pixel wide at any device pixel ratio.
QPen hairline(const QColor &color);

// A header caption cell: plain or with the today highlight (centred, red, with a marker).
void drawCaption(QPainter &p, const QRectF &rect, const QString &text, bool highlighted,
                 const QFont &font, const QColor &color, const GridTheme &theme);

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
