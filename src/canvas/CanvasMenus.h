#pragma once

#include "canvas/ActionTable.h"

#include <memory>

class Canvas;
class CanvasInput;
class QMenu;

// The canvas's two menus and its keys, as tables (see ActionTable). The picture menu (for a
// marked picture, opened over another one) swaps and moves; the order menu undoes and redoes
// the last step, sorts, returns to the reading order and brings the removed pictures back.
// Both end with the steps that have a key: moving the focused picture, the one removal (the
// marked picture, else the one under the pointer or with the focus), turning a picture, the
// zoom (its keys answer anywhere in the window) and the full view. While a menu is open its
// status prompts go to the canvas's status text.
class CanvasMenus
{
public:
    CanvasMenus(Canvas &canvas, CanvasInput &input);
    ~CanvasMenus();

    QMenu *pictureMenu() const { return m_pictureMenu; }
    QMenu *orderMenu() const { return m_orderMenu; }

private:
    QList<ActionTable::Row> keyRows();
    QList<ActionTable::Row> pictureRows();
    QList<ActionTable::Row> orderRows();
    QMenu *createMenu(const ActionTable &table);
    void refresh();

    Canvas &m_canvas;
    CanvasInput &m_input;
    std::unique_ptr<ActionTable> m_keys;
    std::unique_ptr<ActionTable> m_pictureActions;
    std::unique_ptr<ActionTable> m_orderActions;
    QMenu *m_pictureMenu = nullptr;
    QMenu *m_orderMenu = nullptr;
};
