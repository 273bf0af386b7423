#include "ThumbnailCache.h"

void ThumbnailCache::touch(quint64 id, qint64 bytes)
{
    forget(id);
    if (bytes <= 0)
        return;
    m_order.push_front({id, bytes});
    m_where.insert(id, m_order.begin());
    m_bytes += bytes;
}

void ThumbnailCache::resize(quint64 id, qint64 bytes)
{
    const auto where = m_where.constFind(id);
    if (where == m_where.constEnd())
        return;
    m_bytes += bytes - where.value()->bytes;
    where.value()->bytes = bytes;
}

void ThumbnailCache::forget(quint64 id)
{
    const auto where = m_where.constFind(id);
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

QList<quint64> ThumbnailCache::trim(int keep)
{
    QList<quint64> dropped;
    while (m_bytes > m_budget && qsizetype(m_order.size()) > qMax(0, keep)) {
        const Held oldest = m_order.back();
        m_order.pop_back();
        m_where.remove(oldest.id);
        m_bytes -= oldest.bytes;
        dropped.append(oldest.id);
    }
    return dropped;
}
