#pragma once

#include <QUndoCommand>

class PictureEntry;
class PictureList;

// The removal of one picture as an undoable step: the entry is kept here while it is out of
// the list and put back at its place by the undo; it is deleted with the step.
class RemoveCommand : public QUndoCommand
{
public:
    RemoveCommand(PictureList &list, int index, const QString &text);
    ~RemoveCommand() override;

    void redo() override;
    void undo() override;

private:
    PictureList &m_list;
    int m_index;
    PictureEntry *m_held = nullptr;
};
