/*
 * Keeps two containers in step: m_items holds the order, nulls included, while m_byId finds the
 * non-null entries by id. Adding and taking update both; reordering touches m_items alone, since
 * an id does not depend on its place. Both are up to date before a signal goes out, so a slot
 * already reads the new state. Calls that return false have changed nothing and emit nothing.
 */
#include "imaging/PictureList.h"

#include "imaging/PictureEntry.h"
#include "imaging/QuarterTurns.h"

QString PictureList::numberText(int index)
{
    return QStringLiteral("Nr. %1").arg(index);
}

PictureList::PictureList(QObject *parent)
    : QObject(parent)
{ }

PictureList::~PictureList()
{
    for (PictureEntry *entry : std::as_const(m_items))
        delete entry;
}

void PictureList::append(PictureEntry *entry)
{
    m_items.append(entry);
    if (entry)
        m_byId.insert(entry->id(), entry);
    Q_EMIT appended(size() - 1);
}

void PictureList::insert(int index, PictureEntry *entry)
{
    // With three entries, -1 becomes 0 and 9 becomes 3, the end; the signal carries the bounded
    // index.
    index = qBound(0, index, size());
    m_items.insert(index, entry);
    if (entry)
        m_byId.insert(entry->id(), entry);
    Q_EMIT inserted(index);
}

void PictureList::forgetId(const PictureEntry *entry)
{
    if (entry)
        m_byId.remove(entry->id());
}

PictureEntry *PictureList::take(int index)
{
    // The index must lie within the list; remove() checks that before it calls here.
    PictureEntry *entry = m_items.takeAt(index);
    forgetId(entry);
    Q_EMIT removed(index, entry ? entry->id() : 0);
    return entry;
}

bool PictureList::remove(int index)
{
    if (index < 0 || index >= size())
        return false;
    // removed() goes out inside take(), so the entry is deleted only after that signal.
    delete take(index);
    return true;
}

void PictureList::deleteAll()
{
    for (PictureEntry *entry : std::as_const(m_items))
        delete entry;
    m_items.resize(0); // unlike clear(), keeps the capacity
    m_byId.clear();
    Q_EMIT cleared();
}

bool PictureList::swap(int i, int j)
{
    if (i < 0 || j < 0 || i >= size() || j >= size() || i == j)
        return false;
    m_items.swapItemsAt(i, j);
    Q_EMIT orderChanged();
    return true;
}

bool PictureList::moveTo(int from, int to)
{
    if (from < 0 || from >= size() || to < 0 || to >= size() || from == to)
        return false;
    m_items.move(from, to);
    Q_EMIT orderChanged();
    return true;
}

// Of five entries, moveBefore(1, 4) becomes moveTo(1, 3); moveBefore(1, 2) becomes moveTo(1, 1),
// which is refused as no change. moveTo() also checks from.
bool PictureList::moveBefore(int from, int target)
{
    if (target < 0 || target >= size())
        return false;
    // Taken out first, the entry leaves a hole that shifts every later target down by one.
    return moveTo(from, target > from ? target - 1 : target);
}

bool PictureList::moveAfter(int from, int target)
{
    // After itself is where it is; counting on from the target would push it one further.
    if (target < 0 || target >= size() || target == from)
        return false;
    return moveTo(from, target > from ? target : target + 1);
}

bool PictureList::setOrder(const QList<int> &order)
{
    if (order.size() != m_items.size())
        return false;
    // Equal length, indices in range and no repeats together prove a permutation: for three
    // entries {2, 0, 1} passes, {0, 0, 1} stops at the second 0.
    QList<bool> seen(order.size(), false);
    bool changed = false;
    for (int k = 0; k < order.size(); ++k) {
        const int index = order.at(k);
        if (index < 0 || index >= size() || seen.at(index))
            return false;
        seen[index] = true;
        changed = changed || index != k;
    }
    if (!changed)
        return false;
    QList<PictureEntry *> items;
    // The swap below replaces the buffer, so the reserved capacity is carried over here.
    items.reserve(m_items.capacity());
    for (int index : order)
        items.append(m_items.at(index));
    m_items.swap(items);
    Q_EMIT orderChanged();
    return true;
}

bool PictureList::turn(int index, int quarters)
{
    PictureEntry *entry = index >= 0 && index < size() ? m_items.at(index) : nullptr;
    if (!entry || QuarterTurns::normalised(quarters) == 0)
        return false;
    entry->m_quarterTurns = QuarterTurns::normalised(entry->m_quarterTurns + quarters);
    Q_EMIT turned(index);
    return true;
}
