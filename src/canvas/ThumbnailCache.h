#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QtGlobal>

#include <list>

// The canvas's thumbnails (and the previews shown in their place), keyed by the entry's id,
// with their memory bounded: they are kept in the order they were last shown, and over the
// budget the least recently shown go and are made again when they come back into view. 2000
// thumbnails of 96 x 72 pixels are 55 MB; a folder of 20000 would otherwise hold 550.
//
// It holds no entries, only their ids: whoever drops an entry forgets its id here. Used on
// the user-interface thread only.
class ThumbnailCache
{
public:
    explicit ThumbnailCache(qint64 budgetBytes)
        : m_budget(budgetBytes)
    { }

    // The entry's picture, null when none is held.
    QImage image(quint64 id) const;
    bool contains(quint64 id) const { return m_where.contains(id); }
    // Holds the picture as the most recent one; a null picture forgets the entry.
    void put(quint64 id, const QImage &image);
    // The entry's picture was shown: it becomes the most recent.
    void touch(quint64 id);
    // The entry's picture changes, not its place in the order.
    void replace(quint64 id, const QImage &image);
    void forget(quint64 id);
    void clear();
    QList<quint64> ids() const { return m_where.keys(); }
    int count() const { return int(m_where.size()); }
    // Drops the least recently shown pictures while the bytes exceed the budget, but never
    // the keep most recent ones (those in view and about to be). Returns the ids dropped.
    QList<quint64> trim(int keep);

    qint64 bytes() const { return m_bytes; }
    qint64 budget() const { return m_budget; }
    void setBudget(qint64 budgetBytes) { m_budget = budgetBytes; }

private:
    struct Held
    {
        quint64 id;
        QImage image;
    };

    qint64 m_budget;
    qint64 m_bytes = 0;
    std::list<Held> m_order; // most recent first
    QHash<quint64, std::list<Held>::iterator> m_where;
};
