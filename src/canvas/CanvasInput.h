#pragma once

#include <QPoint>
#include <Qt>

class Canvas;
class QHelpEvent;
class QKeyEvent;
class QMouseEvent;

// The canvas's mouse and keys: turns clicks (with Shift or Ctrl), right clicks, drags and
// the keys into steps of the order history, moves the keyboard focus and keeps the mark.
// A left press on a picture may become a drag; its release is the click. The first click
// marks a picture, the second puts it at the picture clicked (swap; Shift before, Ctrl
// after) or, in a gap, clears the mark. The mark is kept by the entry's id, so it follows
// its picture through every move and goes with it.
//
// Each event function returns false for an event it leaves to the scroll area.
class CanvasInput
{
public:
    explicit CanvasInput(Canvas &canvas);

    bool press(QMouseEvent *event);
    void move(QPoint point);
    bool release(QMouseEvent *event);
    bool doubleClick(QMouseEvent *event);
    bool navigate(QKeyEvent *event);
    // The pointer over the viewport, so that a scroll can name the picture under it.
    void pointAt(QPoint point);
    void leave() { m_pointerInside = false; }
    // Says the path under the pointer through the canvas's status text.
    void showPathUnderPointer();
    // The whole name of the picture under the help event, which the caption may shorten.
    void showToolTip(QHelpEvent *event);

    int markedIndex() const;
    void setMarkedIndex(int index);
    // The entry left the list (0: every entry did).
    void forget(quint64 id);
    // A press or a drag under way named a picture by its place, which now holds another.
    void dropPress();
    // The picture a drag under way would be moved before, or -1.
    int dropTarget() const;

    // Where the picture menu was opened; its steps act on the picture there.
    void setMenuPoint(QPoint point) { m_menuPoint = point; }
    // The marked picture to the picture at the point: swapped, before (Shift, which wins
    // over Ctrl) or after (Ctrl). False when nothing is marked or no picture is there.
    bool moveMarked(QPoint point, Qt::KeyboardModifiers modifiers);
    // The same for the picture where the menu was opened.
    void moveMarkedFromMenu(Qt::KeyboardModifiers modifiers) { moveMarked(m_menuPoint, modifiers); }
    void removeMarked();
    // One place towards the start (negative) or the end, or a row with columnCount() places.
    void moveFocused(int places);
    // The one removal of the menus and of Delete: the marked picture when there is one, else
    // the one the keyboard is on (a right click puts it on the picture under the pointer).
    void removeChosen();
    // Turns the marked picture, else the one under the pointer, else the one with the focus, by
    // quarters clockwise (negative: to the left).
    void turnPicture(int quarters);
    // Space: the picture the keyboard is on, else the marked one, else the first in view.
    void openFocused();

private:
    void click(QMouseEvent *event);
    void finishDrag(QPoint point);
    void openMenu(QPoint point);
    void scrollWhileDragging();
    quint64 idAt(int index) const;

    Canvas &m_canvas;
    quint64 m_markedId = 0;
    QPoint m_menuPoint;
    QPoint m_pointer;
    bool m_pointerInside = false;
    // A left press on a picture that may become a drag; -1 without one.
    int m_pressIndex = -1;
    QPoint m_pressPoint;
    bool m_dragging = false;
};
