#pragma once

#include <QHash>
#include <QList>
#include <QRect>

class QWidget;

// The rows of controls above the main window's grid, left to right. At the start width and
// wider every control stands where the template put it; narrower, as on a small screen at a
// large scale, each row's right end comes in by what the window lacks: a shrinking control (a
// field, the hint) gets narrower, the others move left and push their neighbours only when
// they would touch, and the first control of a row, a label or check box, gives up width last.
// The controls belong to the window.
class ControlRows
{
public:
    // shrinking: the controls that get narrower instead of moving.
    void setRows(QList<QList<QWidget *>> rows, QList<QWidget *> shrinking);
    // Takes the places the controls have now as the template's.
    void keepTemplatePlaces();
    // Places the controls for a window squeeze pixels narrower than the start width (0 and
    // less: the template's places).
    void layOut(int squeeze) const;

private:
    QList<QList<QWidget *>> m_rows;
    QList<QWidget *> m_shrinking;
    QHash<QWidget *, QRect> m_templatePlaces;
};
