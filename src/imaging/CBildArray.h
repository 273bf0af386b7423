#pragma once

#include <QList>

class CBild;

// The ordered list of pictures; its order is the order on the canvas and in the numbering
// of the outputs. It owns its records: whoever removes one without take() deletes it. An
// element may be null; every operation here passes over null elements.
class CBildArray
{
public:
    CBildArray() = default;
    ~CBildArray();
    CBildArray(const CBildArray &) = delete;
    CBildArray &operator=(const CBildArray &) = delete;

    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    CBild *at(int nIndex) const { return m_items.at(nIndex); }
    CBild *operator[](int nIndex) const { return m_items.at(nIndex); }

    void append(CBild *pBild); // takes ownership; null is allowed
    void removeAt(int nIndex); // deletes the record
    CBild *take(int nIndex); // hands the record to the caller
    void swap(int i, int j);
    void move(int from, int to); // as QList::move: the element ends up at index to
    void reserve(int nCount) { m_items.reserve(nCount); }

    // Deletes every record, index 0 upwards, and empties the list; the reserved capacity
    // stays.
    void DeleteAll();
    // Marks the record at nIndex and unmarks every other one; an index outside the list
    // (-1) clears every mark.
    void MarkOnly(int nIndex);
    // The lowest index of a marked record, or -1.
    int GetMarkedIndex() const;

private:
    QList<CBild *> m_items;
};
