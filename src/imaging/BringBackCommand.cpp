#include "imaging/BringBackCommand.h"

#include "imaging/PictureList.h"

BringBackCommand::BringBackCommand(PictureList &list, QList<PictureEntry *> &outside, Placed placed,
                                   const QString &text)
    : QUndoCommand(text)
    , m_list(list)
    , m_outside(outside)
    , m_placed(std::move(placed))
{ }

void BringBackCommand::redo()
{
    // In ascending order each lands at its final index: all that stand before it are there.
    for (const auto &[index, entry] : m_placed) {
        m_outside.removeOne(entry);
        m_list.insert(index, entry);
    }
}

void BringBackCommand::undo()
{
    for (auto placed = m_placed.crbegin(); placed != m_placed.crend(); ++placed)
        m_outside.append(m_list.take(placed->first));
}
