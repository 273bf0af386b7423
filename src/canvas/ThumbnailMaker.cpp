#include "ThumbnailMaker.h"

#include "files/MemoryShortage.h"
#include "imaging/EmbeddedPreview.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

#include <QMetaObject>

#include <climits>

ThumbnailMaker::ThumbnailMaker(QSize box, QObject *parent)
    : QObject(parent)
    , m_box(box)
{
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

ThumbnailMaker::~ThumbnailMaker()
{
    m_pool.clear();
    m_pool.waitForDone();
}

namespace {
// Ahead of every thumbnail in the queue: a preview is done in a few milliseconds.
constexpr int previewPriority = 1;
} // namespace

void ThumbnailMaker::setBox(QSize box, qreal devicePixelRatio)
{
    if (box == m_box && devicePixelRatio == m_devicePixelRatio)
        return;
    const bool shrinks = box.width() < m_box.width() || box.height() < m_box.height();
    m_box = box;
    m_devicePixelRatio = devicePixelRatio;
    if (!shrinks)
        return; // those now too small are made again as their cells ask for them
    for (const quint64 id : m_cache.ids()) {
        if (const PictureEntry *entry = entryWithId(id))
            shrinkToBox(*entry);
    }
}

QSize ThumbnailMaker::fittedSize(QSize picture) const
{
    return ::fittedSize(picture, m_box);
}

bool ThumbnailMaker::isTooSmall(const PictureEntry &entry) const
{
    const QSize wanted = fittedSize(entry.size());
    const QImage held = m_cache.image(entry.id());
    // A pixel of rounding is the same size.
    return !held.isNull() && held.width() + 1 < wanted.width()
            && held.height() + 1 < wanted.height();
}

void ThumbnailMaker::shrinkToBox(const PictureEntry &entry)
{
    const QSize wanted = fittedSize(entry.size());
    const QImage held = m_cache.image(entry.id());
    if (held.isNull() || !wanted.isValid()
        || (held.width() <= wanted.width() + 1 && held.height() <= wanted.height() + 1))
        return;
    QImage smaller = held.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    smaller.setDevicePixelRatio(m_devicePixelRatio);
    m_cache.replace(entry.id(), smaller);
}

void ThumbnailMaker::hold(const PictureEntry &entry, QImage picture)
{
    picture.setDevicePixelRatio(m_devicePixelRatio);
    m_cache.put(entry.id(), picture);
}

int ThumbnailMaker::thumbnailsInBudget() const
{
    const qint64 each = m_cache.count() > 0 ? m_cache.bytes() / m_cache.count()
                                            : qint64(m_box.width()) * m_box.height() * 4;
    return int(qMin<qint64>(INT_MAX, m_cache.budget() / qMax<qint64>(1, each)));
}

const PictureEntry *ThumbnailMaker::entryWithId(quint64 id) const
{
    return m_pictures ? m_pictures->entryWithId(id) : nullptr;
}

bool ThumbnailMaker::isBusyOrFailed(quint64 id) const
{
    return m_pending.contains(id) || m_failed.contains(id) || makesPreview(id);
}

int ThumbnailMaker::freeSlots() const
{
    // One job waiting per thread, so that a thread never idles between two results.
    return 2 * m_pool.maxThreadCount() - int(m_pending.size());
}

void ThumbnailMaker::shown(const PictureEntry &entry)
{
    m_cache.touch(entry.id());
}

void ThumbnailMaker::start(const PictureEntry &entry)
{
    const quint64 id = entry.id();
    const quint64 ticket = m_nextTicket++;
    m_pending.insert(id, ticket);
    // The job works on its own entry holding the same shared picture, so the list may
    // drop the original while the job runs.
    auto copy = std::make_shared<PictureEntry>();
    copy->m_file = entry.m_file;
    copy->m_path = entry.m_path;
    const QSize box = m_box;
    m_pool.start([this, id, ticket, copy, box] {
        // Short of memory the cell shows the picture as damaged; the thread goes on.
        const QImage thumbnail = unlessOutOfMemory([&] { return createThumbnail(*copy, box); },
                                                   [] { return QImage(); });
        QMetaObject::invokeMethod(
                this, [this, id, ticket, thumbnail] { deliver(id, ticket, thumbnail); },
                Qt::QueuedConnection);
    });
}

void ThumbnailMaker::startPreview(const PictureEntry &entry)
{
    const quint64 id = entry.id();
    const quint64 ticket = m_nextTicket++;
    m_previews.insert(id, ticket);
    const std::shared_ptr<const PictureFile> picture = entry.m_file;
    const QSize box = m_box;
    m_pool.start(
            [this, id, ticket, picture, box] {
                const QImage fitted = unlessOutOfMemory(
                        [&] {
                            const QImage preview = EmbeddedPreview::read(*picture, box);
                            return makeScaledImage(preview, picture->size(),
                                                   QRect(QPoint(0, 0), box), 0, ScaleFilter::Fast);
                        },
                        [] { return QImage(); });
                QMetaObject::invokeMethod(
                        this, [this, id, ticket, fitted] { deliverPreview(id, ticket, fitted); },
                        Qt::QueuedConnection);
            },
            previewPriority);
}

void ThumbnailMaker::deliverPreview(quint64 id, quint64 ticket, const QImage &preview)
{
    const auto tried = m_previews.find(id);
    if (tried == m_previews.end() || tried.value() != ticket)
        return; // forgotten meanwhile
    tried.value() = 0;
    const PictureEntry *entry = entryWithId(id);
    if (!entry) {
        forget(id); // left the list without being forgotten: nobody waits for it
        return;
    }
    if (preview.isNull()) {
        Q_EMIT previewMissing(id);
        return;
    }
    hold(*entry, preview);
    m_showingPreview.insert(id);
    Q_EMIT thumbnailReady(id);
}

void ThumbnailMaker::deliver(quint64 id, quint64 ticket, const QImage &thumbnail)
{
    const auto pending = m_pending.constFind(id);
    if (pending == m_pending.constEnd() || pending.value() != ticket)
        return; // forgotten meanwhile, and perhaps asked for again since
    m_pending.erase(pending);
    const PictureEntry *entry = entryWithId(id);
    if (!entry) {
        forget(id);
        return;
    }
    m_showingPreview.remove(id);
    hold(*entry, thumbnail);
    shrinkToBox(*entry); // made for a box that shrank meanwhile
    if (thumbnail.isNull())
        m_failed.insert(id, ticket);
    // A failure is news too: the cell shows the damage, and its repaint starts the next
    // thumbnail; without it a row of damaged pictures at the end left the rest unasked.
    Q_EMIT thumbnailReady(id);
}

void ThumbnailMaker::forget(quint64 id)
{
    m_pending.remove(id);
    m_failed.remove(id);
    m_previews.remove(id);
    m_showingPreview.remove(id);
    m_cache.forget(id);
}

void ThumbnailMaker::forgetAll()
{
    m_pool.clear(); // jobs not yet started are of no use any more
    m_pending.clear();
    m_failed.clear();
    m_previews.clear();
    m_showingPreview.clear();
    m_cache.clear();
}

void ThumbnailMaker::trimMemory(int keep)
{
    for (const quint64 id : m_cache.trim(keep)) {
        m_showingPreview.remove(id);
        // Its preview shows again at once when it comes back.
        if (!makesPreview(id))
            m_previews.remove(id);
    }
}
