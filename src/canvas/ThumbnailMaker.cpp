#include "ThumbnailMaker.h"

#include "imaging/EmbeddedPreview.h"
#include "imaging/ImageOps.h"
#include "imaging/PictureEntry.h"

#include <QMetaObject>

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

PictureEntry *ThumbnailMaker::entryWithId(quint64 id) const
{
    return m_pictures ? m_pictures->entryWithId(id) : nullptr;
}

bool ThumbnailMaker::isBusyOrFailed(quint64 id) const
{
    return m_pending.contains(id) || m_failed.contains(id) || makesPreview(id);
}

bool ThumbnailMaker::wantsPreview(const PictureEntry &entry) const
{
    const quint64 id = entry.id();
    return entry.hasImage() && entry.m_thumbnail.isNull() && !m_previews.contains(id)
            && !m_pending.contains(id) && !m_failed.contains(id);
}

int ThumbnailMaker::freeSlots() const
{
    // One job waiting per thread, so that a thread never idles between two results.
    return 2 * m_pool.maxThreadCount() - int(m_pending.size());
}

void ThumbnailMaker::shown(const PictureEntry &entry)
{
    m_cache.touch(entry.id(), entry.m_thumbnail.sizeInBytes());
}

void ThumbnailMaker::start(const PictureEntry &entry)
{
    const quint64 id = entry.id();
    const quint64 ticket = m_nextTicket++;
    m_pending.insert(id, ticket);
    // The job works on its own record holding the same shared picture, so the list may
    // drop the original while the job runs.
    auto copy = std::make_shared<PictureEntry>();
    copy->m_file = entry.m_file;
    copy->m_path = entry.m_path;
    const QSize box = m_box;
    m_pool.start([this, id, ticket, copy, box] {
        const QImage thumbnail = createThumbnail(*copy, box);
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
                const QImage preview = EmbeddedPreview::read(*picture, box);
                const QImage fitted = makeScaledImage(
                        preview, picture->size(), QRect(QPoint(0, 0), box), 0, ScaleFilter::Fast);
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
    PictureEntry *entry = entryWithId(id);
    if (!entry) {
        forget(id); // left the list without being forgotten: nobody waits for it
        return;
    }
    if (preview.isNull()) {
        Q_EMIT previewMissing(id);
        return;
    }
    entry->m_thumbnail = preview;
    m_showingPreview.insert(id);
    shown(*entry);
    Q_EMIT thumbnailReady(id);
}

void ThumbnailMaker::deliver(quint64 id, quint64 ticket, const QImage &thumbnail)
{
    const auto pending = m_pending.constFind(id);
    if (pending == m_pending.constEnd() || pending.value() != ticket)
        return; // forgotten meanwhile, and perhaps asked for again since
    m_pending.erase(pending);
    PictureEntry *entry = entryWithId(id);
    if (!entry) {
        forget(id);
        return;
    }
    const bool hadPreview = m_showingPreview.remove(id);
    entry->m_thumbnail = thumbnail;
    shown(*entry);
    if (thumbnail.isNull())
        m_failed.insert(id, ticket);
    if (!thumbnail.isNull() || hadPreview)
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
        if (PictureEntry *entry = entryWithId(id))
            entry->m_thumbnail = QImage();
        m_showingPreview.remove(id);
        // Its preview shows again at once when it comes back.
        if (!makesPreview(id))
            m_previews.remove(id);
    }
}
