/*
 * Shows items on a scrolling grid of time rows and positions, lets the mouse select, move and size
 * them, and prints the same grid. m_geometry turns times and rows into pixels, m_scene holds the
 * items, fonts and highlights, and TimeGridPainter draws from both. Setters change one of the two,
 * then call relayout() if sizes may differ, or just repaint. Scroll state lives in m_geometry:
 * syncScrollBars() carries it to the scroll bars and scrollContentsBy() carries it back. A drag
 * goes from press through startGesture(), updateGesture() and finishGesture(), which only reports
 * the result by signal; the owner has to store the new place.
 */
#include "schedule_window/grid/TimeGrid.h"

#include "common/Clock.h"
#include "schedule_window/grid/HeaderCaption.h"
#include "schedule_window/grid/SmoothScroller.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QtMath>

namespace {

// Built on first use and shared by all grids; paintEvent() falls back to it while no clock is set.
const SystemClock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

constexpr int kEdgeZone = 5;        // pixels at an item's ends that size it
constexpr int kAutoScrollZone = 28; // pixels near the cells' edge that scroll while dragging

// Row coordinates are computed as doubles, so a row line can come out a hair off. The tolerance
// makes 17.9999999999 count as row 18 instead of 17.
int floorRow(double row)
{
    return int(qFloor(row + 1e-9));
}

// The counterpart for ends: 20.0000000001 stays 20, where a plain ceiling would add a whole row to
// the item.
int ceilRow(double row)
{
    return int(qCeil(row - 1e-9));
}

} // namespace

// Both timers and the scroller are children of the grid and go with it. The timers are only set up
// here: setShowCurrentTime() starts the clock timer, a drag near the edge starts the other.
TimeGrid::TimeGrid(QWidget *parent)
    : QAbstractScrollArea(parent), m_clockTimer(new QTimer(this)),
      m_autoScrollTimer(new QTimer(this)),
      m_scroller(new SmoothScroller(verticalScrollBar(), horizontalScrollBar(), this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the hover highlight and
    // cursor shapes would not follow the mouse.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint, so the painter has to cover every pixel of
    // it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_scene.itemFont = font();
    m_scene.sidebarFont = font();
    m_scene.headerFont = font();
    m_scene.headerFont.setWeight(QFont::Medium);
    m_clockTimer->setInterval(30000);
    connect(m_clockTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    m_autoScrollTimer->setInterval(30);
    connect(m_autoScrollTimer, &QTimer::timeout, this, &TimeGrid::autoScroll);
    m_geometry.axis().setMinutesPerRow(30);
    // At 30 minutes per row, row 16 starts at 08:00 and row 41 at 20:30, so the grid first shows
    // 08:00 to 21:00.
    m_geometry.axis().setDisplayRows(16, 41);
    m_geometry.positions().setCount(1);
    relayout();
}

TimeGrid::~TimeGrid() = default;

// ---- layout -----------------------------------------------------------------------------------

void TimeGrid::relayout()
{
    // Works out all sizes again from the settings and fonts. Sidebar, header and viewport size go
    // into the geometry first, because the scroll ranges set at the end are taken from it.
    const bool across = m_geometry.timeRunsAcross();
    const QFontMetrics sideMetrics(m_scene.sidebarFont);
    // 12:30 serves as the sample label because its hour has two digits on the 12-hour clock as
    // well as on the 24-hour one.
    const int labelWidth =
        sideMetrics.horizontalAdvance(TimeGridPainter::rowLabel(QTime(12, 30), m_scene.use24Hour));
    // With time running across, the sidebar is a horizontal strip, so the text height counts and
    // not the label width.
    const int sidebarNeeded = across ? sideMetrics.height() + 14 : labelWidth + 18;
    m_geometry.setSidebar(m_geometry.sidebarPosition(), qMax(m_sidebarWidth, sidebarNeeded));

    // Header lines: at least as set, and at least what the header font needs.
    const QFontMetrics headMetrics(m_scene.headerFont);
    const int lineNeeded = headMetrics.height() + 12;
    int captionLine = m_headerHeight;
    int groupLine = 0;
    // With groups, the header height is split in two. A height of 60 with a text height of 20
    // gives a group line of 40 and a caption line of 20; if the text height leaves nothing over,
    // each gets half. Both are then raised to what the font needs, so the header can end up higher
    // than set.
    if (m_geometry.positions().groupSize() > 0) {
        groupLine = m_headerHeight - m_headerTextHeight > 0 ? m_headerHeight - m_headerTextHeight
                                                            : m_headerHeight / 2;
        captionLine = m_headerHeight - groupLine;
        groupLine = qMax(groupLine, lineNeeded);
    }
    captionLine = qMax(captionLine, lineNeeded);
    if (across) {
        // Captions then stand in a column; make it as wide as the longest needs, within reason.
        auto widest = [&](const QStringList &list) {
            int w = 0;
            for (const QString &c : list)
                w = qMax(w, headMetrics.horizontalAdvance(HeaderCaption::plainText(c)));
            // The limit of 200 holds only for the width asked for by the captions; a larger header
            // height that was set still wins in the qMax below.
            return qMin(200, w + 24);
        };
        captionLine = qMax(captionLine, widest(m_scene.captions));
        if (groupLine > 0)
            groupLine = qMax(groupLine, widest(m_scene.groupCaptions));
    }
    m_geometry.setHeader(captionLine, groupLine);
    m_geometry.setViewportSize(viewport()->size());
    // The cached boxes were laid out with the old axis and positions, so boxes() has to build them
    // anew.
    m_boxesValid = false;
    syncScrollBars();
    viewport()->update();
}

void TimeGrid::syncScrollBars()
{
    // The ranges go to the scroll bars unblocked, so that the scroll area shows or hides them;
    // the values they pass through on the way are not the grid's, so they are ignored until the
    // grid's own are set at the end.
    QScrollBar *timeBar = m_geometry.timeRunsAcross() ? horizontalScrollBar() : verticalScrollBar();
    QScrollBar *posBar = m_geometry.timeRunsAcross() ? verticalScrollBar() : horizontalScrollBar();
    // A counter and not a flag, because a new range can show or hide a scroll bar, which resizes
    // the viewport and enters this method again through resizeEvent(). The inner call must not end
    // the outer one's protection.
    ++m_syncDepth;
    timeBar->setRange(0, m_geometry.maxTimeScroll());
    timeBar->setPageStep(m_geometry.timePage());
    timeBar->setSingleStep(m_geometry.axis().rowSize());
    posBar->setRange(0, m_geometry.maxPositionScroll());
    posBar->setPageStep(m_geometry.positionPage());
    posBar->setSingleStep(40);
    --m_syncDepth;
    // Both values are read before either is set. Setting the time bar runs scrollContentsBy(),
    // which stores the position bar's value of that moment in the geometry; if that value is out
    // of date, the saved posValue puts it right on the next line.
    const int timeValue = m_geometry.timeScroll();
    const int posValue = m_geometry.positionScroll();
    timeBar->setValue(timeValue);
    posBar->setValue(posValue);
    // One step of the scroller is three rows, so it has to follow each change of the row size.
    m_scroller->setStep(3 * m_geometry.axis().rowSize());
}

// Called by Qt when a scroll bar moves. The distances are ignored: the absolute values are read
// from the bars, so the geometry cannot drift from them, and the whole viewport is redrawn.
void TimeGrid::scrollContentsBy(int, int)
{
    if (m_syncDepth > 0)
        return;
    const bool across = m_geometry.timeRunsAcross();
    const int timeValue = across ? horizontalScrollBar()->value() : verticalScrollBar()->value();
    const int posValue = across ? verticalScrollBar()->value() : horizontalScrollBar()->value();
    m_geometry.setScroll(timeValue, posValue);
    viewport()->update();
}

// The top row is read before relayout(), which may change the row size and with it the meaning of
// the old scroll offset. relayout() has already synchronised the bars once; the second call hands
// them the restored offset.
void TimeGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Keep the same row at the top while the window changes size.
    const int top = firstVisibleRow();
    relayout();
    m_geometry.setScroll(m_geometry.timeScrollForRow(top), m_geometry.positionScroll());
    syncScrollBars();
}

void TimeGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

QSize TimeGrid::sizeHint() const
{
    return QSize(720, 520);
}

// ---- time axis, positions, header -------------------------------------------------------------

void TimeGrid::setMinutesPerRow(int minutes)
{
    m_geometry.axis().setMinutesPerRow(minutes);
    relayout();
}

int TimeGrid::minutesPerRow() const
{
    return m_geometry.axis().minutesPerRow();
}

void TimeGrid::setDisplayRows(int first, int last)
{
    m_geometry.axis().setDisplayRows(first, last);
    relayout();
}

int TimeGrid::firstDisplayRow() const
{
    return m_geometry.axis().firstRow();
}

int TimeGrid::lastDisplayRow() const
{
    return m_geometry.axis().lastRow();
}

// Active rows take no part in the layout, so a repaint is enough.
void TimeGrid::setActiveRows(int first, int last)
{
    m_scene.activeFirst = first;
    m_scene.activeLast = last;
    viewport()->update();
}

bool TimeGrid::isRowActive(int row) const
{
    return m_scene.isActive(row);
}

// Needs a full layout, because time labels differ in width between the two clock formats and the
// sidebar is sized by them.
void TimeGrid::setUse24HourClock(bool on)
{
    m_scene.use24Hour = on;
    relayout();
}

void TimeGrid::setRowTimes(const QList<QTime> &times)
{
    m_geometry.axis().setRowTimes(times);
    relayout();
}

QList<QTime> TimeGrid::rowTimes() const
{
    return m_geometry.axis().rowTimes();
}

void TimeGrid::setSidebarPosition(SidebarPosition position)
{
    m_geometry.setSidebar(position, m_geometry.sidebarWidth());
    relayout();
}

SidebarPosition TimeGrid::sidebarPosition() const
{
    return m_geometry.sidebarPosition();
}

// This is a minimum: relayout() widens the sidebar when the labels need more. Negative values
// count as 0.
void TimeGrid::setSidebarWidth(int pixels)
{
    m_sidebarWidth = qMax(0, pixels);
    relayout();
}

void TimeGrid::setRowHeight(int pixels)
{
    m_geometry.setMinRowSize(pixels);
    relayout();
}

int TimeGrid::rowHeight() const
{
    return m_geometry.minRowSize();
}

void TimeGrid::setPositionCount(int count)
{
    m_geometry.positions().setCount(count);
    relayout();
}

int TimeGrid::positionCount() const
{
    return m_geometry.positions().count();
}

void TimeGrid::setPositionWidth(int pixels)
{
    m_geometry.positions().setFixedWidth(pixels);
    relayout();
}

int TimeGrid::positionWidth() const
{
    return m_geometry.positions().fixedWidth();
}

void TimeGrid::setGroupSize(int size)
{
    m_geometry.positions().setGroupSize(size);
    relayout();
}

int TimeGrid::groupSize() const
{
    return m_geometry.positions().groupSize();
}

void TimeGrid::setHeaderCaptions(const QStringList &captions)
{
    m_scene.captions = captions;
    relayout();
}

// QStringList::value() gives an empty string when there is no caption for the position.
QString TimeGrid::positionCaption(int position) const
{
    return m_scene.captions.value(m_scene.captionIndex(position, m_geometry));
}

void TimeGrid::setGroupCaptions(const QStringList &captions)
{
    m_scene.groupCaptions = captions;
    relayout();
}

void TimeGrid::setHeaderHeight(int pixels)
{
    m_headerHeight = qMax(0, pixels);
    relayout();
}

void TimeGrid::setHeaderTextHeight(int pixels)
{
    m_headerTextHeight = qMax(0, pixels);
    relayout();
}

// ---- items ------------------------------------------------------------------------------------

void TimeGrid::itemsChanged()
{
    // Item indexes may have shifted, so the hovered index is dropped until the next mouse move
    // finds it again. The boxes are only marked stale, so adding a hundred items in a row costs
    // one layout, not a hundred.
    m_boxesValid = false;
    m_scene.hoverItem = -1;
    viewport()->update();
}

// Lays the items out on first need and keeps the result until itemsChanged() or relayout() marks
// it stale. Box i belongs to item i. The reference is to the cache itself, so don't hold on to it
// across a change of items or layout.
const QVector<ItemBox> &TimeGrid::boxes() const
{
    if (!m_boxesValid) {
        QVector<ItemSpan> spans;
        spans.reserve(m_scene.items.size());
        for (const TimeGridItem &i : m_scene.items)
            spans.append({i.position, i.start, i.end});
        m_boxes = m_geometry.layoutItems(spans);
        m_boxesValid = true;
    }
    return m_boxes;
}

void TimeGrid::clearItems()
{
    // A drag in progress ends without a drop: its item is gone.
    m_drag = Drag();
    m_scene.ghostItem = -1;
    m_autoScrollTimer->stop();
    m_scene.items.clear();
    itemsChanged();
}

int TimeGrid::addItem()
{
    return addItem(m_defaultItem);
}

// The returned index is the item's place in the list; removing an earlier item lowers it by one.
int TimeGrid::addItem(const TimeGridItem &item)
{
    m_scene.items.append(item);
    itemsChanged();
    return int(m_scene.items.size()) - 1;
}

void TimeGrid::setItem(int index, const TimeGridItem &item)
{
    if (index < 0 || index >= itemCount())
        return;
    m_scene.items[index] = item;
    itemsChanged();
}

void TimeGrid::removeItem(int index)
{
    if (index < 0 || index >= itemCount())
        return;
    // A drag keeps its item by index, which the removal would shift, so it is cancelled while the
    // index still fits. For a running move or sizing this also sends the closing signal with the
    // starting place; a mere press ends silently.
    if (m_drag.item >= 0)
        finishGesture(true);
    m_scene.items.removeAt(index);
    itemsChanged();
}

void TimeGrid::setItemPlace(int index, const QTime &start, const QTime &end, int position)
{
    if (index < 0 || index >= itemCount())
        return;
    TimeGridItem &i = m_scene.items[index];
    i.start = start;
    i.end = end;
    i.position = position;
    itemsChanged();
}

// endRow is the first row after the item. At 30 minutes per row, rows 18 to 20 give 09:00 to
// 10:00, and an end row of 48 wraps to 00:00.
void TimeGrid::setItemRows(int index, int beginRow, int endRow, int position)
{
    setItemPlace(index, timeAt(position, beginRow), timeAt(position, endRow), position);
}

// The selection is stored as a flag in the items, so it travels with them when indexes shift.
// Should items be added or set with several flags on, the first one counts.
int TimeGrid::selectedItem() const
{
    for (int i = 0; i < itemCount(); ++i)
        if (m_scene.items[i].selected)
            return i;
    return -1;
}

void TimeGrid::setSelectedItem(int index)
{
    selectItem(index, false);
}

// Leaves at most one item selected; an index that fits no item, such as -1, clears the selection.
// The signal comes last and only on a change, and only the mouse handlers ask for it, so an owner
// calling setSelectedItem() hears nothing back.
void TimeGrid::selectItem(int index, bool notify)
{
    const int before = selectedItem();
    for (int i = 0; i < itemCount(); ++i)
        m_scene.items[i].selected = i == index;
    viewport()->update();
    if (notify && before != selectedItem())
        Q_EMIT itemSelected(selectedItem());
}

void TimeGrid::setItemShape(ItemShape shape)
{
    m_scene.shape = shape;
    viewport()->update();
}

void TimeGrid::setItemFont(const QFont &font)
{
    m_scene.itemFont = font;
    viewport()->update();
}

// ---- rows, times, points ----------------------------------------------------------------------

int TimeGrid::firstVisibleRow() const
{
    return m_geometry.firstVisibleRow();
}

// A wheel scroll still under way is stopped first, as it would carry the view away from the row
// just set.
void TimeGrid::setFirstVisibleRow(int row)
{
    m_scroller->stop();
    m_geometry.setScroll(m_geometry.timeScrollForRow(row), m_geometry.positionScroll());
    syncScrollBars();
    viewport()->update();
}

// Counts whole rows only: a page of 410 pixels with rows of 20 gives 20. The qMax keeps a row size
// of 0 from dividing by zero.
int TimeGrid::visibleRowCount() const
{
    return m_geometry.timePage() / qMax(1, m_geometry.axis().rowSize());
}

int TimeGrid::rowOfTime(const QTime &time) const
{
    return m_geometry.axis().rowOfTime(time);
}

QTime TimeGrid::timeAt(int, int row) const
{
    // Every position shares the one time axis.
    return m_geometry.axis().timeAtRow(row);
}

GridCell TimeGrid::cellAt(const QPoint &point) const
{
    return m_geometry.cellAt(point);
}

int TimeGrid::itemAt(const QPoint &point) const
{
    if (!m_geometry.rowsArea().contains(point))
        return -1;
    // The topmost first: a selected item is drawn above the rest, then later items above earlier.
    int found = -1;
    const QVector<ItemBox> &b = boxes();
    // Going from the last item down, the first hit is remembered, but the search goes on in case a
    // selected item lies under the point as well. If items 0, 1 and 2 overlap there and 0 is
    // selected, 2 is noted first and 0 is returned.
    for (int i = itemCount() - 1; i >= 0; --i) {
        if (!m_geometry.itemRect(b[i]).contains(point))
            continue;
        if (m_scene.items[i].selected)
            return i;
        if (found < 0)
            found = i;
    }
    return found;
}

QRect TimeGrid::itemRect(int index) const
{
    if (index < 0 || index >= itemCount())
        return {};
    return m_geometry.itemRect(boxes()[index]);
}

QRect TimeGrid::cellRect(int position, int row) const
{
    return m_geometry.cellRect(position, row);
}

// An index out of range gives the row of a default box rather than an invalid access, since
// value() checks it.
int TimeGrid::itemBeginRow(int index) const
{
    return floorRow(boxes().value(index).beginRow);
}

// The row after the item's last one, counting begun rows as whole. A box from 18.5 to 20.25 covers
// rows 18 to 21 with the end excluded. The end is never put before the beginning.
int TimeGrid::itemEndRow(int index) const
{
    return qMax(itemBeginRow(index), ceilRow(boxes().value(index).endRow));
}

// ---- current time, fonts ----------------------------------------------------------------------

void TimeGrid::setShowCurrentTime(bool on)
{
    // The timer runs only while the line is shown. It repaints every 30 seconds, which bounds how
    // far the line can lag behind.
    m_scene.showCurrentTime = on;
    if (on)
        m_clockTimer->start();
    else
        m_clockTimer->stop();
    viewport()->update();
}

// The clock is not owned and is read on each paint, so it has to outlive the grid or be replaced
// first. Null goes back to the system clock.
void TimeGrid::setClock(const Clock *clock)
{
    m_clock = clock;
    viewport()->update();
}

void TimeGrid::setGridFont(const QFont &font)
{
    // No relayout() here: a changed font arrives as a FontChange event, and changeEvent() does it.
    setFont(font);
}

void TimeGrid::setSidebarFont(const QFont &font, const QColor &color)
{
    m_scene.sidebarFont = font;
    m_scene.sidebarFontColor = color;
    relayout();
}

void TimeGrid::setHeaderFont(const QFont &font, const QColor &color)
{
    m_scene.headerFont = font;
    m_scene.headerFontColor = color;
    relayout();
}

// ---- painting and printing --------------------------------------------------------------------

void TimeGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    // The time is read on every paint and not by the timer, so a repaint for any reason brings the
    // line up to date.
    m_scene.now = (m_clock ? m_clock : &systemClock())->now().time();
    TimeGridPainter::paint(p, m_geometry, m_scene, boxes());
}

// A copy of the scene without the marks that make sense only on screen: hover, drag ghost,
// selection and current time. The live scene stays untouched, so printing can't disturb the view.
TimeGridScene TimeGrid::printScene() const
{
    TimeGridScene scene = m_scene;
    scene.hoverItem = scene.ghostItem = -1;
    scene.hoverCell = scene.selectedCell = GridCell();
    scene.showCurrentTime = false;
    for (TimeGridItem &i : scene.items)
        i.selected = false;
    // Fonts in pixels of the screen layout, so the scaling below scales them too.
    const qreal dpi = logicalDpiY();
    // A font in points would be sized by the printer's resolution and then enlarged once more by
    // the painter's scale.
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
    // The longest caption plus 16 pixels of margin, held between 40 and 120: a caption of 50 gives
    // 66, one of 200 gives 120.
    return qBound(40, captionWidth + 16, 120);
}

// Draws the whole grid on one page under the print header. It lays the items out for a geometry of
// its own, since m_boxes belongs to the one on screen. When the header leaves no room, only the
// header is drawn.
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
        // The smaller ratio, so that neither direction overflows. A grid of 400 x 300 on an area
        // of 1000 x 600 gets min(2.5, 2) = 2 and is 800 wide; the translation below then moves it
        // right by 100 to centre it, while it stays at the top.
        const qreal scale =
            qMin(qreal(area.width()) / size.width(), qreal(area.height()) / size.height());
        painter->translate(area.left() + (area.width() - size.width() * scale) / 2, area.top());
        painter->scale(scale, scale);
        // Set after scaling, so the clip is in grid pixels.
        painter->setClipRect(QRect(QPoint(0, 0), size));
        TimeGridPainter::paint(*painter, whole, scene, whole.layoutItems(spans));
    }
    painter->restore();
}

// Returns the number of pages drawn. The painter must already be active on the device, as its
// first page is taken to be open. Three cases fall back to renderTo() and a single page: no room
// under the header, a grid that is legible on one page, and strips so large that hardly any cells
// would fit beside them.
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
    // The strips around the cells hold captions and time labels. QRect::right() and bottom() are
    // the last pixel inside, so 1 is added to get the first one beyond.
    const int leftStrip = cells.left();
    const int rightStrip = size.width() - (cells.right() + 1);
    const int topStrip = cells.top();
    const int bottomStrip = size.height() - (cells.bottom() + 1);
    // The area is converted to grid pixels before the strips are taken off: 9600 device pixels at
    // a scale of 8.75 hold 1097, and strips of 60 leave 1037 for cells on each page.
    const int roomX = int(area.width() / scale) - leftStrip - rightStrip;
    const int roomY = int(area.height() / scale) - topStrip - bottomStrip;
    if (roomX < 20 || roomY < 20) {
        renderTo(painter, page);
        return 1;
    }
    QList<int> xs, ys;
    // left() + width() is used because right() is one pixel less; this way cells that touch share
    // the same edge value.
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
    // Laid out once for all pages; each page shows a different piece of the same drawing.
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
            // The device starts with a page open, so a new one is begun only before the second and
            // later pieces.
            if (pages++ > 0)
                device->newPage();
            GridPaint::drawPrintHeader(*painter, page, m_printHeader, headerFont);
            const int midW = columns.second - columns.first;
            const int midH = rows.second - rows.first;
            // Grid ranges with the end excluded, and where each goes on the page. With a left
            // strip of 60, columns 300 to 700 and a right strip from 1080 to 1100, the pieces land
            // at 0, 60 and 460, closing the gaps left by the columns of other pages.
            const Segment xSegs[] = {{0, leftStrip, 0},
                                     {columns.first, columns.second, leftStrip},
                                     {cells.right() + 1, size.width(), leftStrip + midW}};
            const Segment ySegs[] = {{0, topStrip, 0},
                                     {rows.first, rows.second, topStrip},
                                     {cells.bottom() + 1, size.height(), topStrip + midH}};
            for (const Segment &y : ySegs) {
                for (const Segment &x : xSegs) {
                    // A side without a strip gives an empty piece, as does the sidebar's side when
                    // it stands opposite.
                    if (x.to <= x.from || y.to <= y.from)
                        continue;
                    painter->save();
                    painter->translate(area.topLeft());
                    painter->scale(scale, scale);
                    // The clip is set before the last translation and so is in page positions.
                    // Columns from 300 placed at 60 are then shifted by -240. The whole grid is
                    // painted each time and the clip cuts out the piece.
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
    // Has to come before the painter starts, since that opens the first page.
    printer->setPageOrientation(m_printOrientation);
    QPainter painter(printer);
    // The painter could not start on the printer, so no page was drawn.
    if (!painter.isActive())
        return 0;
    const QRect page(QPoint(0, 0),
                     printer->pageLayout().paintRectPixels(printer->resolution()).size());
    return renderPages(&painter, printer, page);
}

// ---- mouse ------------------------------------------------------------------------------------

TimeGrid::Part TimeGrid::partAt(int index, const QPoint &point) const
{
    // The index must be valid, as the item is read without a check. Items that can't be sized
    // report only their body.
    const QRect r = itemRect(index);
    const bool across = m_geometry.timeRunsAcross();
    const int length = across ? r.width() : r.height();
    // At most a quarter of the item at each end, so that half of it stays free for moving. An item
    // 12 pixels long gets zones of 3; below 4 pixels there are none.
    const int zone = qMin(kEdgeZone, length / 4);
    if (zone <= 0 || !m_scene.items[index].sizable)
        return Part::Body;
    const int at = across ? point.x() : point.y();
    const int begin = across ? r.left() : r.top();
    const int end = across ? r.right() : r.bottom();
    if (at - begin < zone)
        return Part::BeginEdge;
    if (end - at < zone)
        return Part::EndEdge;
    return Part::Body;
}

void TimeGrid::updateHover(const QPoint &point)
{
    const int item = itemAt(point);
    // A cell is highlighted only where no item covers it, and the repaint is skipped while the
    // mouse stays on the same target.
    const GridCell cell = item < 0 ? cellAt(point) : GridCell();
    if (item != m_scene.hoverItem || cell != m_scene.hoverCell) {
        m_scene.hoverItem = item;
        m_scene.hoverCell = cell;
        viewport()->update();
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (item >= 0) {
        const Part part = partAt(item, point);
        if (part != Part::Body)
            shape = m_geometry.timeRunsAcross() ? Qt::SizeHorCursor : Qt::SizeVerCursor;
        else if (m_scene.items[item].movable)
            shape = Qt::OpenHandCursor;
    }
    viewport()->setCursor(shape);
}

void TimeGrid::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed during a drag must not change the selection or replace the drag
    // state.
    if (m_drag.gesture == Gesture::Moving || m_drag.gesture == Gesture::SizingBegin ||
        m_drag.gesture == Gesture::SizingEnd)
        return;
    const QPoint point = event->position().toPoint();
    const GridCell cell = cellAt(point);
    int item = itemAt(point);
    Q_EMIT mousePressed(cell.position, cell.row, event->button(), item);
    if (item >= itemCount()) // the owner refilled the grid meanwhile
        item = itemAt(point);

    if (event->button() == Qt::LeftButton) {
        m_scene.selectedCell = item < 0 ? cell : GridCell();
        selectItem(item, true);
        // Checked again because the owner may have shortened the list while handling itemSelected.
        if (item >= 0 && item < itemCount()) {
            m_drag = Drag();
            // Not a drag yet: mouseMoveEvent() starts one once the mouse has gone far enough, so a
            // plain click only selects.
            m_drag.gesture = Gesture::Pressed;
            m_drag.item = item;
            m_drag.part = partAt(item, point);
            m_drag.pressPoint = m_drag.lastPoint = point;
        }
    } else if (event->button() == Qt::RightButton) {
        if (item >= 0) {
            // Selected before the signal, so that a menu opened by the owner finds the clicked
            // item already selected.
            selectItem(item, true);
            Q_EMIT itemRightClicked(item, event->globalPosition().toPoint());
        } else if (cell.isValid()) {
            m_scene.selectedCell = cell;
            selectItem(-1, true);
            Q_EMIT cellRightClicked(cell.position, cell.row, event->globalPosition().toPoint());
        }
    }
    viewport()->update();
}

void TimeGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // Kept for autoScroll(), which has no mouse event of its own to take the point from.
    m_drag.lastPoint = point;
    switch (m_drag.gesture) {
    case Gesture::None:
        updateHover(point);
        break;
    case Gesture::Pressed:
        if ((point - m_drag.pressPoint).manhattanLength() >= QApplication::startDragDistance())
            startGesture(point);
        break;
    default:
        updateGesture(point);
        break;
    }
}

void TimeGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Released without having moved far enough: this was a click, and there is nothing to report.
    if (m_drag.gesture == Gesture::Pressed)
        m_drag = Drag();
    else if (m_drag.gesture != Gesture::None)
        finishGesture(false);
    updateHover(event->position().toPoint());
}

void TimeGrid::startGesture(const QPoint &point)
{
    const int index = m_drag.item;
    if (index < 0 || index >= itemCount()) {
        m_drag = Drag();
        return;
    }
    const TimeGridItem &item = m_scene.items[index];
    Gesture gesture = Gesture::None;
    // Decided by where the press was, not by where the mouse is now. An item that can be neither
    // moved nor sized at that point drops the press, so further moves only hover until the next
    // press.
    if (m_drag.part == Part::BeginEdge && item.sizable)
        gesture = Gesture::SizingBegin;
    else if (m_drag.part == Part::EndEdge && item.sizable)
        gesture = Gesture::SizingEnd;
    else if (item.movable)
        gesture = Gesture::Moving;
    if (gesture == Gesture::None) {
        m_drag = Drag();
        return;
    }
    m_drag.gesture = gesture;
    // The from values stay as they are for the whole drag and serve for cancelling; the to values
    // follow the mouse. Both are whole rows, even if the item begins or ends within one.
    m_drag.fromBegin = m_drag.toBegin = itemBeginRow(index);
    m_drag.fromEnd = m_drag.toEnd = itemEndRow(index);
    m_drag.fromPos = m_drag.toPos = item.position;
    // Moves are counted from the row that was grabbed, so an item held by its middle doesn't jump
    // to put its top under the mouse.
    m_drag.pressRow = m_geometry.rowAt(m_drag.pressPoint);
    m_scene.ghostItem = index;
    m_scene.hoverItem = -1;
    m_scene.hoverCell = GridCell();
    if (gesture == Gesture::Moving) {
        viewport()->setCursor(Qt::ClosedHandCursor);
        Q_EMIT itemMoving(index, m_drag.toBegin, m_drag.toEnd, m_drag.toPos);
    }
    updateGesture(point);
}

void TimeGrid::updateGesture(const QPoint &point)
{
    if (m_drag.item < 0 || m_drag.item >= itemCount())
        return;
    const ItemBox box = boxes()[m_drag.item];
    const TimeAxis &axis = m_geometry.axis();
    const int first = axis.firstRow();
    const int last = axis.lastRow();
    Drag &d = m_drag;
    const int oldBegin = d.toBegin, oldEnd = d.toEnd, oldPos = d.toPos;

    switch (d.gesture) {
    case Gesture::Moving: {
        // Whole rows only, and never out of the shown rows unless the item already was.
        const int length = d.fromEnd - d.fromBegin;
        // With rows 16 to 41 shown and an item in 18 to 21, the begin may go from 16 to 39, where
        // the end reaches 42. Taking fromBegin into both limits also keeps lo at or below hi when
        // the item is longer than the grid.
        const int lo = qMin(first, d.fromBegin);
        const int hi = qMax(last + 1 - length, d.fromBegin);
        // Grabbed at row 19 with the mouse now at row 25, the item from 18 goes to 24.
        d.toBegin = qBound(lo, d.fromBegin + m_geometry.rowAt(point) - d.pressRow, hi);
        d.toEnd = d.toBegin + length;
        const int pos = m_geometry.positionNear(point);
        d.toPos = pos >= 0 ? pos : d.fromPos;
        m_scene.ghostPosition = d.toPos;
        // The ghost moves by whole rows but keeps its fraction: a box beginning at 18.5 that moves
        // 6 rows is shown at 24.5.
        m_scene.ghostBegin = box.beginRow + (d.toBegin - d.fromBegin);
        m_scene.ghostEnd = box.endRow + (d.toBegin - d.fromBegin);
        break;
    }
    case Gesture::SizingEnd:
        // At least one row remains, and the end may reach the line under the last shown row. An
        // item from 18 to 21 with rows 16 to 41 shown can end anywhere from 19 to 42.
        d.toEnd =
            qBound(d.fromBegin + 1, m_geometry.rowBoundaryNear(point), qMax(last + 1, d.fromEnd));
        m_scene.ghostPosition = d.fromPos;
        m_scene.ghostBegin = box.beginRow;
        m_scene.ghostEnd = d.toEnd;
        break;
    case Gesture::SizingBegin:
        // The mirror image: the end stays, and the begin goes no higher than the first shown row,
        // or its old row if that was above, and no lower than one row before the end.
        d.toBegin =
            qBound(qMin(first, d.fromBegin), m_geometry.rowBoundaryNear(point), d.fromEnd - 1);
        m_scene.ghostPosition = d.fromPos;
        m_scene.ghostBegin = d.toBegin;
        m_scene.ghostEnd = box.endRow;
        break;
    default:
        return;
    }

    // Scroll while the mouse waits near the cells' edge.
    const QRect area = m_geometry.cellArea();
    // Also true when the mouse has left the cells altogether, so dragging beyond the edge keeps
    // scrolling.
    const bool nearEdge =
        !area.adjusted(kAutoScrollZone, kAutoScrollZone, -kAutoScrollZone, -kAutoScrollZone)
             .contains(point);
    // Starting a running timer would restart its interval, so a steadily moving mouse could keep
    // it from ever firing.
    if (nearEdge && !m_autoScrollTimer->isActive())
        m_autoScrollTimer->start();
    else if (!nearEdge)
        m_autoScrollTimer->stop();

    // Sent only when the place in whole rows or the position changes, not on each mouse move.
    // Sizing sends nothing until it ends.
    if (d.gesture == Gesture::Moving &&
        (d.toBegin != oldBegin || d.toEnd != oldEnd || d.toPos != oldPos))
        Q_EMIT itemMoving(d.item, d.toBegin, d.toEnd, d.toPos);
    viewport()->update();
}

void TimeGrid::autoScroll()
{
    if (m_drag.gesture == Gesture::None || m_drag.gesture == Gesture::Pressed) {
        m_autoScrollTimer->stop();
        return;
    }
    const QRect area = m_geometry.cellArea();
    const QPoint p = m_drag.lastPoint;
    // Pixels per tick, growing outwards: 4 at 20 pixels inside the edge, 14 at the edge itself,
    // and the limit of 24 from 20 pixels outside.
    auto speed = [](int distanceIn) { return qBound(2, (kAutoScrollZone - distanceIn) / 2, 24); };
    int dx = 0, dy = 0;
    if (p.x() < area.left() + kAutoScrollZone)
        dx = -speed(p.x() - area.left());
    else if (p.x() > area.right() - kAutoScrollZone)
        dx = speed(area.right() - p.x());
    if (p.y() < area.top() + kAutoScrollZone)
        dy = -speed(p.y() - area.top());
    else if (p.y() > area.bottom() - kAutoScrollZone)
        dy = speed(area.bottom() - p.y());
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    // The mouse has not moved, but other rows now lie under it. The scroll bars have already
    // updated the geometry through scrollContentsBy(), so the same point gives the new place.
    updateGesture(p);
}

void TimeGrid::finishGesture(bool cancelled)
{
    // Reset first: the owner may refill the grid from within the signal.
    const Drag d = m_drag;
    m_drag = Drag();
    m_scene.ghostItem = -1;
    m_autoScrollTimer->stop();
    viewport()->unsetCursor();
    viewport()->update();
    // A cancelled drag is still reported, with the target equal to the start, so an owner that
    // followed itemMoving can go back. The item itself is not changed here.
    const int toBegin = cancelled ? d.fromBegin : d.toBegin;
    const int toEnd = cancelled ? d.fromEnd : d.toEnd;
    const int toPos = cancelled ? d.fromPos : d.toPos;
    if (d.gesture == Gesture::Moving)
        Q_EMIT itemMoved(d.item, d.fromBegin, d.fromEnd, d.fromPos, toBegin, toEnd, toPos);
    else if (d.gesture == Gesture::SizingBegin || d.gesture == Gesture::SizingEnd)
        Q_EMIT itemSized(d.item, d.fromPos, d.fromBegin, d.fromEnd, toBegin, toEnd);
}

// ---- keyboard, wheel, tool tips ---------------------------------------------------------------

void TimeGrid::keyPressEvent(QKeyEvent *event)
{
    // Escape gives up a press silently and a drag with its closing signal. Other keys, and Escape
    // without a drag, go to the scroll area.
    if (event->key() == Qt::Key_Escape && m_drag.gesture != Gesture::None) {
        if (m_drag.gesture == Gesture::Pressed)
            m_drag = Drag();
        else
            finishGesture(true);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TimeGrid::focusOutEvent(QFocusEvent *event)
{
    // Without the focus Escape would no longer arrive, so a running drag is cancelled; a press
    // that has not become a drag is left alone.
    if (m_drag.gesture != Gesture::None && m_drag.gesture != Gesture::Pressed)
        finishGesture(true);
    QAbstractScrollArea::focusOutEvent(event);
}

void TimeGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // Mouse right-clicks are reported on the press; this is the keyboard's menu key.
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    // A selected item takes precedence over a selected cell. There is no mouse point to use, so
    // the centre of the rectangle is reported as the place for a menu.
    const int item = selectedItem();
    if (item >= 0) {
        Q_EMIT itemRightClicked(item, viewport()->mapToGlobal(itemRect(item).center()));
    } else if (m_scene.selectedCell.isValid()) {
        const GridCell c = m_scene.selectedCell;
        Q_EMIT cellRightClicked(c.position, c.row,
                                viewport()->mapToGlobal(cellRect(c.position, c.row).center()));
    }
}

void TimeGrid::wheelEvent(QWheelEvent *event)
{
    m_scroller->handle(event);
}

QString TimeGrid::toolTipFor(int index) const
{
    const TimeGridItem &item = m_scene.items[index];
    const QString format = m_scene.use24Hour ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP");
    // An item's own tip replaces its text lines; the times always follow as the last line, such as
    // "09:00 – 10:00".
    QStringList lines = item.toolTip.isEmpty() ? item.textLines : QStringList{item.toolTip};
    lines.append(item.start.toString(format) + QStringLiteral(" \u2013 ") +
                 item.end.toString(format));
    return lines.join(QLatin1Char('\n'));
}

bool TimeGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // No tips during a press or drag, where they would cover the target.
        const int item = m_drag.gesture == Gesture::None ? itemAt(help->pos()) : -1;
        if (item >= 0)
            QToolTip::showText(help->globalPos(), toolTipFor(item), viewport(), itemRect(item));
        else
            QToolTip::hideText();
        return true;
    }
    // Clears the highlight when the mouse goes. During a drag this is skipped, because the drag
    // goes on outside the viewport.
    if (event->type() == QEvent::Leave && m_drag.gesture == Gesture::None) {
        m_scene.hoverItem = -1;
        m_scene.hoverCell = GridCell();
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}
