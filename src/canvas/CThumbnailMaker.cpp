#include "CThumbnailMaker.h"

#include "imaging/CBild.h"
#include "imaging/EmbeddedPreview.h"
#include "imaging/ImageOps.h"

#include <QMetaObject>

CThumbnailMaker::CThumbnailMaker(QSize box, QObject *parent)
    : QObject(parent)
    , m_box(box)
{
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

CThumbnailMaker::~CThumbnailMaker()
{
    m_pool.clear();
    m_pool.waitForDone();
}

namespace {
// Ahead of every thumbnail in the queue: a preview is done in a few milliseconds.
constexpr int previewPriority = 1;
} // namespace

bool CThumbnailMaker::IsBusyOrFailed(const CBild *record) const
{
    return m_pending.contains(record) || m_failed.contains(record) || MakesPreview(record);
}

bool CThumbnailMaker::WantsPreview(const CBild *record) const
{
    return record->hasImage() && record->m_pDisplayBitmap.isNull() && !m_previews.contains(record)
            && !m_pending.contains(record) && !m_failed.contains(record);
}

bool CThumbnailMaker::IsFailed(const CBild *record) const
{
    return m_failed.contains(record);
}

int CThumbnailMaker::FreeSlots() const
{
    // One job waiting per thread, so that a thread never idles between two results.
    return 2 * m_pool.maxThreadCount() - int(m_pending.size());
}

void CThumbnailMaker::Start(CBild *record)
{
    const quint64 ticket = m_nNextTicket++;
    m_pending.insert(record, ticket);
    // The job works on its own record holding the same shared picture, so the list may
    // drop the original while the job runs.
    auto copy = std::make_shared<CBild>();
    copy->m_pImage = record->m_pImage;
    copy->m_strPath = record->m_strPath;
    const QSize box = m_box;
    m_pool.start([this, record, ticket, copy, box] {
        const QImage thumbnail = CreateThumbnail(*copy, box);
        QMetaObject::invokeMethod(
                this, [this, record, ticket, thumbnail] { Deliver(record, ticket, thumbnail); },
                Qt::QueuedConnection);
    });
}

void CThumbnailMaker::StartPreview(CBild *record)
{
    const quint64 ticket = m_nNextTicket++;
    m_previews.insert(record, ticket);
    const std::shared_ptr<const CPicture> picture = record->m_pImage;
    const QSize box = m_box;
    m_pool.start(
            [this, record, ticket, picture, box] {
                const QImage preview = EmbeddedPreview::read(*picture, box);
                const QImage fitted
                        = CreateScaledBitmap(preview, picture->size(), QRect(QPoint(0, 0), box), 0);
                QMetaObject::invokeMethod(
                        this,
                        [this, record, ticket, fitted] { DeliverPreview(record, ticket, fitted); },
                        Qt::QueuedConnection);
            },
            previewPriority);
}

void CThumbnailMaker::DeliverPreview(CBild *record, quint64 ticket, const QImage &preview)
{
    const auto entry = m_previews.find(record);
    if (entry == m_previews.end() || entry.value() != ticket)
        return; // forgotten meanwhile
    entry.value() = 0;
    if (preview.isNull()) {
        Q_EMIT PreviewMissing(record);
        return;
    }
    record->m_pDisplayBitmap = preview;
    m_showingPreview.insert(record);
    m_cache.Touch(record);
    Q_EMIT ThumbnailReady(record);
}

void CThumbnailMaker::Deliver(CBild *record, quint64 ticket, const QImage &thumbnail)
{
    const auto pending = m_pending.constFind(record);
    if (pending == m_pending.constEnd() || pending.value() != ticket)
        return; // forgotten meanwhile: the address may now belong to another record
    m_pending.erase(pending);
    const bool hadPreview = m_showingPreview.remove(record);
    record->m_pDisplayBitmap = thumbnail;
    m_cache.Touch(record);
    if (thumbnail.isNull())
        m_failed.insert(record, ticket);
    if (!thumbnail.isNull() || hadPreview)
        Q_EMIT ThumbnailReady(record);
}

void CThumbnailMaker::Forget(const CBild *record)
{
    m_pending.remove(record);
    m_failed.remove(record);
    m_previews.remove(record);
    m_showingPreview.remove(record);
    m_cache.Forget(record);
}

void CThumbnailMaker::ForgetAll()
{
    m_pool.clear(); // jobs not yet started are of no use any more
    m_pending.clear();
    m_failed.clear();
    m_previews.clear();
    m_showingPreview.clear();
    m_cache.Clear();
}

void CThumbnailMaker::TrimMemory(int keep)
{
    for (const CBild *record : m_cache.Trim(keep)) {
        m_showingPreview.remove(record);
        // Its preview shows again at once when it comes back.
        if (!MakesPreview(record))
            m_previews.remove(record);
    }
}
