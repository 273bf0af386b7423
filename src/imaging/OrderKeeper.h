#pragma once

#include "files/OrderRule.h"
#include "files/OrderStore.h"
#include "files/Outcome.h"
#include "files/PictureKey.h"
#include "files/SavedOrder.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

class OrderHistory;
class PictureEntry;
class PictureList;

// The one keeper of the order the user gives the pictures of a folder: the window and the
// command line restore a saved order through it alike, and the window saves through it after
// each change (OrderStore keeps the file).
//
// Made for a list just read in full from folder (its canonical path, see canonicalFolder) with
// a subfolder setting and prefix. It keys every entry then, by its path relative to the folder
// and the identity its file had when the reading opened it, never by a second look at the file.
// From then on it follows the list: an entry that leaves it (a removal by the user, or a picture
// the restore leaves out) is held as removed until it is put back (an undo), so the removed
// pictures are known without working them out again at each save. It follows the turns the
// same way, so that a removed picture keeps its turns for when it comes back.
//
// Used on the list's thread; it must not outlive the list, and a new reading makes a new one.
class OrderKeeper : public QObject
{
    Q_OBJECT

public:
    OrderKeeper(PictureList &list, const QString &folder, bool subfolders, const QString &prefix,
                QObject *parent = nullptr);

    // Puts the list in the order saved for its folder, setting and prefix, through history (the
    // list's, started over for this reading): the pictures known keep their saved places, those
    // the user had removed are deleted from the list (and held as removed), and each new one
    // goes where the saved order's rule puts it (see SavedOrder::restore); the pictures kept
    // get the turns saved with them (PictureList::turn, no step either). Nothing, the list as
    // read, when no order was saved; a Problem (in German, naming the order file), the list as
    // read, when the saved one cannot be used. Not a step of the user's: the order the history
    // starts from (OrderHistory::startFrom).
    Outcome<std::optional<OrderRestore>> restore(OrderHistory &history);
    // Saves the order the list shows now, with the removed pictures held and rule for the
    // pictures that will be new to it.
    Outcome<void> save(OrderRule rule);

    const QString &folder() const { return m_folder; }

    // The status bar's words for a restored order: when it was saved, and how many pictures
    // were new to it.
    static QString restoredText(const OrderRestore &restored);

private:
    PictureKey keyOf(const PictureEntry &entry) const;
    void hold(quint64 id);
    void release(int index);
    void followTurn(int index);

    PictureList &m_list;
    const QString m_folder;
    OrderStore m_store;
    QHash<quint64, PictureKey> m_keys; // of every entry of the reading, by id
    QList<quint64> m_removed; // ids of the entries out of the list, in the order they left it
    QHash<quint64, int> m_turns; // quarter turns of the entries turned, by id, also when removed
};
