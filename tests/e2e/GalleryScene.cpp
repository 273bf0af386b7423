/*
 * Prepares folders and settings for one run of the program, then aims clicks at its windows and
 * judges the result by colours in screenshots. Each picture is one flat colour, so a single pixel
 * is enough to tell which one a cell or an output file holds. The preset prefix is worked out from
 * the names added so far, so pictures come first, then the presets, then the start of the program.
 * Click positions are relative to the window's client area; some are converted from dialog units,
 * others are pixels that hold for the window's first size.
 */
#include "GalleryScene.h"

#include "TestPictures.h"
#include "framework/DialogUnits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <unistd.h>

using DialogUnits::toPixels;
using TestPictures::isNear;

namespace {

// The canvas's place in the main window and its grid: fixed cells with gaps, inside the
// sunken frame.
constexpr QPoint canvasOrigin(10 + 2, 170 + 2);
constexpr int cellSize = 100;
// A cell of 100 pixels and a gap of 5.
constexpr int cellPitch = 105;
constexpr int columns = 6; // at the window's first size

// The conversion dialog's kind rows, in dialog units.
constexpr int firstRowTop = 44;
constexpr int rowPitch = 32;

// Starts with the whole first name and cuts it from the end until each name begins with it:
// p001.jpg and p002.jpg leave p00. One name alone is its own prefix, and an empty list gives an
// empty one. The cutting ends at the latest with the empty string, which any name starts with.
QString commonPrefix(const QStringList &names)
{
    QString prefix = names.value(0);
    for (const QString &name : names) {
        while (!name.startsWith(prefix))
            prefix.chop(1);
    }
    return prefix;
}

} // namespace

GalleryScene::GalleryScene(const XSession &session, int pictureCount)
    : m_session(session)
    , m_program(session)
{
    // Names count from p001.jpg. Steps of 67 degrees keep neighbouring hues far apart: 0, 67, 134,
    // and the seventh picture wraps from 402 to 42.
    for (int i = 0; i < pictureCount; ++i)
        addPicture(QStringLiteral("p%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')),
                   QColor::fromHsv((i * 67) % 360, 255, 220));
}

void GalleryScene::addPicture(const QString &name, const QColor &colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // A missing picture would only show later as a wrong colour, so the test program ends here
    // instead.
    if (!image.save(m_pictures.filePath(name), "JPEG", 95))
        qFatal("cannot write %s", qPrintable(name));
    // Both lists grow together, so one index finds the colour and the name of the same picture.
    m_colours << colour;
    m_names << name;
}

void GalleryScene::presetFolders(const QStringList &kinds)
{
    const QString dialog = QStringLiteral("PIXWANDDLG"),
                  conversionSection = QStringLiteral("KONVERTDLG");
    m_program.presetSetting(dialog, QStringLiteral("BILDVERZ"), pictureFolder());
    m_program.presetSetting(dialog, QStringLiteral("SUBVERZ"), QStringLiteral("0"));
    // Without a prefix the pictures come in the order the folder lists them.
    m_program.presetSetting(dialog, QStringLiteral("PREFIX"), commonPrefix(m_names));
    m_program.presetSetting(conversionSection, QStringLiteral("ERG_VERZ"), targetFolder());
    // Every kind gets an explicit 1 or 0, so no kind is left to the program's own default.
    for (Kind kind : kindsInDialogOrder()) {
        const QString stem = QString::fromLatin1(kindDescription(kind).stem);
        m_program.presetSetting(conversionSection, QStringLiteral("CHECK_") + stem,
                                kinds.contains(stem) ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

bool GalleryScene::readPictures()
{
    m_session.click(window(), readButton());
    // Relies on the pictures being shown in the order they were added, and on the last cell being
    // in view without scrolling. With six pictures it watches cell 5. Without pictures there is no
    // colour to wait for, and the click alone counts as success.
    return m_colours.isEmpty() || waitForCellColour(m_colours.size() - 1, m_colours.last());
}

QPoint GalleryScene::folderField()
{
    return toPixels(89, 4, 200, 14).center();
}

QPoint GalleryScene::prefixField()
{
    return toPixels(318, 24, 66, 14).center();
}

QPoint GalleryScene::readButton()
{
    return toPixels(163, 80, 72, 14).center();
}

QPoint GalleryScene::convertButton()
{
    return toPixels(249, 80, 83, 14).center();
}

QRect GalleryScene::cellRect(int index, int scrolledRows)
{
    // Cells fill row by row: index 8 is row 1, column 2, so its corner is at 12 + 210 = 222 and
    // 172 + 105 = 277. With one row scrolled away the same cell moves up to 172; a row scrolled
    // past gets a negative number and lies above the canvas.
    const int row = index / columns - scrolledRows, column = index % columns;
    return QRect(canvasOrigin + QPoint(column * cellPitch, row * cellPitch),
                 QSize(cellSize, cellSize));
}

QPoint GalleryScene::cellCentre(int index, int scrolledRows)
{
    // A little above the middle, clear of the caption.
    return cellRect(index, scrolledRows).center() - QPoint(0, 10);
}

QPoint GalleryScene::freeSpot()
{
    return toPixels(400, 95, 40, 5).center();
}

QPoint GalleryScene::scrollBarTop()
{
    // Inside the canvas frame at the window's first size, below the arrow button.
    return QPoint(690 - 10 - 9, 170 + 2 + 20);
}

QPoint GalleryScene::scrollBarBottom()
{
    // The same column as scrollBarTop, so a drag between the two is vertical.
    return QPoint(690 - 10 - 9, 495 - 20 - 20);
}

QRect GalleryScene::statusPathPane()
{
    // The first pane of the status bar at the window's first size, less its borders.
    return QRect(4, 495 - 18, 500, 14);
}

QPoint GalleryScene::startButton()
{
    return toPixels(7, 250, 60, 16).center();
}

QPoint GalleryScene::phpButton()
{
    return toPixels(137, 250, 60, 16).center();
}

QPoint GalleryScene::cancelButton()
{
    return toPixels(424, 250, 60, 16).center();
}

QPoint GalleryScene::percentField()
{
    // The row's top comes from the kind's place in the dialog: a dialogRow of 2 would give 44 + 2
    // * 32 = 108, and the field starts 12 units below that.
    const int top = firstRowTop + rowPitch * kindDescription(Kind::Big).dialogRow;
    return toPixels(146, top + 12, 22, 13).center();
}

QRect GalleryScene::progressBar(Kind kind)
{
    const int top = firstRowTop + rowPitch * kindDescription(kind).dialogRow;
    return toPixels(356, top + 13, 78, 10);
}

QColor GalleryScene::colourAt(quint64 window, QPoint point) const
{
    const QImage shot = m_session.screenshot(window);
    // A point outside the picture, or a screenshot that failed, gives an invalid colour.
    return shot.valid(point) ? QColor(shot.pixel(point)) : QColor();
}

bool GalleryScene::waitForCellColour(int index, const QColor &colour, int scrolledRows) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        // Each round takes a new screenshot, since the program paints in its own time. The
        // comparison is loose because JPEG and scaling shift a colour slightly.
        if (isNear(colourAt(window(), cellCentre(index, scrolledRows)), colour, 40))
            return true;
        QThread::msleep(200);
    }
    keepScreenshot(QStringLiteral("cell%1").arg(index));
    qWarning("cell %d shows %s, not %s", index,
             qPrintable(colourAt(window(), cellCentre(index, scrolledRows)).name()),
             qPrintable(colour.name()));
    return false;
}

QList<quint64> GalleryScene::messageBoxes() const
{
    // Titled with the program's name, which the window system may follow with its display name.
    QList<quint64> boxes
            = m_session.windows(QStringLiteral("^pixwand( .* Pixwand)?$"), m_program.pid());
    // xdotool ignores case when it matches names, so the main window, titled Pixwand, is found as
    // well and has to come out.
    boxes.removeAll(window());
    return boxes;
}

quint64 GalleryScene::waitForMessageBox(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (const QList<quint64> boxes = messageBoxes(); !boxes.isEmpty()) {
            // Time for the box to draw itself before the caller looks at it or clicks.
            QThread::msleep(300);
            return boxes.first();
        }
        QThread::msleep(100);
    }
    return 0;
}

quint64 GalleryScene::openConversionDialog()
{
    m_session.click(window(), convertButton());
    // Zero when no such dialog, or more than one, is there by the end of the wait; callers have to
    // check for it.
    const quint64 dialog
            = m_session.waitForWindow(QStringLiteral("^Dialog zur Herstellung"), m_program.pid());
    if (!dialog)
        keepScreenshot(QStringLiteral("no-conversion-dialog"));
    return dialog;
}

void GalleryScene::keepScreenshot(const QString &what) const
{
    // Shared by all scenes of the test program, so the numbers give the order in which the
    // pictures were taken and a repeated name does not overwrite an earlier file.
    static int count = 0;
    if (const QString folder = qEnvironmentVariable("PIXWAND_E2E_SHOTS"); !folder.isEmpty())
        m_session.screenshot().save(
                QStringLiteral("%1/%2-%3.png").arg(folder).arg(++count).arg(what));
}

void GalleryScene::document(quint64 window, const QString &name) const
{
    // The folder must exist already, as saving an image does not create it.
    if (const QString folder = qEnvironmentVariable("PIXWAND_DOCS_SCREENSHOTS"); !folder.isEmpty())
        m_session.screenshot(window).save(folder + u'/' + name + QLatin1String(".png"));
}

QColor GalleryScene::outputColour(const QString &stem, int position) const
{
    // Files are named by stem and position, such as GROSS1.jpg. The middle pixel speaks for the
    // whole flat picture; a file that is absent or unreadable gives an invalid colour.
    const QImage image(QDir(targetFolder())
                               .filePath(stem + QString::number(position) + QLatin1String(".jpg")));
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}
