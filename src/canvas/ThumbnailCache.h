#pragma once

#include <QHash>
#include <QtGlobal>

#include <list>

class PictureEntry;

// Keeps the memory of the canvas's thumbnails bounded: the records whose m_thumbnail
// holds a picture, in the order they were last shown, and their bytes. Over the budget the
// least recently shown lose their picture and are made again when they come back into view.
// 2000 thumbnails of 96 x 72 pixels are 55 MB; a folder of 20000 would otherwise hold 550.
//
// The records are not owned; whoever deletes one forgets it here first. Used on the
// user-interface thread only.
class ThumbnailCache
{
public:
    explicit ThumbnailCache(qint64 budgetBytes)
        : m_budget(budgetBytes)
    { }

    // The record's picture was shown or changed: it becomes the most recent, with the bytes
    // its picture has now (none for a null one).
    void touch(PictureEntry *record);
    void forget(const PictureEntry *record);
    void clear();
    // Drops the pictures of the least recently shown records while the bytes exceed the
    // budget, but never of the keep most recent ones (those in view and about to be).
    // Returns the records that lost their picture.
    QList<PictureEntry *> trim(int keep);

    qint64 bytes() const { return m_bytes; }
    qint64 budget() const { return m_budget; }
    void setBudget(qint64 budgetBytes) { m_budget = budgetBytes; }

private:
    struct Entry
    {
        PictureEntry *record;
        qint64 bytes;
    };

    qint64 m_budget;
    qint64 m_bytes = 0;
    std::list<Entry> m_order; // most recent first
    QHash<const PictureEntry *, std::list<Entry>::iterator> m_where;
};
