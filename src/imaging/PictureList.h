#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class PictureEntry;

// The ordered list of pictures; its order is the order on the canvas and in the numbering
// of the outputs. It owns its entries: remove() and deleteAll() delete them, take() hands one
// to the caller. An element may be null; every operation here passes over null elements.
//
// Every change of order is one call, so that an undo can record it and play its reverse:
// each returns whether the order changed and then emits orderChanged() once; indices outside
// the list change nothing. Views (the canvas) paint the list and follow its signals; they
// keep no order of their own, and key what they hold for an entry by its id(), which
// entryWithId() resolves for as long as the entry is in the list.
//
// Used on the user-interface thread; the reading fills a list of its own on its thread and
// hands the entries over when it has ended.
class PictureList : public QObject
{
    Q_OBJECT

public:
    explicit PictureList(QObject *parent = nullptr);
    // Deletes the entries without a signal: no view may look at a list being destroyed.
    ~PictureList() override;

    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    PictureEntry *at(int index) const { return m_items.at(index); }
    PictureEntry *operator[](int index) const { return m_items.at(index); }
    // The entry with this id, or null when it is not (or no longer) in the list.
    PictureEntry *entryWithId(quint64 id) const { return m_byId.value(id); }
    // How the window names the picture at index: by the number its cell shows and its
    // outputs carry (big0.jpg, big1.jpg, ...), counted from 0: "Nr. 0".
    static QString numberText(int index);

    void append(PictureEntry *entry); // takes ownership; null is allowed
    // Puts the entry (taken over; null is allowed) at index, 0 to size(): the way back for
    // an entry taken out, so that a removal can be undone.
    void insert(int index, PictureEntry *entry);
    void reserve(int count) { m_items.reserve(count); }
    // Hands the entry to the caller.
    PictureEntry *take(int index);
    // Deletes the entry; false for an index outside the list.
    bool remove(int index);
    // Deletes every entry, index 0 upwards, and empties the list; the reserved capacity
    // stays.
    void deleteAll();

    bool swap(int i, int j);
    // Puts the entry at from right before (after) the entry at target, target counted in the
    // order before the move. On itself, and before the next entry (after the previous one),
    // the order stays as it is.
    bool moveBefore(int from, int target);
    bool moveAfter(int from, int target);
    // Puts the entry at from to the index to, counted in the order after the move: the
    // reverse of a move before or after is a move from where it went back to where it was.
    bool moveTo(int from, int to);
    // A whole new order: the entry at index order[k] goes to k. False, and nothing changes,
    // unless order holds every index of the list exactly once.
    bool setOrder(const QList<int> &order);
    // Turns the entry at index by quarters (clockwise, negative to the left) on top of the
    // turns it has; false for an index outside the list, a null element or no change.
    bool turn(int index, int quarters);

Q_SIGNALS:
    // An entry was added at index, the end of the list.
    void appended(int index);
    // An entry was put at index by insert(); those from index on moved one place up.
    void inserted(int index);
    // The entry with id (0 for a null element) left index; it is deleted or in the hands of
    // whoever took it.
    void removed(int index, quint64 id);
    // The same entries stand in another order.
    void orderChanged();
    // The entry at index was turned (its m_quarterTurns changed).
    void turned(int index);
    // Every entry was deleted.
    void cleared();

private:
    void forgetId(const PictureEntry *entry);

    QList<PictureEntry *> m_items;
    QHash<quint64, PictureEntry *> m_byId;
};
