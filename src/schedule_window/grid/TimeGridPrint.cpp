// The time grid on paper: the whole grid scaled to one page, or on as many pages as it takes to
// stay legible, with the print header lines on each.
#include "schedule_window/grid/TimeGrid.h"

#include "schedule_window/grid/HeaderCaption.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

TimeGridScene TimeGrid::printScene() const
{
    TimeGridScene scene = m_scene;
    scene.hoverItem = scene.ghostItem = -1;
    scene.hoverCell = scene.selectedCell = GridCell();
    scene.showCurrentTime = false;
    scene.printing = true;
    scene.theme = GridTheme::standard(); // paper is white, whatever the screen's palette
    for (TimeGridItem &i : scene.items)
        i.selected = false;
    // Fonts in pixels of the screen layout, so the scaling below scales them too.
    const qreal dpi = logicalDpiY();
    scene.itemFont = GridPaint::pixelSized(scene.itemFont, dpi);
    scene.sidebarFont = GridPaint::pixelSized(scene.sidebarFont, dpi);
    scene.headerFont = GridPaint::pixelSized(scene.headerFont, dpi);
    return scene;
}

int TimeGrid::printPositionWidth() const
{
    // Positions wide enough for their captions on paper, where nothing scrolls.
    const QFontMetrics metrics(m_scene.headerFont);
    int captionWidth = 0;
    for (const QString &c : m_scene.captions)
        captionWidth = qMax(captionWidth, metrics.horizontalAdvance(HeaderCaption::plainText(c)));
    return qBound(40, captionWidth + 16, 120);
}

void TimeGrid::renderTo(QPainter *painter, const QRect &page) const
{
    painter->save();
    const int used = GridPaint::drawPrintHeader(*painter, page, m_printHeader, m_scene.headerFont);
    const QRect area = page.adjusted(0, used, 0, 0);
    if (area.width() > 0 && area.height() > 0) {
        const TimeGridGeometry whole =
            m_geometry.wholeGrid(double(area.width()) / area.height(), printPositionWidth());
        const TimeGridScene scene = printScene();
        QVector<ItemSpan> spans;
        for (const TimeGridItem &i : scene.items)
            spans.append({i.position, i.start, i.end});
        const QSize size = whole.viewportSize();
        const qreal scale =
            qMin(qreal(area.width()) / size.width(), qreal(area.height()) / size.height());
        painter->translate(area.left() + (area.width() - size.width() * scale) / 2, area.top());
        painter->scale(scale, scale);
        painter->setClipRect(QRect(QPoint(0, 0), size));
        TimeGridPainter::paint(*painter, whole, scene, whole.layoutItems(spans));
    }
    painter->restore();
}

int TimeGrid::renderPages(QPainter *painter, QPagedPaintDevice *device, const QRect &page) const
{
    // The header's height, measured as drawPrintHeader draws it.
    const QFont headerFont = m_scene.headerFont;
    int used = 0;
    if (!m_printHeader.isEmpty()) {
        for (int i = 0; i < m_printHeader.size(); ++i) {
            QFont f = headerFont;
            if (i == 0)
                f.setWeight(QFont::Bold);
            used += QFontMetrics(f, device).height();
        }
        used += QFontMetrics(headerFont, device).height() / 2;
    }
    const QRect area = page.adjusted(0, used, 0, 0);
    if (area.width() <= 0 || area.height() <= 0) {
        renderTo(painter, page);
        return 1;
    }

    // One page while the grid stays legible on it: drawn at no less than about half its size on
    // screen. Otherwise the grid keeps about its screen size and runs over several pages.
    const qreal unit = qreal(device->logicalDpiY()) / qMax(1, logicalDpiY());
    const int positionWidth = printPositionWidth();
    const TimeGridGeometry whole =
        m_geometry.wholeGrid(double(area.width()) / area.height(), positionWidth);
    const QSize wholeSize = whole.viewportSize();
    const qreal fit =
        qMin(qreal(area.width()) / wholeSize.width(), qreal(area.height()) / wholeSize.height());
    if (fit >= 0.55 * unit) {
        renderTo(painter, page);
        return 1;
    }

    const TimeGridGeometry grid = m_geometry.naturalGrid(positionWidth);
    const qreal scale = 0.7 * unit;
    const QSize size = grid.viewportSize();
    const QRect cells = grid.cellArea();
    const int leftStrip = cells.left();
    const int rightStrip = size.width() - (cells.right() + 1);
    const int topStrip = cells.top();
    const int bottomStrip = size.height() - (cells.bottom() + 1);
    const int roomX = int(area.width() / scale) - leftStrip - rightStrip;
    const int roomY = int(area.height() / scale) - topStrip - bottomStrip;
    if (roomX < 20 || roomY < 20) {
        renderTo(painter, page);
        return 1;
    }
    QList<int> xs, ys;
    const auto note = [&xs, &ys](const QRect &r) {
        xs << r.left() << r.left() + r.width();
        ys << r.top() << r.top() + r.height();
    };
    for (int p = 0; p < grid.positions().count(); ++p)
        note(grid.cellRect(p, 0));
    for (int r = 0; r < grid.axis().rowCount(); ++r)
        note(grid.cellRect(0, r));
    const auto across = splitForPages(xs, cells.left(), cells.right() + 1, roomX);
    const auto down = splitForPages(ys, cells.top(), cells.bottom() + 1, roomY);

    const TimeGridScene scene = printScene();
    QVector<ItemSpan> spans;
    for (const TimeGridItem &i : scene.items)
        spans.append({i.position, i.start, i.end});
    const QVector<ItemBox> boxes = grid.layoutItems(spans);

    // Every page repeats what lies beside the cells (captions, time labels, corners) next to its
    // own piece of them.
    struct Segment
    {
        int from, to; // in the grid
        int at;       // on the page
    };
    int pages = 0;
    for (const auto &rows : down) {
        for (const auto &columns : across) {
            if (pages++ > 0)
                device->newPage();
            GridPaint::drawPrintHeader(*painter, page, m_printHeader, headerFont);
            const int midW = columns.second - columns.first;
            const int midH = rows.second - rows.first;
            const Segment xSegs[] = {{0, leftStrip, 0},
                                     {columns.first, columns.second, leftStrip},
                                     {cells.right() + 1, size.width(), leftStrip + midW}};
            const Segment ySegs[] = {{0, topStrip, 0},
                                     {rows.first, rows.second, topStrip},
                                     {cells.bottom() + 1, size.height(), topStrip + midH}};
            for (const Segment &y : ySegs) {
                for (const Segment &x : xSegs) {
                    if (x.to <= x.from || y.to <= y.from)
                        continue;
                    painter->save();
                    painter->translate(area.topLeft());
                    painter->scale(scale, scale);
                    painter->setClipRect(QRect(x.at, y.at, x.to - x.from, y.to - y.from));
                    painter->translate(x.at - x.from, y.at - y.from);
                    TimeGridPainter::paint(*painter, grid, scene, boxes);
                    painter->restore();
                }
            }
        }
    }
    return pages;
}

int TimeGrid::print(QPrinter *printer) const
{
    printer->setPageOrientation(m_printOrientation);
    QPainter painter(printer);
    if (!painter.isActive())
        return 0;
    const QRect page(QPoint(0, 0),
                     printer->pageLayout().paintRectPixels(printer->resolution()).size());
    return renderPages(&painter, printer, page);
}
