#include "schedule_window/grid/MonthCalendar.h"

#include "common/Clock.h"
#include "schedule_window/grid/GridAccessible.h"
#include "schedule_window/grid/GridNavigation.h"
#include "schedule_window/grid/SmoothScroller.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QToolTip>

#include <optional>

namespace {
const SystemClock &systemClock()
{
    static const SystemClock clock;
    return clock;
}
} // namespace

MonthCalendar::MonthCalendar(QWidget *parent)
    : QAbstractScrollArea(parent),
      m_scroller(new SmoothScroller(verticalScrollBar(), horizontalScrollBar(), this))
{
    GridAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    m_scene.theme = GridTheme::fromPalette(palette());
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_scene.itemFont = font();
    m_scene.dayFont = font();
    m_scene.weekFont = font();
    m_scene.captionFont = font();
    m_scene.captionFont.setPointSizeF(font().pointSizeF() * 1.35);
    m_scene.captionFont.setWeight(QFont::DemiBold);
    m_geometry.setDate(QDate::currentDate());
    relayout();
}

MonthCalendar::~MonthCalendar() = default;

QSize MonthCalendar::sizeHint() const
{
    return QSize(760, 560);
}

QDate MonthCalendar::today() const
{
    return (m_clock ? m_clock : &systemClock())->today();
}

void MonthCalendar::relayout()
{
    const QFontMetrics caption(m_scene.captionFont);
    const QFontMetrics week(m_scene.weekFont);
    const QFontMetrics day(m_scene.dayFont);
    const QFontMetrics item(m_scene.itemFont);
    m_geometry.setBands(caption.height() + 22, week.height() + 12);
    const int bar = item.height() + 6;
    const int label = day.height() + 10;
    m_geometry.setBarMetrics(label, bar, 2);
    m_geometry.setMinWeekHeight(label + 2 * (bar + 2) + 4);
    m_geometry.setViewportSize(viewport()->size());
    syncScrollBars();
    m_segmentsValid = false;
    viewport()->update();
}

void MonthCalendar::syncScrollBars()
{
    // Unblocked, so that the scroll area shows or hides the bars; values passed through on the
    // way are not the calendar's.
    QScrollBar *down = verticalScrollBar();
    QScrollBar *across = horizontalScrollBar();
    ++m_syncDepth;
    down->setRange(0, m_geometry.maxScroll());
    down->setPageStep(m_geometry.weeksPage());
    down->setSingleStep(qMax(1, m_geometry.weekHeight() / 3));
    across->setRange(0, m_geometry.maxHorizontalScroll());
    across->setPageStep(viewport()->width());
    across->setSingleStep(qMax(1, m_geometry.daysWidth() / 21));
    --m_syncDepth;
    const int v = m_geometry.scroll(), h = m_geometry.horizontalScroll();
    down->setValue(v);
    across->setValue(h);
    m_scroller->setStep(qMax(1, m_geometry.weekHeight() / 2));
}

void MonthCalendar::setZoom(int percent)
{
    percent = GridZoom::bounded(percent);
    if (percent == m_zoom)
        return;
    // The selected day stays in view.
    m_zoom = percent;
    m_geometry.setZoom(percent / 100.0);
    m_geometry.scrollToShow(m_geometry.indexOf(date()));
    syncScrollBars();
    m_segmentsValid = false;
    viewport()->update();
}

void MonthCalendar::showDay(const QDate &day)
{
    m_geometry.scrollToShow(m_geometry.indexOf(day));
    syncScrollBars();
    viewport()->update();
}

QString MonthCalendar::itemAccessibleName(int index) const
{
    if (index < 0 || index >= itemCount())
        return QString();
    const MonthCalendarItem &item = m_scene.items[index];
    if (!item.accessibleName.isEmpty())
        return item.accessibleName;
    QStringList parts = item.textLines.mid(1);
    const QLocale locale;
    const QDate end =
        item.endDate.isValid() && item.endDate > item.startDate ? item.endDate : item.startDate;
    parts << (end == item.startDate ? locale.toString(item.startDate, QLocale::LongFormat)
                                    : QStringLiteral("%1 to %2")
                                          .arg(locale.toString(item.startDate, QLocale::LongFormat),
                                               locale.toString(end, QLocale::LongFormat)));
    return parts.join(QStringLiteral(", "));
}

void MonthCalendar::tellScreenReader()
{
    if (hasFocus())
        GridAccessible::focusMoved(this);
}

void MonthCalendar::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void MonthCalendar::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
    if (event->type() == QEvent::PaletteChange) {
        m_scene.theme = GridTheme::fromPalette(palette());
        viewport()->update();
    }
}

void MonthCalendar::scrollContentsBy(int, int)
{
    if (m_syncDepth > 0)
        return;
    m_geometry.setScroll(verticalScrollBar()->value());
    m_geometry.setHorizontalScroll(horizontalScrollBar()->value());
    viewport()->update();
}

// Changes the date silently; an invalid date is ignored. The cached segments go stale because
// their layout depends on the geometry's date.
void MonthCalendar::setDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_geometry.setDate(date);
    m_segmentsValid = false;
    viewport()->update();
}

void MonthCalendar::changeDateByUser(const QDate &date)
{
    // Staying on the same date emits nothing, so a listener that calls setDate() in reply starts
    // no loop.
    if (!date.isValid() || date == m_geometry.date())
        return;
    setDate(date);
    Q_EMIT dateChanged(date);
}

// ---- items ------------------------------------------------------------------------------------

void MonthCalendar::itemsChanged()
{
    m_segmentsValid = false;
    m_scene.hoverItem = -1;
    viewport()->update();
    GridAccessible::itemsChanged(this);
}

// Lays the items out only when asked, so filling the calendar with many items costs one layout,
// not one for each. The spans keep the order of the items, so a segment's item number indexes
// m_scene.items; whatever changes that list must clear m_segmentsValid.
const QVector<MonthGeometry::Segment> &MonthCalendar::segments() const
{
    if (!m_segmentsValid) {
        QVector<QPair<QDate, QDate>> spans;
        spans.reserve(m_scene.items.size());
        for (const MonthCalendarItem &i : m_scene.items)
            spans.append({i.startDate, i.endDate});
        m_segments = m_geometry.layoutItems(spans);
        m_segmentsValid = true;
    }
    return m_segments;
}

void MonthCalendar::clearItems()
{
    m_scene.items.clear();
    itemsChanged();
}

int MonthCalendar::addItem()
{
    return addItem(m_defaultItem);
}

int MonthCalendar::addItem(const MonthCalendarItem &item)
{
    m_scene.items.append(item);
    itemsChanged();
    // The index holds only until an earlier item is removed.
    return int(m_scene.items.size()) - 1;
}

void MonthCalendar::setItem(int index, const MonthCalendarItem &item)
{
    if (index < 0 || index >= itemCount())
        return;
    m_scene.items[index] = item;
    itemsChanged();
}

void MonthCalendar::removeItem(int index)
{
    if (index < 0 || index >= itemCount())
        return;
    // Later items move down by one: after removing item 2, the former item 3 is item 2. Indices
    // kept by callers must follow.
    m_scene.items.removeAt(index);
    itemsChanged();
}

int MonthCalendar::selectedItem() const
{
    // The selection lives in the items' own flags, and items may be added with the flag set; the
    // lowest index wins then.
    for (int i = 0; i < itemCount(); ++i)
        if (m_scene.items[i].selected)
            return i;
    return -1;
}

void MonthCalendar::setSelectedItem(int index)
{
    selectItem(index, false);
}

void MonthCalendar::selectItem(int index, bool notify)
{
    const int before = selectedItem();
    // Also clears every other flag, so at most one item stays selected. An index outside the list,
    // such as -1, clears the selection.
    for (int i = 0; i < itemCount(); ++i)
        m_scene.items[i].selected = i == index;
    viewport()->update();
    // Compares the outcome, not the argument: selecting the same item again, or clearing an empty
    // selection, emits nothing.
    if (notify && before != selectedItem())
        Q_EMIT itemSelected(selectedItem());
}

// ---- points -----------------------------------------------------------------------------------

QDate MonthCalendar::dateAt(const QPoint &point) const
{
    return m_geometry.dateAt(point);
}

int MonthCalendar::itemAt(const QPoint &point) const
{
    if (!m_geometry.weeksArea().contains(point))
        return -1;
    const int capacity = m_geometry.laneCapacity();
    int found = -1;
    for (const MonthGeometry::Segment &s : segments()) {
        // Lanes beyond the capacity have no room in the week, so their segments can't be hit.
        if (s.lane >= capacity || !m_geometry.segmentRect(s).contains(point))
            continue;
        // Where segments overlap, the selected item wins at once; otherwise the last one in layout
        // order does.
        if (m_scene.items[s.item].selected)
            return s.item;
        found = s.item;
    }
    return found;
}

QRect MonthCalendar::itemRect(int index) const
{
    const int capacity = m_geometry.laneCapacity();
    // Gives the first segment that has a visible lane, not a rectangle around the whole item; an
    // item without one yields an empty rectangle.
    for (const MonthGeometry::Segment &s : segments())
        if (s.item == index && s.lane < capacity)
            return m_geometry.segmentRect(s);
    return {};
}

QRect MonthCalendar::dayRect(const QDate &date) const
{
    const int index = m_geometry.indexOf(date);
    return index < 0 ? QRect() : m_geometry.dayRect(index);
}

// ---- look -------------------------------------------------------------------------------------

void MonthCalendar::setShowCurrentDay(bool on)
{
    m_scene.showCurrentDay = on;
    viewport()->update();
}

void MonthCalendar::setClock(const Clock *clock)
{
    // The pointer is kept, not a copy, and used on every paint, so the clock must outlive the
    // calendar or be replaced first. Null goes back to the system clock.
    m_clock = clock;
    viewport()->update();
}

void MonthCalendar::setItemShape(ItemShape shape)
{
    m_scene.shape = shape;
    viewport()->update();
}

void MonthCalendar::setItemFont(const QFont &font)
{
    m_scene.itemFont = font;
    // Bar and band heights come from the fonts, so a font change needs a full relayout where a new
    // shape needs only a repaint.
    relayout();
}

void MonthCalendar::setCaptionFont(const QFont &font)
{
    // The month's name reads as a title: a little larger and heavier than the font it is given.
    m_scene.captionFont = font;
    // A font set in pixels reports a point size of -1, which can't be scaled; 13 stands in for it.
    // A 10-point font becomes 13.5.
    m_scene.captionFont.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.35 : 13);
    m_scene.captionFont.setWeight(QFont::DemiBold);
    relayout();
}

void MonthCalendar::setDayFont(const QFont &font)
{
    m_scene.dayFont = font;
    relayout();
}

void MonthCalendar::setWeekFont(const QFont &font)
{
    m_scene.weekFont = font;
    relayout();
}

// ---- painting and printing --------------------------------------------------------------------

void MonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    // Fetched on every paint, so the marked day moves on with the first repaint after midnight.
    m_scene.today = today();
    MonthCalendarPainter::paint(p, m_geometry, m_scene, segments());
}

void MonthCalendar::renderTo(QPainter *painter, const QRect &page) const
{
    painter->save();
    const int used = GridPaint::drawPrintHeader(*painter, page, m_printHeader, m_scene.weekFont);
    const QRect area = page.adjusted(0, used, 0, 0);
    if (area.width() > 0 && area.height() > 0) {
        // Lay the month out on a screen-sized sheet of the page's shape, then scale it to fit.
        const qreal dpi = logicalDpiY();
        MonthCalendarScene scene = m_scene;
        scene.printing = true;
        scene.theme = GridTheme::standard(); // paper is white, whatever the screen's palette
        scene.today = today();
        scene.captionFont = GridPaint::pixelSized(scene.captionFont, dpi);
        scene.dayFont = GridPaint::pixelSized(scene.dayFont, dpi);
        scene.weekFont = GridPaint::pixelSized(scene.weekFont, dpi);
        scene.itemFont = GridPaint::pixelSized(scene.itemFont, dpi);
        MonthGeometry g = m_geometry;
        const int width = 1000;
        const int height = qMax(1, int(width * double(area.height()) / area.width()));
        g.setViewportSize(QSize(width, height));
        g.setMinWeekHeight(1);
        g.setZoom(1.0);
        g.setScroll(0);
        g.setHorizontalScroll(0);
        QVector<QPair<QDate, QDate>> spans;
        for (const MonthCalendarItem &i : scene.items)
            spans.append({i.startDate, i.endDate});
        const qreal scale = qreal(area.width()) / width;
        painter->translate(area.topLeft());
        painter->scale(scale, scale);
        painter->setClipRect(QRect(0, 0, width, height));
        MonthCalendarPainter::paint(*painter, g, scene, g.layoutItems(spans));
    }
    painter->restore();
}

void MonthCalendar::print(QPrinter *printer) const
{
    QPainter painter(printer);
    // The painter could not start on the printer, for example because the output file can't be
    // opened; nothing is drawn.
    if (!painter.isActive())
        return;
    // Only the size is taken, as the painter's origin already lies at the corner of the printable
    // area unless full-page mode is on.
    const QRect page(QPoint(0, 0),
                     printer->pageLayout().paintRectPixels(printer->resolution()).size());
    renderTo(&painter, page);
}

// ---- mouse and keyboard -----------------------------------------------------------------------

void MonthCalendar::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (m_geometry.previousButtonRect().contains(point)) {
            // addMonths() falls back to the month's last day: from 31 March it goes to 28 or 29
            // February. The arrow buttons return here, so they emit neither mousePressed nor
            // daySelected.
            changeDateByUser(date().addMonths(-1));
            return;
        }
        if (m_geometry.nextButtonRect().contains(point)) {
            changeDateByUser(date().addMonths(1));
            return;
        }
    }
    const QDate day = dateAt(point);
    int item = itemAt(point);
    // Sent before selection and date change, so directly connected listeners still see the old
    // state.
    Q_EMIT mousePressed(day, event->button(), item);
    if (item >= itemCount()) // the owner refilled meanwhile
        item = itemAt(point);

    if (event->button() == Qt::LeftButton) {
        // A press beside all items passes -1 and clears the selection.
        selectItem(item, true);
        if (day.isValid()) {
            changeDateByUser(day);
            // Follows the date change, so date() is already the new day, and is sent even if the
            // day was current before.
            Q_EMIT daySelected(day);
        }
    } else if (event->button() == Qt::RightButton && item >= 0) {
        // Selecting first lets the menu's handler rely on selectedItem().
        selectItem(item, true);
        Q_EMIT itemRightClicked(item, event->globalPosition().toPoint());
    }
}

void MonthCalendar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const int item = itemAt(point);
    const QDate day = dateAt(point);
    const int button = m_geometry.previousButtonRect().contains(point) ? -1
                       : m_geometry.nextButtonRect().contains(point)   ? 1
                                                                       : 0;
    // Moves arrive constantly with tracking on; repainting only on a change of target keeps them
    // cheap.
    if (item != m_scene.hoverItem || day != m_scene.hoverDate || button != m_scene.hoverButton) {
        m_scene.hoverItem = item;
        m_scene.hoverDate = day;
        m_scene.hoverButton = button;
        viewport()->update();
    }
    viewport()->setCursor(button != 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MonthCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    // Everything happens on the press; the release only ends the click.
    event->accept();
}

void MonthCalendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click on an item opens it, as Enter does.
    const int item = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && item >= 0) {
        selectItem(item, true);
        Q_EMIT itemActivated(item);
        return;
    }
    mousePressEvent(event);
}

void MonthCalendar::keyPressEvent(QKeyEvent *event)
{
    using GridNavigation::MonthStep;
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        // The menu key's other key, as on Windows and in the desktops.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    if (mods != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    std::optional<MonthStep> step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = MonthStep::PreviousDay;
        break;
    case Qt::Key_Right:
        step = MonthStep::NextDay;
        break;
    case Qt::Key_Up:
        step = MonthStep::Up;
        break;
    case Qt::Key_Down:
        step = MonthStep::Down;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // A month back or on, or the month's first or last day, as in a date picker.
        const QDate d = date();
        const auto target = [&d](int key) {
            switch (key) {
            case Qt::Key_PageUp:
                return d.addMonths(-1);
            case Qt::Key_PageDown:
                return d.addMonths(1);
            case Qt::Key_Home:
                return QDate(d.year(), d.month(), 1);
            default:
                return QDate(d.year(), d.month(), d.daysInMonth());
            }
        };
        selectItem(-1, true);
        changeDateByUser(target(event->key()));
        showDay(date());
        Q_EMIT keyboardSelected(date(), -1);
        tellScreenReader();
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (selectedItem() >= 0)
            Q_EMIT itemActivated(selectedItem());
        event->accept();
        return;
    case Qt::Key_Delete:
        if (selectedItem() >= 0)
            Q_EMIT itemDeleteRequested(selectedItem());
        event->accept();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const GridNavigation::MonthSelection to =
        GridNavigation::monthStep(m_geometry, segments(), {date(), selectedItem()}, *step);
    if (to.date != date()) {
        // Another day: the owner may fill the calendar anew for it, so the bar wanted there (the
        // last of the day, coming from below) is looked up again afterwards.
        const bool lastBar = to.item >= 0;
        selectItem(-1, true);
        changeDateByUser(to.date);
        if (lastBar) {
            const QVector<int> bars = GridNavigation::barsOn(m_geometry, segments(), date());
            if (!bars.isEmpty())
                selectItem(bars.last(), true);
        }
    } else {
        selectItem(to.item, true);
    }
    showDay(date());
    Q_EMIT keyboardSelected(date(), selectedItem());
    tellScreenReader();
    event->accept();
}

void MonthCalendar::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    tellScreenReader();
}

void MonthCalendar::contextMenuEvent(QContextMenuEvent *event)
{
    // Mouse right-clicks are reported on the press; this is the keyboard's menu key.
    event->accept();
    const int item = selectedItem();
    if (event->reason() == QContextMenuEvent::Keyboard && item >= 0)
        Q_EMIT itemRightClicked(item, viewport()->mapToGlobal(itemRect(item).center()));
}

void MonthCalendar::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = m_wheelZoom.add(event->angleDelta().y());
        if (steps != 0)
            Q_EMIT zoomRequested(steps);
        event->accept();
        return;
    }
    m_wheelZoom.reset();
    m_scroller->handle(event);
}

bool MonthCalendar::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int item = itemAt(help->pos());
        if (item >= 0) {
            const MonthCalendarItem &shown = m_scene.items[item];
            const QString text =
                shown.toolTip.isEmpty() ? shown.textLines.join(QLatin1Char('\n')) : shown.toolTip;
            // The rectangle makes Qt hide the tip as soon as the mouse leaves the item's bar.
            QToolTip::showText(help->globalPos(), text, viewport(), itemRect(item));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    // No more moves arrive once the mouse is outside, so the hover marks must be cleared here or
    // they would stay.
    if (event->type() == QEvent::Leave) {
        m_scene.hoverItem = -1;
        m_scene.hoverDate = QDate();
        m_scene.hoverButton = 0;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}
