#pragma once

#include <QUndoCommand>

class PictureList;

// One swap or move of the picture list as an undoable step: a swap is its own reverse, a
// move from one index to another is reversed by the move back.
class MoveCommand : public QUndoCommand
{
public:
    // Whether the two entries trade places, or one entry moves and those between close up.
    enum class Motion { Swap, Move };

    MoveCommand(PictureList &list, Motion motion, int from, int to, const QString &text);

    void redo() override;
    void undo() override;

private:
    PictureList &m_list;
    Motion m_motion;
    int m_from;
    int m_to;
};
