#include "ThumbnailCache.h"

#include "imaging/PictureEntry.h"

void ThumbnailCache::touch(PictureEntry *record)
{
    forget(record);
    const qint64 bytes = record->m_thumbnail.sizeInBytes();
    if (bytes <= 0)
        return;
    m_order.push_front({record, bytes});
    m_where.insert(record, m_order.begin());
    m_bytes += bytes;
}

void ThumbnailCache::forget(const PictureEntry *record)
{
    const auto where = m_where.constFind(record);
    if (where == m_where.constEnd())
        return;
    m_bytes -= where.value()->bytes;
    m_order.erase(where.value());
    m_where.erase(where);
}

void ThumbnailCache::clear()
{
    m_order.clear();
    m_where.clear();
    m_bytes = 0;
}

QList<PictureEntry *> ThumbnailCache::trim(int keep)
{
    QList<PictureEntry *> dropped;
    while (m_bytes > m_budget && qsizetype(m_order.size()) > qMax(0, keep)) {
        const Entry oldest = m_order.back();
        m_order.pop_back();
        m_where.remove(oldest.record);
        m_bytes -= oldest.bytes;
        oldest.record->m_thumbnail = QImage();
        dropped.append(oldest.record);
    }
    return dropped;
}
