/*
 * Ties the list's live state to the order file: the constructor records a key for each entry by
 * id, and the list's signals then keep the removed ids and the turns current. save only assembles
 * what is already held, in the list's present order, and hands it to the store. restore goes the
 * other way, loading an order, matching it to the recorded keys, turning pictures and then
 * reordering through the history. Entries it drops reach the removed ids by the same signals as a
 * removal by the user.
 */
#include "imaging/OrderKeeper.h"

#include "imaging/OrderHistory.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"
#include "imaging/PictureSorting.h"

#include <QDateTime>
#include <QDir>

OrderKeeper::OrderKeeper(PictureList &list, const QString &folder, bool subfolders,
                         const QString &prefix, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_folder(folder)
    , m_store(folder, subfolders, prefix)
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (const PictureEntry *entry = m_list.at(i)) {
            m_keys.insert(entry->id(), keyOf(*entry));
            followTurn(i);
        }
    }
    connect(&m_list, &PictureList::removed, this, [this](int, quint64 id) { hold(id); });
    connect(&m_list, &PictureList::inserted, this, &OrderKeeper::release);
    connect(&m_list, &PictureList::turned, this, &OrderKeeper::followTurn);
}

PictureKey OrderKeeper::keyOf(const PictureEntry &entry) const
{
    // The identity the reading opened; a file that opened as no picture has none.
    return PictureKey::of(QDir(m_folder).relativeFilePath(entry.m_listedPath),
                          entry.m_file ? entry.m_file->identity() : FileIdentity());
}

void OrderKeeper::hold(quint64 id)
{
    // An id without a key is ignored, since save would have nothing to write for it, and an id
    // already held is not added twice.
    if (m_keys.contains(id) && !m_removed.contains(id))
        m_removed.append(id);
}

void OrderKeeper::release(int index)
{
    if (const PictureEntry *entry = m_list.at(index))
        m_removed.removeOne(entry->id());
}

void OrderKeeper::followTurn(int index)
{
    const PictureEntry *entry = m_list.at(index);
    if (!entry)
        return;
    // No turn is stored as no entry, so a picture turned back to 0 drops out and save writes only
    // real turns.
    if (entry->m_quarterTurns != 0)
        m_turns.insert(entry->id(), entry->m_quarterTurns);
    else
        m_turns.remove(entry->id());
}

Outcome<std::optional<OrderRestore>> OrderKeeper::restore(OrderHistory &history)
{
    Outcome<std::optional<SavedOrder>> loaded = m_store.load();
    if (!loaded)
        return loaded.problem();
    if (!loaded->has_value())
        return std::optional<OrderRestore>();
    const SavedOrder &saved = **loaded;
    QList<PictureKey> keys;
    QStringList names;
    QList<const PictureEntry *> entries;
    for (int i = 0; i < m_list.size(); ++i) {
        const PictureEntry *entry = m_list.at(i);
        // A place without an entry still gets an empty key, so that positions in keys, names and
        // entries stay equal to list indices.
        keys.append(entry ? m_keys.value(entry->id()) : PictureKey());
        names.append(keys.constLast().path);
        entries.append(entry);
    }
    // The comparator borrows entries by reference and so must not be used after this function
    // returns.
    OrderRestore restored
            = saved.restore(keys, PictureSorting::comesBefore(saved.rule, names, [&entries] {
                                return PictureSorting::captureTimes(entries);
                            }));
    // Before the order changes, while the indices are those of the reading.
    for (auto turned = restored.turns.cbegin(); turned != restored.turns.cend(); ++turned) {
        const PictureEntry *entry = m_list.at(turned.key());
        // turn adds to the present turn, so only the difference is passed: saved 3 with 1 already
        // there gives 2, saved 1 with 3 there gives -2.
        m_list.turn(turned.key(), turned.value() - (entry ? entry->m_quarterTurns : 0));
    }
    history.startFrom(restored.order);
    return std::optional<OrderRestore>(std::move(restored));
}

Outcome<void> OrderKeeper::save(OrderRule rule)
{
    SavedOrder order;
    order.rule = rule;
    order.saved = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < m_list.size(); ++i) {
        if (const PictureEntry *entry = m_list.at(i); entry && m_keys.contains(entry->id()))
            order.pictures.append(m_keys.value(entry->id()));
    }
    for (quint64 id : m_removed)
        order.removed.append(m_keys.value(id));
    // Covers removed pictures too, as their turns stay in the hash.
    for (auto turned = m_turns.cbegin(); turned != m_turns.cend(); ++turned) {
        if (m_keys.contains(turned.key()))
            order.turns.insert(m_keys.value(turned.key()), turned.value());
    }
    return m_store.save(std::move(order));
}

QString OrderKeeper::restoredText(const OrderRestore &restored)
{
    QString text
            = QStringLiteral("Reihenfolge vom %1 wiederhergestellt")
                      .arg(restored.saved.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
    if (restored.added == 1)
        text += QStringLiteral(", 1 neues Bild eingefügt");
    else if (restored.added > 1)
        text += QStringLiteral(", %1 neue Bilder eingefügt").arg(restored.added);
    return text;
}
