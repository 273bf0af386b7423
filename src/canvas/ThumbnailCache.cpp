/*
 * Holds pictures in a list ordered by when they were last shown, with a hash from id to list
 * position, so lookup, reordering and removal need no search through the list. List, hash and byte
 * total change together. Going over the budget drops nothing until trim is called.
 */
#include "ThumbnailCache.h"

QImage ThumbnailCache::image(quint64 id) const
{
    const auto where = m_where.constFind(id);
    return where == m_where.constEnd() ? QImage() : where.value()->image;
}

void ThumbnailCache::put(quint64 id, const QImage &image)
{
    // Otherwise an older picture under this id would stay in the list and the byte total.
    forget(id);
    if (image.isNull())
        return;
    m_order.push_front({id, image});
    m_where.insert(id, m_order.begin());
    m_bytes += image.sizeInBytes();
}

void ThumbnailCache::touch(quint64 id)
{
    const auto where = m_where.constFind(id);
    // splice moves the node itself, so the iterator in m_where stays valid.
    if (where != m_where.constEnd())
        m_order.splice(m_order.begin(), m_order, where.value());
}

void ThumbnailCache::replace(quint64 id, const QImage &image)
{
    const auto where = m_where.constFind(id);
    if (where == m_where.constEnd())
        return;
    m_bytes += image.sizeInBytes() - where.value()->image.sizeInBytes();
    where.value()->image = image;
}

void ThumbnailCache::forget(quint64 id)
{
    const auto where = m_where.constFind(id);
    if (where == m_where.constEnd())
        return;
    m_bytes -= where.value()->image.sizeInBytes();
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
        const Held &oldest = m_order.back();
        m_where.remove(oldest.id);
        m_bytes -= oldest.image.sizeInBytes();
        dropped.append(oldest.id);
        // Comes last because oldest refers into this element.
        m_order.pop_back();
    }
    return dropped;
}
