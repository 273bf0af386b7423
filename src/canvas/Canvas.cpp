#include "Canvas.h"

#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "imaging/ImageOps.h"
#include "imaging/OrderHistory.h"
#include "imaging/PictureEntry.h"

#include <QAction>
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
// Blue, so the focus never reads as the red of the mark or the black of a plain frame.
const QColor focusColour(0, 90, 255);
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

// The steps that have a key, in the order the menus show them after their own entries.
struct KeyEntry
{
    const char *text; // the key after the tab, as the menus show it
    const char *prompt;
    QKeySequence keys;
    QKeySequence otherKeys;
};

const KeyEntry keyEntries[] = {
        {"Nach links verschieben\tStrg+Links",
         "Das Bild mit dem Fokus einen Platz nach vorn",
         QKeySequence(Qt::CTRL | Qt::Key_Left),
         {}},
        {"Nach rechts verschieben\tStrg+Rechts",
         "Das Bild mit dem Fokus einen Platz nach hinten",
         QKeySequence(Qt::CTRL | Qt::Key_Right),
         {}},
        {"Eine Reihe nach oben\tStrg+Hoch",
         "Das Bild mit dem Fokus eine Reihe nach vorn",
         QKeySequence(Qt::CTRL | Qt::Key_Up),
         {}},
        {"Eine Reihe nach unten\tStrg+Runter",
         "Das Bild mit dem Fokus eine Reihe nach hinten",
         QKeySequence(Qt::CTRL | Qt::Key_Down),
         {}},
        {"Bild entfernen\tEntf",
         "Das Bild mit dem Fokus aus der Anzeige entfernen",
         QKeySequence(Qt::Key_Delete),
         {}},
        {"Größere Bilder\tStrg++", "Die Bilder größer zeigen (auch Strg+Mausrad)",
         QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        {"Kleinere Bilder\tStrg+-",
         "Die Bilder kleiner zeigen (auch Strg+Mausrad)",
         QKeySequence(Qt::CTRL | Qt::Key_Minus),
         {}},
        {"Normale Bildgröße\tStrg+0",
         "Die Bilder in der ursprünglichen Größe zeigen",
         QKeySequence(Qt::CTRL | Qt::Key_0),
         {}},
        {"Groß anzeigen\tLeertaste",
         "Das Bild mit dem Fokus so groß wie das Fenster zeigen (auch Doppelklick)",
         QKeySequence(Qt::Key_Space),
         {}},
};

// The angle of one notch of a common wheel; finer wheels add up to it.
constexpr int wheelNotch = 120;

} // namespace

Canvas::Canvas(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_thumbnails(QSize(defaultCellSize - 2 * 2, defaultCellSize - 2 * 2))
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
    createKeyActions();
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
    m_focusIndex = -1;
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
    m_focusIndex = -1;
    dropPress();
    redraw();
}

void Canvas::createKeyActions()
{
    for (const KeyEntry &entry : keyEntries) {
        auto *action = new QAction(QString::fromUtf8(entry.text), this);
        action->setStatusTip(QString::fromUtf8(entry.prompt));
        QList<QKeySequence> keys {entry.keys};
        if (!entry.otherKeys.isEmpty())
            keys.append(entry.otherKeys);
        action->setShortcuts(keys);
        // Only while the canvas has the focus: Delete in a text field stays the field's.
        action->setShortcutContext(Qt::WidgetShortcut);
        addAction(action);
        m_keyActions.append(action);
    }
    connect(m_keyActions.at(0), &QAction::triggered, this, [this] { moveFocusedPicture(-1); });
    connect(m_keyActions.at(1), &QAction::triggered, this, [this] { moveFocusedPicture(1); });
    connect(m_keyActions.at(2), &QAction::triggered, this,
            [this] { moveFocusedPicture(-qMax(1, columnCount())); });
    connect(m_keyActions.at(3), &QAction::triggered, this,
            [this] { moveFocusedPicture(qMax(1, columnCount())); });
    connect(m_keyActions.at(4), &QAction::triggered, this, &Canvas::removeFocusedPicture);
    connect(m_keyActions.at(5), &QAction::triggered, this, &Canvas::zoomIn);
    connect(m_keyActions.at(6), &QAction::triggered, this, &Canvas::zoomOut);
    connect(m_keyActions.at(7), &QAction::triggered, this, &Canvas::resetZoom);
    connect(m_keyActions.at(8), &QAction::triggered, this, &Canvas::openFocusedPicture);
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
    m_contextMenu->addSeparator();
    m_contextMenu->addActions(m_keyActions);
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
    m_orderMenu->addSeparator();
    m_orderMenu->addActions(m_keyActions);
    for (QMenu *menu : {m_contextMenu, m_orderMenu}) {
        connect(menu, &QMenu::aboutToShow, this, &Canvas::updateOrderMenu);
        // Disabled only for the menu's sake: the keys check for themselves what they can do.
        connect(menu, &QMenu::aboutToHide, this, [this] {
            for (QAction *action : std::as_const(m_keyActions))
                action->setEnabled(true);
        });
    }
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
    for (int i = 3; i < 6; ++i)
        actions.at(i)->setEnabled(pictureCount() > 0);
    const bool movable = m_sortEnabled && focusIndex() >= 0;
    for (int i = 0; i < 5; ++i)
        m_keyActions.at(i)->setEnabled(movable);
    const QList<int> sizes = cellSizes();
    m_keyActions.at(5)->setEnabled(m_cellSize < sizes.last());
    m_keyActions.at(6)->setEnabled(m_cellSize > sizes.first());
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
    return QRect(column * columnPitch(), row * rowPitch() - scrollOffset(), m_cellSize, m_cellSize);
}

void Canvas::showPicture(int index)
{
    moveFocus(index);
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
    if (columnCount() == 0)
        return;
    setScrollRange();
    verticalScrollBar()->setValue(0);
}

void Canvas::setScrollRange()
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
    bar->setSingleStep(rowPitch());
    bar->setPageStep(qMax(1, page));
    bar->setRange(0, excess > 0 ? excess + 1 : 0);
    bar->setEnabled(excess > 0);
}

void Canvas::scrollIntoView(int index)
{
    const QRect cell = cellRect(index);
    QScrollBar *bar = verticalScrollBar();
    if (cell.top() < 0)
        bar->setValue(bar->value() + cell.top());
    else if (cell.bottom() >= viewport()->height()) // the top wins for a cell taller than the view
        bar->setValue(bar->value() + qMin(cell.top(), cell.bottom() - viewport()->height() + 1));
}

// ---------------------------------------------------------------- zoom

void Canvas::setCellSize(int size)
{
    const QList<int> sizes = cellSizes();
    int nearest = sizes.first();
    for (const int candidate : sizes) {
        if (qAbs(candidate - size) < qAbs(nearest - size))
            nearest = candidate;
    }
    if (nearest == m_cellSize)
        return;
    // The picture the user looks at stays in view, about where it was.
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    const int focus = focusIndex();
    const int anchor = focus >= first && focus <= last ? focus : first;
    const int anchorTop = anchor < pictureCount() ? cellRect(anchor).top() : 0;
    m_cellSize = nearest;
    setScrollRange();
    if (anchor < pictureCount()) {
        const int row = anchor / qMax(1, columnCount());
        const int top = qBound(0, anchorTop, qMax(0, viewport()->height() - m_cellSize));
        verticalScrollBar()->setValue(row * rowPitch() - top);
    }
    m_thumbnails.setBox(thumbnailBox(), devicePixelRatioF());
    redraw();
    showPathUnderPointer();
    Q_EMIT cellSizeChanged(m_cellSize);
}

QSize Canvas::thumbnailBox() const
{
    // The picture is drawn inside the frame's outer part, in as many pixels as the screen has.
    const int inset = frameWidth() - 1;
    const int side = qRound((m_cellSize - 2 * inset) * devicePixelRatioF());
    return QSize(side, side);
}

void Canvas::zoomIn()
{
    for (const int size : cellSizes()) {
        if (size > m_cellSize) {
            setCellSize(size);
            return;
        }
    }
}

void Canvas::zoomOut()
{
    const QList<int> sizes = cellSizes();
    for (auto size = sizes.crbegin(); size != sizes.crend(); ++size) {
        if (*size < m_cellSize) {
            setCellSize(*size);
            return;
        }
    }
}

void Canvas::resetZoom()
{
    setCellSize(defaultCellSize);
}

// ---------------------------------------------------------------- keyboard focus

int Canvas::focusIndex() const
{
    return m_focusIndex < 0 || pictureCount() == 0 ? -1 : qMin(m_focusIndex, pictureCount() - 1);
}

void Canvas::setFocusIndex(int index)
{
    m_focusIndex = pictureCount() > 0 ? qBound(0, index, pictureCount() - 1) : -1;
    redraw();
}

void Canvas::moveFocus(int index)
{
    setFocusIndex(index);
    if (m_focusIndex >= 0)
        scrollIntoView(m_focusIndex);
}

void Canvas::moveFocusedPicture(int places)
{
    const int from = focusIndex();
    if (!m_sortEnabled || from < 0 || places == 0)
        return;
    const int to = qBound(0, from + places, pictureCount() - 1);
    // Before the picture now at its new place going back, after it going on: either way it
    // ends there, and every picture between moves one place towards where it came from.
    if (to == from || !(places < 0 ? movePictureBefore(from, to) : movePictureAfter(from, to)))
        return;
    m_focusIndex = to;
    scrollIntoView(to);
    redraw();
}

void Canvas::removeFocusedPicture()
{
    const int index = focusIndex();
    if (!m_sortEnabled || index < 0)
        return;
    // The focus stays at the place, on the picture that moves up into it.
    if (m_history)
        m_history->remove(index);
    else
        m_pictures->remove(index);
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
    const int key = event->key();
    const bool navigation = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
            || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
            || key == Qt::Key_Home || key == Qt::Key_End;
    if (!navigation) {
        // Escape, Enter and the rest belong to the window.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // With Ctrl they are the steps' keys (see createKeyActions), with nothing else anything.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        event->ignore();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int columns = qMax(1, columnCount());
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    // The first key without a focus shows it on the first picture in view.
    const int focus = focusIndex() >= 0 ? focusIndex() : first;
    const bool placed = focusIndex() >= 0;
    const int pageRows = qMax(1, bar->pageStep() / rowPitch());
    switch (key) {
    case Qt::Key_Left:
        moveFocus(placed ? focus - 1 : focus);
        break;
    case Qt::Key_Right:
        moveFocus(placed ? focus + 1 : focus);
        break;
    case Qt::Key_Up:
        moveFocus(placed && focus >= columns ? focus - columns : focus);
        break;
    case Qt::Key_Down: {
        // Into the last row's last picture from the row above it, never out of the last row.
        const bool rowBelow = focus / columns < (pictureCount() - 1) / columns;
        moveFocus(placed && rowBelow ? focus + columns : focus);
        break;
    }
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        moveFocus(focus - pageRows * columns);
        break;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        moveFocus(focus + pageRows * columns);
        break;
    case Qt::Key_Home:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        moveFocus(0);
        break;
    case Qt::Key_End:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        moveFocus(pictureCount() - 1);
        break;
    }
    event->accept();
}

// Space opens the picture the keyboard is on, else the marked one, else the first in view.
void Canvas::openFocusedPicture()
{
    int first = 0;
    int last = -1;
    visibleRange(&first, &last);
    const int marked = m_pictures ? m_pictures->markedIndex() : -1;
    const int index = focusIndex() >= 0 ? focusIndex() : marked >= 0 ? marked : first;
    if (index >= 0 && index < pictureCount())
        Q_EMIT activated(index);
}

void Canvas::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Away from the user makes the pictures larger, as in every viewer.
        m_zoomAngle += event->angleDelta().y();
        for (; m_zoomAngle >= wheelNotch; m_zoomAngle -= wheelNotch)
            zoomIn();
        for (; m_zoomAngle <= -wheelNotch; m_zoomAngle += wheelNotch)
            zoomOut();
        event->accept();
        return;
    }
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
    const int inset = frameWidth() - 1;
    const QRect box = cell.adjusted(inset, inset, -inset, -inset);
    QRect picture;
    if (record && !record->m_thumbnail.isNull() && fitRect(*record, box, 0, &picture)) {
        painter.drawImage(picture, record->m_thumbnail);
        m_thumbnails.shown(*record);
    }
    const bool marked = record && record->m_marked;
    painter.setPen(QPen(marked ? QColor(255, 0, 0) : QColor(0, 0, 0), frameWidth()));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(cell));
    if (index == focusIndex() && hasFocus())
        drawFocus(painter, cell);
    if (m_drawFileNames && record)
        drawCaption(painter, *record, cell);
    if (m_sortEnabled)
        drawNumber(painter, index, cell);
}

void Canvas::drawFocus(QPainter &painter, const QRect &cell)
{
    // Inside the frame, so that a marked picture shows its red and the focus at once.
    const int width = qMax(2, scaled(2));
    const qreal inset = frameWidth() / 2.0 + width / 2.0;
    painter.setPen(QPen(focusColour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(cell).adjusted(inset, inset, -inset, -inset));
}

void Canvas::drawNumber(QPainter &painter, int index, const QRect &cell)
{
    // The number the picture's outputs carry (big0, big1, ...): black on a light band in the
    // top left corner, readable on dark and light photos alike.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(scaled(11));
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QString text = QString::number(index);
    const int inset = frameWidth();
    const QRect band(cell.x() + inset, cell.y() + inset,
                     metrics.horizontalAdvance(text) + scaled(6), metrics.height());
    painter.fillRect(band, captionBandColour);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(band, Qt::AlignCenter, text);
}

QString Canvas::captionText(const QString &path, const QFontMetrics &metrics, int width)
{
    QString dir, name, ext;
    splitPath(path, dir, name, ext);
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

void Canvas::drawCaption(QPainter &painter, const PictureEntry &record, const QRect &cell)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(scaled(12));
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int margin = frameWidth() + scaled(2);
    const QString text = captionText(record.m_path, metrics, cell.width() - 2 * margin);
    if (text.isEmpty())
        return;
    const qreal height = scaled(24);
    const QRectF layout(cell.x(), cell.y() + cell.height() - height, cell.width(), height);
    QRectF band(0, 0, metrics.horizontalAdvance(text) + scaled(6), metrics.height() + scaled(2));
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
    painter.fillRect(QRect(qMax(0, cell.left() - scaled(4)), cell.top() - scaled(2), scaled(3),
                           cell.height() + scaled(4)),
                     dropMarkerColour);
}

// ---------------------------------------------------------------- thumbnails

bool Canvas::wantsThumbnail(int index) const
{
    const PictureEntry *record = m_pictures->at(index);
    // A thumbnail made for smaller cells is made again at the size they have now.
    return record && record->hasImage()
            && (record->m_thumbnail.isNull() || m_thumbnails.showsPreview(record->id())
                || m_thumbnails.isTooSmall(*record))
            && !m_thumbnails.isBusyOrFailed(record->id());
}

void Canvas::prefetchRange(int *first, int *last) const
{
    int visibleFirst = 0;
    int visibleLast = -1;
    visibleRange(&visibleFirst, &visibleLast);
    // A few screens, but no more than the memory budget holds beside the screen in view:
    // thumbnails made ahead only to be dropped again would be made over and over.
    const int held = m_thumbnails.thumbnailsInBudget();
    const auto count = [&](int margin) {
        return qMin(pictureCount() - 1, visibleLast + margin) - qMax(0, visibleFirst - margin) + 1;
    };
    int fitting = 0;
    int tooMany = prefetchPages * qMax(1, visibleLast - visibleFirst + 1) + 1;
    while (tooMany - fitting > 1) {
        const int middle = (fitting + tooMany) / 2;
        (count(middle) <= held ? fitting : tooMany) = middle;
    }
    *first = qMax(0, visibleFirst - fitting);
    *last = qMin(pictureCount() - 1, visibleLast + fitting);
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
    // The screen's scale may have changed with the screen the window moved to.
    m_thumbnails.setBox(thumbnailBox(), devicePixelRatioF());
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
            && (record->m_thumbnail.isNull() || m_thumbnails.showsPreview(record->id())
                || m_thumbnails.isTooSmall(*record))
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
            viewport()->update(cellRect(i).adjusted(-scaled(2), -scaled(2), scaled(2), scaled(2)));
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
    if (const int index = hitTest(point);
        index >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        setFocusIndex(index);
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
