#pragma once

#include "canvas/IndexRange.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the cells of the grid lie, as arithmetic over a few numbers: the cell size, the
// viewport's size, the number of pictures and the scroll offset. Square cells row by row in
// list order, the gaps, frames and lettering grown with the cell. No widget: the canvas feeds
// it its viewport and scroll bar, and the tests can ask it directly.
class GridGeometry
{
public:
    static constexpr int defaultCellSize = 100;
    static QList<int> cellSizes() { return {100, 140, 200, 280, 400}; }
    // The size of cellSizes() nearest to size; the next larger and smaller one, or size
    // itself at either end.
    static int nearestCellSize(int size);
    static int largerCellSize(int size);
    static int smallerCellSize(int size);

    // What the vertical scroll bar is to be set to.
    struct ScrollRange
    {
        int maximum = 0;
        int page = 1;
        int step = 1;
        bool enabled = false;
    };

    int cellSize() const { return m_cellSize; }
    void setCellSize(int size) { m_cellSize = size; }
    QSize viewport() const { return m_viewport; }
    void setViewport(QSize size) { m_viewport = size; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    int scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(int offset) { m_scrollOffset = offset; }

    // A length drawn at the default cell size, grown with the cell.
    int scaled(int length) const;
    int spacing() const { return scaled(5); }
    int frameWidth() const { return scaled(3); }
    // From one cell's start to the next one's, across and down alike.
    int pitch() const { return m_cellSize + spacing(); }
    // Whole cells side by side in the viewport; 0 when not even one fits.
    int columnCount() const { return m_viewport.width() / pitch(); }

    // In viewport coordinates, the scroll offset taken off.
    QRect cellRect(int index) const;
    // The picture whose cell holds the point and shows in the viewport, or -1 (the gaps,
    // below the last picture).
    int hitTest(QPoint point) const;
    // The pictures of the rows the viewport shows, partly or whole.
    IndexRange visibleRange() const;
    // Meaningful only with at least one column.
    ScrollRange scrollRange() const;
    // The least scroll offset that shows the whole cell, the top winning for a cell taller
    // than the viewport.
    int offsetShowing(int index) const;
    // The cell inside the outer part of its frame, in device pixels.
    QSize thumbnailBox(qreal devicePixelRatio) const;

private:
    int m_cellSize = defaultCellSize;
    QSize m_viewport;
    int m_count = 0;
    int m_scrollOffset = 0;
};
