/*
 * Applies a permutation to the list and undoes it by the inverse computed at construction,
 * switching the owner's rule each time.
 */
#include "imaging/ReorderCommand.h"

#include "imaging/PictureList.h"

ReorderCommand::ReorderCommand(PictureList &list, const QList<int> &order, OrderRule &rule,
                               OrderRule ruleAfter, const QString &text)
    : QUndoCommand(text)
    , m_list(list)
    , m_order(order)
    , m_inverse(order.size())
    , m_rule(rule)
    , m_ruleBefore(rule)
    , m_ruleAfter(ruleAfter)
{
    // order must hold each index below its size exactly once; {2, 0, 1} gives {1, 2, 0}.
    for (int k = 0; k < order.size(); ++k)
        m_inverse[order.at(k)] = k;
}

void ReorderCommand::redo()
{
    m_list.setOrder(m_order);
    m_rule = m_ruleAfter;
}

void ReorderCommand::undo()
{
    m_list.setOrder(m_inverse);
    // The value copied at construction, before the first redo.
    m_rule = m_ruleBefore;
}
