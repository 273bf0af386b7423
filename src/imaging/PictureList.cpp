#include "imaging/PictureList.h"

#include "imaging/PictureEntry.h"

PictureList::~PictureList()
{
    deleteAll();
}

void PictureList::append(PictureEntry *entry)
{
    m_items.append(entry);
}

void PictureList::removeAt(int index)
{
    delete m_items.takeAt(index);
}

PictureEntry *PictureList::take(int index)
{
    return m_items.takeAt(index);
}

void PictureList::swap(int i, int j)
{
    m_items.swapItemsAt(i, j);
}

void PictureList::move(int from, int to)
{
    m_items.move(from, to);
}

void PictureList::deleteAll()
{
    for (PictureEntry *entry : std::as_const(m_items))
        delete entry;
    m_items.resize(0); // unlike clear(), keeps the capacity
}

void PictureList::markOnly(int index)
{
    for (int i = 0; i < size(); ++i) {
        if (PictureEntry *entry = m_items.at(i))
            entry->m_marked = (i == index);
    }
}

int PictureList::markedIndex() const
{
    for (int i = 0; i < size(); ++i) {
        const PictureEntry *entry = m_items.at(i);
        if (entry && entry->m_marked)
            return i;
    }
    return -1;
}
