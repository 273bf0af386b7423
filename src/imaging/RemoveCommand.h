#pragma once

#include <QList>
#include <QUndoCommand>

class PictureEntry;
class PictureList;

// The removal of one picture as an undoable step: the entry goes to the pictures held outside
// the list (their owner's, see OrderHistory) and is put back at its place by the undo.
class RemoveCommand : public QUndoCommand
{
public:
    RemoveCommand(PictureList &list, QList<PictureEntry *> &outside, int index,
                  const QString &text);

    void redo() override;
    void undo() override;

private:
    PictureList &m_list;
    QList<PictureEntry *> &m_outside;
    int m_index;
    PictureEntry *m_held = nullptr; // not owned: outside holds it while the step is done
};
