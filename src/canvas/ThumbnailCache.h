#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <list>

// Keeps the memory of the canvas's thumbnails bounded: the entries (by their id) whose
// m_thumbnail holds a picture, in the order they were last shown, and their bytes. Over the
// budget the least recently shown lose their picture and are made again when they come back
// into view. 2000 thumbnails of 96 x 72 pixels are 55 MB; a folder of 20000 would otherwise
// hold 550.
//
// It holds no entries, only their ids: whoever drops an entry forgets its id here, and
// whoever trims takes the pictures out of the entries it gets back. Used on the
// user-interface thread only.
class ThumbnailCache
{
public:
    explicit ThumbnailCache(qint64 budgetBytes)
        : m_budget(budgetBytes)
    { }

    // The entry's picture was shown or changed: it becomes the most recent, with the bytes
    // its picture has now (none for a null one).
    void touch(quint64 id, qint64 bytes);
    // The entry's picture changed its size, not its place in the order.
    void resize(quint64 id, qint64 bytes);
    void forget(quint64 id);
    void clear();
    QList<quint64> ids() const { return m_where.keys(); }
    int count() const { return int(m_where.size()); }
    // Drops the least recently shown entries while the bytes exceed the budget, but never
    // the keep most recent ones (those in view and about to be). Returns the ids dropped,
    // whose pictures are to go.
    QList<quint64> trim(int keep);

    qint64 bytes() const { return m_bytes; }
    qint64 budget() const { return m_budget; }
    void setBudget(qint64 budgetBytes) { m_budget = budgetBytes; }

private:
    struct Held
    {
        quint64 id;
        qint64 bytes;
    };

    qint64 m_budget;
    qint64 m_bytes = 0;
    std::list<Held> m_order; // most recent first
    QHash<quint64, std::list<Held>::iterator> m_where;
};
