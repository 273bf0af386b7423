/*
 * Shows a picture list as a scrolling grid of cells and keeps the view in step with the list. The
 * list's signals lead to a new scroll range, dropped thumbnails or a repaint, while mouse and key
 * events go to the input helper first. Painting draws the cells from the thumbnails held so far
 * and then queues a pump, which asks the scheduler for more; each thumbnail that arrives repaints
 * its cell and pumps again. Thumbnails are looked up by entry id, whereas focus and drawing go by
 * index, so a change of order moves pictures without remaking them.
 */
#include "Canvas.h"

#include "canvas/CellPainter.h"
#include "imaging/PictureEntry.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {

const QColor backgroundColour(220, 220, 220);
// The angle of one notch of a common wheel; finer wheels add up to it.
constexpr int wheelNotch = 120;

} // namespace

// The thumbnail box starts as the default cell less 2 pixels of frame on each side, 96 x 96 for a
// cell of 100. The menus are made last because they take the input object by reference.
Canvas::Canvas(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_thumbnails(QSize(defaultCellSize - 2 * 2, defaultCellSize - 2 * 2))
    , m_input(std::make_unique<CanvasInput>(*this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(grid().pitch());
    verticalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setEnabled(false);
    // Wheel events over the bar come to eventFilter(), so Ctrl with the wheel zooms there as well.
    verticalScrollBar()->installEventFilter(this);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the background before a paint, so paintEvent() has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_thumbnails, &ThumbnailMaker::thumbnailReady, this, &Canvas::showThumbnail);
    connect(&m_thumbnails, &ThumbnailMaker::previewMissing, this, &Canvas::pumpThumbnails);
    m_menus = std::make_unique<CanvasMenus>(*this, *m_input);
}

Canvas::~Canvas()
{
    m_thumbnails.forgetAll();
}

void Canvas::setPictures(PictureList *pictures)
{
    // Without this the former list would go on driving the canvas, and setting the same list twice
    // would connect every signal twice.
    if (m_pictures)
        m_pictures->disconnect(this);
    m_pictures = pictures;
    m_thumbnails.setPictures(pictures);
    m_scheduler.setPictures(pictures);
    // Runs for a null list too: the count is then 0, and the scroll bar and the view are brought
    // up to date with that.
    forgetAllPictures();
    if (pictures) {
        connect(pictures, &PictureList::appended, this, &Canvas::followCount);
        connect(pictures, &PictureList::orderChanged, this, &Canvas::followNewOrder);
        // Only the id matters here, because thumbnails and the mark are kept by id and not by
        // position.
        connect(pictures, &PictureList::removed, this,
                [this](int, quint64 id) { forgetPicture(id); });
        connect(pictures, &PictureList::cleared, this, &Canvas::forgetAllPictures);
        connect(pictures, &PictureList::inserted, this, [this] {
            followNewOrder();
            followCount();
        });
        // The thumbnail held is upright; the cell draws it turned, so no new one is needed.
        connect(pictures, &PictureList::turned, this, [this] { redraw(); });
    }
}

void Canvas::setOrderHistory(OrderHistory *history)
{
    m_history = history;
}

void Canvas::setDrawFileNames(bool draw)
{
    m_drawFileNames = draw;
    redraw();
}

void Canvas::setSortEnabled(bool enabled)
{
    m_sortEnabled = enabled;
    if (!enabled)
        m_input->setMarkedIndex(-1);
    redraw(); // the numbers come and go with it
}

// Gives 0, which stands for no picture, when there is no list, the index is out of range or the
// entry is null.
quint64 Canvas::idAt(int index) const
{
    const PictureEntry *entry
            = m_pictures && index >= 0 && index < pictureCount() ? m_pictures->at(index) : nullptr;
    return entry ? entry->id() : 0;
}

// A press begun before the change refers to a place in the old order, so it must not go on to
// become a click or a drag.
void Canvas::followNewOrder()
{
    m_input->dropPress();
    redraw();
}

void Canvas::followCount()
{
    // The scroll bar covers the rows there are now; where it stands stays (within them).
    setScrollRange();
    redraw();
}

void Canvas::forgetPicture(quint64 id)
{
    m_thumbnails.forget(id);
    m_input->forget(id);
    followCount();
}

void Canvas::forgetAllPictures()
{
    // Thumbnails still being made for the old entries are dropped.
    m_thumbnails.forgetAll();
    m_focusIndex = -1;
    m_input->forget(0);
    followCount();
}

// Built afresh from the current cell size, viewport, count and scroll position. A copy kept across
// a change of any of these is stale, so call this again afterwards.
GridGeometry Canvas::grid() const
{
    GridGeometry grid;
    grid.setCellSize(m_cellSize);
    grid.setViewport(viewport()->size());
    grid.setCount(pictureCount());
    grid.setScrollOffset(verticalScrollBar()->value());
    return grid;
}

int Canvas::barWidth() const
{
    return verticalScrollBar()->width(); // the bar is always there
}

QRect Canvas::visibleArea() const
{
    return viewport()->rect();
}

void Canvas::updateScrollRange()
{
    if (columnCount() == 0)
        return;
    setScrollRange();
    verticalScrollBar()->setValue(0);
}

void Canvas::setScrollRange()
{
    const GridGeometry grid = this->grid();
    if (grid.columnCount() == 0)
        return;
    const GridGeometry::ScrollRange range = grid.scrollRange();
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(range.step);
    bar->setPageStep(range.page);
    // Setting the range also pulls the current value inside it, so a list that got shorter cannot
    // leave the view scrolled past its end.
    bar->setRange(0, range.maximum);
    bar->setEnabled(range.enabled);
}

void Canvas::scrollIntoView(int index)
{
    verticalScrollBar()->setValue(grid().offsetShowing(index));
}

void Canvas::showPicture(int index)
{
    setFocusIndex(index);
    // The index was clamped by setFocusIndex(); it is still negative only when the list is empty,
    // and then there is nothing to scroll to.
    if (m_focusIndex >= 0)
        scrollIntoView(m_focusIndex);
}

void Canvas::setCellSize(int size)
{
    const int nearest = GridGeometry::nearestCellSize(size);
    if (nearest == m_cellSize)
        return;
    // The picture the user looks at stays in view, about where it was.
    const IndexRange visible = grid().visibleRange();
    // The focused picture is the anchor if it is in view, else the first visible one. Its top edge
    // is taken now, while the grid still has the old cell size.
    const int anchor = visible.contains(focusIndex()) ? focusIndex() : visible.first;
    const int anchorTop = anchor < pictureCount() ? cellRect(anchor).top() : 0;
    m_cellSize = nearest;
    // The new range must be in place before the value is set below, or the bar would cut the value
    // to the old range.
    setScrollRange();
    if (anchor < pictureCount()) {
        const int row = anchor / qMax(1, columnCount());
        // Keeps the anchor's cell whole in the viewport where it fits. With a height of 600 and
        // new cells of 200 the top may lie from 0 to 400, so an old top of -30 becomes 0 and one
        // of 550 becomes 400.
        const int top = qBound(0, anchorTop, qMax(0, viewport()->height() - m_cellSize));
        verticalScrollBar()->setValue(row * grid().pitch() - top);
    }
    m_thumbnails.setBox(thumbnailBox(), devicePixelRatioF());
    redraw();
    m_input->showPathUnderPointer();
    Q_EMIT cellSizeChanged(m_cellSize);
}

QSize Canvas::thumbnailBox() const
{
    return grid().thumbnailBox(devicePixelRatioF());
}

void Canvas::zoomIn()
{
    setCellSize(GridGeometry::largerCellSize(m_cellSize));
}

void Canvas::zoomOut()
{
    setCellSize(GridGeometry::smallerCellSize(m_cellSize));
}

void Canvas::resetZoom()
{
    setCellSize(defaultCellSize);
}

// The stored index is not adjusted when a picture is removed, so it is limited on reading: with 4
// stored and 4 pictures left, the result is 3.
int Canvas::focusIndex() const
{
    return m_focusIndex < 0 || pictureCount() == 0 ? -1 : qMin(m_focusIndex, pictureCount() - 1);
}

void Canvas::setFocusIndex(int index)
{
    // Out-of-range values are clamped, not refused: with pictures in the list, -1 puts the focus
    // on the first one.
    m_focusIndex = pictureCount() > 0 ? qBound(0, index, pictureCount() - 1) : -1;
    redraw();
}

// A new width can change the number of columns and so the rows; updateScrollRange() also returns
// the view to the first row.
void Canvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    redraw();
}

void Canvas::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    redraw(); // the focus frame shows only while the canvas has the keyboard
}

void Canvas::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    redraw();
}

void Canvas::scrollContentsBy(int, int dy)
{
    // Moves the pixels already drawn and paints only the strip that comes into view.
    viewport()->scroll(0, dy);
    // Another picture lies under the pointer now, though the pointer did not move.
    m_input->showPathUnderPointer();
}

// Keys the input helper does not take go on to the base class; presses, releases and double clicks
// are handled the same way.
void Canvas::keyPressEvent(QKeyEvent *event)
{
    if (!m_input->navigate(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void Canvas::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        // Away from the user makes the pictures larger, as in every viewer.
        m_zoomAngle += event->angleDelta().y();
        // Whole notches become zoom steps and the rest is kept for the next event: three turns of
        // 40 give one step, and a single 300 gives two with 60 left over.
        for (; m_zoomAngle >= wheelNotch; m_zoomAngle -= wheelNotch)
            zoomIn();
        for (; m_zoomAngle <= -wheelNotch; m_zoomAngle += wheelNotch)
            zoomOut();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int delta = event->angleDelta().y(); // 120 a notch, which scrolls 120 pixels
    if (delta != 0)
        bar->setValue(bar->value() - delta);
    redraw();
}

void Canvas::mousePressEvent(QMouseEvent *event)
{
    if (!m_input->press(event))
        QAbstractScrollArea::mousePressEvent(event);
}

void Canvas::mouseMoveEvent(QMouseEvent *event)
{
    m_input->move(event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

void Canvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_input->release(event))
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void Canvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_input->doubleClick(event))
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void Canvas::contextMenuEvent(QContextMenuEvent *event)
{
    // The canvas has its own menu (shown on the press); the window's must not open over it.
    event->accept();
}

bool Canvas::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        // Noted before the base class passes the event to wheelEvent(), so that the scroll it
        // causes names the picture under the pointer's present position.
        m_input->pointAt(static_cast<QWheelEvent *>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        m_input->leave();
        break;
    case QEvent::ToolTip:
        m_input->showToolTip(static_cast<QHelpEvent *>(event));
        return true;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool Canvas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Returning true keeps the bar from scrolling a second time by its own rule.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void Canvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), backgroundColour);
    const GridGeometry grid = this->grid();
    CellPainter cells(painter, grid);
    cells.setShowsNames(m_drawFileNames);
    cells.setShowsNumbers(m_sortEnabled);
    const IndexRange visible = grid.visibleRange();
    const int marked = markedIndex();
    for (int i = visible.first; i <= visible.last; ++i) {
        const QRect cell = grid.cellRect(i);
        // After a scroll only the newly exposed strip is in the event's rectangle, so cells that
        // were merely moved are not drawn again.
        if (!cell.intersects(visibleArea()) || !cell.intersects(event->rect()))
            continue;
        const PictureEntry *entry = m_pictures->at(i);
        const quint64 id = entry ? entry->id() : 0;
        // The entry is dereferenced when drawCell() returns true, so it may do so only for a cell
        // that has an entry.
        if (cells.drawCell({i, entry, m_thumbnails.thumbnail(id), i == marked,
                            i == focusIndex() && hasFocus()}))
            m_thumbnails.shown(*entry);
    }
    // Drawn after the loop so that no cell paints over the marker.
    if (const int target = dropTarget(); target >= 0)
        cells.drawDropMarker(target);
    painter.end();
    // Started after the paint, so the user sees the frames before any decoding begins.
    QTimer::singleShot(0, this, &Canvas::pumpThumbnails);
}

void Canvas::pumpThumbnails()
{
    // The screen's scale may have changed with the screen the window moved to.
    m_thumbnails.setBox(thumbnailBox(), devicePixelRatioF());
    m_scheduler.pump(grid().visibleRange());
}

int Canvas::missingVisibleThumbnails() const
{
    return m_scheduler.missingIn(grid().visibleRange());
}

int Canvas::blankVisibleCells() const
{
    return m_scheduler.blankIn(grid().visibleRange());
}

// Searches the visible cells by id, since the order may have changed while the thumbnail was being
// made. A picture out of view repaints nothing, but its arrival still starts further work. The
// completion signal can come repeatedly: each arrival while nothing visible is missing emits it
// again.
void Canvas::showThumbnail(quint64 id)
{
    const GridGeometry grid = this->grid();
    const IndexRange visible = grid.visibleRange();
    const int margin = grid.scaled(2);
    for (int i = visible.first; i <= visible.last; ++i) {
        if (idAt(i) == id)
            viewport()->update(grid.cellRect(i).adjusted(-margin, -margin, margin, margin));
    }
    pumpThumbnails();
    if (missingVisibleThumbnails() == 0)
        Q_EMIT visibleThumbnailsComplete();
}
