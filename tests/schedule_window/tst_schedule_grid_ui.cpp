// The time grid and month calendar widgets, driven offscreen with real mouse events.
#include "common/Clock.h"
#include "common/Contrast.h"
#include "schedule_window/grid/HeaderCaption.h"
#include "schedule_window/grid/MonthCalendar.h"
#include "schedule_window/grid/TimeGrid.h"
#include "support/TestFolders.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

// Drives the two schedule widgets with synthesised mouse, wheel and key events, and checks what
// they report through signals, what they answer about their layout, and what colours reach the
// pixels. Each time grid test gets a fresh grid tied to a fixed clock, fills it through a shared
// helper, shows it and takes its click points from the widget's own rectangles. The month tests
// build their calendar locally. Drags are tested as requests: the grid signals the old and new
// rows, and its item stays as it was until the caller applies them. Painting is judged by counting
// matching pixels, so no reference images are needed.
Q_DECLARE_METATYPE(SidebarPosition)

namespace {

// QTime accepts hours 0 to 23 only, so 24:00 cannot be written here. An item that runs past
// midnight is given an end earlier than its start, such as 22:00 to 2:00.
QTime t(int h, int m = 0)
{
    return QTime(h, m);
}

// Builds an item with one text line by default. The position counts from 0, and the item's index
// is not set here: it comes from the order of the addItem calls.
TimeGridItem gridItem(int position, QTime start, QTime end, const QColor &color,
                      const QStringList &lines = {QStringLiteral("S")})
{
    TimeGridItem i;
    i.position = position;
    i.start = start;
    i.end = end;
    i.color = color;
    // Dark fills get white text and light fills black, split at an HSL lightness of 0.55. For
    // example #f59e0b has (245 + 11) / 2 / 255 = 0.50 and gets white, while #3b82f6 has 0.60 and
    // gets black.
    i.fontColor = color.lightnessF() < 0.55 ? QColor(Qt::white) : QColor(Qt::black);
    i.textLines = lines;
    return i;
}

// Hourly rows 8 to 17, three positions; item 0 in position 0 from 9 to 12, item 1 in position 1
// from 10 to 11.
void setUpGrid(TimeGrid &grid, SidebarPosition side = SidebarPosition::Left)
{
    grid.resize(640, 480);
    grid.setSidebarPosition(side);
    // At 60 minutes a row the row number equals the hour, since rows count from midnight and not
    // from the first one displayed. The row numbers in the tests below rely on this.
    grid.setMinutesPerRow(60);
    grid.setDisplayRows(8, 17);
    grid.setActiveRows(0, 17);
    grid.setRowHeight(30);
    grid.setPositionCount(3);
    QStringList captions = {QStringLiteral("Sun"),
                            HeaderCaption::highlighted(QStringLiteral("Mon")),
                            QStringLiteral("Tue")};
    // With the sidebar on the left, on both sides or on top, the first caption belongs to the
    // sidebar corner, so an empty one goes in front. Without it "Sun" would be taken for the
    // corner and the other captions would shift by one position.
    if (side != SidebarPosition::Right)
        captions.prepend(QString());
    grid.setHeaderCaptions(captions);
    grid.addItem(gridItem(0, t(9), t(12), QColor(0x3b, 0x82, 0xf6)));
    grid.addItem(gridItem(1, t(10), t(11), QColor(0xf5, 0x9e, 0x0b)));
}

// Counts the pixels in the area that satisfy the predicate. Coordinates are image pixels, so a
// widget rectangle fits a grabbed image only at a device pixel ratio of 1.
int countPixels(const QImage &image, const QRect &area, const std::function<bool(QColor)> &match)
{
    int n = 0;
    // Clipping keeps pixelColor within the image. An area wholly outside it becomes empty, the
    // loops do not run and the count is 0, so a test expecting 0 needs an area that is really in
    // the picture.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(image.pixelColor(x, y)))
                ++n;
    return n;
}

// Wide enough to take in softened edges of red lines and text. Amber (245, 158, 11) fails on
// green, but the rose used for some items (225, 29, 72) passes, so do not count red where a rose
// item is drawn.
bool isRed(const QColor &c)
{
    return c.red() > 180 && c.green() < 110 && c.blue() < 110;
}

// Moves in a few steps, as a hand would, with the button held.
void dragTo(QWidget *w, const QPoint &from, const QPoint &to, bool release = true)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // The fourth step is the full distance, so the pointer has reached the target before the
    // release. A drag of 60 pixels down passes 15, 30, 45 and 60.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(w, from + (to - from) * i / 4);
    // With release set to false the button stays down in the middle of the drag, and the caller
    // has to send the release itself.
    if (release)
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// A copy for the people who review the look, when they ask for one.
void keepShot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("ROSTAVO_GRID_SHOTS");
    // Nothing is written unless the environment variable names a folder. The result of save is
    // ignored, so a copy that cannot be written does not fail a test.
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name);
}

} // namespace

class TestScheduleGridUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void leftClickSelectsItemOrCell();
    void rightClick_data();
    void rightClick();
    void dragEmitsMoveIntent_data();
    void dragEmitsMoveIntent();
    void dragCancelledPutsNothingAnywhere();
    void sizeByEdge_data();
    void sizeByEdge();
    void itemUnderPoint();
    void firstVisibleRowAndScrolling();
    void wheelScrolls();
    void positionsScrollSideways();
    void captionsAndHighlight();
    void currentTimeLine();
    void labelsAndColours();
    void textOfItemFromBeforeTheRows();
    void gridPaintsAndPrints();

    void keyboardReachesItemsAndCells();
    void keyboardMovesLikeADrag();
    void zoomScrollsAndKeepsThePlace();
    void screenReaderSeesItemsAndCells();
    void gridLinesOneDevicePixel_data();
    void gridLinesOneDevicePixel();
    void followsThePalette_data();
    void followsThePalette();
    void itemTextKeepsInside_data();
    void itemTextKeepsInside();

    void monthShowsFortyTwoDays();
    void monthDateChanges();
    void monthItemRightClick();
    void monthPaintsAndPrints();
    void monthKeyboardAndZoom();

private:
    TimeGrid *m_grid = nullptr;
    // The grid is given a pointer to this clock, so the clock has to outlive it. As a member it
    // does: cleanup deletes the grid while the test object still exists.
    FixedClock m_clock{QDateTime(QDate(2024, 5, 6), QTime(10, 30))};
};

void TestScheduleGridUi::init()
{
    // Set anew each time because currentTimeLine moves the clock to 23:00, and that must not carry
    // over into later tests.
    m_clock.set(QDateTime(QDate(2024, 5, 6), QTime(10, 30)));
    m_grid = new TimeGrid;
    m_grid->setClock(&m_clock);
}

void TestScheduleGridUi::cleanup()
{
    // Qt Test calls cleanup even when a failed check made the test return early, so the grid is
    // freed here and not at the end of each test.
    delete m_grid;
    m_grid = nullptr;
}

// ---- time grid: mouse -------------------------------------------------------------------------

void TestScheduleGridUi::leftClickSelectsItemOrCell()
{
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    // The spies record each emission as a list of arguments. For mousePressed these are position,
    // row, button and item index, with -1 standing for none.
    QSignalSpy pressed(m_grid, &TimeGrid::mousePressed);
    QSignalSpy selected(m_grid, &TimeGrid::itemSelected);
    QWidget *vp = m_grid->viewport();

    // Item 0 covers rows 9, 10 and 11, so its centre lies in the middle of row 10. The press
    // reports the row under the pointer, not the row where the item begins.
    QTest::mouseClick(vp, Qt::LeftButton, {}, m_grid->itemRect(0).center());
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed[0][0].toInt(), 0);
    QCOMPARE(pressed[0][1].toInt(), 10); // the middle of 9 to 12
    QCOMPARE(pressed[0][2].value<Qt::MouseButton>(), Qt::LeftButton);
    QCOMPARE(pressed[0][3].toInt(), 0);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0][0].toInt(), 0);
    QCOMPARE(m_grid->selectedItem(), 0);
    QVERIFY(m_grid->item(0).selected);

    // An empty cell: its position and row, no item, the selection cleared.
    QTest::mouseClick(vp, Qt::LeftButton, {}, m_grid->cellRect(2, 15).center());
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed[1][0].toInt(), 2);
    QCOMPARE(pressed[1][1].toInt(), 15);
    QCOMPARE(pressed[1][3].toInt(), -1);
    QCOMPARE(selected.size(), 2);
    // Clearing the selection is announced through the same signal, with -1 as the index, so a
    // receiver must check for it before looking up an item.
    QCOMPARE(selected[1][0].toInt(), -1);
    QCOMPARE(m_grid->selectedItem(), -1);

    // The header is no cell.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(m_grid->cellRect(1, 8).center().x(), 3));
    QCOMPARE(pressed[2][0].toInt(), -1);
    QCOMPARE(pressed[2][1].toInt(), -1);
}

void TestScheduleGridUi::rightClick_data()
{
    QTest::addColumn<bool>("onItem");
    QTest::newRow("item") << true;
    QTest::newRow("empty cell") << false;
}

void TestScheduleGridUi::rightClick()
{
    QFETCH(bool, onItem);
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QSignalSpy pressed(m_grid, &TimeGrid::mousePressed);
    QSignalSpy itemClick(m_grid, &TimeGrid::itemRightClicked);
    QSignalSpy cellClick(m_grid, &TimeGrid::cellRightClicked);
    // The owner remembers the cell on the press and opens its menu on the right-click: the press
    // must come first.
    QStringList order;
    // These connections are direct, since everything lives in one thread, so the list holds the
    // true order of emission. Separate spies could only show that each signal came, not which came
    // first.
    connect(m_grid, &TimeGrid::mousePressed, this, [&] { order << QStringLiteral("press"); });
    connect(m_grid, &TimeGrid::cellRightClicked, this, [&] { order << QStringLiteral("cell"); });
    connect(m_grid, &TimeGrid::itemRightClicked, this, [&] { order << QStringLiteral("item"); });

    const QPoint at = onItem ? m_grid->itemRect(1).center() : m_grid->cellRect(2, 13).center();
    QTest::mouseClick(m_grid->viewport(), Qt::RightButton, {}, at);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed[0][2].value<Qt::MouseButton>(), Qt::RightButton);
    if (onItem) {
        QCOMPARE(itemClick.size(), 1);
        QCOMPARE(itemClick[0][0].toInt(), 1);
        // The item signal carries the point in global screen coordinates, which is what a popup
        // menu needs, while the click was sent in viewport coordinates.
        QCOMPARE(itemClick[0][1].toPoint(), m_grid->viewport()->mapToGlobal(at));
        QCOMPARE(cellClick.size(), 0);
        // A right-click selects the item too, so an owner acting on the selected item works on the
        // one under the pointer.
        QCOMPARE(m_grid->selectedItem(), 1);
        QCOMPARE(order, (QStringList{QStringLiteral("press"), QStringLiteral("item")}));
    } else {
        QCOMPARE(cellClick.size(), 1);
        QCOMPARE(cellClick[0][0].toInt(), 2);
        QCOMPARE(cellClick[0][1].toInt(), 13);
        QCOMPARE(itemClick.size(), 0);
        QCOMPARE(order, (QStringList{QStringLiteral("press"), QStringLiteral("cell")}));
    }
}

void TestScheduleGridUi::dragEmitsMoveIntent_data()
{
    // The column has to be added with the same type that QFETCH reads back. One row per sidebar
    // side repeats the drag with the cells laid out differently, and the expected rows and
    // positions are the same for all four.
    QTest::addColumn<SidebarPosition>("side");
    QTest::newRow("left") << SidebarPosition::Left;
    QTest::newRow("right") << SidebarPosition::Right;
    QTest::newRow("left and right") << SidebarPosition::LeftRight;
    QTest::newRow("top") << SidebarPosition::Top;
}

void TestScheduleGridUi::dragEmitsMoveIntent()
{
    QFETCH(SidebarPosition, side);
    setUpGrid(*m_grid, side);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QSignalSpy moving(m_grid, &TimeGrid::itemMoving);
    QSignalSpy moved(m_grid, &TimeGrid::itemMoved);

    // Grab item 0 in the row of 10 o'clock; let go one position on and two rows later.
    const QPoint from = m_grid->cellRect(0, 10).center();
    // Makes sure that the press will land on item 0. Otherwise a layout change would show up later
    // as a missing signal, which is harder to trace.
    QCOMPARE(m_grid->itemAt(from), 0);
    // The item moves by as much as the pointer does and does not jump to it. From row 10 to row 12
    // is two rows, so 9 to 12 becomes 11 to 14, and position 0 becomes 1.
    const QPoint to = m_grid->cellRect(1, 12).center();
    dragTo(m_grid->viewport(), from, to);

    QVERIFY(moving.size() >= 1);
    QCOMPARE(moving.last()[0].toInt(), 0);
    QCOMPARE(moving.last()[1].toInt(), 11);
    // The end row is exclusive: 14 means up to 14:00, with row 13 the last one covered.
    QCOMPARE(moving.last()[2].toInt(), 14);
    QCOMPARE(moving.last()[3].toInt(), 1);
    QCOMPARE(moved.size(), 1);
    const QList<QVariant> args = moved[0];
    QCOMPARE(args[0].toInt(), 0);
    QCOMPARE(args[1].toInt(), 9);  // FromBegin
    QCOMPARE(args[2].toInt(), 12); // FromEnd
    QCOMPARE(args[3].toInt(), 0);  // FromPos
    QCOMPARE(args[4].toInt(), 11); // ToBegin
    QCOMPARE(args[5].toInt(), 14); // ToEnd
    QCOMPARE(args[6].toInt(), 1);  // ToPos

    // The grid has moved nothing; the owner decides.
    QCOMPARE(m_grid->item(0).position, 0);
    QCOMPARE(m_grid->item(0).start, t(9));
    // Plays the owner's part by applying the reported target. The last three arguments of
    // itemMoved are begin row, end row and position, in the order that setItemRows takes them.
    m_grid->setItemRows(0, args[4].toInt(), args[5].toInt(), args[6].toInt());
    QCOMPARE(m_grid->item(0).position, 1);
    QCOMPARE(m_grid->item(0).start, t(11));
    QCOMPARE(m_grid->item(0).end, t(14));
    // Row 13 was outside the item before and is now its last row, so a hit here shows that hit
    // testing follows the new rows.
    QCOMPARE(m_grid->itemAt(m_grid->cellRect(1, 13).center()), 0);
}

void TestScheduleGridUi::dragCancelledPutsNothingAnywhere()
{
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    m_grid->setFocus();
    QSignalSpy moving(m_grid, &TimeGrid::itemMoving);
    QSignalSpy moved(m_grid, &TimeGrid::itemMoved);
    const QPoint from = m_grid->itemRect(0).center();
    dragTo(m_grid->viewport(), from, m_grid->cellRect(2, 15).center(), false);
    // Shows that a drag was really under way before Escape. Without this check, a press that
    // started nothing would leave the cancel below untested.
    QVERIFY(moving.size() >= 1);
    QCOMPARE(moved.size(), 0);
    // Escape ends the drag; the owner still hears of it, with the item back where it was.
    QTest::keyClick(m_grid, Qt::Key_Escape);
    QCOMPARE(moved.size(), 1);
    // A cancelled drag is told by its target being equal to its origin. An owner that stores every
    // itemMoved without comparing the two would write an unchanged item.
    QCOMPARE(moved[0][4].toInt(), moved[0][1].toInt());
    QCOMPARE(moved[0][5].toInt(), moved[0][2].toInt());
    QCOMPARE(moved[0][6].toInt(), 0);
    // The button is still held after Escape, so its release has to come too. It must not report
    // the finished drag a second time.
    QTest::mouseRelease(m_grid->viewport(), Qt::LeftButton, {}, m_grid->cellRect(2, 15).center());
    QCOMPARE(moved.size(), 1);

    // A plain click on an item is no drag.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, from);
    QCOMPARE(moved.size(), 1);

    // An item that may not move stays put.
    TimeGridItem fixed = m_grid->item(1);
    // Works on a copy and hands it back with setItem. Sizing is switched off together with moving,
    // so that the drag below cannot turn into a resize.
    fixed.movable = false;
    fixed.sizable = false;
    m_grid->setItem(1, fixed);
    dragTo(m_grid->viewport(), m_grid->itemRect(1).center(), m_grid->cellRect(2, 15).center());
    QCOMPARE(moved.size(), 1);
}

void TestScheduleGridUi::sizeByEdge_data()
{
    QTest::addColumn<bool>("endEdge");
    // Rows the pointer travels, negative for upwards. The expected begin and end belong to item 0,
    // which starts out as 9 to 12.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("toBegin");
    QTest::addColumn<int>("toEnd");
    QTest::newRow("bottom down two") << true << 2 << 9 << 14;
    QTest::newRow("bottom up two") << true << -2 << 9 << 10;
    // Six rows up would put the end at 12 - 6 = 6, above the begin at 9. The size stops at one row
    // instead, so the end is 10.
    QTest::newRow("bottom never above the top") << true << -6 << 9 << 10;
    QTest::newRow("top up one") << false << -1 << 8 << 12;
    QTest::newRow("top down two") << false << 2 << 11 << 12;
}

void TestScheduleGridUi::sizeByEdge()
{
    QFETCH(bool, endEdge);
    QFETCH(int, rows);
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QSignalSpy sized(m_grid, &TimeGrid::itemSized);
    QSignalSpy moved(m_grid, &TimeGrid::itemMoved);
    const QRect r = m_grid->itemRect(0);
    // Grabs one pixel inside the item, where the press resizes rather than moves. QRect::bottom()
    // is already the last pixel row within the rectangle, so subtracting one more stays inside.
    const QPoint from(r.center().x(), endEdge ? r.bottom() - 1 : r.top() + 1);
    // Taken from the grid's geometry rather than assumed to be the 30 given to setRowHeight, so
    // that the drag covers whole rows as they are laid out.
    const int rowSize = m_grid->geometry().axis().rowSize();
    dragTo(m_grid->viewport(), from, from + QPoint(0, rows * rowSize));
    QCOMPARE(moved.size(), 0);
    QCOMPARE(sized.size(), 1);
    QCOMPARE(sized[0][0].toInt(), 0);
    QCOMPARE(sized[0][1].toInt(), 0);  // Position
    QCOMPARE(sized[0][2].toInt(), 9);  // FromBegin
    QCOMPARE(sized[0][3].toInt(), 12); // FromEnd
    QTEST(sized[0][4].toInt(), "toBegin");
    QTEST(sized[0][5].toInt(), "toEnd");
    // As with moving, the resize is only reported and the item keeps its end until the owner
    // changes it.
    QCOMPARE(m_grid->item(0).end, t(12));
}

void TestScheduleGridUi::itemUnderPoint()
{
    setUpGrid(*m_grid);
    // Two more in position 1: one overlapping item 1, one from 22:00 past midnight.
    m_grid->setDisplayRows(0, 23);
    // Item 1 runs from 10:00 to 11:00 and this one from 10:30 to 12:00, so both need row 10 of
    // position 1.
    const int overlap = m_grid->addItem(gridItem(1, t(10, 30), t(12), Qt::darkGreen));
    const int late = m_grid->addItem(gridItem(2, t(22), t(2), Qt::darkMagenta));
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    // Rectangles are in viewport coordinates and shift with scrolling, so they have to be read
    // after the scroll and not before it.
    m_grid->setFirstVisibleRow(8);

    const QRect a = m_grid->itemRect(1);
    const QRect b = m_grid->itemRect(overlap);
    // Items that overlap in time share the width of their position side by side, the earlier one
    // on the left here. Each can therefore be hit at its own centre.
    QVERIFY(!a.intersects(b));
    QVERIFY(a.right() < b.left());
    QCOMPARE(m_grid->itemAt(a.center()), 1);
    QCOMPARE(m_grid->itemAt(b.center()), overlap);
    QCOMPARE(m_grid->itemAt(m_grid->cellRect(2, 14).center()), -1);
    QCOMPARE(m_grid->itemAt(QPoint(a.center().x(), 2)), -1); // header
    // A start inside a row counts from that row: 10:30 lies in row 10. The end at 12:00 gives 12,
    // the first row no longer covered.
    QCOMPARE(m_grid->itemBeginRow(overlap), 10);
    QCOMPARE(m_grid->itemEndRow(overlap), 12);

    // Past midnight: drawn to the end of the day.
    m_grid->setFirstVisibleRow(23);
    QCOMPARE(m_grid->itemAt(m_grid->cellRect(2, 23).center()), late);
    // An end of 2:00 before a start of 22:00 means the next day, so the item is cut at row 24, the
    // exclusive end of the day. Its bottom edge is then that of row 23.
    QCOMPARE(m_grid->itemEndRow(late), 24);
    QCOMPARE(m_grid->itemRect(late).bottom(), m_grid->cellRect(2, 23).bottom());
}

void TestScheduleGridUi::firstVisibleRowAndScrolling()
{
    setUpGrid(*m_grid);
    m_grid->setMinutesPerRow(30);
    m_grid->setDisplayRows(0, 47);
    m_grid->setRowHeight(30);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    // Half-hour rows give 48 rows of 30 pixels, 1440 in all, far more than the window shows.
    // Without something to scroll, the checks below would mean nothing.
    QVERIFY(m_grid->verticalScrollBar()->maximum() > 0);

    m_grid->setFirstVisibleRow(16);
    QCOMPARE(m_grid->firstVisibleRow(), 16);
    // The scroll bar counts pixels, not rows: row 16 stands at 480.
    QCOMPARE(m_grid->verticalScrollBar()->value(), 16 * 30);
    const QRect area = m_grid->geometry().cellArea();
    QCOMPARE(m_grid->cellAt(area.topLeft()).row, 16);
    // A time within a row belongs to that row: 8:10 is minute 490, and 490 / 30 rounds down to 16.
    // The other way, row 17 begins at minute 510, which is 8:30.
    QCOMPARE(m_grid->rowOfTime(t(8, 10)), 16);
    QCOMPARE(m_grid->timeAt(0, 17), t(8, 30));

    // Centring the current time, as the window's timer does.
    const int visible = m_grid->visibleRowCount();
    // Noon is row 24 at half an hour a row. With 14 visible rows, for instance, the first would be
    // 24 - 7 = 17, which leaves noon in the middle.
    m_grid->setFirstVisibleRow(m_grid->rowOfTime(t(12)) - visible / 2);
    QCOMPARE(m_grid->firstVisibleRow(), 24 - visible / 2);

    // The same row stays on top when the window changes size.
    m_grid->setFirstVisibleRow(20);
    m_grid->resize(700, 400);
    // Lets any pending resize events reach the grid before the first row is read again.
    QCoreApplication::processEvents();
    QCOMPARE(m_grid->firstVisibleRow(), 20);

    // Beyond the end: the last rows fill the view.
    m_grid->setFirstVisibleRow(1000);
    QCOMPARE(m_grid->verticalScrollBar()->value(), m_grid->verticalScrollBar()->maximum());

    // Scroll bar and grid agree.
    m_grid->verticalScrollBar()->setValue(5 * 30);
    QCOMPARE(m_grid->firstVisibleRow(), 5);
}

void TestScheduleGridUi::wheelScrolls()
{
    setUpGrid(*m_grid);
    m_grid->setDisplayRows(0, 47);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QScrollBar *bar = m_grid->verticalScrollBar();
    const QPoint at = m_grid->cellRect(2, 3).center();
    // Sends the wheel event straight to the viewport, with separate pixel and angle deltas. A
    // touch pad fills in both, a plain mouse wheel only the angle, and a negative y scrolls down.
    auto wheel = [&](QPoint pixels, QPoint angle, Qt::KeyboardModifiers mods = {}) {
        QWheelEvent e(at, m_grid->viewport()->mapToGlobal(at), pixels, angle, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_grid->viewport(), &e);
    };
    // A touch pad's pixels scroll at once.
    wheel(QPoint(0, -45), QPoint(0, -45));
    QCOMPARE(bar->value(), 45);
    // Two notches of a mouse wheel glide to three rows each.
    wheel(QPoint(), QPoint(0, -120));
    // Sent at once, while the glide for the first notch may still be running. The second must add
    // to the first one's target and not to wherever the bar happens to be, or the total would fall
    // short of two steps.
    wheel(QPoint(), QPoint(0, -120));
    const int step = 3 * m_grid->geometry().axis().rowSize();
    // The glide takes time, so the value is polled until it fits or the timeout runs out. At 30
    // pixels a row a step is 90, and the target is 45 + 180 = 225.
    QTRY_COMPARE(bar->value(), 45 + 2 * step);
    // A hundred notches up, far more than there is to scroll: the glide has to end at 0 and stay
    // there.
    wheel(QPoint(), QPoint(0, 120 * 100));
    QTRY_COMPARE(bar->value(), 0);
}

void TestScheduleGridUi::positionsScrollSideways()
{
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QCOMPARE(m_grid->horizontalScrollBar()->maximum(), 0);
    m_grid->setPositionCount(30);
    // A fixed width makes 30 positions 1200 pixels wide in a window of 640, so the sideways bar
    // gets a range. Scrolled by 400, the first visible position is 400 / 40 = 10.
    m_grid->setPositionWidth(40);
    QVERIFY(m_grid->horizontalScrollBar()->maximum() > 0);
    m_grid->horizontalScrollBar()->setValue(400);
    const QRect area = m_grid->geometry().cellArea();
    QCOMPARE(m_grid->cellAt(area.topLeft() + QPoint(1, 1)).position, 10);
    // A width of 0 is no fixed width: the positions are fitted to the view again and there is
    // nothing left to scroll.
    m_grid->setPositionWidth(0);
    QCOMPARE(m_grid->horizontalScrollBar()->maximum(), 0);
}

void TestScheduleGridUi::captionsAndHighlight()
{
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    // The leading caption stands over the sidebar.
    QCOMPARE(m_grid->positionCaption(0), QStringLiteral("Sun"));
    // The caption comes back with its highlight markup, so code that compares captions has to
    // allow for it.
    QCOMPARE(m_grid->positionCaption(1), HeaderCaption::highlighted(QStringLiteral("Mon")));

    const QImage shot = m_grid->grab().toImage();
    const QRect mon = m_grid->geometry().captionRect(1);
    const QRect sun = m_grid->geometry().captionRect(0);
    QVERIFY(countPixels(shot, mon, isRed) > 20);
    // The neighbouring caption is the counter-check: it shows that the red comes from the
    // highlight and not from the header as a whole.
    QCOMPARE(countPixels(shot, sun, isRed), 0);

    // With the sidebar on the right there is no leading caption.
    m_grid->setSidebarPosition(SidebarPosition::Right);
    // Captions have to be set again after the sidebar changes sides, because the first entry of
    // the list now belongs to position 0 and no longer to the corner.
    m_grid->setHeaderCaptions(
        {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue")});
    QCOMPARE(m_grid->positionCaption(0), QStringLiteral("Sun"));
    // Anything but the exact markup is shown as it stands, never red.
    m_grid->setHeaderCaptions(
        {QStringLiteral("<b>Sun</b>"), QStringLiteral("Mon"), QStringLiteral("Tue")});
    const QImage plain = m_grid->grab().toImage();
    QCOMPARE(countPixels(plain, m_grid->geometry().captionRect(0), isRed), 0);
}

void TestScheduleGridUi::currentTimeLine()
{
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    // 10:30 on the clock: the line crosses the empty position 2 halfway down the row of 10.
    const QRect cell = m_grid->cellRect(2, 10);
    // Five pixels high around the middle of the cell, so rounding of the line's place does no
    // harm, and four pixels short at either side to keep clear of the cell borders.
    const QRect strip(cell.left() + 4, cell.center().y() - 2, cell.width() - 8, 5);
    QCOMPARE(countPixels(m_grid->grab().toImage(), strip, isRed), 0);
    m_grid->setShowCurrentTime(true);
    // Asks for red over more than half the cell's width, which a stray mark cannot reach but a
    // line across the cell does.
    QVERIFY(countPixels(m_grid->grab().toImage(), strip, isRed) > cell.width() / 2);
    m_clock.set(QDateTime(QDate(2024, 5, 6), QTime(23, 0))); // off the shown rows
    // 23:00 is row 23 and the last shown row is 17, so no line may appear, not even held at the
    // bottom edge. The grab paints the grid anew, and that is when the changed clock shows.
    QCOMPARE(countPixels(m_grid->grab().toImage(), m_grid->geometry().cellArea(), isRed), 0);
}

void TestScheduleGridUi::labelsAndColours()
{
    // Stored colours have red in the low byte: 0x800000 is navy.
    QCOMPARE(colorFromWindowsRgb(0x800000), QColor(0, 0, 0x80));
    QCOMPARE(colorFromWindowsRgb(0x0000ff), QColor(0xff, 0, 0));
    // The way back puts blue in the high byte: red 0x12, green 0x34 and blue 0x56 become 0x563412.
    QCOMPARE(windowsRgbFromColor(QColor(0x12, 0x34, 0x56)), 0x563412);

    // The second argument chooses the 24-hour form, with the hour padded to two digits. The
    // 12-hour form is not padded and writes the hour after midnight as 12.
    QCOMPARE(TimeGridPainter::rowLabel(t(13), true), QStringLiteral("13:00"));
    QCOMPARE(TimeGridPainter::rowLabel(t(8, 30), true), QStringLiteral("08:30"));
    QCOMPARE(TimeGridPainter::rowLabel(t(13), false), QStringLiteral("1:00 PM"));
    QCOMPARE(TimeGridPainter::rowLabel(t(0, 15), false), QStringLiteral("12:15 AM"));
}

void TestScheduleGridUi::textOfItemFromBeforeTheRows()
{
    // A shift from 6:00 on a grid whose rows start at 8:00: its text is drawn in the first row.
    setUpGrid(*m_grid);
    const QColor indigo(0x31, 0x2e, 0x81);
    // The third item, so its index is 2. Its dark fill has a lightness of about 0.34, which gives
    // it white text.
    m_grid->addItem(
        gridItem(2, t(6), t(12), indigo, {QStringLiteral("S"), QStringLiteral("Early bird")}));
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    const QImage shot = m_grid->grab().toImage();
    // Only the part of the item inside the first shown row. Text laid out from the true start at
    // 6:00 would fall above the grid and leave no ink here.
    const QRect firstRow = m_grid->cellRect(2, 8).intersected(m_grid->itemRect(2));
    QVERIFY(!firstRow.isEmpty());
    // The indigo fill has a lightness of about 87 on the scale of 255, so pixels above 200 stand
    // out from it as text.
    const int ink =
        countPixels(shot, firstRow, [](const QColor &c) { return c.lightness() > 200; });
    QVERIFY2(ink > 10, qPrintable(QString::number(ink)));
}

void TestScheduleGridUi::gridPaintsAndPrints()
{
    // A people-week view: two people, seven days each, with a little of everything.
    TimeGrid &g = *m_grid;
    g.resize(1100, 640);
    g.setMinutesPerRow(30);
    // Rows 14 to 43 are 7:00 to 22:00 at half an hour each. The active rows end with 39, at 20:00,
    // so the last four shown rows lie outside them.
    g.setDisplayRows(14, 43);
    g.setActiveRows(0, 39);
    g.setRowHeight(18);
    g.setPositionCount(14);
    // Positions run through one person's week and then the next: position = person * 7 + weekday,
    // with Sunday as 0. Position 8 is therefore Bruno's Monday.
    g.setGroupSize(7);
    g.setHeaderHeight(36);
    g.setHeaderTextHeight(36);
    QStringList captions{QString()};
    const QStringList days{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                           QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                           QStringLiteral("Sat")};
    for (int person = 0; person < 2; ++person)
        for (const QString &d : days)
            captions << (d == QStringLiteral("Mon") ? HeaderCaption::highlighted(d) : d);
    g.setHeaderCaptions(captions);
    g.setGroupCaptions({QStringLiteral("ANNA"), QStringLiteral("BRUNO")});
    g.setShowCurrentTime(true);
    g.setItemShape(ItemShape::Rounded);
    const QColor teal(0x0f, 0x9d, 0x8a), indigo(0x4f, 0x46, 0xe5), amber(0xf5, 0x9e, 0x0b);
    const QColor rose(0xe1, 0x1d, 0x48);
    g.addItem(
        gridItem(1, t(8), t(16), teal, {QStringLiteral("S"), QStringLiteral("Comment: opening")}));
    g.addItem(gridItem(2, t(8), t(16), teal, {QStringLiteral("S")}));
    g.addItem(gridItem(3, t(12), t(20), indigo, {QStringLiteral("S")}));
    g.addItem(
        gridItem(3, t(9), t(13), amber, {QStringLiteral("E"), QStringLiteral("Reason: cover")}));
    g.addItem(gridItem(4, t(8), t(16), Qt::white,
                       {QStringLiteral("N"), QStringLiteral("Reason: Vacation")}));
    g.addItem(
        gridItem(8, t(14), t(22), rose, {QStringLiteral("S"), QStringLiteral("Comment: close")}));
    g.addItem(gridItem(9, t(14), t(22), rose, {QStringLiteral("S")}));
    g.addItem(gridItem(12, t(7), t(15), indigo, {QStringLiteral("S")}));
    g.addItem(gridItem(13, t(10), t(14), teal, {QStringLiteral("S")}));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    // Index 5 is the sixth item added, the rose one at position 8. Selecting it lets the check
    // below show that a selected item keeps its own colour.
    g.setSelectedItem(5);

    TestFolder folder;
    const QImage shot = g.grab().toImage();
    QVERIFY(shot.save(folder.file(QStringLiteral("time-grid.png"))));
    keepShot(shot, QStringLiteral("time-grid.png"));
    // The items' own colours are on screen.
    auto near = [](const QColor &want) {
        return [want](const QColor &c) {
            return qAbs(c.red() - want.red()) < 6 && qAbs(c.green() - want.green()) < 6 &&
                   qAbs(c.blue() - want.blue()) < 6;
        };
    };
    QVERIFY(countPixels(shot, g.itemRect(0), near(teal)) > 100);
    QVERIFY(countPixels(shot, g.itemRect(5), near(rose)) > 100);

    // Printing draws the whole grid below the header line, with the same items.
    g.setPrintHeader(
        {QStringLiteral("For week starting: Monday, May 6, 2024 All People this week ")});
    QImage page(850, 1100, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        g.renderTo(&p, page.rect().adjusted(40, 40, -40, -40));
    }
    QVERIFY(page.save(folder.file(QStringLiteral("time-grid-page.png"))));
    keepShot(page, QStringLiteral("time-grid-page.png"));
    QVERIFY(countPixels(page, page.rect(), near(rose)) > 100);
    QVERIFY(countPixels(page, page.rect(), near(indigo)) > 100);
    // The drawing area starts at pixel 40, so the 39 pixel rows above it must stay pure white.
    // This catches a header line or a frame drawn outside the given rectangle.
    QCOMPARE(countPixels(page, QRect(0, 0, 850, 39), [](QColor c) { return c != Qt::white; }), 0);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.file(QStringLiteral("grid.pdf")));
    // Orientation is a setting of the grid, and print carries it over to the printer. The check
    // below reads it back from the printer's own page layout.
    g.setPrintOrientation(QPageLayout::Landscape);
    g.print(&printer);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(TestFolder::readFile(folder.file(QStringLiteral("grid.pdf"))).startsWith("%PDF"));
}

// ---- month calendar ---------------------------------------------------------------------------

namespace {

// Builds a calendar item whose end date is its last day, so a single day has equal dates. This
// differs from the grid's end rows, which are exclusive.
MonthCalendarItem monthItem(QDate from, QDate to, const QColor &color, const QStringList &lines)
{
    MonthCalendarItem i;
    i.startDate = from;
    i.endDate = to;
    i.color = color;
    i.fontColor = color.lightnessF() < 0.55 ? QColor(Qt::white) : QColor(Qt::black);
    i.textLines = lines;
    return i;
}

} // namespace

// ---- time grid: keyboard, zoom, screen reader, look ---------------------------------------------

void TestScheduleGridUi::keyboardReachesItemsAndCells()
{
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QSignalSpy moved(m_grid, &TimeGrid::selectionMoved);
    QSignalSpy activated(m_grid, &TimeGrid::itemActivated);
    QSignalSpy cellActivated(m_grid, &TimeGrid::cellActivated);
    QSignalSpy deleteAsked(m_grid, &TimeGrid::itemDeleteRequested);
    QSignalSpy menu(m_grid, &TimeGrid::itemRightClicked);
    m_grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_grid));

    // Tabbed into, the grid starts from the first cell in view.
    m_grid->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_grid->selectedCell(), (GridCell{0, 8}));
    // Down onto item 0 (9 to 12), Down past it, Right to the next position.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_grid->selectedItem(), 0);
    QCOMPARE(moved.last().at(0).toInt(), 0);
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_grid->selectedCell(), (GridCell{0, 12}));
    QTest::keyClick(m_grid, Qt::Key_Up);
    QCOMPARE(m_grid->selectedItem(), 0);
    QTest::keyClick(m_grid, Qt::Key_Right); // the cell beside item 0
    QCOMPARE(m_grid->selectedCell(), (GridCell{0, 9}));
    QTest::keyClick(m_grid, Qt::Key_Down);
    QTest::keyClick(m_grid, Qt::Key_Right); // row 10 of position 1: item 1
    QCOMPARE(m_grid->selectedItem(), 1);

    // Enter and F2 open it, Delete asks to delete it, the Menu key opens its menu.
    QTest::keyClick(m_grid, Qt::Key_Return);
    QTest::keyClick(m_grid, Qt::Key_F2);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated[0][0].toInt(), 1);
    QTest::keyClick(m_grid, Qt::Key_Delete);
    QCOMPARE(deleteAsked.size(), 1);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(m_grid, &key);
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu[0][0].toInt(), 1);
    QTest::keyClick(m_grid, Qt::Key_F10, Qt::ShiftModifier); // the menu key's other key
    QCOMPARE(menu.size(), 2);
    // On an empty cell Enter opens the cell, Delete does nothing.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QTest::keyClick(m_grid, Qt::Key_Enter);
    QCOMPARE(cellActivated.size(), 1);
    QCOMPARE(cellActivated[0][0].toInt(), 1);
    QCOMPARE(cellActivated[0][1].toInt(), 11);
    QTest::keyClick(m_grid, Qt::Key_Delete);
    QCOMPARE(deleteAsked.size(), 1);
    // End goes to the last row and shows it.
    QTest::keyClick(m_grid, Qt::Key_End);
    QCOMPARE(m_grid->selectedCell(), (GridCell{1, 17}));
    QVERIFY(m_grid->cellRect(1, 17).intersects(m_grid->viewport()->rect()));
}

void TestScheduleGridUi::keyboardMovesLikeADrag()
{
    setUpGrid(*m_grid);
    TimeGridItem fixed = gridItem(2, t(14), t(15), Qt::gray);
    fixed.movable = false;
    const int exception = m_grid->addItem(fixed);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QSignalSpy moving(m_grid, &TimeGrid::itemMoving);
    QSignalSpy moved(m_grid, &TimeGrid::itemMoved);
    const auto press = [this](Qt::Key key) {
        QTest::keyClick(m_grid, key, Qt::ControlModifier | Qt::ShiftModifier);
    };
    m_grid->setSelectedItem(0); // 9 to 12 in position 0
    press(Qt::Key_Right);
    QCOMPARE(moving.size(), 1);
    QCOMPARE(moved.size(), 1);
    // item, fromBegin, fromEnd, fromPos, toBegin, toEnd, toPos: as a drag reports it.
    QCOMPARE(moved[0][0].toInt(), 0);
    QCOMPARE(moved[0][1].toInt(), 9);
    QCOMPARE(moved[0][2].toInt(), 12);
    QCOMPARE(moved[0][3].toInt(), 0);
    QCOMPARE(moved[0][4].toInt(), 9);
    QCOMPARE(moved[0][6].toInt(), 1);
    press(Qt::Key_Down); // a row later, in its own position
    QCOMPARE(moved[1][4].toInt(), 10);
    QCOMPARE(moved[1][5].toInt(), 13);
    QCOMPARE(moved[1][6].toInt(), 0);
    press(Qt::Key_Left); // the first position has none before it: no move
    QCOMPARE(moved.size(), 2);
    // An item that cannot be dragged does not move by the keys either.
    m_grid->setSelectedItem(exception);
    press(Qt::Key_Right);
    QCOMPARE(moved.size(), 2);
    // Time across: Left and Right move in time.
    m_grid->setSidebarPosition(SidebarPosition::Top);
    m_grid->setSelectedItem(0);
    press(Qt::Key_Right);
    QCOMPARE(moved.size(), 3);
    QCOMPARE(moved[2][4].toInt(), 10);
    QCOMPARE(moved[2][6].toInt(), 0);
}

void TestScheduleGridUi::zoomScrollsAndKeepsThePlace()
{
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    const QRect before = m_grid->cellRect(1, 12);
    QCOMPARE(m_grid->horizontalScrollBar()->maximum(), 0);
    // Ctrl with the wheel asks for steps around the mouse; the owner decides.
    QSignalSpy asked(m_grid, &TimeGrid::zoomRequested);
    const QPoint at = before.center();
    QWheelEvent in(at, m_grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_grid->viewport(), &in);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0][0].toInt(), 2);
    QCOMPARE(asked[0][1].toPoint(), at);
    QCOMPARE(m_grid->zoom(), 100);

    m_grid->setZoom(200, at);
    QCOMPARE(m_grid->zoom(), 200);
    const QRect after = m_grid->cellRect(1, 12);
    QVERIFY(qAbs(after.width() - 2 * before.width()) <= 2);
    QVERIFY(m_grid->horizontalScrollBar()->maximum() > 0);
    QVERIFY(m_grid->verticalScrollBar()->maximum() > 0);
    // What was under the mouse is still there.
    QCOMPARE(m_grid->cellAt(at), (GridCell{1, 12}));
    // Below the size that fits there is nothing to zoom to.
    m_grid->setZoom(50);
    QCOMPARE(m_grid->zoom(), 100);
    QCOMPARE(m_grid->cellRect(1, 12).size(), before.size());
}

void TestScheduleGridUi::screenReaderSeesItemsAndCells()
{
    setUpGrid(*m_grid);
    m_grid->setPositionNames(
        {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday")});
    TimeGridItem named = gridItem(2, t(13), t(15), Qt::yellow, {QStringLiteral("S")});
    named.accessibleName = QStringLiteral("Anna Kowalski, Morning, Tuesday 13:00 to 15:00");
    named.accessibleDescription = QStringLiteral("Work period");
    m_grid->addItem(named);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));

    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(m_grid);
    QVERIFY(grid);
    QCOMPARE(grid->role(), QAccessible::Table);
    // The three items, then a cell for each position and row.
    QCOMPARE(grid->childCount(), 3 + 3 * 10);
    QAccessibleInterface *item = grid->child(2);
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->text(QAccessible::Name),
             QStringLiteral("Anna Kowalski, Morning, Tuesday 13:00 to 15:00"));
    QCOMPARE(item->text(QAccessible::Description), QStringLiteral("Work period"));
    QCOMPARE(grid->indexOfChild(item), 2);
    QCOMPARE(item->parent(), grid);
    // Without a name of its own an item says its lines and times.
    QCOMPARE(grid->child(0)->text(QAccessible::Name), QStringLiteral("Sunday 09:00 to 12:00"));
    QAccessibleInterface *cell = grid->child(3 + 1 * 10 + 2); // Monday, row 10
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Monday 10:00 to 11:00"));
    QCOMPARE(grid->childAt(m_grid->viewport()->mapToGlobal(m_grid->itemRect(1).center()).x(),
                           m_grid->viewport()->mapToGlobal(m_grid->itemRect(1).center()).y()),
             grid->child(1));
    QVERIFY(!item->rect().isEmpty());

    // The focused child is the selection, as the keys move it.
    m_grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_grid));
    m_grid->setFocus(Qt::TabFocusReason);
    m_grid->setSelectedItem(2);
    QCOMPARE(grid->focusChild(), grid->child(2));
    QTest::keyClick(m_grid, Qt::Key_Up); // the cell above item 2: Tuesday, row 12
    QCOMPARE(grid->focusChild(), grid->child(3 + 2 * 10 + 4));
    QCOMPARE(grid->focusChild()->text(QAccessible::Name), QStringLiteral("Tuesday 12:00 to 13:00"));
    QVERIFY(grid->focusChild()->state().focused);
    QVERIFY(!grid->child(2)->state().selected);
    // New items: the children are made anew, and nothing is left over from the old ones.
    m_grid->clearItems();
    QCOMPARE(grid->childCount(), 3 * 10);
    QCOMPARE(grid->child(0)->role(), QAccessible::Cell);
}

void TestScheduleGridUi::gridLinesOneDevicePixel_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("150 %") << 1.5;
    QTest::newRow("200 %") << 2.0;
}

void TestScheduleGridUi::gridLinesOneDevicePixel()
{
    QFETCH(qreal, ratio);
    setUpGrid(*m_grid);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QImage image((QSizeF(m_grid->size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    m_grid->render(&image);
    // Down an empty column of position 2, every run of line colour across the rows is one
    // device pixel thick, and there is one for every row.
    const int x = qRound((m_grid->cellRect(2, 8).left() + 20) * ratio);
    const int top = qRound(m_grid->cellRect(2, 8).top() * ratio) + 2;
    const int bottom = qRound(m_grid->cellRect(2, 17).bottom() * ratio) - 2;
    const QColor background = image.pixelColor(x, top + 3);
    int runs = 0, run = 0;
    for (int y = top; y <= bottom; ++y) {
        if (image.pixelColor(x, y) != background) {
            ++run;
        } else if (run > 0) {
            QVERIFY2(run == 1,
                     qPrintable(QStringLiteral("a line %1 pixels thick at %2").arg(run).arg(y)));
            ++runs;
            run = 0;
        }
    }
    QCOMPARE(runs, 9); // the tops of rows 9 to 17
}

void TestScheduleGridUi::followsThePalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("dark");
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    QPalette muddy; // a tinted base with a text colour that barely differs from it
    muddy.setColor(QPalette::Base, QColor(0x50, 0x50, 0x60));
    muddy.setColor(QPalette::Text, QColor(0x70, 0x70, 0x70));
    QTest::newRow("light") << light << false;
    QTest::newRow("dark") << dark << true;
    QTest::newRow("poor contrast of its own") << muddy << true;
}

void TestScheduleGridUi::followsThePalette()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, dark);
    // Every text of the theme reaches 4.5:1 on what it is drawn on, the light theme too.
    for (const GridTheme &theme : {GridTheme::standard(), GridTheme::fromPalette(palette)})
        for (const GridTheme::TextPair &pair : theme.textPairs())
            QVERIFY2(contrastRatio(pair.text, pair.background) >= Contrast::Readable,
                     qPrintable(QStringLiteral("%1: %2:1")
                                    .arg(QString::fromLatin1(pair.name))
                                    .arg(contrastRatio(pair.text, pair.background))));
    setUpGrid(*m_grid);
    TimeGridItem off = gridItem(2, t(9), t(13), Qt::white, {QStringLiteral("N")});
    off.offDuty = true; // a day off: the program's colour, not a user's
    const int dayOff = m_grid->addItem(off);
    m_grid->setPalette(palette);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    const QImage shot = m_grid->grab().toImage();
    const QColor empty = shot.pixelColor(m_grid->cellRect(2, 14).center());
    QCOMPARE(empty.lightnessF() < 0.5, dark);
    QCOMPARE(empty, palette.color(QPalette::Base));
    const QRect offRect = m_grid->itemRect(dayOff);
    const QColor offFill = shot.pixelColor(offRect.center().x(), offRect.bottom() - 4);
    QCOMPARE(offFill.rgb(), GridTheme::fromPalette(palette).offDutyItem.rgb());
    // Paper stays white whatever the screen shows.
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        m_grid->renderTo(&p, page.rect());
    }
    QCOMPARE(page.pixelColor(300, 700).lightnessF() > 0.9, true);
}

void TestScheduleGridUi::itemTextKeepsInside_data()
{
    QTest::addColumn<bool>("singleLine");
    QTest::newRow("in the time grid") << false;
    QTest::newRow("on a month's bar") << true;
}

void TestScheduleGridUi::itemTextKeepsInside()
{
    QFETCH(bool, singleLine);
    // At every width from nothing to plenty, what an item shows fits inside it, in the fonts
    // it is drawn in; the title is one of its forms, shorter as the item narrows.
    ItemLabel label;
    label.kind = QStringLiteral("S");
    label.title = QStringList{QStringLiteral("AnnaKowalski"), QStringLiteral("Anna"),
                              QStringLiteral("AK"), QStringLiteral("A")};
    label.subtitle = QStringList{QStringLiteral("Morning coffee bar"), QStringLiteral("Morning")};
    label.details = QStringList{QStringLiteral("Comment: cover the till")};
    QFont font = m_grid->font();
    font.setPointSize(9);
    QFont titleFont = font;
    if (!singleLine)
        titleFont.setWeight(QFont::DemiBold);
    int lastForm = -1;
    for (int width = 160; width >= 4; width -= 4) {
        const QRectF rect(0, 0, width, singleLine ? 22 : 120);
        const FittedText text = GridPaint::fittedItemText(rect, font, label, singleLine);
        const QString title = text.lines.value(0).section(itemTextSeparator(), 0, 0);
        const int form =
            title.isEmpty() ? int(label.title.size()) : int(label.title.indexOf(title));
        QVERIFY2(form >= 0, qPrintable(title));
        QVERIFY2(form >= lastForm, qPrintable(QStringLiteral("%1 at %2").arg(title).arg(width)));
        lastForm = form;
        for (int i = 0; i < text.lines.size(); ++i) {
            QFont f = i == 0 ? titleFont : font;
            if (i == 0 && text.condensedTitle)
                f.setStretch(QFont::Condensed);
            const QString &line = text.lines.at(i);
            QVERIFY2(QFontMetricsF(f).horizontalAdvance(line) <= width,
                     qPrintable(QStringLiteral("\"%1\" in %2").arg(line).arg(width)));
        }
    }
    QCOMPARE(lastForm, int(label.title.size())); // at 4 pixels, nothing but a stripe
}

void TestScheduleGridUi::monthShowsFortyTwoDays()
{
    MonthCalendar cal;
    cal.resize(760, 560);
    cal.setDate(QDate(2024, 5, 17));
    cal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cal));
    // 1 May 2024 is a Wednesday, so the first week starts on Sunday 28 April. Six full weeks from
    // there end on Saturday 8 June, whatever the length of the month.
    QCOMPARE(cal.firstDay(), QDate(2024, 4, 28));
    QCOMPARE(cal.lastDay(), QDate(2024, 6, 8));
    int found = 0;
    for (QDate d = cal.firstDay(); d <= cal.lastDay(); d = d.addDays(1)) {
        const QRect r = cal.dayRect(d);
        QVERIFY(!r.isEmpty());
        // Goes from date to rectangle and back, so a day drawn in one place and hit in another
        // would be noticed.
        QCOMPARE(cal.dateAt(r.center()), d);
        ++found;
    }
    QCOMPARE(found, 42);
    // A point in the title strip above the days gives an invalid QDate, which callers have to test
    // for.
    QVERIFY(!cal.dateAt(QPoint(10, 5)).isValid());
}

void TestScheduleGridUi::monthDateChanges()
{
    MonthCalendar cal;
    cal.resize(760, 560);
    // The spies are attached before setDate, so the check for no signal covers the call itself.
    QSignalSpy changed(&cal, &MonthCalendar::dateChanged);
    QSignalSpy selected(&cal, &MonthCalendar::daySelected);
    QSignalSpy pressed(&cal, &MonthCalendar::mousePressed);
    cal.setDate(QDate(2024, 5, 17));
    cal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cal));
    QCOMPARE(changed.size(), 0); // set by the program: no event

    QTest::mouseClick(cal.viewport(), Qt::LeftButton, {}, cal.dayRect(QDate(2024, 5, 22)).center());
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed[0][0].toDate(), QDate(2024, 5, 22));
    QCOMPARE(pressed[0][2].toInt(), -1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toDate(), QDate(2024, 5, 22));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(cal.date(), QDate(2024, 5, 22));

    // The same day again: selected, but the date did not change.
    QTest::mouseClick(cal.viewport(), Qt::LeftButton, {}, cal.dayRect(QDate(2024, 5, 22)).center());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(selected.size(), 2);

    // The arrow to the next month.
    QTest::mouseClick(cal.viewport(), Qt::LeftButton, {}, cal.nextButtonRect().center());
    QCOMPARE(changed.size(), 2);
    // The arrow keeps the day of the month and changes the month. The first day shown for June is
    // 26 May, as 1 June 2024 is a Saturday.
    QCOMPARE(changed[1][0].toDate(), QDate(2024, 6, 22));
    QCOMPARE(cal.firstDay(), QDate(2024, 5, 26));
    QTest::mouseClick(cal.viewport(), Qt::LeftButton, {}, cal.previousButtonRect().center());
    QCOMPARE(cal.date(), QDate(2024, 5, 22));

    // Without bars in the way, the arrow keys move a week at a time.
    cal.setFocus();
    QTest::keyClick(&cal, Qt::Key_Down);
    // Down adds seven days: 22 May becomes 29 May. Unlike setDate, keys and clicks do announce the
    // new date.
    QCOMPARE(changed.last()[0].toDate(), QDate(2024, 5, 29));
}

void TestScheduleGridUi::monthKeyboardAndZoom()
{
    MonthCalendar cal;
    cal.resize(760, 560);
    cal.setDate(QDate(2024, 5, 6));
    const int monday = cal.addItem(
        monthItem(QDate(2024, 5, 6), QDate(2024, 5, 6), Qt::darkCyan, {QStringLiteral("S")}));
    cal.addItem(monthItem(QDate(2024, 5, 13), QDate(2024, 5, 13), Qt::white,
                          {QStringLiteral("N"), QStringLiteral("Reason: Dentist")}));
    cal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cal));
    QSignalSpy chosen(&cal, &MonthCalendar::keyboardSelected);
    QSignalSpy activated(&cal, &MonthCalendar::itemActivated);
    QSignalSpy deleteAsked(&cal, &MonthCalendar::itemDeleteRequested);
    cal.setFocus(Qt::TabFocusReason);
    // Down from Monday's number into its bar, Enter opens it, Delete asks to delete it.
    QTest::keyClick(&cal, Qt::Key_Down);
    QCOMPARE(cal.selectedItem(), monday);
    QCOMPARE(chosen.last()[0].toDate(), QDate(2024, 5, 6));
    QCOMPARE(chosen.last()[1].toInt(), monday);
    QTest::keyClick(&cal, Qt::Key_Return);
    QTest::keyClick(&cal, Qt::Key_Delete);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(deleteAsked.size(), 1);
    // On down to the next Monday, into its bar, and back up.
    QTest::keyClick(&cal, Qt::Key_Down);
    QCOMPARE(cal.date(), QDate(2024, 5, 13));
    QCOMPARE(cal.selectedItem(), -1);
    QTest::keyClick(&cal, Qt::Key_Up);
    QCOMPARE(cal.date(), QDate(2024, 5, 6));
    QCOMPARE(cal.selectedItem(), monday); // the last bar of the day above
    // Home and End: the month's first and last day, as in a date picker.
    QTest::keyClick(&cal, Qt::Key_End);
    QCOMPARE(cal.date(), QDate(2024, 5, 31));
    QCOMPARE(cal.selectedItem(), -1);
    QCOMPARE(chosen.last()[0].toDate(), QDate(2024, 5, 31));
    QTest::keyClick(&cal, Qt::Key_Home);
    QCOMPARE(cal.date(), QDate(2024, 5, 1));
    cal.setDate(QDate(2024, 5, 6));
    // Its name for a screen reader: its lines and its day.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&cal);
    QCOMPARE(reader->childCount(), 2 + 42);
    QCOMPARE(reader->child(1)->text(QAccessible::Name),
             QStringLiteral("Reason: Dentist, ") +
                 QLocale().toString(QDate(2024, 5, 13), QLocale::LongFormat));
    QCOMPARE(reader->child(2 + 8)->text(QAccessible::Name),
             QLocale().toString(QDate(2024, 5, 6), QLocale::LongFormat));

    // Zoomed, the days widen and scroll sideways, the selected day kept in view.
    const int width = cal.dayRect(QDate(2024, 5, 6)).width();
    cal.setZoom(200);
    QVERIFY(qAbs(cal.dayRect(QDate(2024, 5, 6)).width() - 2 * width) <= 2);
    QVERIFY(cal.horizontalScrollBar()->maximum() > 0);
    QVERIFY(cal.dayRect(QDate(2024, 5, 6)).intersects(cal.viewport()->rect()));
    QCOMPARE(cal.dateAt(cal.dayRect(QDate(2024, 5, 6)).center()), QDate(2024, 5, 6));
}

void TestScheduleGridUi::monthItemRightClick()
{
    MonthCalendar cal;
    cal.resize(760, 560);
    cal.setDate(QDate(2024, 5, 17));
    cal.addItem(
        monthItem(QDate(2024, 5, 6), QDate(2024, 5, 6), Qt::darkCyan, {QStringLiteral("S")}));
    const int vacation =
        cal.addItem(monthItem(QDate(2024, 5, 9), QDate(2024, 5, 14), Qt::white,
                              {QStringLiteral("N"), QStringLiteral("Reason: Vacation")}));
    QCOMPARE(cal.item(vacation).sourceId, 0);
    cal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cal));
    QSignalSpy changed(&cal, &MonthCalendar::dateChanged);
    QSignalSpy pressed(&cal, &MonthCalendar::mousePressed);
    QSignalSpy right(&cal, &MonthCalendar::itemRightClicked);

    // The vacation's bar in its second week, on Monday the 13th.
    const QRect day13 = cal.dayRect(QDate(2024, 5, 13));
    const QRect bar = cal.itemRect(vacation);
    QVERIFY(bar.intersects(cal.dayRect(QDate(2024, 5, 9))));
    // itemRect gives the piece in the first week, so the second one is found through its offset
    // from the top of the day. If the bar starts 22 pixels down and is 16 high, the click goes 30
    // pixels below the top of the 13th. This holds because the bar has the same lane in both
    // weeks.
    const int laneTop = bar.top() - cal.dayRect(QDate(2024, 5, 9)).top();
    const QPoint at(day13.center().x(), day13.top() + laneTop + bar.height() / 2);
    QCOMPARE(cal.itemAt(at), vacation);
    QTest::mouseClick(cal.viewport(), Qt::RightButton, {}, at);
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed[0][0].toDate(), QDate(2024, 5, 13));
    QCOMPARE(pressed[0][2].toInt(), vacation);
    QCOMPARE(right.size(), 1);
    QCOMPARE(right[0][0].toInt(), vacation);
    QCOMPARE(cal.selectedItem(), vacation);
    // A right-click selects the item but leaves the calendar's date alone, though it falls on
    // another day than the 17th.
    QCOMPARE(changed.size(), 0);

    // Off the items a right-click only reports the press.
    QTest::mouseClick(cal.viewport(), Qt::RightButton, {},
                      cal.dayRect(QDate(2024, 5, 27)).center());
    QCOMPARE(right.size(), 1);
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(pressed[1][2].toInt(), -1);
}

void TestScheduleGridUi::monthPaintsAndPrints()
{
    MonthCalendar cal;
    cal.resize(980, 700);
    cal.setClock(&m_clock);
    cal.setShowCurrentDay(true);
    cal.setDate(QDate(2024, 5, 6));
    const QColor teal(0x0f, 0x9d, 0x8a), indigo(0x4f, 0x46, 0xe5), rose(0xe1, 0x1d, 0x48);
    // Items are numbered as they are added: index 0 is Monday 29 April and index 1 is Wednesday 1
    // May, the one selected further down.
    for (QDate d(2024, 4, 29); d <= QDate(2024, 6, 7); d = d.addDays(1)) {
        if (d.dayOfWeek() == Qt::Monday || d.dayOfWeek() == Qt::Wednesday)
            cal.addItem(
                monthItem(d, d, teal, {QStringLiteral("S"), QStringLiteral("Comment: opening")}));
        if (d.dayOfWeek() == Qt::Friday)
            cal.addItem(monthItem(d, d, indigo, {QStringLiteral("S")}));
    }
    cal.addItem(monthItem(QDate(2024, 5, 9), QDate(2024, 5, 14), Qt::white,
                          {QStringLiteral("N"), QStringLiteral("Reason: Vacation")}));
    cal.addItem(monthItem(QDate(2024, 5, 22), QDate(2024, 5, 23), rose,
                          {QStringLiteral("E"), QStringLiteral("Reason: Trade fair")}));
    // 29 May is a Wednesday and already has an item from the loop, so that day ends up with four.
    for (int i = 0; i < 3; ++i)
        cal.addItem(
            monthItem(QDate(2024, 5, 29), QDate(2024, 5, 29), indigo, {QStringLiteral("E")}));
    cal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cal));
    cal.setSelectedItem(1);

    TestFolder folder;
    const QImage shot = cal.grab().toImage();
    QVERIFY(shot.save(folder.file(QStringLiteral("month.png"))));
    keepShot(shot, QStringLiteral("month.png"));
    // Today (6 May on the clock) carries its red mark.
    QVERIFY(countPixels(shot, cal.dayRect(QDate(2024, 5, 6)), isRed) > 30);
    // The day after today has no item and no mark, which shows that the red belongs to the current
    // day alone. The rose item would count as red as well, but it lies on 22 and 23 May.
    QCOMPARE(countPixels(shot, cal.dayRect(QDate(2024, 5, 7)), isRed), 0);

    cal.setPrintHeader({QStringLiteral("For month starting: Monday, May 6, 2024 Employee: ANNA")});
    QImage page(1100, 850, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        cal.renderTo(&p, page.rect().adjusted(40, 40, -40, -40));
    }
    QVERIFY(page.save(folder.file(QStringLiteral("month-page.png"))));
    keepShot(page, QStringLiteral("month-page.png"));
    // Compares for the exact colour, without the tolerance used for the grid, so the bar must be
    // filled with the item's colour unblended.
    QVERIFY(countPixels(page, page.rect(), [&](QColor c) { return c == rose; }) > 100);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.file(QStringLiteral("month.pdf")));
    cal.print(&printer);
    QVERIFY(TestFolder::readFile(folder.file(QStringLiteral("month.pdf"))).startsWith("%PDF"));
}

// Supplies a main that creates the application object and runs the test slots. The class with
// Q_OBJECT is declared in a .cpp file, so the moc output has to be included after it, or its
// meta-object would be missing at link time.
QTEST_MAIN(TestScheduleGridUi)
#include "tst_schedule_grid_ui.moc"
