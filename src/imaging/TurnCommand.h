#pragma once

#include <QUndoCommand>

class PictureList;

// A quarter turn (or several) of one picture as an undoable step: reversed by the turn the
// other way. Kept by the picture's place, which the steps after it restore before it is undone.
class TurnCommand : public QUndoCommand
{
public:
    TurnCommand(PictureList &list, int index, int quarters, const QString &text);

    void redo() override;
    void undo() override;

private:
    PictureList &m_list;
    int m_index;
    int m_quarters;
};
