/*
 * Shows one picture of a list at a time, fitted to the widget under a caption band, and turns
 * keys, wheel and double clicks into steps or close requests. showPicture picks the entry and
 * queues its file on a one-thread pool; the worker posts back an embedded preview if there is one,
 * then the fitted decode, so the image changes only on the view's thread. m_generation ties a
 * result to the showing that asked for it, and m_id finds the entry again when the list changes. A
 * list must be set before a picture can be shown.
 */
#include "PictureView.h"

#include "files/MemoryShortage.h"
#include "imaging/EmbeddedPreview.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace {

// In logical pixels. The picture is fitted to the whole view, so the band covers its top edge when
// it fills the height.
const int captionHeight = 22;

} // namespace

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pictureView"));
    // Without focus, neither keyPressEvent nor the turn shortcuts would get their keys.
    setFocusPolicy(Qt::StrongFocus);
    // One decode at a time: a user holding Right down would otherwise start dozens that are
    // stale before they end.
    m_pool.setMaxThreadCount(1);
    addTurnActions();
}

// The actions serve both the shortcuts and the context menu. They only emit turnRequested; the
// repaint follows when the list signals turned.
void PictureView::addTurnActions()
{
    const struct
    {
        const char *text;
        const char *tip;
        QKeySequence key;
        int quarters;
    } rows[] = {
            {"Nach links drehen", "Das Bild eine Vierteldrehung gegen den Uhrzeigersinn drehen",
             QKeySequence(Qt::CTRL | Qt::Key_L), -1},
            {"Nach rechts drehen", "Das Bild eine Vierteldrehung im Uhrzeigersinn drehen",
             QKeySequence(Qt::CTRL | Qt::Key_R), 1},
    };
    for (const auto &row : rows) {
        auto *action = new QAction(QString::fromUtf8(row.text), this);
        action->setShortcut(row.key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setToolTip(QString::fromUtf8(row.tip));
        action->setStatusTip(QString::fromUtf8(row.tip));
        // Copied because rows ends with this method, while the lambda lives on with the
        // connection.
        const int quarters = row.quarters;
        connect(action, &QAction::triggered, this, [this, quarters] {
            if (m_index >= 0)
                Q_EMIT turnRequested(m_index, quarters);
        });
        addAction(action);
        m_turnActions.append(action);
    }
}

// Read from the entry at each painting, so a turn needs a repaint but no new decode. 0 when the
// index points at no entry.
int PictureView::shownTurns() const
{
    const PictureEntry *entry = m_pictures && m_index >= 0 && m_index < m_pictures->size()
            ? m_pictures->at(m_index)
            : nullptr;
    return entry ? entry->m_quarterTurns : 0;
}

void PictureView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addActions(m_turnActions);
    menu.exec(event->globalPos());
}

PictureView::~PictureView()
{
    // Drops the waiting task first, so that only the running one, which still uses this view, has
    // to be waited for.
    m_pool.clear();
    m_pool.waitForDone();
}

// Changes the list only: index and image stay until the next showPicture or list signal. The old
// list is disconnected so that it no longer drives followList.
void PictureView::setPictures(PictureList *pictures)
{
    if (m_pictures)
        disconnect(m_pictures, nullptr, this, nullptr);
    m_pictures = pictures;
    if (!pictures)
        return;
    for (auto signal : {&PictureList::orderChanged, &PictureList::cleared})
        connect(pictures, signal, this, &PictureView::followList);
    connect(pictures, &PictureList::removed, this, &PictureView::followList);
    connect(pictures, &PictureList::inserted, this, &PictureView::followList);
    connect(pictures, &PictureList::turned, this, [this] { update(); });
}

void PictureView::showPicture(int index)
{
    // Raised before startReading copies it, so results of the earlier showing no longer match and
    // are dropped when they arrive.
    ++m_generation;
    m_pool.clear();
    m_image = QImage();
    m_decoded = false;
    m_error.clear();
    if (!m_pictures || index < 0 || index >= m_pictures->size()) {
        m_index = -1;
        m_id = 0;
        // Names the nearest entry still there: index 5 in a list of 3 gives 2, an empty list gives
        // -1.
        Q_EMIT closeRequested(m_pictures ? qMin(index, m_pictures->size() - 1) : -1);
        return;
    }
    const PictureEntry *entry = m_pictures->at(index);
    m_index = index;
    m_id = entry ? entry->id() : 0;
    if (entry && entry->m_file)
        startReading(entry->m_file);
    else
        m_error = QStringLiteral("Kein Bild");
    update();
}

QString PictureView::caption() const
{
    const PictureEntry *entry = m_pictures && m_index >= 0 && m_index < m_pictures->size()
            ? m_pictures->at(m_index)
            : nullptr;
    if (!entry)
        return QString();
    // The number its cell shows and its outputs carry (from 0), then where it stands in the
    // list as people count (from 1): one number per picture across the program.
    QString text = QFileInfo(entry->m_listedPath).fileName()
            + QStringLiteral("   %1 · %2 von %3")
                      .arg(PictureList::numberText(m_index))
                      .arg(m_index + 1)
                      .arg(m_pictures->size());
    if (entry->hasImage())
        text += QStringLiteral("   %1 × %2")
                        .arg(entry->shownSize().width())
                        .arg(entry->shownSize().height());
    if (!m_error.isEmpty())
        text += QStringLiteral("   ") + m_error;
    return text;
}

void PictureView::step(int delta)
{
    if (!m_pictures)
        return;
    // The ends stop the stepping: wrapping round would hide where the list begins.
    const int next = qBound(0, m_index + delta, m_pictures->size() - 1);
    // At either end next equals m_index, and the picture is not decoded again.
    if (next != m_index)
        showPicture(next);
}

// The shown entry may have moved (a sort, an undo) or gone; the view keeps to the entry.
void PictureView::followList()
{
    if (!m_pictures || m_index < 0)
        return;
    // Searches by id because the old index may now belong to another entry. The image is kept;
    // only the index and the caption change.
    for (int i = 0; i < m_pictures->size(); ++i) {
        const PictureEntry *entry = m_pictures->at(i);
        if (entry && entry->id() == m_id) {
            m_index = i;
            update();
            return;
        }
    }
    const int was = m_index;
    m_index = -1;
    // The old place, held within the list: if the last of 5 is removed, was is 4 and 3 is sent; a
    // cleared list gives -1.
    Q_EMIT closeRequested(qMin(was, m_pictures->size() - 1));
}

QSize PictureView::decodeBox() const
{
    // The screen's size, not the view's: a window made larger then needs no second decode.
    const QScreen *shownOn = screen();
    // The larger of screen and view in each direction, then in device pixels: 1920 × 1080 at a
    // ratio of 2 asks for 3840 × 2160.
    const QSize logical = shownOn ? shownOn->size().expandedTo(size()) : size();
    return (QSizeF(logical) * devicePixelRatioF()).toSize();
}

void PictureView::startReading(const std::shared_ptr<const PictureFile> &file)
{
    // Generation and box are taken here, on the view's thread. The task's copy of the shared
    // pointer keeps the file alive even if its entry goes meanwhile.
    const quint64 generation = m_generation;
    const QSize box = decodeBox();
    // The pool dies before the view (see the destructor), so the task may reach this.
    m_pool.start([this, file, generation, box] {
        if (generation != m_generation)
            return;
        // Running out of memory here gives a null image, which is skipped; the full decode is
        // still tried.
        const QImage preview = unlessOutOfMemory([&] { return EmbeddedPreview::read(*file, box); },
                                                 [] { return QImage(); });
        if (!preview.isNull())
            QMetaObject::invokeMethod(
                    this, [this, generation, preview] { takePreview(generation, preview); },
                    Qt::QueuedConnection);
        // The user may have moved on during the preview; this saves the longer decode.
        if (generation != m_generation)
            return;
        const Outcome<QImage> fitted = unlessOutOfMemory(
                [&] { return decodeToFit(*file, box); },
                [] { return Outcome<QImage>(Problem::because(outOfMemoryText())); });
        const QImage decoded = fitted ? *fitted : QImage();
        const QString error = fitted.reason();
        QMetaObject::invokeMethod(
                this,
                [this, generation, decoded, error] { takeDecoded(generation, decoded, error); },
                Qt::QueuedConnection);
    });
}

void PictureView::takePreview(quint64 generation, const QImage &preview)
{
    if (generation != m_generation || m_decoded)
        return;
    m_image = preview;
    update();
}

void PictureView::takeDecoded(quint64 generation, const QImage &decoded, const QString &error)
{
    // Checked again on arrival, since another picture may have been chosen while the call was
    // queued.
    if (generation != m_generation)
        return;
    m_decoded = true;
    // A picture that cannot be decoded keeps its preview, where it had one, and says why.
    if (!decoded.isNull())
        m_image = decoded;
    m_error = error.isEmpty() || !decoded.isNull() ? QString() : error;
    update();
    // Sent after a failed decode too, so it means the reading has ended, not that there is an
    // image.
    Q_EMIT pictureDecoded();
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_image.isNull()) {
        // The upright picture, turned as its entry says about the middle of the view.
        const int turns = shownTurns();
        // An odd number of turns swaps the sides for fitting, and upright swaps them back for
        // drawing: a picture fitted to 600 × 800 is drawn 800 × 600 in the rotated coordinates.
        const QSize turned = turns % 2 == 1 ? m_image.size().transposed() : m_image.size();
        const QSize fitted = fittedSize(turned, size());
        const QSizeF upright = turns % 2 == 1 ? QSizeF(fitted).transposed() : QSizeF(fitted);
        painter.save();
        // With the origin in the middle and the rectangle centred on it, the rotation keeps the
        // picture centred.
        painter.translate(QRectF(rect()).center());
        painter.rotate(90.0 * turns);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(-upright.width() / 2, -upright.height() / 2), upright),
                          m_image);
        painter.restore();
    }
    const QRect band(0, 0, width(), captionHeight);
    painter.fillRect(band, QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, caption());
}

void PictureView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        step(-1);
        break;
    case Qt::Key_Right:
        step(1);
        break;
    case Qt::Key_Escape:
        Q_EMIT closeRequested(m_index);
        break;
    default:
        // Other keys go to the base class, which leaves them unaccepted for the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PictureView::wheelEvent(QWheelEvent *event)
{
    // A notch is 120; a touchpad sends it in small parts, which must not each step.
    m_wheelAngle += event->angleDelta().y();
    // Division truncates towards zero, so the remainder keeps its sign: three events of -50 add up
    // to -150, giving one step forward and leaving -30.
    const int notches = m_wheelAngle / 120;
    m_wheelAngle -= notches * 120;
    if (notches != 0)
        step(-notches); // down goes on, as in the grid
    event->accept();
}

void PictureView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT closeRequested(m_index);
    else
        QWidget::mouseDoubleClickEvent(event);
}
