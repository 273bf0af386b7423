#include "imaging/RemoveCommand.h"

#include "imaging/PictureEntry.h"
#include "imaging/PictureList.h"

RemoveCommand::RemoveCommand(PictureList &list, QList<PictureEntry *> &outside, int index,
                             const QString &text)
    : QUndoCommand(text)
    , m_list(list)
    , m_outside(outside)
    , m_index(index)
{ }

void RemoveCommand::redo()
{
    // Back in the list it is a picture like any other: the view forgot its mark and its
    // thumbnail on the removal.
    m_held = m_list.take(m_index);
    if (m_held)
        m_outside.append(m_held);
}

void RemoveCommand::undo()
{
    // The steps after this one were undone first, so the entry is outside again, whatever
    // brought it back in between.
    m_outside.removeOne(m_held);
    m_list.insert(m_index, m_held);
    m_held = nullptr;
}
