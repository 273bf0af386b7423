#pragma once

#include "canvas/GridGeometry.h"

#include <QImage>
#include <QString>

class PictureEntry;
class QFontMetrics;
class QPainter;

// Paints one cell of the grid: the picture fitted inside the frame, the frame (red when
// marked), the blue focus frame inside it, the caption with the file name and the running
// number; and the marker of where a dragged picture will go. Every length grows with the
// cell (see GridGeometry::scaled).
class CellPainter
{
public:
    // What one cell shows.
    struct Cell
    {
        int index = -1;
        const PictureEntry *entry = nullptr; // null for a null element of the list
        QImage picture; // the thumbnail or preview, null for none yet
        bool marked = false;
        bool focused = false;
    };

    CellPainter(QPainter &painter, const GridGeometry &grid);

    // Captions with the file name, the running number in the corner.
    void setShowsNames(bool shows) { m_showsNames = shows; }
    void setShowsNumbers(bool shows) { m_showsNumbers = shows; }

    // True when the cell's picture was drawn.
    bool drawCell(const Cell &cell);
    // A bar in the gap before the picture at target.
    void drawDropMarker(int target);

    // The caption of a cell: the file name, shortened to the width it has by leaving out its
    // middle; the end (the number and the last word) stays whole while there is room for it.
    static QString captionText(const QString &path, const QFontMetrics &metrics, int width);

private:
    // The picture (an upright thumbnail) into fitted, turned clockwise by the quarter turns.
    void drawTurned(const QImage &picture, const QRect &fitted, int quarterTurns);
    void drawFocus(const QRect &cell);
    void drawNumber(int index, const QRect &cell);
    void drawCaption(const PictureEntry &entry, const QRect &cell);

    QPainter &m_painter;
    const GridGeometry &m_grid;
    bool m_showsNames = false;
    bool m_showsNumbers = false;
};
