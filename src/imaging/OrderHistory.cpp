/*
 * Turns changes to the picture list into commands on one undo stack; pushing a command runs its
 * redo at once, so the list has changed by the time a method returns true. A request that is out
 * of range or would change nothing returns false and leaves no step. Entries out of the list wait
 * in m_outside. Once the list is filled, startOver comes before startFrom: the other way round it
 * would delete the entries startFrom had just set aside.
 */
#include "imaging/OrderHistory.h"

#include "files/SavedOrder.h"
#include "imaging/BringBackCommand.h"
#include "imaging/MoveCommand.h"
#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"
#include "imaging/PictureSorting.h"
#include "imaging/RemoveCommand.h"
#include "imaging/ReorderCommand.h"
#include "imaging/TurnCommand.h"

#include <QHash>

#include <algorithm>
#include <numeric>

OrderHistory::OrderHistory(PictureList &list, QObject *parent)
    : QObject(parent)
    , m_list(list)
{
    // Push, undo and redo all fire indexChanged, so one connection covers them. Clearing a used
    // stack can fire it too, which the flag keeps quiet while the folder and reading order are
    // still the old ones.
    connect(&m_stack, &QUndoStack::indexChanged, this, [this] {
        if (!m_startingOver)
            Q_EMIT changed();
    });
}

// The steps only name the entries out of the list; the history owns them.
OrderHistory::~OrderHistory()
{
    qDeleteAll(m_outside);
}

void OrderHistory::startOver(const QString &folder)
{
    m_startingOver = true;
    m_stack.clear();
    m_startingOver = false;
    // Only after the stack is cleared, so that no step is left that could name a deleted entry.
    qDeleteAll(m_outside);
    m_outside.clear();
    m_folder = folder;
    m_rule = OrderRule::Name;
    // Ids rather than indices, so that resetOrder finds a picture wherever later steps have put
    // it.
    m_readingOrder.clear();
    for (int i = 0; i < m_list.size(); ++i)
        m_readingOrder.append(m_list.at(i) ? m_list.at(i)->id() : 0);
}

// Works on the list directly, without a step, so it cannot be undone; entries left out of order go
// to m_outside, where bringBackRemoved finds them. The indices are used unchecked and must lie
// within the list.
void OrderHistory::startFrom(const QList<int> &order)
{
    QList<bool> kept(m_list.size(), false);
    for (int index : order)
        kept[index] = true;
    // From the end, so that the indices still to be looked at stay where they were.
    for (int i = m_list.size() - 1; i >= 0; --i) {
        if (!kept.at(i)) {
            if (PictureEntry *entry = m_list.take(i))
                m_outside.append(entry);
        }
    }
    // The indices of order counted in the list as it is now.
    QList<int> shift(kept.size(), 0);
    // With five pictures and order {4, 0, 2}, 1 and 3 are taken out, shift becomes {0, 1, 1, 2, 2}
    // and remaining {2, 0, 1}.
    int removedBefore = 0;
    for (int i = 0; i < kept.size(); ++i) {
        shift[i] = i - removedBefore;
        if (!kept.at(i))
            ++removedBefore;
    }
    QList<int> remaining;
    remaining.reserve(order.size());
    for (int index : order)
        remaining.append(shift.at(index));
    m_list.setOrder(remaining);
}

bool OrderHistory::swap(int i, int j)
{
    if (i < 0 || j < 0 || i >= m_list.size() || j >= m_list.size() || i == j)
        return false;
    m_stack.push(new MoveCommand(m_list, MoveCommand::Motion::Swap, i, j,
                                 QStringLiteral("Vertauschen")));
    return true;
}

bool OrderHistory::moveBefore(int from, int target)
{
    if (from < 0 || from >= m_list.size() || target < 0 || target >= m_list.size())
        return false;
    // Taking the entry out shifts a target behind it forward by one: moving 1 before 4 ends at 3,
    // moving 4 before 1 ends at 1. An entry already just before its target stays put.
    const int to = target > from ? target - 1 : target;
    if (to == from)
        return false;
    m_stack.push(new MoveCommand(m_list, MoveCommand::Motion::Move, from, to,
                                 QStringLiteral("Davor verschieben")));
    return true;
}

bool OrderHistory::moveAfter(int from, int target)
{
    if (from < 0 || from >= m_list.size() || target < 0 || target >= m_list.size()
        || target == from)
        return false;
    // Moving 1 after 4 ends at 4, as the target slides to 3; moving 4 after 1 ends at 2.
    const int to = target > from ? target : target + 1;
    if (to == from)
        return false;
    m_stack.push(new MoveCommand(m_list, MoveCommand::Motion::Move, from, to,
                                 QStringLiteral("Danach verschieben")));
    return true;
}

bool OrderHistory::remove(int index)
{
    if (index < 0 || index >= m_list.size())
        return false;
    m_stack.push(new RemoveCommand(m_list, m_outside, index, QStringLiteral("Bild entfernen")));
    return true;
}

bool OrderHistory::turn(int index, int quarters)
{
    // Whole turns, such as 4 or -4 quarters, would change nothing and get no step.
    if (index < 0 || index >= m_list.size() || !m_list.at(index) || !m_list.at(index)->hasImage()
        || quarters % 4 == 0)
        return false;
    m_stack.push(new TurnCommand(m_list, index, quarters,
                                 quarters < 0 ? QStringLiteral("Nach links drehen")
                                              : QStringLiteral("Nach rechts drehen")));
    return true;
}

QStringList OrderHistory::paths() const
{
    QStringList paths;
    for (int i = 0; i < m_list.size(); ++i)
        paths.append(m_list.at(i) ? m_list.at(i)->m_listedPath : QString());
    return paths;
}

bool OrderHistory::sortByTime()
{
    QList<const PictureEntry *> entries;
    for (int i = 0; i < m_list.size(); ++i)
        entries.append(m_list.at(i));
    return reorder(PictureSorting::byTime(PictureSorting::captureTimes(entries),
                                          PictureSorting::relativeNames(m_folder, paths())),
                   OrderRule::Time, QStringLiteral("Nach Aufnahmezeit ordnen"));
}

bool OrderHistory::sortByName()
{
    return reorder(PictureSorting::byName(PictureSorting::relativeNames(m_folder, paths())),
                   OrderRule::Name, QStringLiteral("Nach Namen ordnen"));
}

bool OrderHistory::resetOrder()
{
    QHash<quint64, int> place;
    for (int i = 0; i < m_readingOrder.size(); ++i)
        place.insert(m_readingOrder.at(i), i);
    QList<int> order(m_list.size());
    std::iota(order.begin(), order.end(), 0);
    const auto placeOf = [&](int index) {
        // Reading order 7, 8, 9 and a list of 9, 12, 7 give places 2, 3, 0 and so order {2, 0, 1}:
        // the unknown id 12 goes last.
        return place.value(m_list.at(index) ? m_list.at(index)->id() : 0, int(place.size()));
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return placeOf(a) < placeOf(b); });
    return reorder(order, OrderRule::Name, QStringLiteral("Reihenfolge zurücksetzen"));
}

bool OrderHistory::bringBackRemoved()
{
    if (m_outside.isEmpty())
        return false;
    // The pictures in the list first, then those outside, as one set of indices for the rule.
    QList<const PictureEntry *> entries;
    QStringList paths;
    for (int i = 0; i < m_list.size(); ++i)
        entries.append(m_list.at(i));
    entries.append(QList<const PictureEntry *>(m_outside.cbegin(), m_outside.cend()));
    for (const PictureEntry *entry : std::as_const(entries))
        paths.append(entry ? entry->m_listedPath : QString());
    const auto comesBefore = PictureSorting::comesBefore(
            m_rule, PictureSorting::relativeNames(m_folder, paths),
            [&entries] { return PictureSorting::captureTimes(entries); });
    QList<int> order(m_list.size());
    std::iota(order.begin(), order.end(), 0);
    QList<int> added(m_outside.size());
    std::iota(added.begin(), added.end(), int(m_list.size()));
    SavedOrder::insertByRule(order, added, comesBefore);
    BringBackCommand::Placed placed;
    // With three pictures listed and two outside, order {0, 3, 1, 2, 4} places m_outside[0] at 1
    // and m_outside[1] at 4, counted in the finished list.
    for (int k = 0; k < order.size(); ++k) {
        if (order.at(k) >= m_list.size())
            placed.append({k, m_outside.at(order.at(k) - m_list.size())});
    }
    m_stack.push(new BringBackCommand(m_list, m_outside, std::move(placed),
                                      QStringLiteral("Entfernte Bilder wieder aufnehmen")));
    return true;
}

bool OrderHistory::reorder(const QList<int> &order, OrderRule ruleAfter, const QString &text)
{
    // A new rule alone is worth a step even when no picture moves, because bringBackRemoved places
    // pictures by m_rule.
    bool changes = ruleAfter != m_rule;
    for (int k = 0; k < order.size() && !changes; ++k)
        changes = order.at(k) != k;
    if (!changes)
        return false;
    m_stack.push(new ReorderCommand(m_list, order, m_rule, ruleAfter, text));
    return true;
}

bool OrderHistory::undo()
{
    if (!m_stack.canUndo())
        return false;
    m_stack.undo();
    return true;
}

bool OrderHistory::redo()
{
    if (!m_stack.canRedo())
        return false;
    m_stack.redo();
    return true;
}
