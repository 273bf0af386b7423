#include "imaging/RemoveCommand.h"

#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

RemoveCommand::RemoveCommand(PictureList &list, int index, const QString &text)
    : QUndoCommand(text)
    , m_list(list)
    , m_index(index)
{ }

RemoveCommand::~RemoveCommand()
{
    delete m_held;
}

void RemoveCommand::redo()
{
    // Back in the list it is a picture like any other: the view forgot its mark and its
    // thumbnail on the removal.
    m_held = m_list.take(m_index);
}

void RemoveCommand::undo()
{
    m_list.insert(m_index, m_held);
    m_held = nullptr;
}
