#pragma once

#include "files/OrderRule.h"
#include "files/Outcome.h"
#include "files/PictureKey.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <functional>

// How a saved order fits the pictures of a new reading: which of them stand where, and how
// many were new to it or are gone from the folder.
struct OrderRestore
{
    QList<int> order; // indices of the reading, in the restored order; the others stay out
    int added = 0; // pictures the saved order did not know, put in where the rule says
    int gone = 0; // pictures of the saved order the reading did not find
    int removed = 0; // pictures the user had removed, left out again
    // Quarter turns (1..3) by index of the reading, for those turned, kept or removed.
    QHash<int, int> turns;
    QDateTime saved; // when the order was saved
    OrderRule rule = OrderRule::Name; // the saved order's rule, for the pictures new after it
};

// The order the user gave the pictures of one folder (with its subfolder setting and
// prefix), and the pictures removed from it, as it is kept between runs.
class SavedOrder
{
public:
    QString folder; // the real path of the folder
    bool subfolders = false;
    QString prefix;
    OrderRule rule = OrderRule::Name;
    QDateTime saved;
    QList<PictureKey> pictures;
    QList<PictureKey> removed;
    // The quarter turns (clockwise, 1..3) the user gave pictures, kept or removed; a picture
    // not named here is not turned. Files written before turns existed have none.
    QHash<PictureKey, int> turns;

    // A small JSON document whose first member names the format and its version.
    QByteArray toBytes() const;
    // The order, or why in German that the bytes are no saved order of this version.
    static Outcome<SavedOrder> fromBytes(const QByteArray &bytes);

    // Fits the order to the pictures of a reading: those known keep their saved order (and
    // their turns), those removed stay out, and each new one goes before the first picture that the
    // rule puts after it (comesBefore(a, b): the reading's picture a comes before b by the rule),
    // else at the end. New pictures are taken in the rule's order among themselves. A picture
    // whose key is not saved, but the other file of its RAW+JPEG pair (couldBePair) is, takes
    // that file's place, removal and turns: switching which file stands for a pair keeps the
    // picture where the user put it.
    OrderRestore restore(const QList<PictureKey> &read,
                         const std::function<bool(int, int)> &comesBefore) const;
    // The rule that puts pictures into an order: added (indices compared by comesBefore, as
    // above) are taken in the rule's order among themselves, and each goes into order before
    // the first index the rule puts after it, else at the end.
    static void insertByRule(QList<int> &order, QList<int> added,
                             const std::function<bool(int, int)> &comesBefore);
};
