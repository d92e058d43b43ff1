// The pure geometry of the schedule's time grid and month calendar.
#include "schedule_window/grid/GridNavigation.h"
#include "schedule_window/grid/GridZoom.h"
#include "schedule_window/grid/HeaderCaption.h"
#include "schedule_window/grid/ItemLanes.h"
#include "schedule_window/grid/ItemText.h"
#include "schedule_window/grid/MonthGeometry.h"
#include "schedule_window/grid/PositionLayout.h"
#include "schedule_window/grid/TimeAxis.h"
#include "schedule_window/grid/TimeGridGeometry.h"
#include "schedule_window/grid/TimeGridHits.h"

#include <QtTest>

using TimeList = QList<QTime>;
Q_DECLARE_METATYPE(SidebarPosition)
Q_DECLARE_METATYPE(GridCell)

namespace {

QTime t(const char *text)
{
    return QTime::fromString(QString::fromLatin1(text), QStringLiteral("HH:mm"));
}

// The explicit rows the schedule window builds when the interval does not divide the hour.
const TimeList kRows0810 = {t("08:10"), t("08:30"), t("08:50")};
TimeList rows45()
{
    TimeList list;
    for (QTime x = t("08:00"); x <= t("21:00") && list.size() < 100; x = x.addSecs(45 * 60))
        list.append(x);
    return list;
}

TimeAxis axis(int interval, const TimeList &rows = {}, int first = 0, int last = 47)
{
    TimeAxis a;
    a.setMinutesPerRow(interval);
    a.setDisplayRows(first, last);
    a.setRowTimes(rows);
    a.setRowSize(20);
    return a;
}

} // namespace

class TestScheduleGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void axisRows_data();
    void axisRows();
    void timeAtRow_data();
    void timeAtRow();
    void rowOfTime_data();
    void rowOfTime();
    void axisPixels_data();
    void axisPixels();
    void positionsShareOrScroll_data();
    void positionsShareOrScroll();
    void groups();
    void cellAtPoint_data();
    void cellAtPoint();
    void cellRectsRoundTrip_data();
    void cellRectsRoundTrip();
    void scrolledGrid();
    void wholeGridForPrinting();
    void pageSplits_data();
    void pageSplits();
    void lanes_data();
    void lanes();
    void itemLayout();
    void headerCaption_data();
    void headerCaption();
    void monthDays_data();
    void monthDays();
    void monthDateAtPoint();
    void monthSegments();
    void monthHiddenBars();
    void itemTextAtWidths_data();
    void itemTextAtWidths();
    void itemTextOnOneLine_data();
    void itemTextOnOneLine();
    void itemTextNarrowed();
    void zoomSteps();
    void zoomedGrid();
    void zoomedMonth();
    void scrollToShow();
    void dragTargets();
    void itemParts();
    void keyboardSteps_data();
    void keyboardSteps();
    void monthKeyboardSteps_data();
    void monthKeyboardSteps();
};

// ---- time axis --------------------------------------------------------------------------------

void TestScheduleGrid::axisRows_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<TimeList>("rows");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("expectFirst");
    QTest::addColumn<int>("expectLast");
    QTest::addColumn<int>("expectCount");
    // 08:00 to 21:00 every 30 minutes: rows 16 to 41.
    QTest::newRow("plain 30") << 30 << TimeList() << 16 << 41 << 16 << 41 << 26;
    // The explicit list is the whole axis, whatever display range is set beside it.
    QTest::newRow("list 08:10") << 20 << kRows0810 << 24 << 26 << 0 << 2 << 3;
    QTest::newRow("list 45") << 45 << rows45() << 10 << 27 << 0 << 17 << 18;
    QTest::newRow("last before first") << 30 << TimeList() << 20 << 19 << 20 << 19 << 0;
}

void TestScheduleGrid::axisRows()
{
    QFETCH(int, interval);
    QFETCH(TimeList, rows);
    QFETCH(int, first);
    QFETCH(int, last);
    const TimeAxis a = axis(interval, rows, first, last);
    QTEST(a.firstRow(), "expectFirst");
    QTEST(a.lastRow(), "expectLast");
    QTEST(a.rowCount(), "expectCount");
}

void TestScheduleGrid::timeAtRow_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<TimeList>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QTime>("time");
    QTest::newRow("plain first") << 30 << TimeList() << 16 << t("08:00");
    QTest::newRow("plain half") << 30 << TimeList() << 17 << t("08:30");
    QTest::newRow("plain 15") << 15 << TimeList() << 33 << t("08:15");
    QTest::newRow("plain end of day wraps") << 30 << TimeList() << 48 << t("00:00");
    QTest::newRow("plain before midnight") << 30 << TimeList() << -1 << t("23:30");
    QTest::newRow("interval 0 counts hours") << 0 << TimeList() << 9 << t("09:00");
    QTest::newRow("list first") << 20 << kRows0810 << 0 << t("08:10");
    QTest::newRow("list last") << 20 << kRows0810 << 2 << t("08:50");
    QTest::newRow("list past end") << 20 << kRows0810 << 3 << t("09:10");
    QTest::newRow("list before start") << 20 << kRows0810 << -1 << t("07:50");
    QTest::newRow("list 45 last") << 45 << rows45() << 17 << t("20:45");
}

void TestScheduleGrid::timeAtRow()
{
    QFETCH(int, interval);
    QFETCH(TimeList, rows);
    QFETCH(int, row);
    QTEST(axis(interval, rows).timeAtRow(row), "time");
}

void TestScheduleGrid::rowOfTime_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<TimeList>("rows");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("coordinate");
    QTest::newRow("plain on line") << 30 << TimeList() << t("08:00") << 16 << 16.0;
    QTest::newRow("plain inside") << 30 << TimeList() << t("08:15") << 16 << 16.5;
    QTest::newRow("plain last minute of row")
        << 30 << TimeList() << t("08:29") << 16 << 16 + 29 / 30.0;
    QTest::newRow("plain midnight") << 30 << TimeList() << t("00:00") << 0 << 0.0;
    QTest::newRow("plain 23:59") << 30 << TimeList() << t("23:59") << 47 << 47 + 29 / 30.0;
    QTest::newRow("list on entry") << 20 << kRows0810 << t("08:30") << 1 << 1.0;
    QTest::newRow("list inside") << 20 << kRows0810 << t("08:40") << 1 << 1.5;
    // The last row lasts one interval.
    QTest::newRow("list in last row") << 20 << kRows0810 << t("09:00") << 2 << 2.5;
    QTest::newRow("list after last row") << 20 << kRows0810 << t("09:10") << 3 << 3.0;
    QTest::newRow("list before first") << 20 << kRows0810 << t("08:00") << -1 << -0.5;
    QTest::newRow("list 45 inside") << 45 << rows45() << t("09:00") << 1 << 1 + 15 / 45.0;
    // Rows of unequal length: each row's fraction is of its own length.
    QTest::newRow("uneven") << 30 << TimeList{t("08:00"), t("08:10"), t("09:10")} << t("08:40") << 1
                            << 1.5;
}

void TestScheduleGrid::rowOfTime()
{
    QFETCH(int, interval);
    QFETCH(TimeList, rows);
    QFETCH(QTime, time);
    QFETCH(double, coordinate);
    const TimeAxis a = axis(interval, rows);
    QTEST(a.rowOfTime(time), "row");
    QVERIFY2(qAbs(a.rowCoordinate(TimeAxis::minuteOfDay(time)) - coordinate) < 1e-9,
             qPrintable(QString::number(a.rowCoordinate(TimeAxis::minuteOfDay(time)))));
}

void TestScheduleGrid::axisPixels_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("boundary");
    // Plain 30-minute rows from row 16, 20 pixels each.
    QTest::newRow("top") << 0 << 16 << 16;
    QTest::newRow("inside first") << 9 << 16 << 16;
    QTest::newRow("just past half") << 10 << 16 << 17;
    QTest::newRow("last pixel of first") << 19 << 16 << 17;
    QTest::newRow("second") << 20 << 17 << 17;
    QTest::newRow("above") << -1 << 15 << 16;
    QTest::newRow("far down") << 205 << 26 << 26;
}

void TestScheduleGrid::axisPixels()
{
    QFETCH(int, offset);
    QFETCH(int, row);
    const TimeAxis a = axis(30, {}, 16, 41);
    QCOMPARE(a.rowAtOffset(offset), row);
    QTEST(a.nearestRowBoundary(offset), "boundary");
    QCOMPARE(a.rowOffset(row), (row - 16) * 20);
    QCOMPARE(a.coordinateOffset(a.rowCoordinate(TimeAxis::minuteOfDay(t("08:15")))), 10);
    QCOMPARE(a.length(), 26 * 20);
}

// ---- positions --------------------------------------------------------------------------------

void TestScheduleGrid::positionsShareOrScroll_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fixedWidth");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    // Three positions share 100 pixels: 0-32, 33-65, 66-99.
    QTest::newRow("share first") << 3 << 0 << 100 << 0 << 0 << 0 << 100;
    QTest::newRow("share edge") << 3 << 0 << 100 << 32 << 0 << 0 << 100;
    QTest::newRow("share second") << 3 << 0 << 100 << 33 << 1 << 33 << 100;
    QTest::newRow("share last pixel") << 3 << 0 << 100 << 99 << 2 << 66 << 100;
    QTest::newRow("share past end") << 3 << 0 << 100 << 100 << -1 << 0 << 100;
    QTest::newRow("share before") << 3 << 0 << 100 << -1 << -1 << 0 << 100;
    // 30 people at 40 pixels on a 1000-pixel grid: wider than the grid, so it scrolls.
    QTest::newRow("fixed") << 30 << 40 << 1000 << 1199 << 29 << 1160 << 1200;
    QTest::newRow("fixed boundary") << 30 << 40 << 1000 << 80 << 2 << 80 << 1200;
    QTest::newRow("none") << 0 << 0 << 100 << 10 << -1 << 0 << 100;
}

void TestScheduleGrid::positionsShareOrScroll()
{
    QFETCH(int, count);
    QFETCH(int, fixedWidth);
    QFETCH(int, available);
    QFETCH(int, offset);
    QFETCH(int, position);
    PositionLayout l;
    l.setCount(count);
    l.setFixedWidth(fixedWidth);
    l.setAvailable(available);
    QCOMPARE(l.positionAt(offset), position);
    if (position >= 0)
        QTEST(l.start(position), "start");
    QTEST(l.length(), "length");
    // Every pixel belongs to exactly the position whose span holds it.
    for (int p = 0; p < count; ++p)
        for (int px : {l.start(p), l.end(p) - 1})
            QCOMPARE(l.positionAt(px), p);
}

void TestScheduleGrid::groups()
{
    // Two people, a week each.
    PositionLayout l;
    l.setCount(14);
    l.setAvailable(700);
    l.setGroupSize(7);
    QCOMPARE(l.groupCount(), 2);
    QCOMPARE(l.groupOf(6), 0);
    QCOMPARE(l.groupOf(13), 1);
    QCOMPARE(l.groupOf(14), -1);
    QCOMPARE(l.groupStart(1), l.start(7));
    QCOMPARE(l.groupEnd(1), 700);
    QVERIFY(l.startsGroup(7));
    QVERIFY(!l.startsGroup(8));
    // A last group that is not full still ends at the last position.
    l.setCount(10);
    QCOMPARE(l.groupCount(), 2);
    QCOMPARE(l.groupEnd(1), 700);
    l.setGroupSize(0);
    QCOMPARE(l.groupCount(), 0);
    QCOMPARE(l.groupOf(3), -1);
}

// ---- the whole grid ---------------------------------------------------------------------------

namespace {

// 400 x 300 viewport, sidebar 50, caption line 30, three shared positions, hourly rows 8 to 17.
TimeGridGeometry smallGrid(SidebarPosition side, int groupSize = 0)
{
    TimeGridGeometry g;
    g.axis().setMinutesPerRow(60);
    g.axis().setDisplayRows(8, 17);
    g.positions().setCount(groupSize > 0 ? 2 * groupSize : 3);
    g.positions().setGroupSize(groupSize);
    g.setMinRowSize(20);
    g.setSidebar(side, 50);
    g.setHeader(30, 20);
    g.setViewportSize(QSize(400, 300));
    return g;
}

} // namespace

void TestScheduleGrid::cellAtPoint_data()
{
    QTest::addColumn<SidebarPosition>("side");
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<GridCell>("cell");
    // Left: cells x 50..399 (positions at 0, 116, 233), y 30..299 (rows of 27 pixels).
    QTest::newRow("left first cell")
        << SidebarPosition::Left << 0 << QPoint(50, 30) << GridCell{0, 8};
    QTest::newRow("left second row")
        << SidebarPosition::Left << 0 << QPoint(50, 57) << GridCell{0, 9};
    QTest::newRow("left second position")
        << SidebarPosition::Left << 0 << QPoint(166, 56) << GridCell{1, 8};
    QTest::newRow("left last cell")
        << SidebarPosition::Left << 0 << QPoint(399, 299) << GridCell{2, 17};
    QTest::newRow("left sidebar") << SidebarPosition::Left << 0 << QPoint(49, 100) << GridCell{};
    QTest::newRow("left header") << SidebarPosition::Left << 0 << QPoint(100, 29) << GridCell{};
    // Right: cells x 0..349.
    QTest::newRow("right first cell")
        << SidebarPosition::Right << 0 << QPoint(0, 30) << GridCell{0, 8};
    QTest::newRow("right last position")
        << SidebarPosition::Right << 0 << QPoint(349, 40) << GridCell{2, 8};
    QTest::newRow("right sidebar") << SidebarPosition::Right << 0 << QPoint(350, 40) << GridCell{};
    // Left and right: cells x 50..349, positions at 0, 100, 200.
    QTest::newRow("both first") << SidebarPosition::LeftRight << 0 << QPoint(50, 30)
                                << GridCell{0, 8};
    QTest::newRow("both middle") << SidebarPosition::LeftRight << 0 << QPoint(150, 30)
                                 << GridCell{1, 8};
    QTest::newRow("both last") << SidebarPosition::LeftRight << 0 << QPoint(349, 30)
                               << GridCell{2, 8};
    QTest::newRow("both left bar")
        << SidebarPosition::LeftRight << 0 << QPoint(49, 30) << GridCell{};
    QTest::newRow("both right bar")
        << SidebarPosition::LeftRight << 0 << QPoint(350, 30) << GridCell{};
    // Top: time runs across. Captions in a column 30 wide at the left, time labels in a band 50
    // high; cells x 30..399 (rows of 37), y 50..299 (positions at 0, 83, 166).
    QTest::newRow("top first cell")
        << SidebarPosition::Top << 0 << QPoint(30, 50) << GridCell{0, 8};
    QTest::newRow("top next row") << SidebarPosition::Top << 0 << QPoint(67, 50) << GridCell{0, 9};
    QTest::newRow("top next position")
        << SidebarPosition::Top << 0 << QPoint(30, 133) << GridCell{1, 8};
    QTest::newRow("top caption column")
        << SidebarPosition::Top << 0 << QPoint(29, 100) << GridCell{};
    QTest::newRow("top time band") << SidebarPosition::Top << 0 << QPoint(100, 49) << GridCell{};
    // Groups add a line above the captions: cells start at y 50 (rows of 25).
    QTest::newRow("groups header") << SidebarPosition::Left << 7 << QPoint(60, 49) << GridCell{};
    QTest::newRow("groups first") << SidebarPosition::Left << 7 << QPoint(50, 50) << GridCell{0, 8};
    QTest::newRow("groups second person")
        << SidebarPosition::Left << 7 << QPoint(225, 75) << GridCell{7, 9};
}

void TestScheduleGrid::cellAtPoint()
{
    QFETCH(SidebarPosition, side);
    QFETCH(int, groupSize);
    QFETCH(QPoint, point);
    QFETCH(GridCell, cell);
    const TimeGridGeometry g = smallGrid(side, groupSize);
    const GridCell got = g.cellAt(point);
    QVERIFY2(got == cell,
             qPrintable(QStringLiteral("got (%1, %2)").arg(got.position).arg(got.row)));
}

void TestScheduleGrid::cellRectsRoundTrip_data()
{
    QTest::addColumn<SidebarPosition>("side");
    QTest::newRow("left") << SidebarPosition::Left;
    QTest::newRow("right") << SidebarPosition::Right;
    QTest::newRow("left and right") << SidebarPosition::LeftRight;
    QTest::newRow("top") << SidebarPosition::Top;
}

void TestScheduleGrid::cellRectsRoundTrip()
{
    QFETCH(SidebarPosition, side);
    const TimeGridGeometry g = smallGrid(side, 0);
    for (int p = 0; p < 3; ++p) {
        for (int r = 8; r <= 17; ++r) {
            const QRect cell = g.cellRect(p, r);
            QVERIFY(g.cellArea().contains(cell));
            for (const QPoint &corner : {cell.topLeft(), cell.bottomRight(), cell.center()})
                QCOMPARE(g.cellAt(corner), (GridCell{p, r}));
            // Captions stand in line with their positions, at the header's side.
            const QRect caption = g.captionRect(p);
            if (g.timeRunsAcross())
                QCOMPARE(caption.top(), cell.top());
            else
                QCOMPARE(caption.left(), cell.left());
        }
    }
    QCOMPARE(g.rowsArea(), g.cellRect(0, 8).united(g.cellRect(2, 17)));
    // The sidebars sit beside the cells, never over them.
    for (bool before : {true, false})
        QVERIFY(!g.sidebarRect(before).intersects(g.cellArea()));
    QCOMPARE(g.sidebarRect(true).isEmpty(), side == SidebarPosition::Right);
    QCOMPARE(g.sidebarRect(false).isEmpty(),
             side == SidebarPosition::Left || side == SidebarPosition::Top);
}

void TestScheduleGrid::scrolledGrid()
{
    // A day of half-hour rows at 20 pixels in a 300-pixel-high view, and 30 positions of 40
    // pixels: the grid scrolls both ways.
    TimeGridGeometry g;
    g.axis().setMinutesPerRow(30);
    g.axis().setDisplayRows(0, 47);
    g.positions().setCount(30);
    g.positions().setFixedWidth(40);
    g.setMinRowSize(20);
    g.setSidebar(SidebarPosition::Left, 50);
    g.setHeader(30, 0);
    g.setViewportSize(QSize(450, 330));
    QCOMPARE(g.axis().rowSize(), 20);
    QCOMPARE(g.maxTimeScroll(), 48 * 20 - 300);
    QCOMPARE(g.maxPositionScroll(), 30 * 40 - 400);

    g.setScroll(g.timeScrollForRow(16), 100);
    QCOMPARE(g.firstVisibleRow(), 16);
    QCOMPARE(g.cellAt(QPoint(50, 30)), (GridCell{2, 16}));
    QCOMPARE(g.cellAt(QPoint(50 + 20, 30 + 20)), (GridCell{3, 17}));
    // Scrolling never goes past the end.
    g.setScroll(100000, 100000);
    QCOMPARE(g.timeScroll(), g.maxTimeScroll());
    QCOMPARE(g.positionScroll(), g.maxPositionScroll());
    QCOMPARE(g.firstVisibleRow(), 48 - 15);
    QCOMPARE(g.timeScrollForRow(47), g.maxTimeScroll());
    // The nearest position is found also over the sidebar or past the last one (for dragging).
    g.setScroll(0, 0);
    QCOMPARE(g.positionNear(QPoint(10, 100)), 0);
    QCOMPARE(g.positionNear(QPoint(449, 100)), 9);
    g.setScroll(0, g.maxPositionScroll());
    QCOMPARE(g.positionNear(QPoint(449, 100)), 29);
}

using Pieces = QList<QPair<int, int>>;

void TestScheduleGrid::pageSplits_data()
{
    QTest::addColumn<QList<int>>("boundaries");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("room");
    QTest::addColumn<Pieces>("pieces");
    const QList<int> cells{0, 40, 80, 120, 160, 200};
    QTest::newRow("fits") << cells << 0 << 200 << 250 << Pieces{{0, 200}};
    // Pages break between cells: three cells of 40 fit in 130, the rest on the next page.
    QTest::newRow("between cells") << cells << 0 << 200 << 130 << Pieces{{0, 120}, {120, 200}};
    QTest::newRow("exactly") << cells << 0 << 200 << 80 << Pieces{{0, 80}, {80, 160}, {160, 200}};
    // A cell wider than the page is cut where the room ends.
    QTest::newRow("wide cell") << QList<int>{0, 100, 110} << 0 << 110 << 60
                               << Pieces{{0, 60}, {60, 110}};
    QTest::newRow("unsorted, offset")
        << QList<int>{90, 30, 60} << 30 << 90 << 35 << Pieces{{30, 60}, {60, 90}};
    QTest::newRow("nothing") << cells << 50 << 50 << 10 << Pieces{};
}

void TestScheduleGrid::pageSplits()
{
    QFETCH(QList<int>, boundaries);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, room);
    QFETCH(Pieces, pieces);
    QCOMPARE(splitForPages(boundaries, start, end, room), pieces);
}

void TestScheduleGrid::wholeGridForPrinting()
{
    TimeGridGeometry g = smallGrid(SidebarPosition::Left);
    g.setScroll(40, 0);
    const TimeGridGeometry whole = g.wholeGrid(1.5);
    // Every row at its minimum size, nothing scrolled, half as wide again as high.
    QCOMPARE(whole.axis().rowSize(), 20);
    QCOMPARE(whole.viewportSize().height(), 30 + 10 * 20);
    QCOMPARE(whole.viewportSize().width(), 345);
    QCOMPARE(whole.timeScroll(), 0);
    QCOMPARE(whole.maxTimeScroll(), 0);
    // A tall page: positions keep their minimum width and the rows grow to fill the height.
    const TimeGridGeometry tall = g.wholeGrid(0.5, 60);
    QCOMPARE(tall.viewportSize().width(), 50 + 3 * 60);
    QCOMPARE(tall.viewportSize().height(), 460);
    QCOMPARE(tall.axis().rowSize(), (460 - 30) / 10);
    QCOMPARE(tall.maxTimeScroll(), 0);
    // Time across: the page's ratio applies the other way round.
    TimeGridGeometry across = smallGrid(SidebarPosition::Top);
    QCOMPARE(across.wholeGrid(2.0).viewportSize(), QSize(30 + 21 * 10, 122));
    // Positions of fixed width keep it.
    g.positions().setFixedWidth(90);
    g.relayout();
    QCOMPARE(g.wholeGrid(0.5).viewportSize().width(), 50 + 3 * 90);
}

// ---- lanes and items --------------------------------------------------------------------------

using Intervals = QVector<LaneInterval>;
using Placements = QVector<LanePlacement>;
Q_DECLARE_METATYPE(Intervals)
Q_DECLARE_METATYPE(Placements)

void TestScheduleGrid::lanes_data()
{
    QTest::addColumn<Intervals>("in");
    QTest::addColumn<Placements>("out");
    //  0 [A]
    //  1      [B]      apart: each the full width
    QTest::newRow("apart") << Intervals{{0, 0, 1}, {0, 1, 2}} << Placements{{0, 1}, {0, 1}};
    //  0 [A][B]
    //  1 [A][B]        the same time: side by side
    QTest::newRow("same time") << Intervals{{0, 0, 2}, {0, 0, 2}} << Placements{{0, 2}, {1, 2}};
    // The example of the header:
    //  0 A
    //  1 A B
    //  2 C B
    //  3 C D
    //  4 E
    QTest::newRow("chain") << Intervals{{0, 0, 2}, {0, 1, 3}, {0, 2, 4}, {0, 3, 4}, {0, 4, 5}}
                           << Placements{{0, 2}, {1, 2}, {0, 2}, {1, 2}, {0, 1}};
    //  0 A
    //  1 A B
    //  2 A B C         three at once at row 2
    //  3 A
    QTest::newRow("three deep") << Intervals{{0, 0, 4}, {0, 1, 3}, {0, 2, 3}}
                                << Placements{{0, 3}, {1, 3}, {2, 3}};
    // Given out of order, the earlier still takes the lower lane; of two beginning together the
    // longer does.
    QTest::newRow("order given") << Intervals{{0, 2, 3}, {0, 0, 1}, {0, 2, 6}}
                                 << Placements{{1, 2}, {0, 1}, {0, 2}};
    // Different positions never share lanes.
    QTest::newRow("columns") << Intervals{{0, 0, 2}, {1, 0, 2}, {0, 1, 3}}
                             << Placements{{0, 2}, {0, 1}, {1, 2}};
    // An empty interval still gets a lane of one unit.
    QTest::newRow("empty") << Intervals{{0, 5, 5}, {0, 5, 6}} << Placements{{0, 2}, {1, 2}};
    QTest::newRow("none") << Intervals{} << Placements{};
}

void TestScheduleGrid::lanes()
{
    QFETCH(Intervals, in);
    QTEST(assignLanes(in), "out");
}

void TestScheduleGrid::itemLayout()
{
    TimeGridGeometry g;
    g.axis().setMinutesPerRow(60);
    g.axis().setDisplayRows(0, 23);
    g.positions().setCount(2);
    g.setMinRowSize(20);
    g.setSidebar(SidebarPosition::Left, 50);
    g.setHeader(30, 0);
    g.setViewportSize(QSize(450, 30 + 24 * 20));
    const QVector<ItemBox> boxes = g.layoutItems({
        {0, t("09:00"), t("12:30")}, // 0
        {0, t("22:00"), t("02:00")}, // 1: past midnight, to the end of the day
        {0, t("10:00"), t("11:00")}, // 2: overlaps 0
        {1, t("10:00"), t("11:00")}, // 3: same time in another position
        {5, t("10:00"), t("11:00")}, // 4: no such position
        {1, t("13:00"), t("13:00")}, // 5: no length at all
    });
    QCOMPARE(boxes[0].beginRow, 9.0);
    QCOMPARE(boxes[0].endRow, 12.5);
    QCOMPARE(boxes[1].endRow, 24.0);
    QCOMPARE(g.itemRect(boxes[1]).bottom(), g.cellRect(0, 23).bottom());
    QCOMPARE(boxes[0].laneCount, 2);
    QCOMPARE(boxes[2].lane, 1);
    QCOMPARE(boxes[3].laneCount, 1);
    QVERIFY(!boxes[4].isValid());
    QVERIFY(g.itemRect(boxes[4]).isNull());
    QVERIFY(g.itemRect(boxes[5]).height() >= 5);

    // Side by side, inside their position, with a strip left free to click the cell.
    const QRect a = g.itemRect(boxes[0]);
    const QRect b = g.itemRect(boxes[2]);
    const QRect cell = g.cellRect(0, 10);
    QVERIFY(!a.intersects(b));
    QVERIFY(a.left() < b.left());
    QVERIFY(a.left() >= cell.left() && b.right() < cell.right() - 2);
    QCOMPARE(a.top(), g.cellRect(0, 9).top() + 1);
    QCOMPARE(g.itemRect(boxes[3]).width(), g.itemRect(boxes[1]).width());

    // The explicit list places times inside its own rows.
    g.axis().setRowTimes(kRows0810);
    g.axis().setMinutesPerRow(20);
    g.relayout();
    const QVector<ItemBox> listed = g.layoutItems({{0, t("08:30"), t("09:10")}});
    QCOMPARE(listed[0].beginRow, 1.0);
    QCOMPARE(listed[0].endRow, 3.0);
}

// ---- header captions --------------------------------------------------------------------------

void TestScheduleGrid::headerCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QString>("text");
    QTest::newRow("highlighted") << QStringLiteral(
                                        "<P align=\"center\"><FONT COLOR=\"clRed\">Mon</FONT></P>")
                                 << true << QStringLiteral("Mon");
    QTest::newRow("plain") << QStringLiteral("Mon") << false << QStringLiteral("Mon");
    QTest::newRow("empty name") << QStringLiteral(
                                       "<P align=\"center\"><FONT COLOR=\"clRed\"></FONT></P>")
                                << true << QString();
    QTest::newRow("other colour")
        << QStringLiteral("<P align=\"center\"><FONT COLOR=\"clBlue\">Mon</FONT></P>") << false
        << QStringLiteral("<P align=\"center\"><FONT COLOR=\"clBlue\">Mon</FONT></P>");
    QTest::newRow("not closed") << QStringLiteral("<P align=\"center\"><FONT COLOR=\"clRed\">Mon")
                                << false
                                << QStringLiteral("<P align=\"center\"><FONT COLOR=\"clRed\">Mon");
    QTest::newRow("other case")
        << QStringLiteral("<p align=\"center\"><font color=\"clRed\">Mon</font></p>") << false
        << QStringLiteral("<p align=\"center\"><font color=\"clRed\">Mon</font></p>");
}

void TestScheduleGrid::headerCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QTEST(HeaderCaption::isHighlighted(caption), "highlighted");
    QCOMPARE(HeaderCaption::plainText(caption), text);
    if (HeaderCaption::isHighlighted(caption))
        QCOMPARE(HeaderCaption::highlighted(text), caption);
}

// ---- month ------------------------------------------------------------------------------------

void TestScheduleGrid::monthDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("first");
    // The 1st a Wednesday: the weeks begin on the Sunday before.
    QTest::newRow("may 2024") << QDate(2024, 5, 17) << QDate(2024, 4, 28);
    // The 1st a Sunday: the month begins the first week.
    QTest::newRow("september 2024") << QDate(2024, 9, 30) << QDate(2024, 9, 1);
    // 31 days from a Saturday need all six weeks.
    QTest::newRow("march 2025") << QDate(2025, 3, 31) << QDate(2025, 2, 23);
    QTest::newRow("february 2015") << QDate(2015, 2, 1) << QDate(2015, 2, 1);
    QTest::newRow("across the year") << QDate(2025, 1, 1) << QDate(2024, 12, 29);
}

void TestScheduleGrid::monthDays()
{
    QFETCH(QDate, date);
    QFETCH(QDate, first);
    MonthGeometry m;
    m.setDate(date);
    QCOMPARE(m.firstDay(), first);
    QCOMPARE(m.firstDay().dayOfWeek(), int(Qt::Sunday));
    QCOMPARE(m.firstDay().daysTo(m.lastDay()), qint64(41));
    const QDate monthEnd(date.year(), date.month(), date.daysInMonth());
    QVERIFY(m.indexOf(QDate(date.year(), date.month(), 1)) >= 0);
    QVERIFY(m.indexOf(monthEnd) >= 0);
    QCOMPARE(m.indexOf(m.firstDay().addDays(-1)), -1);
    QCOMPARE(m.indexOf(m.lastDay().addDays(1)), -1);
    QCOMPARE(m.dayAt(m.indexOf(date)), date);
}

void TestScheduleGrid::monthDateAtPoint()
{
    MonthGeometry m;
    m.setDate(QDate(2024, 5, 17));
    m.setBands(40, 24);
    m.setMinWeekHeight(50);
    m.setViewportSize(QSize(700, 64 + 6 * 80));
    QCOMPARE(m.weekHeight(), 80);
    // Every one of the 42 days is found at every corner of its own rectangle.
    for (int i = 0; i < MonthGeometry::DayCount; ++i) {
        const QRect r = m.dayRect(i);
        for (const QPoint &p : {r.topLeft(), r.bottomRight(), r.center()})
            QCOMPARE(m.dateAt(p), m.dayAt(i));
    }
    QCOMPARE(m.dateAt(QPoint(0, 64)), QDate(2024, 4, 28));
    QCOMPARE(m.dateAt(QPoint(699, 64 + 6 * 80 - 1)), QDate(2024, 6, 8));
    QVERIFY(!m.dateAt(QPoint(300, 10)).isValid()); // the caption
    QVERIFY(!m.dateAt(QPoint(300, 50)).isValid()); // the weekday names
    QVERIFY(!m.previousButtonRect().intersects(m.nextButtonRect()));
    QVERIFY(m.captionRect().contains(m.nextButtonRect()));

    // Too small for six weeks: they keep their minimum height and scroll.
    m.setViewportSize(QSize(700, 64 + 200));
    QCOMPARE(m.weekHeight(), 50);
    QCOMPARE(m.maxScroll(), 6 * 50 - 200);
    m.setScroll(50);
    QCOMPARE(m.dateAt(QPoint(0, 64)), QDate(2024, 5, 5));
}

void TestScheduleGrid::monthSegments()
{
    MonthGeometry m;
    m.setDate(QDate(2024, 5, 1)); // shows 28 April to 8 June
    const QVector<MonthGeometry::Segment> s = m.layoutItems({
        {QDate(2024, 5, 3), QDate(2024, 5, 7)},  // 0: Friday to Tuesday: two bars
        {QDate(2024, 5, 6), QDate(2024, 5, 6)},  // 1: Monday, under the first
        {QDate(2024, 4, 1), QDate(2024, 4, 29)}, // 2: begins before the shown days
        {QDate(2024, 5, 10), QDate(2024, 5, 9)}, // 3: ends before it starts: one day
        {QDate(2024, 7, 1), QDate(2024, 7, 2)},  // 4: not shown at all
    });
    QCOMPARE(s.size(), 5);
    // Friday and Saturday of the first week.
    QCOMPARE(s[0].item, 0);
    QCOMPARE(s[0].week, 0);
    QCOMPARE(s[0].firstColumn, 5);
    QCOMPARE(s[0].lastColumn, 6);
    QVERIFY(!s[0].continuesBefore);
    QVERIFY(s[0].continuesAfter);
    // Sunday to Tuesday of the second.
    QCOMPARE(s[1].item, 0);
    QCOMPARE(s[1].week, 1);
    QCOMPARE(s[1].firstColumn, 0);
    QCOMPARE(s[1].lastColumn, 2);
    QVERIFY(s[1].continuesBefore);
    QVERIFY(!s[1].continuesAfter);
    QCOMPARE(s[1].lane, 0);
    // The Monday item shares days with it: the next lane.
    QCOMPARE(s[2].item, 1);
    QCOMPARE(s[2].lane, 1);
    QCOMPARE(s[3].item, 2);
    QCOMPARE(s[3].firstColumn, 0);
    QCOMPARE(s[3].lastColumn, 1);
    QVERIFY(s[3].continuesBefore);
    QCOMPARE(s[4].item, 3);
    QCOMPARE(s[4].firstColumn, s[4].lastColumn);
}

void TestScheduleGrid::monthHiddenBars()
{
    MonthGeometry m;
    m.setDate(QDate(2024, 5, 1));
    m.setBands(40, 24);
    m.setMinWeekHeight(10);
    m.setBarMetrics(20, 16, 2);
    m.setViewportSize(QSize(700, 64 + 6 * 60));
    QCOMPARE(m.laneCapacity(), 2); // 60 - 20 - 3 leaves room for two bars of 16 and a gap
    QVector<QPair<QDate, QDate>> spans;
    for (int i = 0; i < 4; ++i)
        spans.append({QDate(2024, 5, 6), QDate(2024, 5, 7)});
    const QVector<MonthGeometry::Segment> s = m.layoutItems(spans);
    const QVector<int> hidden = MonthGeometry::hiddenPerDay(s, m.laneCapacity());
    QCOMPARE(hidden[m.indexOf(QDate(2024, 5, 6))], 2);
    QCOMPARE(hidden[m.indexOf(QDate(2024, 5, 7))], 2);
    QCOMPARE(hidden[m.indexOf(QDate(2024, 5, 8))], 0);
    // A bar lies inside its days, below the day's number.
    const QRect bar = m.segmentRect(s[1]);
    const QRect day = m.dayRect(m.indexOf(QDate(2024, 5, 6)));
    QCOMPARE(bar.top(), day.top() + 20 + 18);
    QVERIFY(bar.left() > day.left());
    QVERIFY(bar.right() < m.dayRect(m.indexOf(QDate(2024, 5, 7))).right());
}

// ---- item text ---------------------------------------------------------------------------------

namespace {

// Titles 7 pixels a character, other lines 6; lines 14 high, the corner mark's 11; the kind
// letter with its gap 10.
ItemTextRoom room(int width, int height, bool singleLine = false)
{
    ItemTextRoom r;
    r.width = width;
    r.height = height;
    r.lineHeight = 14;
    r.markLineHeight = 11;
    r.kindWidth = 10;
    r.singleLine = singleLine;
    r.titleWidth = [](const QString &s) { return 7 * int(s.size()); };
    r.textWidth = [](const QString &s) { return 6 * int(s.size()); };
    return r;
}

ItemLabel anna()
{
    ItemLabel l;
    l.kind = QStringLiteral("S");
    l.title = QStringList{QStringLiteral("AnnaKowalski"), QStringLiteral("Anna"),
                          QStringLiteral("AK"), QStringLiteral("A")};
    l.subtitle = QStringList{QStringLiteral("Morning coffee bar"), QStringLiteral("Morning")};
    l.details = QStringList{QStringLiteral("Comment: till")};
    return l;
}

} // namespace

Q_DECLARE_METATYPE(KindMark)

void TestScheduleGrid::itemTextAtWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<KindMark>("mark");
    QTest::addColumn<QStringList>("lines");
    const auto lines = [](std::initializer_list<const char *> list) {
        QStringList l;
        for (const char *s : list)
            l << QString::fromUtf8(s);
        return l;
    };
    QTest::newRow("wide: everything, the letter beside the name")
        << 200 << 200 << KindMark::Inline
        << lines({"AnnaKowalski", "Morning coffee bar", "Comment: till"});
    QTest::newRow("the whole ID, the letter above it")
        << 90 << 200 << KindMark::Corner << lines({"AnnaKowalski", "Morning", "Comment: till"});
    QTest::newRow("first name beside the letter")
        << 40 << 200 << KindMark::Inline << lines({"Anna", "Morni…", "Comme…"});
    QTest::newRow("first name, the letter above it")
        << 30 << 200 << KindMark::Corner << lines({"Anna", "Morn…", "Comm…"});
    QTest::newRow("initials") << 20 << 200 << KindMark::Corner << lines({"AK", "Mo…", "Co…"});
    QTest::newRow("one letter; nothing cut to less than two")
        << 8 << 200 << KindMark::Corner << lines({"A"});
    QTest::newRow("no room for a letter") << 5 << 200 << KindMark::Corner << lines({""});
    QTest::newRow("only as many lines as fit")
        << 200 << 30 << KindMark::Inline << lines({"AnnaKowalski", "Morning coffee bar"});
    QTest::newRow("the corner's line counts")
        << 30 << 40 << KindMark::Corner << lines({"Anna", "Morn…"});
    QTest::newRow("lower than a line: only a stripe") << 200 << 10 << KindMark::Stripe << lines({});
}

void TestScheduleGrid::itemTextAtWidths()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(KindMark, mark);
    QFETCH(QStringList, lines);
    const FittedText fitted = fitItemText(anna(), room(width, height));
    QCOMPARE(fitted.lines, lines);
    QCOMPARE(int(fitted.mark), int(mark));
    // Nothing shown is wider than the room.
    for (int i = 0; i < fitted.lines.size(); ++i)
        QVERIFY(6 * fitted.lines[i].size() <= width || 7 * fitted.lines[i].size() <= width);
}

void TestScheduleGrid::itemTextOnOneLine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("singleLine");
    QTest::addColumn<KindMark>("mark");
    QTest::addColumn<QString>("line");
    const QString dot = itemTextSeparator();
    QTest::newRow("a bar: everything that fits, joined")
        << 340 << true << KindMark::Inline
        << QStringLiteral("AnnaKowalski") + dot + QStringLiteral("Morning coffee bar") + dot +
               QStringLiteral("Comment: till");
    QTest::newRow("the last part cut")
        << 300 << true << KindMark::Inline
        << QStringLiteral("AnnaKowalski") + dot + QStringLiteral("Morning coffee bar") + dot +
               QStringLiteral("Comme\u2026");
    QTest::newRow("the subtitle's short form")
        << 180 << true << KindMark::Inline
        << QStringLiteral("AnnaKowalski") + dot + QStringLiteral("Morning");
    QTest::newRow("the name alone") << 60 << true << KindMark::Inline << QStringLiteral("Anna");
    QTest::newRow("initials and a stripe")
        << 20 << true << KindMark::Stripe << QStringLiteral("AK");
    QTest::newRow("a short item is one line too")
        << 60 << false << KindMark::Inline << QStringLiteral("Anna");
}

void TestScheduleGrid::itemTextOnOneLine()
{
    QFETCH(int, width);
    QFETCH(bool, singleLine);
    QFETCH(KindMark, mark);
    QFETCH(QString, line);
    const FittedText fitted = fitItemText(anna(), room(width, 20, singleLine));
    QVERIFY(fitted.singleLine);
    QCOMPARE(fitted.lines, QStringList{line});
    QCOMPARE(int(fitted.mark), int(mark));
}

void TestScheduleGrid::itemTextNarrowed()
{
    // A narrowed font (5 pixels a character) is tried for each form before a shorter form.
    ItemTextRoom r = room(22, 200);
    r.condensedTitleWidth = [](const QString &s) { return 5 * int(s.size()); };
    FittedText fitted = fitItemText(anna(), r);
    QCOMPARE(fitted.lines.value(0), QStringLiteral("Anna"));
    QVERIFY(fitted.condensedTitle);
    r.width = 70; // the whole ID only narrowed, and that before the first name
    fitted = fitItemText(anna(), r);
    QCOMPARE(fitted.lines.value(0), QStringLiteral("AnnaKowalski"));
    QVERIFY(fitted.condensedTitle);
    r.width = 90; // room enough as it is
    fitted = fitItemText(anna(), r);
    QCOMPARE(fitted.lines.value(0), QStringLiteral("AnnaKowalski"));
    QVERIFY(!fitted.condensedTitle);

    // A schedule, whose shortest form is a word: when no form fits whole, it is cut in the
    // narrowed font, which keeps more of it (and keeps something where the plain font has
    // room for nothing).
    ItemLabel weekend;
    weekend.kind = QStringLiteral("S");
    weekend.title = QStringList{QStringLiteral("Weekend coffee bar"), QStringLiteral("Weekend")};
    r.width = 16;
    fitted = fitItemText(weekend, r);
    QCOMPARE(fitted.lines.value(0), QStringLiteral("We\u2026"));
    QVERIFY(fitted.condensedTitle);
    r.width = 12;
    fitted = fitItemText(weekend, r);
    QCOMPARE(fitted.lines.value(0), QStringLiteral("W\u2026"));
    QVERIFY(fitted.condensedTitle);
    fitted = fitItemText(weekend, room(12, 200)); // no narrowed font: nothing fits
    QCOMPARE(fitted.lines.value(0), QString());
}

// ---- zoom
// ----------------------------------------------------------------------------------------

void TestScheduleGrid::zoomSteps()
{
    using namespace GridZoom;
    QCOMPARE(stepped(100, 1), 125);
    QCOMPARE(stepped(100, 3), 175);
    QCOMPARE(stepped(100, -1), 100); // never below the size that fits
    QCOMPARE(stepped(130, 1), 150);  // between steps: the next one that way
    QCOMPARE(stepped(130, -1), 125);
    QCOMPARE(stepped(400, 1), 400);
    QCOMPARE(stepped(999, -1), 300); // a stored value out of range is brought in first
    QCOMPARE(bounded(0), 100);
    QCOMPARE(bounded(5000), 400);

    WheelSteps wheel;
    QCOMPARE(wheel.add(60), 0); // half a notch from a touch pad waits for the other half
    QCOMPARE(wheel.add(60), 1);
    QCOMPARE(wheel.add(-120), -1);
    QCOMPARE(wheel.add(250), 2);
    QCOMPARE(wheel.add(-10), 0); // 10 left over, then 10 back
}

void TestScheduleGrid::zoomedGrid()
{
    TimeGridGeometry g;
    g.axis().setMinutesPerRow(30);
    g.axis().setDisplayRows(16, 41); // 26 rows
    g.positions().setCount(7);
    g.setSidebar(SidebarPosition::Left, 50);
    g.setHeader(30, 0);
    g.setMinRowSize(15);
    g.setViewportSize(QSize(750, 30 + 520));
    // At 100 % the week fits: rows share the height, positions the width.
    QCOMPARE(g.axis().rowSize(), 20);
    QCOMPARE(g.positions().length(), 700);
    QCOMPARE(g.maxPositionScroll(), 0);
    QCOMPARE(g.maxTimeScroll(), 0);

    g.setZoom(1.5);
    QCOMPARE(g.axis().rowSize(), 30);
    QCOMPARE(g.positions().length(), 1050);
    QCOMPARE(g.cellRect(1, 16).width(), 150);
    QCOMPARE(g.maxPositionScroll(), 350);
    QCOMPARE(g.maxTimeScroll(), 26 * 30 - 520);
    // Points still find their cells with the zoom and scrolled.
    g.setScroll(100, 200);
    const QRect cell = g.cellRect(3, 20);
    QCOMPARE(g.cellAt(cell.center()), (GridCell{3, 20}));

    // Rows at their minimum (more than fit) grow from the minimum; fixed widths grow too.
    g.setZoom(1.0);
    g.setMinRowSize(30);
    QCOMPARE(g.axis().rowSize(), 30);
    g.positions().setFixedWidth(40);
    g.setZoom(2.0);
    QCOMPARE(g.axis().rowSize(), 60);
    QCOMPARE(g.cellRect(2, 16).width(), 80);
    // Below 100 % is the size that fits.
    g.setZoom(0.5);
    QCOMPARE(g.zoom(), 1.0);
    QCOMPARE(g.axis().rowSize(), 30);

    // Paper shows the whole grid, whatever the zoom.
    g.setZoom(3.0);
    const TimeGridGeometry paper = g.naturalGrid(40);
    QCOMPARE(paper.axis().rowSize(), 30);
    QCOMPARE(paper.positions().length(), 7 * 40);
}

void TestScheduleGrid::zoomedMonth()
{
    MonthGeometry m;
    m.setDate(QDate(2024, 5, 8));
    m.setBands(40, 24);
    m.setMinWeekHeight(60);
    m.setViewportSize(QSize(700, 64 + 6 * 80));
    QCOMPARE(m.weekHeight(), 80);
    QCOMPARE(m.maxHorizontalScroll(), 0);
    m.setZoom(2.0);
    QCOMPARE(m.weekHeight(), 160);
    QCOMPARE(m.daysWidth(), 1400);
    QCOMPARE(m.maxHorizontalScroll(), 700);
    QCOMPARE(m.dayRect(1).width(), 200);
    // Scrolled sideways, a point still finds its day.
    m.setHorizontalScroll(300);
    const QDate thursday(2024, 5, 9);
    const QRect day = m.dayRect(m.indexOf(thursday));
    QCOMPARE(m.dateAt(day.center()), thursday);
    // Bringing a day into view scrolls as little as it takes.
    m.scrollToShow(0);
    QCOMPARE(m.horizontalScroll(), 0);
    QCOMPARE(m.scroll(), 0);
    m.scrollToShow(MonthGeometry::DayCount - 1);
    QCOMPARE(m.horizontalScroll(), 700);
    QCOMPARE(m.scroll(), m.maxScroll());
}

void TestScheduleGrid::scrollToShow()
{
    TimeGridGeometry g;
    g.axis().setMinutesPerRow(60);
    g.axis().setDisplayRows(0, 23);
    g.positions().setCount(10);
    g.positions().setFixedWidth(100);
    g.setSidebar(SidebarPosition::Left, 50);
    g.setHeader(30, 0);
    g.setMinRowSize(30);
    g.setViewportSize(QSize(350, 30 + 300)); // 3 positions, 10 rows in view
    g.scrollToShow(5, 14, 16);               // below and to the right: just into view
    QCOMPARE(g.timeScroll(), 16 * 30 - 300);
    QCOMPARE(g.positionScroll(), 600 - 300);
    g.scrollToShow(4, 10, 11); // already in view: nothing moves
    QCOMPARE(g.timeScroll(), 180);
    QCOMPARE(g.positionScroll(), 300);
    g.scrollToShow(0, 2, 3); // above and to the left
    QCOMPARE(g.timeScroll(), 60);
    QCOMPARE(g.positionScroll(), 0);
    g.scrollToShow(1, 0, 20); // longer than the view: from its beginning
    QCOMPARE(g.timeScroll(), 0);
}

// ---- hit tests and drags ---------------------------------------------------------------------

namespace {

// Hourly rows 8 to 17, three positions 100 pixels wide.
TimeGridGeometry smallGrid()
{
    TimeGridGeometry g;
    g.axis().setMinutesPerRow(60);
    g.axis().setDisplayRows(8, 17);
    g.positions().setCount(3);
    g.setSidebar(SidebarPosition::Left, 50);
    g.setHeader(30, 0);
    g.setMinRowSize(30);
    g.setViewportSize(QSize(350, 30 + 300));
    return g;
}

} // namespace

void TestScheduleGrid::dragTargets()
{
    using TimeGridHits::ItemDrag;
    const TimeGridGeometry g = smallGrid();
    const QVector<ItemBox> boxes =
        g.layoutItems({{0, t("09:00"), t("12:00")}, {1, t("06:00"), t("09:00")}}); // before row 8
    ItemDrag move(ItemDrag::Kind::Move, boxes[0], 9);
    move.step(g, 10, 0); // never past the last row
    QCOMPARE(move.toBegin(), 15);
    QCOMPARE(move.toEnd(), 18);
    move.step(g, -5, 5); // nor before the first, nor beyond the last position
    QCOMPARE(move.toBegin(), 8);
    QCOMPARE(move.toPosition(), 2);
    move.step(g, 0, 0);
    QVERIFY(!move.moved());

    // An item that already lies outside the rows may stay there, but goes no further.
    ItemDrag early(ItemDrag::Kind::Move, boxes[1], 8);
    early.step(g, -1, 0);
    QVERIFY(!early.moved());
    early.step(g, 1, 0);
    QCOMPARE(early.toBegin(), 7);

    // The mouse: rows from where it was pressed, the nearest position.
    ItemDrag mouse(ItemDrag::Kind::Move, boxes[0], 10);
    mouse.follow(g, g.cellRect(2, 12).center());
    QCOMPARE(mouse.toBegin(), 11);
    QCOMPARE(mouse.toEnd(), 14);
    QCOMPARE(mouse.toPosition(), 2);
    QCOMPARE(mouse.ghostBegin(), 11.0);

    // Sizing keeps at least a row.
    ItemDrag size(ItemDrag::Kind::SizeEnd, boxes[0], 11);
    size.follow(g, g.cellRect(0, 8).topLeft());
    QCOMPARE(size.toEnd(), 10);
    QCOMPARE(size.toBegin(), 9);
}

void TestScheduleGrid::itemParts()
{
    using TimeGridHits::Part;
    const QRect r(10, 100, 50, 60);
    QCOMPARE(TimeGridHits::partAt(r, false, true, QPoint(20, 101)), Part::BeginEdge);
    QCOMPARE(TimeGridHits::partAt(r, false, true, QPoint(20, 130)), Part::Body);
    QCOMPARE(TimeGridHits::partAt(r, false, true, QPoint(20, 158)), Part::EndEdge);
    QCOMPARE(TimeGridHits::partAt(r, false, false, QPoint(20, 101)), Part::Body);
    QCOMPARE(TimeGridHits::partAt(r, true, true, QPoint(12, 130)), Part::BeginEdge);
    // A short item keeps most of itself to be dragged by.
    QCOMPARE(TimeGridHits::partAt(QRect(10, 100, 50, 8), false, true, QPoint(20, 103)), Part::Body);

    const TimeGridGeometry g = smallGrid();
    const QVector<ItemBox> boxes =
        g.layoutItems({{0, t("09:00"), t("12:00")}, {0, t("10:00"), t("11:00")}});
    const QPoint inB = g.itemRect(boxes[1]).center();
    QCOMPARE(TimeGridHits::itemAt(g, boxes, -1, inB), 1);
    QCOMPARE(TimeGridHits::itemAt(g, boxes, -1, g.cellRect(2, 9).center()), -1);
    QCOMPARE(TimeGridHits::itemAt(g, boxes, -1, QPoint(5, 5)), -1); // the header
}

// ---- keyboard ----------------------------------------------------------------------------------

namespace {

// The grid of GridNavigation's comment: Mon (0) holds A 9-12 and B 10-11 side by side, then C
// 12-14; Tue (1) holds D 8-10; Wed (2) holds a night shift outside the rows.
enum { A, B, C, D, Night };
QVector<ItemBox> navigationItems(const TimeGridGeometry &g)
{
    return g.layoutItems({{0, t("09:00"), t("12:00")},
                          {0, t("10:00"), t("11:00")},
                          {0, t("12:00"), t("14:00")},
                          {1, t("08:00"), t("10:00")},
                          {2, t("23:00"), t("06:00")}});
}

} // namespace

using GridNavigation::Selection;
using GridNavigation::Step;
Q_DECLARE_METATYPE(Selection)
Q_DECLARE_METATYPE(Step)

void TestScheduleGrid::keyboardSteps_data()
{
    QTest::addColumn<Selection>("from");
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("rows");
    QTest::addColumn<Selection>("to");
    const auto item = [](int i) { return Selection{i, {}}; };
    const auto cell = [](int p, int r) { return Selection{-1, {p, r}}; };
    QTest::newRow("cell down onto the item below") << cell(0, 8) << Step::Later << 1 << item(A);
    QTest::newRow("item down past its end onto the next") << item(A) << Step::Later << 1 << item(C);
    QTest::newRow("item down to the cell past it") << item(C) << Step::Later << 1 << cell(0, 14);
    QTest::newRow("item up to the cell before it") << item(A) << Step::Earlier << 1 << cell(0, 8);
    QTest::newRow("up from below an item onto it") << cell(0, 14) << Step::Earlier << 1 << item(C);
    QTest::newRow("right to the next lane") << item(A) << Step::NextPosition << 1 << item(B);
    QTest::newRow("right past the lanes: the cell beside them")
        << item(B) << Step::NextPosition << 1 << cell(0, 10);
    QTest::newRow("from the cell beside them, on to the next day")
        << cell(0, 9) << Step::NextPosition << 1 << item(D);
    QTest::newRow("the cell beside items keeps to the strip")
        << cell(0, 9) << Step::Later << 1 << cell(0, 10);
    QTest::newRow("left from a cell: the items under its row, last lane first")
        << cell(0, 10) << Step::PreviousPosition << 1 << item(B);
    QTest::newRow("left to the lane before") << item(B) << Step::PreviousPosition << 1 << item(A);
    QTest::newRow("left of the first position: nowhere")
        << item(A) << Step::PreviousPosition << 1 << item(A);
    QTest::newRow("left from an item to the position before's cell")
        << item(D) << Step::PreviousPosition << 1 << cell(0, 8);
    QTest::newRow("right from an empty row")
        << cell(1, 12) << Step::NextPosition << 1 << cell(2, 12);
    QTest::newRow("right of the last position: nowhere")
        << cell(2, 12) << Step::NextPosition << 1 << cell(2, 12);
    QTest::newRow("down from the last row: nowhere")
        << cell(2, 17) << Step::Later << 1 << cell(2, 17);
    QTest::newRow("a page down") << cell(2, 8) << Step::Later << 5 << cell(2, 13);
    QTest::newRow("a page down stops at the last row")
        << cell(2, 15) << Step::Later << 5 << cell(2, 17);
    QTest::newRow("home: the first row, the item there")
        << cell(1, 15) << Step::FirstRow << 1 << item(D);
    QTest::newRow("end: the last row") << item(A) << Step::LastRow << 1 << cell(0, 17);
    QTest::newRow("an item outside the rows is not reached")
        << cell(2, 16) << Step::Later << 1 << cell(2, 17);
}

void TestScheduleGrid::keyboardSteps()
{
    QFETCH(Selection, from);
    QFETCH(Step, step);
    QFETCH(int, rows);
    QFETCH(Selection, to);
    const TimeGridGeometry g = smallGrid();
    const QVector<ItemBox> boxes = navigationItems(g);
    QCOMPARE(boxes[A].lane, 0);
    QCOMPARE(boxes[B].lane, 1);
    const Selection got = GridNavigation::step(g, boxes, from, step, rows);
    QVERIFY2(got == to, qPrintable(QStringLiteral("item %1, cell %2/%3")
                                       .arg(got.item)
                                       .arg(got.cell.position)
                                       .arg(got.cell.row)));
}

using GridNavigation::MonthSelection;
using GridNavigation::MonthStep;
Q_DECLARE_METATYPE(MonthSelection)
Q_DECLARE_METATYPE(MonthStep)

void TestScheduleGrid::monthKeyboardSteps_data()
{
    QTest::addColumn<MonthSelection>("from");
    QTest::addColumn<MonthStep>("step");
    QTest::addColumn<MonthSelection>("to");
    // Item 0 runs Monday 6 to Wednesday 8 May, item 1 lies on Tuesday 7 May under it.
    const QDate mon(2024, 5, 6), tue(2024, 5, 7), thu(2024, 5, 9);
    QTest::newRow("down from a day into its first bar")
        << MonthSelection{tue, -1} << MonthStep::Down << MonthSelection{tue, 0};
    QTest::newRow("down to the next bar")
        << MonthSelection{tue, 0} << MonthStep::Down << MonthSelection{tue, 1};
    QTest::newRow("down past the last bar: the week below")
        << MonthSelection{tue, 1} << MonthStep::Down << MonthSelection{tue.addDays(7), -1};
    QTest::newRow("up from a day: the last bar of the week above")
        << MonthSelection{tue.addDays(7), -1} << MonthStep::Up << MonthSelection{tue, 1};
    QTest::newRow("up from the first bar: its day")
        << MonthSelection{tue, 0} << MonthStep::Up << MonthSelection{tue, -1};
    QTest::newRow("left from a bar: the day before")
        << MonthSelection{tue, 1} << MonthStep::PreviousDay << MonthSelection{mon, -1};
    QTest::newRow("a day without bars: straight on")
        << MonthSelection{thu, -1} << MonthStep::Down << MonthSelection{thu.addDays(7), -1};
}

void TestScheduleGrid::monthKeyboardSteps()
{
    QFETCH(MonthSelection, from);
    QFETCH(MonthStep, step);
    QFETCH(MonthSelection, to);
    MonthGeometry m;
    m.setDate(QDate(2024, 5, 8));
    m.setBands(40, 24);
    m.setBarMetrics(20, 16, 2);
    m.setMinWeekHeight(80);
    m.setViewportSize(QSize(700, 64 + 6 * 80));
    QVERIFY(m.laneCapacity() >= 2);
    const QVector<MonthGeometry::Segment> segments = m.layoutItems(
        {{QDate(2024, 5, 6), QDate(2024, 5, 8)}, {QDate(2024, 5, 7), QDate(2024, 5, 7)}});
    const MonthSelection got = GridNavigation::monthStep(m, segments, from, step);
    QCOMPARE(got.date, to.date);
    QCOMPARE(got.item, to.item);
}

QTEST_GUILESS_MAIN(TestScheduleGrid)
#include "tst_schedule_grid.moc"
