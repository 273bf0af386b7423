#pragma once

#include <QHash>
#include <QtGlobal>

#include <list>

class CBild;

// Keeps the memory of the canvas's thumbnails bounded: the records whose m_pDisplayBitmap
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
        : m_nBudget(budgetBytes)
    { }

    // The record's picture was shown or changed: it becomes the most recent, with the bytes
    // its picture has now (none for a null one).
    void Touch(CBild *record);
    void Forget(const CBild *record);
    void Clear();
    // Drops the pictures of the least recently shown records while the bytes exceed the
    // budget, but never of the keep most recent ones (those in view and about to be).
    // Returns the records that lost their picture.
    QList<CBild *> Trim(int keep);

    qint64 bytes() const { return m_nBytes; }
    qint64 budget() const { return m_nBudget; }
    void setBudget(qint64 budgetBytes) { m_nBudget = budgetBytes; }

private:
    struct Entry
    {
        CBild *record;
        qint64 bytes;
    };

    qint64 m_nBudget;
    qint64 m_nBytes = 0;
    std::list<Entry> m_order; // most recent first
    QHash<const CBild *, std::list<Entry>::iterator> m_where;
};
