/*
 * Checks the arithmetic that turns a picture's size into output rectangles, centred source squares
 * and decode sizes, without reading a picture file. A test with a _data partner runs once for each
 * row of the table that the partner fills. In fitRect a percentage of 0 fits the picture into the
 * box, and another value scales the picture by that percentage. When it cannot give a size it
 * returns false and leaves the result alone. Fitted sizes truncate, while the decode size for a
 * square rounds up.
 */
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

#include <QtTest>

// The sizes of every output depend on this arithmetic, so each number here is one a user
// would see in a file's size: the limiting side equals the box, the other is truncated.
class TestGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitsPictureIntoBoxOrByPercent_data();
    void fitsPictureIntoBoxOrByPercent();
    void refusesPictureOfZeroSizeWithoutTouchingResult_data();
    void refusesPictureOfZeroSizeWithoutTouchingResult();
    void cutsCentredSquare_data();
    void cutsCentredSquare();
    void entryWithoutPictureHasNoGeometry();
    void decodeSizeCoversEveryOutput_data();
    void decodeSizeCoversEveryOutput();
};

void TestGeometry::fitsPictureIntoBoxOrByPercent_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<uint>("percent");
    QTest::addColumn<QRect>("expected");

    // Box mode: the limiting side equals the box, exactly, where a scale of 480 / 3000
    // would lie just below 0.16 in floating point and lose a pixel.
    QTest::newRow("landscape into medium box")
            << QSize(4000, 3000) << QRect(0, 0, 1500, 480) << 0u << QRect(0, 0, 640, 480);
    // Filling the width of 160 would take 120 rows, more than the 90 there are, so the height
    // limits.
    QTest::newRow("landscape into small box")
            << QSize(4000, 3000) << QRect(0, 0, 160, 90) << 0u << QRect(0, 0, 120, 90);
    QTest::newRow("4:3 into a 4:3 box of 640 x 480")
            << QSize(4000, 3000) << QRect(0, 0, 640, 480) << 0u << QRect(0, 0, 640, 480);
    QTest::newRow("4:3 into a 4:3 box of 120 x 90")
            << QSize(4000, 3000) << QRect(0, 0, 120, 90) << 0u << QRect(0, 0, 120, 90);
    // 4619 * 480 / 2598 is 853.39, which gives 853.
    QTest::newRow("odd ratio: the width is the truncated quotient")
            << QSize(4619, 2598) << QRect(0, 0, 1500, 480) << 0u << QRect(0, 0, 853, 480);
    // 100000 * 30000 is 3000000000, above the largest signed 32-bit value of 2147483647, so the
    // products need a wider type.
    QTest::newRow("products beyond 32 bits")
            << QSize(100000, 75000) << QRect(0, 0, 40000, 30000) << 0u << QRect(0, 0, 40000, 30000);
    // 160 * 2598 / 4619 is 89.99 and still truncates to 89. Half of the 71 spare rows, truncated,
    // gives y = 35.
    QTest::newRow("width limits: the height is the truncated quotient")
            << QSize(4619, 2598) << QRect(0, 0, 160, 160) << 0u << QRect(0, 35, 160, 89);
    // The spare 1140 columns are halved to x = 570, whereas the landscape picture in the same box
    // stays at x = 0.
    QTest::newRow("portrait into medium box: x centred, y not")
            << QSize(3000, 4000) << QRect(0, 0, 1500, 480) << 0u << QRect(570, 0, 360, 480);
    // The width of 67.5 is truncated before centring, then (160 - 67) / 2 truncates to 46.
    QTest::newRow("portrait into small box")
            << QSize(3000, 4000) << QRect(0, 0, 160, 90) << 0u << QRect(46, 0, 67, 90);
    QTest::newRow("landscape into big box")
            << QSize(4000, 3000) << QRect(0, 0, 3000, 1500) << 0u << QRect(0, 0, 2000, 1500);
    QTest::newRow("3:2 landscape")
            << QSize(6000, 4000) << QRect(0, 0, 1500, 480) << 0u << QRect(0, 0, 720, 480);
    QTest::newRow("3:2 portrait") << QSize(4000, 6000) << QRect(0, 0, 1500, 480) << 0u
                                  << QRect(590, 0, 320, 480);
    QTest::newRow("exact fit of 1024x768")
            << QSize(1024, 768) << QRect(0, 0, 1500, 480) << 0u << QRect(0, 0, 640, 480);
    QTest::newRow("exact fit of 1200x900")
            << QSize(1200, 900) << QRect(0, 0, 120, 90) << 0u << QRect(0, 0, 120, 90);
    // Half of the 25 spare rows truncates to 12 and is added to the box's own y of 20.
    QTest::newRow("landscape in offset box centred vertically")
            << QSize(800, 600) << QRect(10, 20, 100, 100) << 0u << QRect(10, 32, 100, 75);
    QTest::newRow("portrait in offset box centred horizontally")
            << QSize(600, 800) << QRect(10, 20, 100, 100) << 0u << QRect(22, 20, 75, 100);
    // Equal sides take the landscape path, so x stays 0; centred like a portrait, the picture
    // would start at x = 35.
    QTest::newRow("square counts as landscape")
            << QSize(1000, 1000) << QRect(0, 0, 160, 90) << 0u << QRect(0, 0, 90, 90);
    QTest::newRow("not enlarged beyond box height")
            << QSize(640, 480) << QRect(0, 0, 1500, 480) << 0u << QRect(0, 0, 640, 480);
    QTest::newRow("small picture enlarged")
            << QSize(320, 240) << QRect(0, 0, 1500, 480) << 0u << QRect(0, 0, 640, 480);
    QTest::newRow("canvas cell landscape")
            << QSize(4000, 3000) << QRect(0, 0, 96, 96) << 0u << QRect(0, 12, 96, 72);
    QTest::newRow("canvas cell portrait")
            << QSize(3000, 4000) << QRect(0, 0, 96, 96) << 0u << QRect(12, 0, 72, 96);

    // Percent mode: the box's size plays no part, its corner stays, nothing is centred.
    QTest::newRow("60 percent landscape")
            << QSize(4000, 3000) << QRect(0, 0, 3000, 1500) << 60u << QRect(0, 0, 2400, 1800);
    QTest::newRow("60 percent portrait")
            << QSize(3000, 4000) << QRect(0, 0, 3000, 1500) << 60u << QRect(0, 0, 1800, 2400);
    QTest::newRow("50 percent truncates")
            << QSize(333, 333) << QRect(0, 0, 10, 10) << 50u << QRect(0, 0, 166, 166);
    QTest::newRow("percent keeps box corner")
            << QSize(4000, 3000) << QRect(5, 7, 1, 1) << 60u << QRect(5, 7, 2400, 1800);

    // Never less than one pixel each way, however small or thin the picture.
    QTest::newRow("1 x 1 at 60 percent")
            << QSize(1, 1) << QRect(0, 0, 3000, 1500) << 60u << QRect(0, 0, 1, 1);
    // 160 * 20 / 20000 truncates to 0 and is raised to 1. Centring uses the raised height: (90 -
    // 1) / 2 gives 44, where a height of 0 would give 45.
    QTest::newRow("strip into small box")
            << QSize(20000, 20) << QRect(0, 0, 160, 90) << 0u << QRect(0, 44, 160, 1);
    QTest::newRow("tall strip into small box")
            << QSize(20, 20000) << QRect(0, 0, 160, 90) << 0u << QRect(79, 0, 1, 90);
}

void TestGeometry::fitsPictureIntoBoxOrByPercent()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, box);
    QFETCH(uint, percent);
    QFETCH(QRect, expected);
    QRect fit;
    QVERIFY(fitRect(picture, box, percent, &fit));
    QCOMPARE(fit, expected);
}

void TestGeometry::refusesPictureOfZeroSizeWithoutTouchingResult_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<uint>("percent");
    QTest::newRow("zero width, box") << QSize(0, 3000) << 0u;
    QTest::newRow("zero height, box") << QSize(4000, 0) << 0u;
    QTest::newRow("zero size, percent") << QSize(0, 0) << 60u;
    // 16383 * 4000000000 / 100 is 655320000000, which no int side can hold, so the call has to
    // refuse rather than wrap round.
    QTest::newRow("percent beyond int") << QSize(16383, 16383) << 4000000000u;
}

void TestGeometry::refusesPictureOfZeroSizeWithoutTouchingResult()
{
    QFETCH(QSize, picture);
    QFETCH(uint, percent);
    // A recognisable start value, so that a write by the refused call shows in the comparison.
    const QRect untouched(1, 2, 3, 4);
    QRect fit = untouched;
    QVERIFY(!fitRect(picture, QRect(0, 0, 160, 90), percent, &fit));
    QCOMPARE(fit, untouched);
}

void TestGeometry::cutsCentredSquare_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("landscape") << QSize(4000, 3000) << QRect(500, 0, 3000, 3000);
    QTest::newRow("portrait") << QSize(3000, 4000) << QRect(0, 500, 3000, 3000);
    // (4001 - 3000) / 2 truncates to 500, which leaves 501 columns on the right.
    QTest::newRow("odd pixel dropped on the right")
            << QSize(4001, 3000) << QRect(500, 0, 3000, 3000);
    QTest::newRow("odd pixel dropped at the bottom")
            << QSize(3000, 4001) << QRect(0, 500, 3000, 3000);
    QTest::newRow("square") << QSize(5, 5) << QRect(0, 0, 5, 5);
}

void TestGeometry::cutsCentredSquare()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);
    QCOMPARE(squareSourceRect(picture), expected);
}

void TestGeometry::entryWithoutPictureHasNoGeometry()
{
    // Nothing is loaded into this entry, so the overload that takes an entry has to refuse just as
    // the one for a zero size does.
    PictureEntry empty;
    QRect fit(1, 2, 3, 4);
    QVERIFY(!fitRect(empty, QRect(0, 0, 160, 90), 0, &fit));
    QCOMPARE(fit, QRect(1, 2, 3, 4));
}

void TestGeometry::decodeSizeCoversEveryOutput_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<uint>("percent");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("fit") << QSize(4000, 3000) << QRect(0, 0, 1500, 480) << 0u << false
                         << QSize(640, 480);
    // The box may be empty here, because the percentage alone sets the size.
    QTest::newRow("percent") << QSize(4000, 3000) << QRect() << 60u << false << QSize(2400, 1800);
    // The short side has to reach 100, and 4000 * 100 / 3000 is 133.3, rounded up to 134.
    QTest::newRow("square: the square side reaches the target")
            << QSize(4000, 3000) << QRect(0, 0, 100, 100) << 0u << true << QSize(134, 100);
    // The 3000 side becomes 150 and the 4000 side 200. Going by the target's height of 100 would
    // leave the square too narrow for its width.
    QTest::newRow("stretched square: the longer target side counts")
            << QSize(3000, 4000) << QRect(0, 0, 150, 100) << 0u << true << QSize(150, 200);
    // A short side of 400 would need 600 x 400, so the result stops at the picture's own size.
    QTest::newRow("square larger than the picture: full size")
            << QSize(300, 200) << QRect(0, 0, 400, 400) << 0u << true << QSize(300, 200);
    // A target without width gives a default QSize, which is -1 x -1 and not 0 x 0.
    QTest::newRow("empty target") << QSize(4000, 3000) << QRect(0, 0, 0, 100) << 0u << true
                                  << QSize();
}

void TestGeometry::decodeSizeCoversEveryOutput()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, box);
    QFETCH(uint, percent);
    QFETCH(bool, square);
    QFETCH(QSize, expected);
    // Only the plain fit takes the percentage, so the rows for squares leave it at 0.
    const QSize size
            = square ? decodeSizeForSquare(picture, box) : decodeSizeFor(picture, box, percent);
    QCOMPARE(size, expected);
}

QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
