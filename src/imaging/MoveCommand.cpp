/*
 * Each step keeps just two indices and no entry, so its undo is right only while the list stands
 * as its redo left it.
 */
#include "imaging/MoveCommand.h"

#include "imaging/PictureList.h"

MoveCommand::MoveCommand(PictureList &list, Motion motion, int from, int to, const QString &text)
    : QUndoCommand(text)
    , m_list(list)
    , m_motion(motion)
    , m_from(from)
    , m_to(to)
{ }

void MoveCommand::redo()
{
    if (m_motion == Motion::Swap)
        m_list.swap(m_from, m_to);
    else
        m_list.moveTo(m_from, m_to);
}

void MoveCommand::undo()
{
    if (m_motion == Motion::Swap)
        m_list.swap(m_from, m_to);
    else
        m_list.moveTo(m_to, m_from);
}
