#pragma once

#include <QList>

class PictureEntry;

// The ordered list of pictures; its order is the order on the canvas and in the numbering
// of the outputs. It owns its records: whoever removes one without take() deletes it. An
// element may be null; every operation here passes over null elements.
class PictureList
{
public:
    PictureList() = default;
    ~PictureList();
    PictureList(const PictureList &) = delete;
    PictureList &operator=(const PictureList &) = delete;

    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    PictureEntry *at(int index) const { return m_items.at(index); }
    PictureEntry *operator[](int index) const { return m_items.at(index); }

    void append(PictureEntry *entry); // takes ownership; null is allowed
    void removeAt(int index); // deletes the record
    PictureEntry *take(int index); // hands the record to the caller
    void swap(int i, int j);
    void move(int from, int to); // as QList::move: the element ends up at index to
    void reserve(int count) { m_items.reserve(count); }

    // Deletes every record, index 0 upwards, and empties the list; the reserved capacity
    // stays.
    void deleteAll();
    // Marks the record at index and unmarks every other one; an index outside the list
    // (-1) clears every mark.
    void markOnly(int index);
    // The lowest index of a marked record, or -1.
    int markedIndex() const;

private:
    QList<PictureEntry *> m_items;
};
