#include "Canvas.h"

#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "imaging/ImageOps.h"
#include "imaging/OrderHistory.h"
#include "imaging/PictureEntry.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace {

const QColor backgroundColour(220, 220, 220);
const QColor dropMarkerColour(0, 90, 255);
// Light enough for black text on the darkest photo, thin enough to let the photo show.
const QColor captionBandColour(255, 255, 255, 190);
// Thumbnails are made ahead for this many screens above and below the one in view.
constexpr int prefetchPages = 2;
// While dragging, the pointer this close to an edge scrolls the canvas.
constexpr int dragScrollMargin = 12;

struct MenuEntry
{
    const char *text; // null for a separator
    const char *prompt;
};

constexpr MenuEntry menuEntries[] = {
        {"Vertauschen", "Das markierte Bild mit dem Bild unter dem Mauszeiger vertauschen"},
        {"Davor verschieben\tShift",
         "Das markierte Bild vor dem Bild unter dem Mauszeiger verschieben"},
        {"Danach verschieben\tStrg",
         "Das markierte Bild nach dem Bild unter dem Mauszeiger verschieben"},
        {nullptr, nullptr},
        {"Markiertes Bild entfernen", "Das markierte Bild aus der Anzeige entfernen"},
};

// The order menu: undo and redo first (their texts name the step), then the orders.
constexpr MenuEntry orderMenuEntries[] = {
        {"Rückgängig", "Den letzten Schritt der Reihenfolge zurücknehmen (Strg+Z)"},
        {"Wiederherstellen", "Den zurückgenommenen Schritt wiederholen (Strg+Umschalt+Z, Strg+Y)"},
        {nullptr, nullptr},
        {"Nach Aufnahmezeit ordnen",
         "Die Bilder nach der Aufnahmezeit ordnen (EXIF, sonst Änderungszeit der Datei)"},
        {"Nach Namen ordnen", "Die Bilder logisch nach ihren Namen ordnen (img2 vor img10)"},
        {"Reihenfolge zurücksetzen", "Die Bilder in die Reihenfolge des Einlesens zurückstellen"},
};

} // namespace

Canvas::Canvas(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_thumbnails(QSize(100 - 2 * 2, 100 - 2 * 2))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(rowPitch());
    verticalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setEnabled(false);
    verticalScrollBar()->installEventFilter(this);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_thumbnails, &ThumbnailMaker::thumbnailReady, this, &Canvas::showThumbnail);
    connect(&m_thumbnails, &ThumbnailMaker::previewMissing, this, &Canvas::pumpThumbnails);
    createContextMenu();
    createOrderMenu();
}

Canvas::~Canvas()
{
    m_thumbnails.forgetAll();
}

void Canvas::setPictures(PictureList *pictures)
{
    if (m_pictures)
        m_pictures->disconnect(this);
    m_thumbnails.forgetAll();
    m_pictures = pictures;
    m_thumbnails.setPictures(pictures);
    dropPress();
    if (pictures) {
        connect(pictures, &PictureList::appended, this, &Canvas::redraw);
        connect(pictures, &PictureList::orderChanged, this, [this] {
            dropPress();
            redraw();
        });
        connect(pictures, &PictureList::removed, this,
                [this](int, quint64 id) { dropPicture(id); });
        connect(pictures, &PictureList::cleared, this, &Canvas::dropAllPictures);
        connect(pictures, &PictureList::inserted, this, [this] {
            dropPress();
            redraw();
        });
    }
    redraw();
}

void Canvas::setOrderHistory(OrderHistory *history)
{
    m_history = history;
}

bool Canvas::swapPictures(int i, int j)
{
    return m_history ? m_history->swap(i, j) : m_pictures->swap(i, j);
}

bool Canvas::movePictureBefore(int from, int target)
{
    return m_history ? m_history->moveBefore(from, target) : m_pictures->moveBefore(from, target);
}

bool Canvas::movePictureAfter(int from, int target)
{
    return m_history ? m_history->moveAfter(from, target) : m_pictures->moveAfter(from, target);
}

quint64 Canvas::idAt(int index) const
{
    const PictureEntry *entry = m_pictures->at(index);
    return entry ? entry->id() : 0;
}

void Canvas::dropPress()
{
    // A press or a drag under way named a picture by its place, which now holds another.
    m_pressIndex = -1;
    m_dragging = false;
}

void Canvas::dropPicture(quint64 id)
{
    m_thumbnails.forget(id);
    dropPress();
    redraw();
}

void Canvas::dropAllPictures()
{
    // Thumbnails still being made for the old entries are dropped.
    m_thumbnails.forgetAll();
    dropPress();
    redraw();
}

void Canvas::createContextMenu()
{
    m_contextMenu = new QMenu(this);
    for (const MenuEntry &entry : menuEntries) {
        if (!entry.text) {
            m_contextMenu->addSeparator();
            continue;
        }
        QAction *action = m_contextMenu->addAction(QString::fromUtf8(entry.text));
        action->setStatusTip(QString::fromUtf8(entry.prompt));
    }
    const QList<QAction *> actions = m_contextMenu->actions();
    connect(actions.at(0), &QAction::triggered, this, &Canvas::swapMarked);
    connect(actions.at(1), &QAction::triggered, this, &Canvas::moveMarkedBefore);
    connect(actions.at(2), &QAction::triggered, this, &Canvas::moveMarkedAfter);
    connect(actions.at(4), &QAction::triggered, this, &Canvas::removeMarked);
    // The status bar explains the entry under the pointer while the menu is open.
    connect(m_contextMenu, &QMenu::hovered, this,
            [this](QAction *action) { Q_EMIT statusTextChanged(action->statusTip()); });
    connect(m_contextMenu, &QMenu::aboutToHide, this,
            [this] { Q_EMIT statusTextChanged(QString()); });
}

void Canvas::createOrderMenu()
{
    m_orderMenu = new QMenu(this);
    for (const MenuEntry &entry : orderMenuEntries) {
        if (!entry.text) {
            m_orderMenu->addSeparator();
            continue;
        }
        QAction *action = m_orderMenu->addAction(QString::fromUtf8(entry.text));
        action->setStatusTip(QString::fromUtf8(entry.prompt));
    }
    const QList<QAction *> actions = m_orderMenu->actions();
    connect(actions.at(0), &QAction::triggered, this, [this] {
        if (m_history)
            m_history->undo();
    });
    connect(actions.at(1), &QAction::triggered, this, [this] {
        if (m_history)
            m_history->redo();
    });
    connect(actions.at(3), &QAction::triggered, this, [this] {
        if (m_history)
            m_history->sortByTime();
    });
    connect(actions.at(4), &QAction::triggered, this, [this] {
        if (m_history)
            m_history->sortByName();
    });
    connect(actions.at(5), &QAction::triggered, this, [this] {
        if (m_history)
            m_history->resetOrder();
    });
    connect(m_orderMenu, &QMenu::aboutToShow, this, &Canvas::updateOrderMenu);
    connect(m_orderMenu, &QMenu::hovered, this,
            [this](QAction *action) { Q_EMIT statusTextChanged(action->statusTip()); });
    connect(m_orderMenu, &QMenu::aboutToHide, this,
            [this] { Q_EMIT statusTextChanged(QString()); });
}

void Canvas::updateOrderMenu()
{
    const QList<QAction *> actions = m_orderMenu->actions();
    const QUndoStack *stack = m_history ? &m_history->stack() : nullptr;
    const bool canUndo = stack && stack->canUndo();
    const bool canRedo = stack && stack->canRedo();
    actions.at(0)->setText(canUndo ? QStringLiteral("Rückgängig: %1").arg(stack->undoText())
                                   : QStringLiteral("Rückgängig"));
    actions.at(0)->setEnabled(canUndo);
    actions.at(1)->setText(canRedo ? QStringLiteral("Wiederherstellen: %1").arg(stack->redoText())
                                   : QStringLiteral("Wiederherstellen"));
    actions.at(1)->setEnabled(canRedo);
    for (int i = 3; i < actions.size(); ++i)
        actions.at(i)->setEnabled(pictureCount() > 0);
}

// ---------------------------------------------------------------- geometry

int Canvas::barWidth() const
{
    return verticalScrollBar()->width(); // the bar is always there
}

int Canvas::columnCount() const
{
    // The viewport is the client area less the bar.
    return viewport()->width() / columnPitch();
}

QRect Canvas::visibleArea() const
{
    return viewport()->rect();
}

int Canvas::scrollOffset() const
{
    return verticalScrollBar()->value();
}

QRect Canvas::cellRect(int index) const
{
    // Without a single column the grid has no shape; every picture then goes to the one
    // column there would be, so nothing divides by zero.
    const int columns = qMax(1, columnCount());
    const int row = index / columns;
    const int column = index - row * columns;
    return QRect(column * columnPitch(), row * rowPitch() - scrollOffset(), m_cellWidth,
                 m_cellHeight);
}

void Canvas::showPicture(int index)
{
    const QRect cell = cellRect(index);
    QScrollBar *bar = verticalScrollBar();
    if (cell.top() < 0)
        bar->setValue(bar->value() + cell.top());
    else if (cell.bottom() >= viewport()->height())
        bar->setValue(bar->value() + cell.bottom() + 1 - viewport()->height());
}

int Canvas::hitTest(QPoint point) const
{
    const QRect visible = visibleArea();
    for (int i = 0; i < pictureCount(); ++i) {
        const QRect cell = cellRect(i);
        if (cell.intersects(visible) && cell.contains(point))
            return i;
    }
    return -1;
}

void Canvas::visibleRange(int *first, int *last) const
{
    const int columns = qMax(1, columnCount());
    const int offset = scrollOffset();
    *first = qMin(pictureCount(), offset / rowPitch() * columns);
    const int lastRow = (offset + qMax(0, viewport()->height() - 1)) / rowPitch();
    *last = qMin(pictureCount() - 1, (lastRow + 1) * columns - 1);
}

// ---------------------------------------------------------------- scrolling

void Canvas::updateScrollRange()
{
    const int columns = columnCount();
    if (columns == 0)
        return;
    const int clientHeight = viewport()->height();
    const int rows = (pictureCount() + columns - 1) / columns;
    const int contentHeight = rows * rowPitch();
    const int excess = qMax(0, contentHeight - clientHeight);
    const int page = clientHeight / rowPitch() * rowPitch();
    QScrollBar *bar = verticalScrollBar();
    // The Windows bar allows positions up to maximum - (page - 1) with maximum = excess +
    // page, one pixel past the content; the same numbers keep the views alike. Without
    // excess there is nothing to scroll at all.
    bar->setPageStep(qMax(1, page));
    bar->setRange(0, excess > 0 ? excess + 1 : 0);
    bar->setValue(0);
    bar->setEnabled(excess > 0);
}

void Canvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    redraw();
}

void Canvas::scrollContentsBy(int, int dy)
{
    // Moves the pixels already drawn and paints only the strip that comes into view.
    viewport()->scroll(0, dy);
    // Another picture lies under the pointer now, though the pointer did not move.
    showPathUnderPointer();
}

void Canvas::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Down:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    case Qt::Key_Space: {
        int first = 0;
        int last = -1;
        visibleRange(&first, &last);
        const int marked = m_pictures ? m_pictures->markedIndex() : -1;
        if (marked >= 0 || first <= last)
            Q_EMIT activated(marked >= 0 ? marked : first);
        break;
    }
    default:
        // Escape, Enter and the rest belong to the window.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Canvas::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    const int delta = event->angleDelta().y(); // 120 a notch, which scrolls 120 pixels
    if (delta != 0)
        bar->setValue(bar->value() - delta);
    event->accept();
    redraw();
}

bool Canvas::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        m_pointer = static_cast<QWheelEvent *>(event)->position().toPoint();
        m_pointerInside = true;
        break;
    case QEvent::Leave:
        m_pointerInside = false;
        break;
    case QEvent::ToolTip:
        showToolTip(static_cast<QHelpEvent *>(event));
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
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void Canvas::showToolTip(QHelpEvent *event)
{
    // The whole name, which the caption may have to shorten.
    const int index = hitTest(event->pos());
    const PictureEntry *record = index >= 0 ? m_pictures->at(index) : nullptr;
    const QString path = record ? record->m_listedPath : QString();
    if (path.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QString dir, name, ext;
    splitPath(path, dir, name, ext);
    QToolTip::showText(event->globalPos(), displayPath(name + ext), viewport(), cellRect(index));
}

// ---------------------------------------------------------------- painting

void Canvas::redraw()
{
    viewport()->update();
}

void Canvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), backgroundColour);
    const QRect visible = visibleArea();
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    for (int i = first; i <= last; ++i) {
        if (cellRect(i).intersects(visible) && cellRect(i).intersects(event->rect()))
            drawCell(painter, i);
    }
    drawDropMarker(painter);
    painter.end();
    // Started after the paint, so the user sees the frames before any decoding begins.
    QTimer::singleShot(0, this, &Canvas::pumpThumbnails);
}

void Canvas::drawCell(QPainter &painter, int index)
{
    PictureEntry *record = m_pictures->at(index);
    const QRect cell = cellRect(index);
    const int inset = m_frameWidth - 1;
    const QRect box = cell.adjusted(inset, inset, -inset, -inset);
    QRect picture;
    if (record && !record->m_thumbnail.isNull() && fitRect(*record, box, 0, &picture)) {
        painter.drawImage(picture, record->m_thumbnail);
        m_thumbnails.shown(*record);
    }
    const bool marked = record && record->m_marked;
    painter.setPen(QPen(marked ? QColor(255, 0, 0) : QColor(0, 0, 0), m_frameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(cell));
    if (m_drawFileNames && record)
        drawCaption(painter, *record, cell);
    if (m_sortEnabled)
        drawNumber(painter, index, cell);
}

void Canvas::drawNumber(QPainter &painter, int index, const QRect &cell)
{
    // The number the picture's outputs carry (big0, big1, ...): black on a light band in the
    // top left corner, readable on dark and light photos alike.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QString text = QString::number(index);
    const int inset = m_frameWidth;
    const QRect band(cell.x() + inset, cell.y() + inset, metrics.horizontalAdvance(text) + 6,
                     metrics.height());
    painter.fillRect(band, captionBandColour);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(band, Qt::AlignCenter, text);
}

QString Canvas::captionText(const QString &path, const QFontMetrics &metrics, int width)
{
    QString dir, name, ext;
    splitPath(path, dir, name, ext);
    // The middle goes: the start names the series, the end the number and the type.
    return metrics.elidedText(displayPath(name + ext), Qt::ElideMiddle, width);
}

void Canvas::drawCaption(QPainter &painter, const PictureEntry &record, const QRect &cell)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int margin = m_frameWidth + 2;
    const QString text = captionText(record.m_path, metrics, cell.width() - 2 * margin);
    if (text.isEmpty())
        return;
    const QRectF layout(cell.x(), cell.y() + cell.height() - 24.0, cell.width(), 24.0);
    QRectF band(0, 0, metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
    band.moveCenter(layout.center());
    painter.fillRect(band, captionBandColour);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(layout, Qt::AlignCenter, text);
}

void Canvas::drawDropMarker(QPainter &painter)
{
    const int target = dropTarget();
    if (target < 0)
        return;
    // A bar in the gap before the picture the dragged one will stand before.
    const QRect cell = cellRect(target);
    painter.fillRect(QRect(qMax(0, cell.left() - 4), cell.top() - 2, 3, cell.height() + 4),
                     dropMarkerColour);
}

// ---------------------------------------------------------------- thumbnails

bool Canvas::wantsThumbnail(int index) const
{
    const PictureEntry *record = m_pictures->at(index);
    return record && record->hasImage()
            && (record->m_thumbnail.isNull() || m_thumbnails.showsPreview(record->id()))
            && !m_thumbnails.isBusyOrFailed(record->id());
}

void Canvas::prefetchRange(int *first, int *last) const
{
    int visibleFirst = 0;
    int visibleLast = -1;
    visibleRange(&visibleFirst, &visibleLast);
    const int margin = prefetchPages * qMax(1, visibleLast - visibleFirst + 1);
    *first = qMax(0, visibleFirst - margin);
    *last = qMin(pictureCount() - 1, visibleLast + margin);
}

int Canvas::nextWantedThumbnail() const
{
    // The cells in view first, then those below them, then those above, each side up to a
    // few pages: the thumbnails of a long list do not all fit in memory.
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    int prefetchFirst = 0;
    int prefetchLast = -1;
    prefetchRange(&prefetchFirst, &prefetchLast);
    bool previewsUnderWay = false;
    for (int i = first; i <= last; ++i) {
        if (wantsThumbnail(i))
            return i;
        previewsUnderWay = previewsUnderWay || m_thumbnails.makesPreview(idAt(i));
    }
    // Cells out of view wait until those in view have their previews, so that no thumbnail
    // out of view gets ahead of one in view.
    if (previewsUnderWay)
        return -1;
    for (int i = last + 1; i <= prefetchLast; ++i) {
        if (wantsThumbnail(i))
            return i;
    }
    for (int i = qMin(first, pictureCount()) - 1; i >= prefetchFirst; --i) {
        if (wantsThumbnail(i))
            return i;
    }
    return -1;
}

void Canvas::pumpThumbnails()
{
    // The previews of the cells in view, before any thumbnail: the screen fills at once.
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    for (int i = first; i <= last; ++i) {
        const PictureEntry *record = m_pictures->at(i);
        if (record && m_thumbnails.wantsPreview(*record))
            m_thumbnails.startPreview(*record);
    }
    for (int slots = m_thumbnails.freeSlots(); slots > 0; --slots) {
        const int index = nextWantedThumbnail();
        if (index < 0)
            break;
        m_thumbnails.start(*m_pictures->at(index));
    }
    int prefetchFirst = 0;
    int prefetchLast = -1;
    prefetchRange(&prefetchFirst, &prefetchLast);
    m_thumbnails.trimMemory(prefetchLast - prefetchFirst + 1);
}

int Canvas::missingVisibleThumbnails() const
{
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    int missing = 0;
    for (int i = first; i <= last; ++i) {
        const PictureEntry *record = m_pictures->at(i);
        if (record && record->hasImage()
            && (record->m_thumbnail.isNull() || m_thumbnails.showsPreview(record->id()))
            && !m_thumbnails.isFailed(record->id()))
            ++missing;
    }
    return missing;
}

int Canvas::blankVisibleCells() const
{
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    int blank = 0;
    for (int i = first; i <= last; ++i) {
        const PictureEntry *record = m_pictures->at(i);
        if (record && record->hasImage() && record->m_thumbnail.isNull()
            && !m_thumbnails.isFailed(record->id()))
            ++blank;
    }
    return blank;
}

void Canvas::showThumbnail(quint64 id)
{
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    for (int i = first; i <= last; ++i) {
        if (idAt(i) == id)
            viewport()->update(cellRect(i).adjusted(-2, -2, 2, 2));
    }
    pumpThumbnails();
    if (missingVisibleThumbnails() == 0)
        Q_EMIT visibleThumbnailsComplete();
}

// ---------------------------------------------------------------- mouse

void Canvas::showPathUnderPointer()
{
    if (!m_pointerInside)
        return;
    const int index = hitTest(m_pointer);
    const PictureEntry *record = index >= 0 ? m_pictures->at(index) : nullptr;
    Q_EMIT statusTextChanged(record ? record->m_path : QString());
}

int Canvas::dropTarget() const
{
    if (!m_dragging || !m_pointerInside)
        return -1;
    const int target = hitTest(m_pointer);
    // Before itself or before the next picture, the dragged one stays where it is.
    if (target < 0 || target == m_pressIndex || target == m_pressIndex + 1)
        return -1;
    return target;
}

void Canvas::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->position().toPoint();
    m_pointerInside = true;
    if (m_pressIndex >= 0 && !m_dragging
        && (m_pointer - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    showPathUnderPointer();
    if (m_dragging) {
        QScrollBar *bar = verticalScrollBar();
        if (m_pointer.y() < dragScrollMargin)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (m_pointer.y() >= viewport()->height() - dragScrollMargin)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        redraw(); // the marker follows the pointer
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void Canvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        finishDrag(event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_pressIndex = -1;
    Click(event);
}

void Canvas::Click(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_sortEnabled || !m_pictures) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int index = hitTest(point);
    if (index < 0)
        m_pictures->markOnly(-1);
    else if (m_pictures->markedIndex() < 0)
        m_pictures->markOnly(index);
    else
        moveMarked(point, event->modifiers(), false);
    redraw();
}

void Canvas::finishDrag(QPoint point)
{
    const int from = m_pressIndex;
    dropPress();
    const int target = hitTest(point);
    // Released in a gap, outside or on itself, the drag is called off and nothing changes.
    if (m_sortEnabled && target >= 0 && target != from && from < pictureCount()) {
        movePictureBefore(from, target);
        m_pictures->markOnly(-1);
    }
    redraw();
}

void Canvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason); // for the keys that scroll
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Kept for a drag; a press alone does nothing, the release is the click.
        m_pressIndex = m_sortEnabled ? hitTest(point) : -1;
        m_pressPoint = point;
        m_dragging = false;
    }
    if (event->button() != Qt::RightButton || !m_sortEnabled) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (!m_pictures)
        return;
    if (m_pictures->markedIndex() < 0 || hitTest(point) < 0) {
        if (m_history)
            m_orderMenu->popup(viewport()->mapToGlobal(point));
        return;
    }
    m_contextMenuPoint = point;
    // Shown without blocking: the command arrives when an entry is chosen, and the target
    // is the picture under the point of the right click even if the pointer moves on.
    m_contextMenu->popup(viewport()->mapToGlobal(point));
}

void Canvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = hitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0)
        Q_EMIT activated(index);
    else
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void Canvas::contextMenuEvent(QContextMenuEvent *event)
{
    // The canvas has its own menu (shown on the press); the window's must not open over it.
    event->accept();
}

// ---------------------------------------------------------------- reordering

bool Canvas::moveMarked(QPoint point, Qt::KeyboardModifiers flags, bool repaintNow)
{
    const int marked = m_pictures ? m_pictures->markedIndex() : -1;
    if (marked < 0)
        return false;
    const int target = hitTest(point);
    if (target < 0)
        return false;
    if (flags & Qt::ShiftModifier) // Shift wins over Ctrl
        movePictureBefore(marked, target);
    else if (flags & Qt::ControlModifier)
        movePictureAfter(marked, target);
    else
        swapPictures(marked, target);
    m_pictures->markOnly(-1);
    if (repaintNow)
        redraw();
    return true;
}

void Canvas::swapMarked()
{
    const int marked = m_pictures ? m_pictures->markedIndex() : -1;
    const int target = hitTest(m_contextMenuPoint);
    if (marked < 0 || target < 0)
        return;
    swapPictures(marked, target);
    m_pictures->markOnly(-1);
    redraw();
}

void Canvas::moveMarkedBefore()
{
    moveMarked(m_contextMenuPoint, Qt::ShiftModifier, true);
}

void Canvas::moveMarkedAfter()
{
    moveMarked(m_contextMenuPoint, Qt::ControlModifier, true);
}

void Canvas::removeMarked()
{
    const int marked = m_pictures ? m_pictures->markedIndex() : -1;
    if (marked < 0)
        return;
    // The list's signal brings the repaint.
    if (m_history)
        m_history->remove(marked);
    else
        m_pictures->remove(marked);
}
