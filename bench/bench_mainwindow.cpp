// Times the main window with big photos: reading the folder (headers only); the time until
// every cell in view shows a picture (the first screen) and until every one shows its
// thumbnail, for photos without and with an EXIF preview; and the longest paint while
// scrolling through cells whose thumbnails are not made yet.
//
// Then it pages through a long list of photos with previews, at today's cell size and at the
// largest, and reports how long the cells of each page stay blank and how much memory the
// thumbnails take; it fails (exit code 1) when that goes over the bound of 64 MB at either.
//
//   bench_mainwindow [COUNT] [READCOUNT] [SCROLLCOUNT]
//   (defaults 200 photos of 12 MP, 1000 for reading, 2000 for paging)
// Run with QT_QPA_PLATFORM=offscreen or under Xvfb.

#include "browser/MainWindow.h"
#include "canvas/Canvas.h"
#include "files/SettingsFile.h"
#include "framework/Prompt.h"

#include "PreviewFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <unistd.h>

namespace {

class SilentPrompt : public Prompt
{
public:
    Button ask(const QString &, Buttons, Button defaultButton, Icon) override
    {
        return defaultButton;
    }
    void show(const QString &, Icon) override { }
};

// A few 12-megapixel photos with detail (so JPEG does not compress them to nothing),
// linked under many names: the disk holds only the originals. With previews each carries a
// 160 x 120 EXIF thumbnail, as a camera writes it.
void makeFolder(const QString &folder, int count, bool withPreviews = false)
{
    QDir().mkpath(folder);
    const QString original = folder + QStringLiteral("/original%1.jpg");
    for (int k = 0; k < 3; ++k) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor::fromHsv(k * 100, 120, 200));
        auto *random = QRandomGenerator::global();
        for (int i = 0; i < 4000; ++i)
            painter.fillRect(random->bounded(4000), random->bounded(3000), 40, 40,
                             QColor::fromRgb(random->generate()));
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        if (withPreviews) {
            const QImage preview
                    = image.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            jpeg = PreviewFixtures::withExifPreview(jpeg, preview, 1);
        }
        QFile file(original.arg(k));
        if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    for (int i = 0; i < count; ++i) {
        const QString link = folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(original.arg(i % 3)).constData(),
                   QFile::encodeName(link).constData())
            != 0)
            QFile::copy(original.arg(i % 3), link);
    }
    for (int k = 0; k < 3; ++k)
        QFile::remove(original.arg(k));
}

double readFolder(MainWindow *dialog, const QString &folder)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("folderEdit"))->setText(folder);
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QObject::connect(dialog, &MainWindow::picturesRead, &loop, &QEventLoop::quit);
    dialog->readFolder();
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 200;
    const int readCount = argc > 2 ? atoi(argv[2]) : 1000;
    const int scrollCount = argc > 3 ? atoi(argv[3]) : 2000;
    QTextStream out(stdout);
    QTemporaryDir dir;
    makeFolder(dir.filePath(QStringLiteral("read")), readCount);

    SettingsFile settings(dir.filePath(QStringLiteral("pixwand.ini")));
    SilentPrompt prompt;
    auto *dialog = new MainWindow(settings, &prompt);
    dialog->createWindow();
    dialog->resize(1000, 800);
    dialog->show();
    QCoreApplication::processEvents();
    Canvas *canvas = dialog->canvas();

    const double readMs = readFolder(dialog, dir.filePath(QStringLiteral("read")));
    out << "reading " << readCount << " pictures: " << readMs << " ms\n";

    for (const bool withPreviews : {false, true}) {
        const QString folder
                = dir.filePath(withPreviews ? QStringLiteral("previews") : QStringLiteral("show"));
        makeFolder(folder, count, withPreviews);
        const double showReadMs = readFolder(dialog, folder);
        QElapsedTimer sinceRead;
        sinceRead.start();
        while (canvas->blankVisibleCells() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents(); // the last cells' paint
        const double firstScreenMs = sinceRead.nsecsElapsed() / 1e6;
        while (canvas->missingVisibleThumbnails() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        const double thumbnailsMs = sinceRead.nsecsElapsed() / 1e6;
        const char *kind = withPreviews ? "with EXIF previews" : "without previews";
        out << "reading " << count << " photos of 12 MP " << kind << ": " << showReadMs << " ms\n";
        out << "  first screen (" << canvas->columnCount() << " columns) " << firstScreenMs
            << " ms after the reading, every thumbnail in view " << thumbnailsMs << " ms\n";
    }

    // Scroll to the end and back a row at a time, painting at once, while the thumbnails of
    // most rows are still being made.
    double longestPaintMs = 0;
    QScrollBar *bar = canvas->verticalScrollBar();
    int steps = 0;
    for (int pass = 0; pass < 2; ++pass) {
        while (pass == 0 ? bar->value() < bar->maximum() : bar->value() > 0) {
            bar->triggerAction(pass == 0 ? QAbstractSlider::SliderSingleStepAdd
                                         : QAbstractSlider::SliderSingleStepSub);
            QElapsedTimer paint;
            paint.start();
            canvas->viewport()->repaint();
            longestPaintMs = qMax(longestPaintMs, paint.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
            ++steps;
        }
    }
    out << "scrolling " << steps << " rows: longest paint " << longestPaintMs << " ms\n";

    // Page through a long list to the end and back to the top, waiting at each page only until
    // no cell in view is blank.
    const QString longFolder = dir.filePath(QStringLiteral("long"));
    makeFolder(longFolder, scrollCount, true);
    readFolder(dialog, longFolder);
    const qint64 bound = qint64(64) << 20;
    bool withinBound = true;
    for (const int size : {Canvas::defaultCellSize, Canvas::cellSizes().last()}) {
        canvas->setCellSize(size);
        bar->setValue(0);
        QList<double> blankMs;
        qint64 peakBytes = 0;
        for (int pass = 0; pass < 2; ++pass) {
            while (pass == 0 ? bar->value() < bar->maximum() : bar->value() > 0) {
                bar->triggerAction(pass == 0 ? QAbstractSlider::SliderPageStepAdd
                                             : QAbstractSlider::SliderPageStepSub);
                QElapsedTimer blank;
                blank.start();
                QCoreApplication::processEvents();
                while (canvas->blankVisibleCells() > 0)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                blankMs.append(blank.nsecsElapsed() / 1e6);
                peakBytes = qMax(peakBytes, canvas->thumbnailMemory());
            }
        }
        std::sort(blankMs.begin(), blankMs.end());
        out << "paging through " << scrollCount << " photos with previews in cells of " << size
            << " pixels (" << canvas->thumbnailBox().width() << " device pixels), "
            << blankMs.size() << " pages: cells blank for " << blankMs.value(blankMs.size() / 2)
            << " ms (median), " << blankMs.value(blankMs.size() - 1)
            << " ms (longest); thumbnails held at most " << peakBytes / double(1 << 20) << " MB of "
            << bound / double(1 << 20) << "\n";
        withinBound = withinBound && peakBytes <= bound;
    }
    if (!withinBound)
        out << "the thumbnails went over their memory bound\n";
    out.flush();
    delete dialog;
    return withinBound ? 0 : 1;
}
