#pragma once

#include "files/OrderRule.h"

#include <QList>
#include <QObject>
#include <QUndoStack>

class PictureEntry;
class PictureList;

// Every change of the order of a picture list (and the turns of its pictures), as steps that
// can be undone and redone for as long as the pictures read stay: swaps, moves, removals and the
// return of the removed ones, the sorts by capture time and by name and the return to the
// reading order. Views and the window change the order only through it. Widget-free:
// QUndoStack lives in QtGui.
//
// It holds the entries of the reading that are out of the list, removed by a step or left out
// by the order the reading started from, until the next reading: they can come back.
class OrderHistory : public QObject
{
    Q_OBJECT

public:
    explicit OrderHistory(PictureList &list, QObject *parent = nullptr);
    ~OrderHistory() override;

    // A new reading: forgets every step and keeps the order of the list as its reading order;
    // folder is where the pictures were read from (their names are compared relative to it).
    void startOver(const QString &folder);
    // The order the reading starts from when it is not the order it was read in (a saved order
    // restored, an order asked for on the command line): the entries order leaves out are
    // deleted from the list, the others stand in that order (see PictureList::setOrder). Not a
    // step, so there is nothing to undo before it; resetOrder still returns to the order the
    // pictures were read in. The entries left out are held as removed.
    void startFrom(const QList<int> &order);

    // Each is one step, pushed only when it changes the order (see PictureList); false when
    // it changes nothing.
    bool swap(int i, int j);
    bool moveBefore(int from, int target);
    bool moveAfter(int from, int target);
    bool remove(int index);
    bool sortByTime();
    bool sortByName();
    bool resetOrder();
    // A turn of the picture at index by quarters, clockwise (1, "Nach rechts drehen") or
    // anticlockwise (-1, "Nach links drehen"): not an order, but kept with it, and undone
    // like its steps. False for an index outside the list or a place without picture.
    bool turn(int index, int quarters);
    // Puts every removed picture back, each where the rule puts it (as a picture new to a
    // saved order goes in, see SavedOrder::insertByRule): one step; false when none is out.
    bool bringBackRemoved();
    // The pictures of the reading out of the list, which bringBackRemoved puts back.
    int removedCount() const { return int(m_outside.size()); }

    // Where new pictures go when a saved order is fitted to a reading.
    OrderRule rule() const { return m_rule; }
    void setRule(OrderRule rule) { m_rule = rule; }

    QUndoStack &stack() { return m_stack; }
    bool undo();
    bool redo();

Q_SIGNALS:
    // The order changed by a step, its undo or its redo.
    void changed();

private:
    bool reorder(const QList<int> &order, OrderRule ruleAfter, const QString &text);
    QStringList paths() const;

    PictureList &m_list;
    QUndoStack m_stack;
    OrderRule m_rule = OrderRule::Name;
    QString m_folder;
    QList<quint64> m_readingOrder; // ids
    bool m_startingOver = false;
    QList<PictureEntry *> m_outside; // owned; the steps that took them out or back name them
};
