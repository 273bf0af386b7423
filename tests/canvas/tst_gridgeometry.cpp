/*
 * Checks GridGeometry by tables: each test slot has a _data partner whose rows Qt Test feeds to it
 * one by one. Apart from the static cell size steps, every check builds a fresh grid through
 * gridOf(), so no state passes between rows. Expected positions follow from the pitch, cell plus
 * gap, here 105: with six columns, cell i stands in column i % 6 and row i / 6, and its top lies
 * at row × 105 less the scroll offset.
 */
#include "canvas/GridGeometry.h"

#include <QtTest>

// The grid's arithmetic without a widget: six columns of 100-pixel cells with 5-pixel gaps
// in a viewport 653 pixels wide and 300 high, as the canvas tests see it.
class TestGridGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitTestFindsTheCellUnderThePoint_data();
    void hitTestFindsTheCellUnderThePoint();
    void visibleRangeCoversThePartlyShownRows_data();
    void visibleRangeCoversThePartlyShownRows();
    void scrollRangeEndsOnePixelPastTheContent_data();
    void scrollRangeEndsOnePixelPastTheContent();
    void offsetShowingScrollsTheLeast_data();
    void offsetShowingScrollsTheLeast();
    void cellSizesStepThroughTheTable_data();
    void cellSizesStepThroughTheTable();
    void lengthsGrowWithTheCell_data();
    void lengthsGrowWithTheCell();
};

namespace {

// Leaves the cell size at the grid's default, which the expected numbers take to be 100. The
// offset is not held to the scroll range: 13 pictures allow at most 16, yet "scrolled a row"
// counts on 105 taking effect.
GridGeometry gridOf(int count, int offset = 0, QSize viewport = QSize(653, 300))
{
    GridGeometry grid;
    grid.setViewport(viewport);
    grid.setCount(count);
    grid.setScrollOffset(offset);
    return grid;
}

} // namespace

void TestGridGeometry::hitTestFindsTheCellUnderThePoint_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("index");
    const QSize wide(653, 300);
    QTest::newRow("top left corner") << 13 << 0 << wide << QPoint(0, 0) << 0;
    QTest::newRow("last pixel of the first cell") << 13 << 0 << wide << QPoint(99, 99) << 0;
    // A cell covers pixels 0 to 99; 100 to 104 belong to neither neighbour.
    QTest::newRow("right edge lies outside") << 13 << 0 << wide << QPoint(100, 50) << -1;
    QTest::newRow("gap between columns") << 13 << 0 << wide << QPoint(104, 50) << -1;
    QTest::newRow("second column") << 13 << 0 << wide << QPoint(105, 50) << 1;
    QTest::newRow("gap between rows") << 13 << 0 << wide << QPoint(50, 100) << -1;
    QTest::newRow("second row") << 13 << 0 << wide << QPoint(50, 105) << 6;
    QTest::newRow("last picture") << 13 << 0 << wide << QPoint(50, 260) << 12;
    // Column 1 of row 2 would be index 2 × 6 + 1 = 13, one past the last picture.
    QTest::newRow("beside the last picture") << 13 << 0 << wide << QPoint(160, 260) << -1;
    // 640 / 105 gives column 6, which does not exist; unchecked, it would pass for index 6, the
    // start of the second row.
    QTest::newRow("right of the last column") << 13 << 0 << wide << QPoint(640, 50) << -1;
    QTest::newRow("left of the grid") << 13 << 0 << wide << QPoint(-1, 50) << -1;
    QTest::newRow("scrolled a row") << 13 << 105 << wide << QPoint(50, 50) << 6;
    QTest::newRow("above the viewport, cell partly shown")
            << 13 << 50 << wide << QPoint(50, -10) << 0;
    QTest::newRow("below the viewport") << 30 << 0 << wide << QPoint(50, 320) << -1;
    QTest::newRow("narrower than a cell") << 3 << 0 << QSize(50, 300) << QPoint(10, 110) << 1;
}

void TestGridGeometry::hitTestFindsTheCellUnderThePoint()
{
    QFETCH(int, count);
    QFETCH(int, offset);
    QFETCH(QSize, viewport);
    QFETCH(QPoint, point);
    QFETCH(int, index);
    const GridGeometry grid = gridOf(count, offset, viewport);
    QCOMPARE(grid.hitTest(point), index);
    // The way back: cellRect() must answer in the same viewport coordinates, scroll offset
    // included. -1 names no cell.
    if (index >= 0)
        QVERIFY(grid.cellRect(index).contains(point));
}

void TestGridGeometry::visibleRangeCoversThePartlyShownRows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("three rows from the top") << 30 << 0 << 0 << 17;
    // 226 / 105 = 2 makes cell 12 the first. The bottom line, 226 + 299 = 525, already falls in
    // row 5, so the end has to be held to the last picture.
    QTest::newRow("scrolled to the end") << 30 << 226 << 12 << 29;
    QTest::newRow("fewer pictures than cells") << 4 << 0 << 0 << 3;
    // An empty range has last below first, so a loop from first to last does nothing.
    QTest::newRow("no pictures") << 0 << 0 << 0 << -1;
}

void TestGridGeometry::visibleRangeCoversThePartlyShownRows()
{
    QFETCH(int, count);
    QFETCH(int, offset);
    QFETCH(int, first);
    QFETCH(int, last);
    const IndexRange range = gridOf(count, offset).visibleRange();
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
}

void TestGridGeometry::scrollRangeEndsOnePixelPastTheContent_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("enabled");
    // Every row counts with its gap, even the last: 3 × 105 - 300 = 15, plus one pixel.
    QTest::newRow("13 pictures: 3 rows, excess 15") << 13 << 16 << true;
    QTest::newRow("12 pictures fit") << 12 << 0 << false;
    QTest::newRow("30 pictures: 5 rows, excess 225") << 30 << 226 << true;
    QTest::newRow("no pictures") << 0 << 0 << false;
}

void TestGridGeometry::scrollRangeEndsOnePixelPastTheContent()
{
    QFETCH(int, count);
    QFETCH(int, maximum);
    QFETCH(bool, enabled);
    const GridGeometry::ScrollRange range = gridOf(count).scrollRange();
    QCOMPARE(range.maximum, maximum);
    QCOMPARE(range.enabled, enabled);
    // 300 / 105 gives 2 full rows, 2 × 105 = 210. Page and step do not depend on the count and
    // hold without pictures too.
    QCOMPARE(range.page, 210); // whole rows only
    QCOMPARE(range.step, 105);
}

void TestGridGeometry::offsetShowingScrollsTheLeast_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shown");
    const QSize wide(653, 300);
    QTest::newRow("in view stays") << 0 << wide << 6 << 0;
    QTest::newRow("below: its bottom to the bottom") << 0 << wide << 12 << 10;
    QTest::newRow("above: its top to the top") << 105 << wide << 0 << 0;
    QTest::newRow("taller than the view: the top wins") << 0 << QSize(100, 50) << 1 << 105;
}

void TestGridGeometry::offsetShowingScrollsTheLeast()
{
    QFETCH(int, offset);
    QFETCH(QSize, viewport);
    QFETCH(int, index);
    QFETCH(int, shown);
    QCOMPARE(gridOf(30, offset, viewport).offsetShowing(index), shown);
}

void TestGridGeometry::cellSizesStepThroughTheTable_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("nearest");
    QTest::addColumn<int>("larger");
    QTest::addColumn<int>("smaller");
    QTest::newRow("the smallest") << 100 << 100 << 140 << 100;
    QTest::newRow("the largest") << 400 << 400 << 400 << 280;
    // 140 and 200 are both 30 away; the tie goes to the smaller.
    QTest::newRow("between: the first of two as near") << 170 << 140 << 200 << 140;
    // With no smaller step to go to, the size comes back unchanged, even one outside the table.
    QTest::newRow("below the table") << 0 << 100 << 100 << 0;
    QTest::newRow("above the table") << 1000 << 400 << 1000 << 400;
}

void TestGridGeometry::cellSizesStepThroughTheTable()
{
    QFETCH(int, size);
    QFETCH(int, nearest);
    QFETCH(int, larger);
    QFETCH(int, smaller);
    QCOMPARE(GridGeometry::nearestCellSize(size), nearest);
    QCOMPARE(GridGeometry::largerCellSize(size), larger);
    QCOMPARE(GridGeometry::smallerCellSize(size), smaller);
}

void TestGridGeometry::lengthsGrowWithTheCell_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("box");
    // The gap is a twentieth of the cell. In all four rows the box is cell - 2 × (frame - 1), here
    // 100 - 2 × 2 = 96.
    QTest::newRow("100") << 100 << 1.0 << 5 << 3 << 6 << 96;
    QTest::newRow("140") << 140 << 1.0 << 7 << 4 << 4 << 134;
    // Only the box is multiplied by the scale; spacing and frame are not.
    QTest::newRow("280 at scale 2") << 280 << 2.0 << 14 << 8 << 2 << 2 * 266;
    QTest::newRow("400 at scale 2") << 400 << 2.0 << 20 << 12 << 1 << 2 * 378;
}

void TestGridGeometry::lengthsGrowWithTheCell()
{
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    QFETCH(int, spacing);
    QFETCH(int, frame);
    QFETCH(int, columns);
    QFETCH(int, box);
    GridGeometry grid = gridOf(30);
    // Changing the size must also change the column count of a grid already set up: for 140 the
    // pitch is 147, and 653 / 147 leaves 4 columns.
    grid.setCellSize(size);
    QCOMPARE(grid.spacing(), spacing);
    QCOMPARE(grid.frameWidth(), frame);
    QCOMPARE(grid.pitch(), size + spacing);
    QCOMPARE(grid.columnCount(), columns);
    QCOMPARE(grid.cellRect(columns), QRect(0, size + spacing, size, size)); // the next row
    QCOMPARE(grid.thumbnailBox(ratio), QSize(box, box));
}

QTEST_GUILESS_MAIN(TestGridGeometry)
#include "tst_gridgeometry.moc"
