#include "schedule_window/grid/TimeGrid.h"

// The time grid's state: its axis, positions, header and items, their layout and scrolling, and
// its painting. The mouse, the keyboard, printing and the screen reader's view of it are in
// files of their own (TimeGridMouse, TimeGridKeyboard, TimeGridPrint, GridAccessible).
#include "schedule_window/grid/TimeGrid.h"

#include "common/Clock.h"
#include "schedule_window/grid/GridAccessible.h"
#include "schedule_window/grid/HeaderCaption.h"
#include "schedule_window/grid/SmoothScroller.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {

// Built on first use and shared by all grids; paintEvent() falls back to it while no clock is set.
const SystemClock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace

TimeGrid::TimeGrid(QWidget *parent)
    : QAbstractScrollArea(parent), m_clockTimer(new QTimer(this)),
      m_autoScrollTimer(new QTimer(this)),
      m_scroller(new SmoothScroller(verticalScrollBar(), horizontalScrollBar(), this))
{
    GridAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    m_scene.theme = GridTheme::fromPalette(palette());
    viewport()->setMouseTracking(true);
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
    if (event->type() == QEvent::PaletteChange) {
        // Light or dark, as the platform (or the user's desktop) now has it.
        m_scene.theme = GridTheme::fromPalette(palette());
        viewport()->update();
    }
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
    m_boxesValid = false;
    m_scene.hoverItem = -1;
    viewport()->update();
    GridAccessible::itemsChanged(this);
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

void TimeGrid::selectItem(int index, bool notify)
{
    const int before = selectedItem();
    for (int i = 0; i < itemCount(); ++i)
        m_scene.items[i].selected = i == index;
    if (index >= 0 && index < itemCount())
        m_scene.selectedCell = GridCell();
    viewport()->update();
    if (notify && before != selectedItem())
        Q_EMIT itemSelected(selectedItem());
}

void TimeGrid::selectCell(const GridCell &cell)
{
    m_scene.selectedCell = cell;
    viewport()->update();
}

void TimeGrid::setSelectedCell(const GridCell &cell)
{
    selectItem(-1, false);
    selectCell(cell);
}

void TimeGrid::showSelection()
{
    const int item = selectedItem();
    if (item >= 0) {
        const ItemBox &box = boxes()[item];
        m_geometry.scrollToShow(box.position, box.beginRow, box.endRow);
    } else if (m_scene.selectedCell.isValid()) {
        const GridCell c = m_scene.selectedCell;
        m_geometry.scrollToShow(c.position, c.row, c.row + 1);
    } else {
        return;
    }
    syncScrollBars();
    viewport()->update();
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
    return TimeGridHits::itemAt(m_geometry, boxes(), selectedItem(), point);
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

int TimeGrid::itemBeginRow(int index) const
{
    return TimeGridHits::beginRow(boxes().value(index));
}

int TimeGrid::itemEndRow(int index) const
{
    return TimeGridHits::endRow(boxes().value(index));
}

// ---- zoom, names for the screen reader -----------------------------------------------------

void TimeGrid::setZoom(int percent, const QPoint &anchor)
{
    percent = GridZoom::bounded(percent);
    if (percent == m_zoom)
        return;
    // What lies under the anchor (the mouse, or the middle of the cells) stays there: its place
    // as a share of the rows and positions is the same before and after.
    const QRect cells = m_geometry.cellArea();
    const QPoint at = anchor.x() >= 0 ? anchor : cells.center();
    const bool across = m_geometry.timeRunsAcross();
    const int u = (across ? at.y() - cells.top() : at.x() - cells.left());
    const int v = (across ? at.x() - cells.left() : at.y() - cells.top());
    const double timeShare =
        double(m_geometry.timeScroll() + qMax(0, v)) / qMax(1, m_geometry.axis().length());
    const double positionShare =
        double(m_geometry.positionScroll() + qMax(0, u)) / qMax(1, m_geometry.positions().length());
    m_zoom = percent;
    m_geometry.setZoom(percent / 100.0);
    m_boxesValid = false;
    m_geometry.setScroll(qRound(timeShare * m_geometry.axis().length()) - qMax(0, v),
                         qRound(positionShare * m_geometry.positions().length()) - qMax(0, u));
    syncScrollBars();
    viewport()->update();
}

QString TimeGrid::positionName(int position) const
{
    const QString name = m_positionNames.value(position);
    return name.isEmpty() ? HeaderCaption::plainText(positionCaption(position)) : name;
}

QString TimeGrid::cellAccessibleName(int position, int row) const
{
    const QString format = m_scene.use24Hour ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP");
    return QStringLiteral("%1 %2 to %3")
        .arg(positionName(position), timeAt(position, row).toString(format),
             timeAt(position, row + 1).toString(format));
}

QString TimeGrid::itemAccessibleName(int index) const
{
    if (index < 0 || index >= itemCount())
        return QString();
    const TimeGridItem &item = m_scene.items[index];
    if (!item.accessibleName.isEmpty())
        return item.accessibleName;
    const QString format = m_scene.use24Hour ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP");
    QStringList parts = item.textLines.mid(1);
    parts << QStringLiteral("%1 %2 to %3")
                 .arg(positionName(item.position), item.start.toString(format),
                      item.end.toString(format));
    return parts.join(QStringLiteral(", "));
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

// ---- painting ---------------------------------------------------------------------------------

void TimeGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    // The time is read on every paint and not by the timer, so a repaint for any reason brings the
    // line up to date.
    m_scene.now = (m_clock ? m_clock : &systemClock())->now().time();
    TimeGridPainter::paint(p, m_geometry, m_scene, boxes());
}
