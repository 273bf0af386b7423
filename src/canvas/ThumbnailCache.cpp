#include "ThumbnailCache.h"

#include "imaging/CBild.h"

void ThumbnailCache::Touch(CBild *record)
{
    Forget(record);
    const qint64 bytes = record->m_pDisplayBitmap.sizeInBytes();
    if (bytes <= 0)
        return;
    m_order.push_front({record, bytes});
    m_where.insert(record, m_order.begin());
    m_nBytes += bytes;
}

void ThumbnailCache::Forget(const CBild *record)
{
    const auto where = m_where.constFind(record);
    if (where == m_where.constEnd())
        return;
    m_nBytes -= where.value()->bytes;
    m_order.erase(where.value());
    m_where.erase(where);
}

void ThumbnailCache::Clear()
{
    m_order.clear();
    m_where.clear();
    m_nBytes = 0;
}

QList<CBild *> ThumbnailCache::Trim(int keep)
{
    QList<CBild *> dropped;
    while (m_nBytes > m_nBudget && qsizetype(m_order.size()) > qMax(0, keep)) {
        const Entry oldest = m_order.back();
        m_order.pop_back();
        m_where.remove(oldest.record);
        m_nBytes -= oldest.bytes;
        oldest.record->m_pDisplayBitmap = QImage();
        dropped.append(oldest.record);
    }
    return dropped;
}
