#include "canvas/CellPainter.h"

#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor dropMarkerColour(0, 90, 255);
// Light enough for black text on the darkest photo, thin enough to let the photo show.
const QColor captionBandColour(255, 255, 255, 190);
// Blue, so the focus never reads as the red of the mark or the black of a plain frame.
const QColor focusColour(0, 90, 255);

QFont letteringFont(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

} // namespace

CellPainter::CellPainter(QPainter &painter, const GridGeometry &grid)
    : m_painter(painter)
    , m_grid(grid)
{ }

bool CellPainter::drawCell(const Cell &cell)
{
    const QRect rect = m_grid.cellRect(cell.index);
    const int inset = m_grid.frameWidth() - 1;
    const QRect box = rect.adjusted(inset, inset, -inset, -inset);
    QRect fitted;
    const bool drawn = cell.entry && !cell.picture.isNull()
            && fitRect(cell.entry->shownSize(), box, 0, &fitted);
    if (drawn)
        drawTurned(cell.picture, fitted, cell.entry->m_quarterTurns);
    m_painter.setPen(QPen(cell.marked ? QColor(255, 0, 0) : QColor(0, 0, 0), m_grid.frameWidth()));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(rect));
    if (cell.focused)
        drawFocus(rect);
    if (m_showsNames && cell.entry)
        drawCaption(*cell.entry, rect);
    if (m_showsNumbers)
        drawNumber(cell.index, rect);
    return drawn;
}

void CellPainter::drawTurned(const QImage &picture, const QRect &fitted, int quarterTurns)
{
    if (quarterTurns % 4 == 0) {
        m_painter.drawImage(fitted, picture);
        return;
    }
    // The upright thumbnail, turned about the middle of the place the turned picture takes.
    m_painter.save();
    m_painter.translate(QRectF(fitted).center());
    m_painter.rotate(90.0 * quarterTurns);
    const QSizeF upright
            = quarterTurns % 2 == 1 ? QSizeF(fitted.size()).transposed() : QSizeF(fitted.size());
    m_painter.drawImage(QRectF(QPointF(-upright.width() / 2, -upright.height() / 2), upright),
                        picture);
    m_painter.restore();
}

void CellPainter::drawFocus(const QRect &cell)
{
    // Inside the frame, so that a marked picture shows its red and the focus at once.
    const int width = qMax(2, m_grid.scaled(2));
    const qreal inset = m_grid.frameWidth() / 2.0 + width / 2.0;
    m_painter.setPen(QPen(focusColour, width));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(cell).adjusted(inset, inset, -inset, -inset));
}

void CellPainter::drawNumber(int index, const QRect &cell)
{
    // The number the picture's outputs carry (big0, big1, ...): black on a light band in the
    // top left corner, readable on dark and light photos alike.
    const QFont font = letteringFont(m_grid.scaled(11));
    const QFontMetrics metrics(font);
    const QString text = QString::number(index);
    const int inset = m_grid.frameWidth();
    const QRect band(cell.x() + inset, cell.y() + inset,
                     metrics.horizontalAdvance(text) + m_grid.scaled(6), metrics.height());
    m_painter.fillRect(band, captionBandColour);
    m_painter.setFont(font);
    m_painter.setPen(QColor(0, 0, 0));
    m_painter.drawText(band, Qt::AlignCenter, text);
}

void CellPainter::drawCaption(const PictureEntry &entry, const QRect &cell)
{
    const QFont font = letteringFont(m_grid.scaled(12));
    const QFontMetrics metrics(font);
    const int margin = m_grid.frameWidth() + m_grid.scaled(2);
    const QString text = captionText(entry.m_path, metrics, cell.width() - 2 * margin);
    if (text.isEmpty())
        return;
    const qreal height = m_grid.scaled(24);
    const QRectF layout(cell.x(), cell.y() + cell.height() - height, cell.width(), height);
    QRectF band(0, 0, metrics.horizontalAdvance(text) + m_grid.scaled(6),
                metrics.height() + m_grid.scaled(2));
    band.moveCenter(layout.center());
    m_painter.fillRect(band, captionBandColour);
    m_painter.setFont(font);
    m_painter.setPen(QColor(0, 0, 0));
    m_painter.drawText(layout, Qt::AlignCenter, text);
}

void CellPainter::drawDropMarker(int target)
{
    // A bar in the gap before the picture the dragged one will stand before.
    const QRect cell = m_grid.cellRect(target);
    m_painter.fillRect(QRect(qMax(0, cell.left() - m_grid.scaled(4)), cell.top() - m_grid.scaled(2),
                             m_grid.scaled(3), cell.height() + m_grid.scaled(4)),
                       dropMarkerColour);
}

QString CellPainter::captionText(const QString &path, const QFontMetrics &metrics, int width)
{
    QString folder, name, ext;
    splitPath(path, folder, name, ext);
    const QString whole = displayPath(name + ext);
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    // Cameras and users number at the end ("bild_0123_urlaub.jpg"): the end stays, from the
    // last number if there is room, else from the last word; the start fills what is left.
    const QString stem = whole.left(whole.size() - displayPath(ext).size());
    int word = stem.size();
    while (word > 0 && !QStringLiteral("_- .").contains(stem.at(word - 1)))
        --word;
    int number = stem.size();
    while (number > 0 && !stem.at(number - 1).isDigit())
        --number;
    while (number > 0 && stem.at(number - 1).isDigit())
        --number;
    if (word == 0)
        word = stem.size(); // one word: its number, else the type
    const QChar ellipsis(0x2026);
    for (const int end : {number > 0 ? qMin(number, word) : word, word}) {
        const QString kept = ellipsis + whole.mid(end);
        if (end == 0 || metrics.horizontalAdvance(kept) > width)
            continue;
        int start = 0;
        while (start + 1 < end && metrics.horizontalAdvance(whole.left(start + 1) + kept) <= width)
            ++start;
        return whole.left(start) + kept;
    }
    // Not even the last word fits: as much of the end as there is room for.
    int from = whole.size();
    while (from > 0 && metrics.horizontalAdvance(ellipsis + whole.mid(from - 1)) <= width)
        --from;
    return from < whole.size() ? ellipsis + whole.mid(from)
                               : metrics.elidedText(whole, Qt::ElideLeft, width);
}
