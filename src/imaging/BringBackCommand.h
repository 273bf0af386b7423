#pragma once

#include <QList>
#include <QUndoCommand>

#include <utility>

class PictureEntry;
class PictureList;

// The return of removed pictures into the list as one undoable step; the undo takes them out
// again into the pictures held outside the list (their owner's, see OrderHistory).
class BringBackCommand : public QUndoCommand
{
public:
    // Each entry of placed (taken from outside) with the index it has in the list after the
    // step, in ascending order of the indices.
    using Placed = QList<std::pair<int, PictureEntry *>>;
    BringBackCommand(PictureList &list, QList<PictureEntry *> &outside, Placed placed,
                     const QString &text);

    void redo() override;
    void undo() override;

private:
    PictureList &m_list;
    QList<PictureEntry *> &m_outside;
    const Placed m_placed;
};
