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

bool ThumbnailMaker::isBusyOrFailed(const PictureEntry *record) const
{
    return m_pending.contains(record) || m_failed.contains(record) || makesPreview(record);
}

bool ThumbnailMaker::wantsPreview(const PictureEntry *record) const
{
    return record->hasImage() && record->m_thumbnail.isNull() && !m_previews.contains(record)
            && !m_pending.contains(record) && !m_failed.contains(record);
}

bool ThumbnailMaker::isFailed(const PictureEntry *record) const
{
    return m_failed.contains(record);
}

int ThumbnailMaker::freeSlots() const
{
    // One job waiting per thread, so that a thread never idles between two results.
    return 2 * m_pool.maxThreadCount() - int(m_pending.size());
}

void ThumbnailMaker::start(PictureEntry *record)
{
    const quint64 ticket = m_nextTicket++;
    m_pending.insert(record, ticket);
    // The job works on its own record holding the same shared picture, so the list may
    // drop the original while the job runs.
    auto copy = std::make_shared<PictureEntry>();
    copy->m_file = record->m_file;
    copy->m_path = record->m_path;
    const QSize box = m_box;
    m_pool.start([this, record, ticket, copy, box] {
        const QImage thumbnail = createThumbnail(*copy, box);
        QMetaObject::invokeMethod(
                this, [this, record, ticket, thumbnail] { deliver(record, ticket, thumbnail); },
                Qt::QueuedConnection);
    });
}

void ThumbnailMaker::startPreview(PictureEntry *record)
{
    const quint64 ticket = m_nextTicket++;
    m_previews.insert(record, ticket);
    const std::shared_ptr<const PictureFile> picture = record->m_file;
    const QSize box = m_box;
    m_pool.start(
            [this, record, ticket, picture, box] {
                const QImage preview = EmbeddedPreview::read(*picture, box);
                const QImage fitted
                        = makeScaledImage(preview, picture->size(), QRect(QPoint(0, 0), box), 0);
                QMetaObject::invokeMethod(
                        this,
                        [this, record, ticket, fitted] { deliverPreview(record, ticket, fitted); },
                        Qt::QueuedConnection);
            },
            previewPriority);
}

void ThumbnailMaker::deliverPreview(PictureEntry *record, quint64 ticket, const QImage &preview)
{
    const auto entry = m_previews.find(record);
    if (entry == m_previews.end() || entry.value() != ticket)
        return; // forgotten meanwhile
    entry.value() = 0;
    if (preview.isNull()) {
        Q_EMIT previewMissing(record);
        return;
    }
    record->m_thumbnail = preview;
    m_showingPreview.insert(record);
    m_cache.touch(record);
    Q_EMIT thumbnailReady(record);
}

void ThumbnailMaker::deliver(PictureEntry *record, quint64 ticket, const QImage &thumbnail)
{
    const auto pending = m_pending.constFind(record);
    if (pending == m_pending.constEnd() || pending.value() != ticket)
        return; // forgotten meanwhile: the address may now belong to another record
    m_pending.erase(pending);
    const bool hadPreview = m_showingPreview.remove(record);
    record->m_thumbnail = thumbnail;
    m_cache.touch(record);
    if (thumbnail.isNull())
        m_failed.insert(record, ticket);
    if (!thumbnail.isNull() || hadPreview)
        Q_EMIT thumbnailReady(record);
}

void ThumbnailMaker::forget(const PictureEntry *record)
{
    m_pending.remove(record);
    m_failed.remove(record);
    m_previews.remove(record);
    m_showingPreview.remove(record);
    m_cache.forget(record);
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
    for (const PictureEntry *record : m_cache.trim(keep)) {
        m_showingPreview.remove(record);
        // Its preview shows again at once when it comes back.
        if (!makesPreview(record))
            m_previews.remove(record);
    }
}
