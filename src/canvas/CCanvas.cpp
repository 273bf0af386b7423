#include "CCanvas.h"

#include "files/FolderScan.h"
#include "files/RawPath.h"
#include "imaging/CBild.h"
#include "imaging/ImageOps.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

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
    quint32 id;
    const char *text;
    const char *prompt;
};

constexpr MenuEntry menuEntries[] = {
        {CCanvas::ID_SWAP_MARKED, "Vertauschen",
         "Das markierte Bild mit dem Bild unter dem Mauszeiger vertauschen"},
        {CCanvas::ID_MOVE_MARKED_BEFORE, "Davor verschieben\tShift",
         "Das markierte Bild vor dem Bild unter dem Mauszeiger verschieben"},
        {CCanvas::ID_MOVE_MARKED_AFTER, "Danach verschieben\tStrg",
         "Das markierte Bild nach dem Bild unter dem Mauszeiger verschieben"},
        {0, nullptr, nullptr},
        {CCanvas::ID_REMOVE_MARKED, "Markiertes Bild entfernen",
         "Das markierte Bild aus der Anzeige entfernen"},
};

} // namespace

CCanvas::CCanvas(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_thumbnails(QSize(100 - 2 * 2, 100 - 2 * 2))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(RowPitch());
    verticalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setEnabled(false);
    verticalScrollBar()->installEventFilter(this);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_thumbnails, &CThumbnailMaker::ThumbnailReady, this, &CCanvas::OnThumbnailReady);
    connect(&m_thumbnails, &CThumbnailMaker::PreviewMissing, this, &CCanvas::PumpThumbnails);
    CreateContextMenu();
}

CCanvas::~CCanvas()
{
    m_thumbnails.ForgetAll();
}

void CCanvas::CreateContextMenu()
{
    m_pContextMenu = new QMenu(this);
    for (const MenuEntry &entry : menuEntries) {
        if (!entry.text) {
            m_pContextMenu->addSeparator();
            continue;
        }
        QAction *action = m_pContextMenu->addAction(QString::fromUtf8(entry.text));
        action->setData(entry.id);
        action->setStatusTip(QString::fromUtf8(entry.prompt));
    }
    const QList<QAction *> actions = m_pContextMenu->actions();
    connect(actions.at(0), &QAction::triggered, this, &CCanvas::OnSwapMarked);
    connect(actions.at(1), &QAction::triggered, this, &CCanvas::OnMoveMarkedBefore);
    connect(actions.at(2), &QAction::triggered, this, &CCanvas::OnMoveMarkedAfter);
    connect(actions.at(4), &QAction::triggered, this, &CCanvas::OnRemoveMarked);
    connect(m_pContextMenu, &QMenu::hovered, this,
            [this](QAction *action) { OnMenuSelect(action->data().toUInt()); });
    connect(m_pContextMenu, &QMenu::aboutToHide, this, [this] { OnMenuSelect(0); });
}

QString CCanvas::MenuPrompt(quint32 nID)
{
    for (const MenuEntry &entry : menuEntries) {
        if (entry.id == nID && entry.prompt)
            return QString::fromUtf8(entry.prompt);
    }
    return QString();
}

// ---------------------------------------------------------------- geometry

int CCanvas::GetBarWidth() const
{
    return verticalScrollBar()->width(); // the bar is always there
}

int CCanvas::GetColumnCount() const
{
    // The viewport is the client area less the bar.
    return viewport()->width() / ColumnPitch();
}

QRect CCanvas::GetVisibleArea() const
{
    return viewport()->rect();
}

int CCanvas::ScrollOffset() const
{
    return verticalScrollBar()->value();
}

QRect CCanvas::GetCellRect(int index) const
{
    // Without a single column the grid has no shape; every picture then goes to the one
    // column there would be, so nothing divides by zero.
    const int columns = qMax(1, GetColumnCount());
    const int row = index / columns;
    const int column = index - row * columns;
    return QRect(column * ColumnPitch(), row * RowPitch() - ScrollOffset(), m_nCellWidth,
                 m_nCellHeight);
}

int CCanvas::HitTest(QPoint point) const
{
    const QRect visible = GetVisibleArea();
    for (int i = 0; i < m_images.size(); ++i) {
        const QRect cell = GetCellRect(i);
        if (cell.intersects(visible) && cell.contains(point))
            return i;
    }
    return -1;
}

void CCanvas::VisibleRange(int *pFirst, int *pLast) const
{
    const int columns = qMax(1, GetColumnCount());
    const int offset = ScrollOffset();
    *pFirst = qMin(m_images.size(), offset / RowPitch() * columns);
    const int lastRow = (offset + qMax(0, viewport()->height() - 1)) / RowPitch();
    *pLast = qMin(m_images.size() - 1, (lastRow + 1) * columns - 1);
}

// ---------------------------------------------------------------- scrolling

void CCanvas::UpdateScrollRange()
{
    const int columns = GetColumnCount();
    if (columns == 0)
        return;
    const int clientHeight = viewport()->height();
    const int rows = (m_images.size() + columns - 1) / columns;
    const int contentHeight = rows * RowPitch();
    const int excess = qMax(0, contentHeight - clientHeight);
    const int page = clientHeight / RowPitch() * RowPitch();
    QScrollBar *bar = verticalScrollBar();
    // The Windows bar allows positions up to maximum - (page - 1) with maximum = excess +
    // page, one pixel past the content; the same numbers keep the views alike. Without
    // excess there is nothing to scroll at all.
    bar->setPageStep(qMax(1, page));
    bar->setRange(0, excess > 0 ? excess + 1 : 0);
    bar->setValue(0);
    bar->setEnabled(excess > 0);
}

void CCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    Redraw();
}

void CCanvas::scrollContentsBy(int, int dy)
{
    // Moves the pixels already drawn and paints only the strip that comes into view.
    viewport()->scroll(0, dy);
    // Another picture lies under the pointer now, though the pointer did not move.
    ShowPathUnderPointer();
}

void CCanvas::keyPressEvent(QKeyEvent *event)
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
    default:
        // Escape, Enter and the rest belong to the window.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CCanvas::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    const int delta = event->angleDelta().y(); // 120 a notch, which scrolls 120 pixels
    if (delta != 0)
        bar->setValue(bar->value() - delta);
    event->accept();
    Redraw();
}

bool CCanvas::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        m_ptPointer = static_cast<QWheelEvent *>(event)->position().toPoint();
        m_bPointerInside = true;
        break;
    case QEvent::Leave:
        m_bPointerInside = false;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool CCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------- painting

void CCanvas::Redraw()
{
    viewport()->update();
}

void CCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), backgroundColour);
    const QRect visible = GetVisibleArea();
    int first = 0;
    int last = -1;
    VisibleRange(&first, &last);
    for (int i = first; i <= last; ++i) {
        if (GetCellRect(i).intersects(visible) && GetCellRect(i).intersects(event->rect()))
            DrawCell(painter, i);
    }
    DrawDropMarker(painter);
    painter.end();
    // Started after the paint, so the user sees the frames before any decoding begins.
    QTimer::singleShot(0, this, &CCanvas::PumpThumbnails);
}

void CCanvas::DrawCell(QPainter &painter, int index)
{
    CBild *record = m_images.at(index);
    const QRect cell = GetCellRect(index);
    const int inset = m_nFrameWidth - 1;
    const QRect box = cell.adjusted(inset, inset, -inset, -inset);
    QRect picture;
    if (record && !record->m_pDisplayBitmap.isNull() && CalcFitRect(*record, box, 0, &picture)) {
        painter.drawImage(picture, record->m_pDisplayBitmap);
        m_thumbnails.Shown(record);
    }
    const bool marked = record && record->m_bMarked;
    painter.setPen(QPen(marked ? QColor(255, 0, 0) : QColor(0, 0, 0), m_nFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(cell));
    if (m_bDrawFileNames && record)
        DrawCaption(painter, *record, cell);
}

QString CCanvas::CaptionText(const QString &path, const QFontMetrics &metrics, int width)
{
    QString drive, dir, name, ext;
    SplitPath(path, drive, dir, name, ext);
    // The middle goes: the start names the series, the end the number and the type.
    return metrics.elidedText(displayPath(name + ext), Qt::ElideMiddle, width);
}

void CCanvas::DrawCaption(QPainter &painter, const CBild &record, const QRect &cell)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int margin = m_nFrameWidth + 2;
    const QString text = CaptionText(record.m_strPath, metrics, cell.width() - 2 * margin);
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

void CCanvas::DrawDropMarker(QPainter &painter)
{
    const int target = DropTarget();
    if (target < 0)
        return;
    // A bar in the gap before the picture the dragged one will stand before.
    const QRect cell = GetCellRect(target);
    painter.fillRect(QRect(qMax(0, cell.left() - 4), cell.top() - 2, 3, cell.height() + 4),
                     dropMarkerColour);
}

// ---------------------------------------------------------------- thumbnails

bool CCanvas::WantsThumbnail(int index) const
{
    const CBild *record = m_images.at(index);
    return record && record->hasImage()
            && (record->m_pDisplayBitmap.isNull() || m_thumbnails.ShowsPreview(record))
            && !m_thumbnails.IsBusyOrFailed(record);
}

void CCanvas::PrefetchRange(int *pFirst, int *pLast) const
{
    int first = 0;
    int last = -1;
    VisibleRange(&first, &last);
    const int margin = prefetchPages * qMax(1, last - first + 1);
    *pFirst = qMax(0, first - margin);
    *pLast = qMin(m_images.size() - 1, last + margin);
}

int CCanvas::NextWantedThumbnail() const
{
    // The cells in view first, then those below them, then those above, each side up to a
    // few pages: the thumbnails of a long list do not all fit in memory.
    int first = 0;
    int last = -1;
    VisibleRange(&first, &last);
    int prefetchFirst = 0;
    int prefetchLast = -1;
    PrefetchRange(&prefetchFirst, &prefetchLast);
    bool previewsUnderWay = false;
    for (int i = first; i <= last; ++i) {
        if (WantsThumbnail(i))
            return i;
        previewsUnderWay = previewsUnderWay || m_thumbnails.MakesPreview(m_images.at(i));
    }
    // Cells out of view wait until those in view have their previews, so that no thumbnail
    // out of view gets ahead of one in view.
    if (previewsUnderWay)
        return -1;
    for (int i = last + 1; i <= prefetchLast; ++i) {
        if (WantsThumbnail(i))
            return i;
    }
    for (int i = qMin(first, m_images.size()) - 1; i >= prefetchFirst; --i) {
        if (WantsThumbnail(i))
            return i;
    }
    return -1;
}

void CCanvas::PumpThumbnails()
{
    // The previews of the cells in view, before any thumbnail: the screen fills at once.
    int first = 0;
    int last = -1;
    VisibleRange(&first, &last);
    for (int i = first; i <= last; ++i) {
        CBild *record = m_images.at(i);
        if (record && m_thumbnails.WantsPreview(record))
            m_thumbnails.StartPreview(record);
    }
    for (int slots = m_thumbnails.FreeSlots(); slots > 0; --slots) {
        const int index = NextWantedThumbnail();
        if (index < 0)
            break;
        m_thumbnails.Start(m_images.at(index));
    }
    int prefetchFirst = 0;
    int prefetchLast = -1;
    PrefetchRange(&prefetchFirst, &prefetchLast);
    m_thumbnails.TrimMemory(prefetchLast - prefetchFirst + 1);
}

int CCanvas::MissingVisibleThumbnails() const
{
    int first = 0;
    int last = -1;
    VisibleRange(&first, &last);
    int missing = 0;
    for (int i = first; i <= last; ++i) {
        const CBild *record = m_images.at(i);
        if (record && record->hasImage()
            && (record->m_pDisplayBitmap.isNull() || m_thumbnails.ShowsPreview(record))
            && !m_thumbnails.IsFailed(record))
            ++missing;
    }
    return missing;
}

int CCanvas::BlankVisibleCells() const
{
    int first = 0;
    int last = -1;
    VisibleRange(&first, &last);
    int blank = 0;
    for (int i = first; i <= last; ++i) {
        const CBild *record = m_images.at(i);
        if (record && record->hasImage() && record->m_pDisplayBitmap.isNull()
            && !m_thumbnails.IsFailed(record))
            ++blank;
    }
    return blank;
}

void CCanvas::OnThumbnailReady(CBild *record)
{
    int first = 0;
    int last = -1;
    VisibleRange(&first, &last);
    for (int i = first; i <= last; ++i) {
        if (m_images.at(i) == record)
            viewport()->update(GetCellRect(i).adjusted(-2, -2, 2, 2));
    }
    PumpThumbnails();
    if (MissingVisibleThumbnails() == 0)
        Q_EMIT VisibleThumbnailsComplete();
}

void CCanvas::DeleteAllImages()
{
    m_thumbnails.ForgetAll();
    m_images.DeleteAll();
    m_nPressIndex = -1; // a drag under way had its picture in the old list
    m_bDragging = false;
}

// ---------------------------------------------------------------- mouse

void CCanvas::ShowPathUnderPointer()
{
    if (!m_bPointerInside)
        return;
    const int index = HitTest(m_ptPointer);
    const CBild *record = index >= 0 ? m_images.at(index) : nullptr;
    Q_EMIT statusTextChanged(record ? record->m_strPath : QString());
}

int CCanvas::DropTarget() const
{
    if (!m_bDragging || !m_bPointerInside)
        return -1;
    const int target = HitTest(m_ptPointer);
    // Before itself or before the next picture, the dragged one stays where it is.
    if (target < 0 || target == m_nPressIndex || target == m_nPressIndex + 1)
        return -1;
    return target;
}

void CCanvas::mouseMoveEvent(QMouseEvent *event)
{
    m_ptPointer = event->position().toPoint();
    m_bPointerInside = true;
    if (m_nPressIndex >= 0 && !m_bDragging
        && (m_ptPointer - m_ptPress).manhattanLength() >= QApplication::startDragDistance())
        m_bDragging = true;
    ShowPathUnderPointer();
    if (m_bDragging) {
        QScrollBar *bar = verticalScrollBar();
        if (m_ptPointer.y() < dragScrollMargin)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (m_ptPointer.y() >= viewport()->height() - dragScrollMargin)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        Redraw(); // the marker follows the pointer
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_bDragging) {
        FinishDrag(event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_nPressIndex = -1;
    Click(event);
}

void CCanvas::Click(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_bSortEnabled) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const int index = HitTest(point);
    if (index < 0)
        m_images.MarkOnly(-1);
    else if (m_images.GetMarkedIndex() < 0)
        m_images.MarkOnly(index);
    else
        MoveMarked(point, event->modifiers(), false);
    Redraw();
}

void CCanvas::FinishDrag(QPoint point)
{
    const int from = m_nPressIndex;
    m_nPressIndex = -1;
    m_bDragging = false;
    const int target = HitTest(point);
    // Released in a gap or outside, the drag is called off and nothing changes.
    if (m_bSortEnabled && target >= 0 && target != from && from < m_images.size()) {
        m_images.move(from, target > from ? target - 1 : target);
        m_images.MarkOnly(-1);
    }
    Redraw();
}

void CCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason); // for the keys that scroll
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Kept for a drag; a press alone does nothing, the release is the click.
        m_nPressIndex = m_bSortEnabled ? HitTest(point) : -1;
        m_ptPress = point;
        m_bDragging = false;
    }
    if (event->button() != Qt::RightButton || !m_bSortEnabled) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (m_images.GetMarkedIndex() < 0 || HitTest(point) < 0)
        return;
    m_ptContextMenu = point;
    // Shown without blocking: the command arrives when an entry is chosen, and the target
    // is the picture under the point of the right click even if the pointer moves on.
    m_pContextMenu->popup(viewport()->mapToGlobal(point));
}

void CCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    // The canvas has its own menu (shown on the press); the window's must not open over it.
    event->accept();
}

void CCanvas::OnMenuSelect(quint32 nID)
{
    Q_EMIT statusTextChanged(MenuPrompt(nID));
}

// ---------------------------------------------------------------- reordering

bool CCanvas::MoveMarked(QPoint point, Qt::KeyboardModifiers flags, bool bRedraw)
{
    const int marked = m_images.GetMarkedIndex();
    if (marked < 0)
        return false;
    const int target = HitTest(point);
    if (target < 0)
        return false;
    // On the marked picture itself every operation leaves the order as it is.
    if (target != marked) {
        if (flags & Qt::ShiftModifier) // Shift wins over Ctrl
            m_images.move(marked, target > marked ? target - 1 : target);
        else if (flags & Qt::ControlModifier)
            m_images.move(marked, target > marked ? target : target + 1);
        else
            m_images.swap(marked, target);
    }
    m_images.MarkOnly(-1);
    if (bRedraw)
        Redraw();
    return true;
}

void CCanvas::OnSwapMarked()
{
    const int marked = m_images.GetMarkedIndex();
    const int target = HitTest(m_ptContextMenu);
    if (marked < 0 || target < 0)
        return;
    m_images.swap(marked, target);
    m_images.MarkOnly(-1);
    Redraw();
}

void CCanvas::OnMoveMarkedBefore()
{
    MoveMarked(m_ptContextMenu, Qt::ShiftModifier, true);
}

void CCanvas::OnMoveMarkedAfter()
{
    MoveMarked(m_ptContextMenu, Qt::ControlModifier, true);
}

void CCanvas::OnRemoveMarked()
{
    const int marked = m_images.GetMarkedIndex();
    if (marked < 0)
        return;
    m_thumbnails.Forget(m_images.at(marked));
    m_images.removeAt(marked);
    Q_EMIT PictureRemoved();
    Redraw();
}
