#include "CThumbnailMaker.h"

#include "imaging/CBild.h"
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

bool CThumbnailMaker::IsBusyOrFailed(const CBild *record) const
{
    return m_pending.contains(record) || m_failed.contains(record);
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

void CThumbnailMaker::Deliver(CBild *record, quint64 ticket, const QImage &thumbnail)
{
    const auto pending = m_pending.constFind(record);
    if (pending == m_pending.constEnd() || pending.value() != ticket)
        return; // forgotten meanwhile: the address may now belong to another record
    m_pending.erase(pending);
    if (thumbnail.isNull()) {
        m_failed.insert(record, ticket);
        return;
    }
    record->m_pDisplayBitmap = thumbnail;
    Q_EMIT ThumbnailReady(record);
}

void CThumbnailMaker::Forget(const CBild *record)
{
    m_pending.remove(record);
    m_failed.remove(record);
}

void CThumbnailMaker::ForgetAll()
{
    m_pool.clear(); // jobs not yet started are of no use any more
    m_pending.clear();
    m_failed.clear();
}
