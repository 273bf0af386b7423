/*
 * Redo and undo both go through the list's turn(), undo with the sign flipped: 1 quarter becomes
 * -1.
 */
#include "imaging/TurnCommand.h"

#include "imaging/PictureList.h"

TurnCommand::TurnCommand(PictureList &list, int index, int quarters, const QString &text)
    : QUndoCommand(text)
    , m_list(list)
    , m_index(index)
    , m_quarters(quarters)
{ }

void TurnCommand::redo()
{
    m_list.turn(m_index, m_quarters);
}

void TurnCommand::undo()
{
    m_list.turn(m_index, -m_quarters);
}
