#include "canvas/GridGeometry.h"

#include <QtMath>

int GridGeometry::nearestCellSize(int size)
{
    const QList<int> sizes = cellSizes();
    int nearest = sizes.first();
    for (const int candidate : sizes) {
        if (qAbs(candidate - size) < qAbs(nearest - size))
            nearest = candidate;
    }
    return nearest;
}

int GridGeometry::largerCellSize(int size)
{
    for (const int candidate : cellSizes()) {
        if (candidate > size)
            return candidate;
    }
    return size;
}

int GridGeometry::smallerCellSize(int size)
{
    const QList<int> sizes = cellSizes();
    for (auto candidate = sizes.crbegin(); candidate != sizes.crend(); ++candidate) {
        if (*candidate < size)
            return *candidate;
    }
    return size;
}

int GridGeometry::scaled(int length) const
{
    return qRound(length * m_cellSize / qreal(defaultCellSize));
}

QRect GridGeometry::cellRect(int index) const
{
    // Without a single column the grid has no shape; every picture then goes to the one
    // column there would be, so nothing divides by zero.
    const int columns = qMax(1, columnCount());
    const int row = index / columns;
    const int column = index - row * columns;
    return QRect(column * pitch(), row * pitch() - m_scrollOffset, m_cellSize, m_cellSize);
}

int GridGeometry::hitTest(QPoint point) const
{
    const int y = point.y() + m_scrollOffset; // in the whole grid
    if (point.x() < 0 || y < 0)
        return -1;
    const int columns = qMax(1, columnCount());
    const int column = point.x() / pitch();
    const int row = y / pitch();
    // The right and lower edges and the gaps belong to no cell.
    if (column >= columns || point.x() - column * pitch() >= m_cellSize
        || y - row * pitch() >= m_cellSize)
        return -1;
    const int index = row * columns + column;
    if (index >= m_count || !cellRect(index).intersects(QRect(QPoint(0, 0), m_viewport)))
        return -1;
    return index;
}

IndexRange GridGeometry::visibleRange() const
{
    const int columns = qMax(1, columnCount());
    const int lastRow = (m_scrollOffset + qMax(0, m_viewport.height() - 1)) / pitch();
    return {qMin(m_count, m_scrollOffset / pitch() * columns),
            qMin(m_count - 1, (lastRow + 1) * columns - 1)};
}

GridGeometry::ScrollRange GridGeometry::scrollRange() const
{
    const int columns = qMax(1, columnCount());
    const int rows = (m_count + columns - 1) / columns;
    const int excess = qMax(0, rows * pitch() - m_viewport.height());
    const int page = m_viewport.height() / pitch() * pitch();
    // The Windows bar allows positions up to maximum - (page - 1) with maximum = excess +
    // page, one pixel past the content; the same numbers keep the views alike. Without
    // excess there is nothing to scroll at all.
    return {excess > 0 ? excess + 1 : 0, qMax(1, page), pitch(), excess > 0};
}

int GridGeometry::offsetShowing(int index) const
{
    const QRect cell = cellRect(index);
    if (cell.top() < 0)
        return m_scrollOffset + cell.top();
    if (cell.bottom() >= m_viewport.height())
        return m_scrollOffset + qMin(cell.top(), cell.bottom() - m_viewport.height() + 1);
    return m_scrollOffset;
}

QSize GridGeometry::thumbnailBox(qreal devicePixelRatio) const
{
    // The picture is drawn inside the frame's outer part, in as many pixels as the screen has.
    const int inset = frameWidth() - 1;
    const int side = qRound((m_cellSize - 2 * inset) * devicePixelRatio);
    return QSize(side, side);
}
