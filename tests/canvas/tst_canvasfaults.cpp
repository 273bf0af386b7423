#include "BadPictures.h"
#include "canvas/Canvas.h"
#include "framework/ModelessDialog.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The canvas over the bad corpus, read as the main window reads a folder: entries that failed
// to load stay in the list without picture. Every cell paints its frame; a picture that
// cannot give a thumbnail leaves its cell empty, and nothing crashes or waits for ever.
class TestCanvasFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyCellPaintsWithOrWithoutPicture();

private:
    QTemporaryDir m_dir;
};

void TestCanvasFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestCanvasFaults::everyCellPaintsWithOrWithoutPicture()
{
    const QList<BadPictures::Entry> corpus = BadPictures::write(m_dir.path());
    const quint32 indicators[] = {0, 105};
    QPointer<ModelessDialog> window = new ModelessDialog;
    window->setStatusIndicators(indicators, 2);
    window->resize(800, 600);
    window->createWindow();
    PictureList pictures;
    auto *canvas = new Canvas(window);
    canvas->setPictures(&pictures);
    canvas->setDrawFileNames(true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Six columns of five rows hold the whole corpus without scrolling.
    canvas->setGeometry(0, 0, 670, 550);
    for (const BadPictures::Entry &entry : corpus) {
        auto *picture = new PictureEntry;
        picture->loadFromFile(m_dir.filePath(entry.name));
        pictures.append(picture);
    }
    canvas->updateScrollRange();
    canvas->viewport()->update();
    QTRY_COMPARE_WITH_TIMEOUT(canvas->missingVisibleThumbnails(), 0, 20000);

    const QImage shot = canvas->viewport()->grab().toImage();
    const QColor ground(220, 220, 220);
    for (int i = 0; i < corpus.size(); ++i) {
        const BadPictures::Entry &entry = corpus[i];
        QCOMPARE(!canvas->thumbnail(i).isNull(), entry.thumbnail);
        const QRect cell = canvas->cellRect(i);
        QVERIFY2(shot.rect().contains(cell), qPrintable(entry.what));
        QCOMPARE(shot.pixelColor(cell.topLeft()), QColor(Qt::black)); // the frame
        // Above the caption: the picture, or the ground where there is none.
        const QColor inside = shot.pixelColor(cell.left() + 25, cell.top() + 30);
        if (entry.thumbnail && entry.size.height() * 3 > entry.size.width())
            QVERIFY2(inside != ground, qPrintable(entry.what));
        else if (!entry.thumbnail)
            QVERIFY2(inside == ground, qPrintable(entry.what));
    }
    delete window;
}

QTEST_MAIN(TestCanvasFaults)
#include "tst_canvasfaults.moc"
