#pragma once

#include "files/OrderRule.h"

#include <QList>
#include <QUndoCommand>

class PictureList;

// A whole new order of the picture list (a sort, the return to the reading order) as an
// undoable step; the rule that puts new pictures in changes with it.
class ReorderCommand : public QUndoCommand
{
public:
    // order as PictureList::setOrder takes it; rule is where the list's owner keeps its rule.
    ReorderCommand(PictureList &list, const QList<int> &order, OrderRule &rule, OrderRule ruleAfter,
                   const QString &text);

    void redo() override;
    void undo() override;

private:
    PictureList &m_list;
    QList<int> m_order;
    QList<int> m_inverse;
    OrderRule &m_rule;
    OrderRule m_ruleBefore;
    OrderRule m_ruleAfter;
};
