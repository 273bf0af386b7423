#include "canvas/CanvasInput.h"

#include "canvas/Canvas.h"
#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "imaging/OrderHistory.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace {
// While dragging, the pointer this close to an edge scrolls the canvas.
constexpr int dragScrollMargin = 12;
} // namespace

CanvasInput::CanvasInput(Canvas &canvas)
    : m_canvas(canvas)
{ }

quint64 CanvasInput::idAt(int index) const
{
    return index >= 0 && index < m_canvas.pictureCount() ? m_canvas.idAt(index) : 0;
}

int CanvasInput::markedIndex() const
{
    for (int i = 0; m_markedId != 0 && i < m_canvas.pictureCount(); ++i) {
        if (m_canvas.idAt(i) == m_markedId)
            return i;
    }
    return -1;
}

void CanvasInput::setMarkedIndex(int index)
{
    m_markedId = idAt(index);
    m_canvas.redraw();
}

void CanvasInput::forget(quint64 id)
{
    if (id == 0 || id == m_markedId)
        m_markedId = 0;
    dropPress();
}

void CanvasInput::dropPress()
{
    m_pressIndex = -1;
    m_dragging = false;
}

void CanvasInput::pointAt(QPoint point)
{
    m_pointer = point;
    m_pointerInside = true;
}

bool CanvasInput::press(QMouseEvent *event)
{
    m_canvas.setFocus(Qt::MouseFocusReason); // for the keys that scroll
    const QPoint point = event->position().toPoint();
    const int index = m_canvas.hitTest(point);
    const Qt::MouseButton button = event->button();
    if (index >= 0 && (button == Qt::LeftButton || button == Qt::RightButton))
        m_canvas.setFocusIndex(index);
    if (button == Qt::LeftButton) {
        // Kept for a drag; a press alone does nothing, the release is the click.
        m_pressIndex = m_canvas.isSortEnabled() ? index : -1;
        m_pressPoint = point;
        m_dragging = false;
    }
    if (button != Qt::RightButton || !m_canvas.isSortEnabled())
        return false;
    if (m_canvas.pictures())
        openMenu(point);
    return true;
}

void CanvasInput::openMenu(QPoint point)
{
    const QPoint global = m_canvas.viewport()->mapToGlobal(point);
    if (markedIndex() < 0 || m_canvas.hitTest(point) < 0) {
        if (m_canvas.orderHistory())
            m_canvas.orderMenu()->popup(global);
        return;
    }
    m_menuPoint = point;
    // Shown without blocking: the step comes when an entry is chosen, and the target is the
    // picture under the point of the right click even if the pointer moves on.
    m_canvas.contextMenu()->popup(global);
}

void CanvasInput::move(QPoint point)
{
    pointAt(point);
    if (m_pressIndex >= 0 && !m_dragging
        && (m_pointer - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    showPathUnderPointer();
    if (m_dragging) {
        scrollWhileDragging();
        m_canvas.redraw(); // the marker follows the pointer
    }
}

void CanvasInput::scrollWhileDragging()
{
    QScrollBar *bar = m_canvas.verticalScrollBar();
    if (m_pointer.y() < dragScrollMargin)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (m_pointer.y() >= m_canvas.viewport()->height() - dragScrollMargin)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

bool CanvasInput::release(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (m_dragging) {
        finishDrag(event->position().toPoint());
        return true;
    }
    m_pressIndex = -1;
    if (!m_canvas.isSortEnabled() || !m_canvas.pictures())
        return false;
    click(event);
    return true;
}

void CanvasInput::click(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const int index = m_canvas.hitTest(point);
    if (index < 0)
        setMarkedIndex(-1);
    else if (markedIndex() < 0)
        setMarkedIndex(index);
    else
        moveMarked(point, event->modifiers());
    m_canvas.redraw();
}

void CanvasInput::finishDrag(QPoint point)
{
    const int from = m_pressIndex;
    dropPress();
    const int target = m_canvas.hitTest(point);
    // Released in a gap, outside or on itself, the drag is called off and nothing changes.
    if (m_canvas.isSortEnabled() && target >= 0 && target != from && from < m_canvas.pictureCount()
        && m_canvas.orderHistory()) {
        m_canvas.orderHistory()->moveBefore(from, target);
        m_markedId = 0;
    }
    m_canvas.redraw();
}

bool CanvasInput::doubleClick(QMouseEvent *event)
{
    const int index = m_canvas.hitTest(event->position().toPoint());
    if (event->button() != Qt::LeftButton || index < 0)
        return false;
    Q_EMIT m_canvas.activated(index);
    return true;
}

int CanvasInput::dropTarget() const
{
    if (!m_dragging || !m_pointerInside)
        return -1;
    const int target = m_canvas.hitTest(m_pointer);
    // Before itself or before the next picture, the dragged one stays where it is.
    if (target < 0 || target == m_pressIndex || target == m_pressIndex + 1)
        return -1;
    return target;
}

bool CanvasInput::moveMarked(QPoint point, Qt::KeyboardModifiers modifiers)
{
    const int marked = markedIndex();
    const int target = m_canvas.hitTest(point);
    OrderHistory *history = m_canvas.orderHistory();
    if (marked < 0 || target < 0)
        return false;
    if (history && modifiers & Qt::ShiftModifier) // Shift wins over Ctrl
        history->moveBefore(marked, target);
    else if (history && modifiers & Qt::ControlModifier)
        history->moveAfter(marked, target);
    else if (history)
        history->swap(marked, target);
    setMarkedIndex(-1);
    return true;
}

void CanvasInput::removeMarked()
{
    const int marked = markedIndex();
    // The list's signal brings the repaint and takes the mark away.
    if (marked >= 0 && m_canvas.orderHistory())
        m_canvas.orderHistory()->remove(marked);
}

void CanvasInput::moveFocused(int places)
{
    const int from = m_canvas.focusIndex();
    OrderHistory *history = m_canvas.orderHistory();
    if (!m_canvas.isSortEnabled() || !history || from < 0 || places == 0)
        return;
    const int to = qBound(0, from + places, m_canvas.pictureCount() - 1);
    // Before the picture now at its new place going back, after it going on: either way it
    // ends there, and every picture between moves one place towards where it came from.
    if (to == from || !(places < 0 ? history->moveBefore(from, to) : history->moveAfter(from, to)))
        return;
    m_canvas.m_focusIndex = to;
    m_canvas.scrollIntoView(to);
    m_canvas.redraw();
}

void CanvasInput::removeChosen()
{
    const int index = markedIndex() >= 0 ? markedIndex() : m_canvas.focusIndex();
    // The focus stays at the place, on the picture that moves up into it.
    if (m_canvas.isSortEnabled() && index >= 0 && m_canvas.orderHistory())
        m_canvas.orderHistory()->remove(index);
}

void CanvasInput::turnPicture(int quarters)
{
    OrderHistory *history = m_canvas.orderHistory();
    if (!m_canvas.isSortEnabled() || !history)
        return;
    int index = markedIndex();
    if (index < 0 && m_pointerInside)
        index = m_canvas.hitTest(m_pointer);
    if (index < 0)
        index = m_canvas.focusIndex();
    // The list's signal brings the repaint.
    history->turn(index, quarters);
}

bool CanvasInput::navigate(QKeyEvent *event)
{
    const int key = event->key();
    const bool navigation = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
            || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
            || key == Qt::Key_Home || key == Qt::Key_End;
    if (!navigation)
        return false; // Escape, Enter and the rest belong to the window
    // With Ctrl they are the steps' keys (see CanvasMenus), with anything else nothing.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        event->ignore();
        return true;
    }
    QScrollBar *bar = m_canvas.verticalScrollBar();
    const GridGeometry grid = m_canvas.grid();
    const int columns = qMax(1, grid.columnCount());
    const int count = m_canvas.pictureCount();
    // The first key without a focus shows it on the first picture in view.
    const bool placed = m_canvas.focusIndex() >= 0;
    const int focus = placed ? m_canvas.focusIndex() : grid.visibleRange().first;
    const int pageRows = qMax(1, bar->pageStep() / grid.pitch());
    switch (key) {
    case Qt::Key_Left:
        m_canvas.showPicture(placed ? focus - 1 : focus);
        break;
    case Qt::Key_Right:
        m_canvas.showPicture(placed ? focus + 1 : focus);
        break;
    case Qt::Key_Up:
        m_canvas.showPicture(placed && focus >= columns ? focus - columns : focus);
        break;
    case Qt::Key_Down: {
        // Into the last row's last picture from the row above it, never out of the last row.
        const bool rowBelow = focus / columns < (count - 1) / columns;
        m_canvas.showPicture(placed && rowBelow ? focus + columns : focus);
        break;
    }
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        m_canvas.showPicture(focus - pageRows * columns);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        m_canvas.showPicture(focus + pageRows * columns);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        m_canvas.showPicture(0);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        m_canvas.showPicture(count - 1);
        break;
    }
    event->accept();
    return true;
}

void CanvasInput::openFocused()
{
    const int marked = markedIndex();
    const int index = m_canvas.focusIndex() >= 0 ? m_canvas.focusIndex()
            : marked >= 0                        ? marked
                                                 : m_canvas.grid().visibleRange().first;
    if (index >= 0 && index < m_canvas.pictureCount())
        Q_EMIT m_canvas.activated(index);
}

void CanvasInput::showPathUnderPointer()
{
    if (!m_pointerInside)
        return;
    const int index = m_canvas.hitTest(m_pointer);
    const PictureEntry *entry = index >= 0 ? m_canvas.pictures()->at(index) : nullptr;
    Q_EMIT m_canvas.statusTextChanged(entry ? PictureList::numberText(index) + QStringLiteral(" · ")
                                                      + entry->m_path
                                            : QString());
}

void CanvasInput::showToolTip(QHelpEvent *event)
{
    const int index = m_canvas.hitTest(event->pos());
    const PictureEntry *entry = index >= 0 ? m_canvas.pictures()->at(index) : nullptr;
    const QString path = entry ? entry->m_listedPath : QString();
    if (path.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QString folder, name, ext;
    splitPath(path, folder, name, ext);
    const QString tip
            = PictureList::numberText(index) + QStringLiteral(" · ") + displayPath(name + ext);
    QToolTip::showText(event->globalPos(), tip, m_canvas.viewport(), m_canvas.cellRect(index));
}
