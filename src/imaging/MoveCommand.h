#pragma once

#include <QUndoCommand>

class PictureList;

// One swap or move of the picture list as an undoable step: a swap is its own reverse, a
// move from one index to another is reversed by the move back.
class MoveCommand : public QUndoCommand
{
public:
    enum class Kind { Swap, Move };

    MoveCommand(PictureList &list, Kind kind, int from, int to, const QString &text);

    void redo() override;
    void undo() override;

private:
    PictureList &m_list;
    Kind m_kind;
    int m_from;
    int m_to;
};
