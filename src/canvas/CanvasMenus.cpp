/*
 * Builds the entries of the canvas's two popup menus from three lists of rows, one per menu and
 * one shared by both, and keeps them in step with the canvas. Each row pairs its texts with small
 * lambdas that ask the canvas for its present state or pass a step to the input object or the
 * order history. Nothing about the pictures is stored here, so each lambda looks up the mark, the
 * focus and the history anew when it runs. Just before a menu shows, the tables are refreshed from
 * those answers; when it hides, the shared entries are enabled again so that their keys keep
 * answering.
 */
#include "canvas/CanvasMenus.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasInput.h"
#include "imaging/OrderHistory.h"

#include <QAction>
#include <QMenu>

// The row functions read m_canvas and m_input while the tables are being initialised, so those two
// references have to stay declared ahead of the tables in the class.
CanvasMenus::CanvasMenus(Canvas &canvas, CanvasInput &input)
    : m_canvas(canvas)
    , m_input(input)
    , m_keys(std::make_unique<ActionTable>(&canvas, keyRows()))
    , m_pictureActions(std::make_unique<ActionTable>(&canvas, pictureRows()))
    , m_orderActions(std::make_unique<ActionTable>(&canvas, orderRows()))
{
    // The menus come after all three tables, because createMenu also takes the actions of m_keys.
    m_pictureMenu = createMenu(*m_pictureActions);
    m_orderMenu = createMenu(*m_orderActions);
}

// The tables go with this object, whereas the menus are plain pointers to children of the canvas,
// which deletes them.
CanvasMenus::~CanvasMenus() = default;

QList<ActionTable::Row> CanvasMenus::keyRows()
{
    // The lambdas outlive this call, so they copy these pointers; capturing the locals by
    // reference would leave them dangling.
    Canvas *canvas = &m_canvas;
    CanvasInput *input = &m_input;
    // A mark alone is not enough here, since moveFocused takes its picture from the focus.
    const auto movable = [canvas] { return canvas->isSortEnabled() && canvas->focusIndex() >= 0; };
    const auto removable = [canvas] {
        // The same two candidates that removeChosen tries: the marked picture, then the focused
        // one.
        return canvas->isSortEnabled() && (canvas->markedIndex() >= 0 || canvas->focusIndex() >= 0);
    };
    // Read when the step runs, so a changed column count is followed. At least 1, because
    // moveFocused does nothing for 0 places. With 5 columns and 12 pictures, down from index 10
    // asks for 15, which moveFocused limits to 11.
    const auto row = [canvas] { return qMax(1, canvas->columnCount()); };
    const auto turnable = [canvas] {
        // No mark or focus is asked for, as turnPicture finds its own target and can also take the
        // picture under the pointer.
        return canvas->isSortEnabled() && canvas->pictures() && !canvas->pictures()->isEmpty();
    };
    // QMenu shows the part of a text after the tab in its shortcut column, but that part binds
    // nothing; the binding is in .keys, so change both together. The designated initialisers must
    // follow the order in which Row declares its fields.
    return {
            {.text = "Nach links verschieben\tStrg+Links",
             .prompt = "Das Bild mit dem Fokus einen Platz nach vorn",
             .trigger = [input] { input->moveFocused(-1); },
             .enabled = movable,
             .keys = {QKeySequence(Qt::CTRL | Qt::Key_Left)}},
            {.text = "Nach rechts verschieben\tStrg+Rechts",
             .prompt = "Das Bild mit dem Fokus einen Platz nach hinten",
             .trigger = [input] { input->moveFocused(1); },
             .enabled = movable,
             .keys = {QKeySequence(Qt::CTRL | Qt::Key_Right)}},
            {.text = "Eine Reihe nach oben\tStrg+Hoch",
             .prompt = "Das Bild mit dem Fokus eine Reihe nach vorn",
             .trigger = [input, row] { input->moveFocused(-row()); },
             .enabled = movable,
             .keys = {QKeySequence(Qt::CTRL | Qt::Key_Up)}},
            {.text = "Eine Reihe nach unten\tStrg+Runter",
             .prompt = "Das Bild mit dem Fokus eine Reihe nach hinten",
             .trigger = [input, row] { input->moveFocused(row()); },
             .enabled = movable,
             .keys = {QKeySequence(Qt::CTRL | Qt::Key_Down)}},
            // One removal for both cases, so that a marked picture never offers two.
            {.text = "Bild entfernen\tEntf",
             .prompt = "Das markierte Bild aus der Anzeige entfernen, ohne Markierung das Bild "
                       "unter dem Mauszeiger (mit der Taste: das Bild mit dem Fokus)",
             .trigger = [input] { input->removeChosen(); },
             .enabled = removable,
             .label =
                     [canvas] {
                         // Uses the test by which removeChosen picks its target, so the entry
                         // tells whether the marked picture is the one to go.
                         return canvas->markedIndex() >= 0
                                 ? QStringLiteral("Markiertes Bild entfernen\tEntf")
                                 : QStringLiteral("Bild entfernen\tEntf");
                     },
             .keys = {QKeySequence(Qt::Key_Delete)}},
            {.text = "Nach links drehen\tStrg+L",
             .prompt = "Das markierte Bild, sonst das Bild unter dem Mauszeiger, eine "
                       "Vierteldrehung gegen den Uhrzeigersinn drehen",
             .trigger = [input] { input->turnPicture(-1); },
             .enabled = turnable,
             .keys = {QKeySequence(Qt::CTRL | Qt::Key_L)}},
            {.text = "Nach rechts drehen\tStrg+R",
             .prompt = "Das markierte Bild, sonst das Bild unter dem Mauszeiger, eine "
                       "Vierteldrehung im Uhrzeigersinn drehen",
             .trigger = [input] { input->turnPicture(1); },
             .enabled = turnable,
             .keys = {QKeySequence(Qt::CTRL | Qt::Key_R)}},
            {.text = "Größere Bilder\tStrg++",
             .prompt = "Die Bilder größer zeigen (auch Strg+Mausrad)",
             .trigger = [canvas] { canvas->zoomIn(); },
             .enabled = [canvas] { return canvas->cellSize() < Canvas::cellSizes().last(); },
             .keys
             = {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
             // The zoom keys answer wherever the focus is in the window, also before a click.
             .context = Qt::WindowShortcut},
            {.text = "Kleinere Bilder\tStrg+-",
             .prompt = "Die Bilder kleiner zeigen (auch Strg+Mausrad)",
             .trigger = [canvas] { canvas->zoomOut(); },
             .enabled = [canvas] { return canvas->cellSize() > Canvas::cellSizes().first(); },
             .keys = {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
             .context = Qt::WindowShortcut},
            {.text = "Normale Bildgröße\tStrg+0",
             .prompt = "Die Bilder in der ursprünglichen Größe zeigen",
             .trigger = [canvas] { canvas->resetZoom(); },
             .keys = {QKeySequence(Qt::CTRL | Qt::Key_0)},
             .context = Qt::WindowShortcut},
            {.text = "Groß anzeigen\tLeertaste",
             .prompt = "Das Bild mit dem Fokus so groß wie das Fenster zeigen (auch Doppelklick)",
             .trigger = [input] { input->openFocused(); },
             .keys = {QKeySequence(Qt::Key_Space)}},
    };
}

// The modifiers are passed as constants, so these entries run the same moveMarked as a second
// click, whatever keys are held while choosing. The target is found by a new hit test at the
// stored menu point, and moveMarked does nothing if there is no mark or no picture there. Shift
// and Strg after the tabs name the modifiers for that click; these rows bind no keys.
QList<ActionTable::Row> CanvasMenus::pictureRows()
{
    CanvasInput *input = &m_input;
    return {
            {.text = "Vertauschen",
             .prompt = "Das markierte Bild mit dem Bild unter dem Mauszeiger vertauschen",
             .trigger = [input] { input->moveMarkedFromMenu(Qt::NoModifier); }},
            {.text = "Davor verschieben\tShift",
             .prompt = "Das markierte Bild vor dem Bild unter dem Mauszeiger verschieben",
             .trigger = [input] { input->moveMarkedFromMenu(Qt::ShiftModifier); }},
            {.text = "Danach verschieben\tStrg",
             .prompt = "Das markierte Bild nach dem Bild unter dem Mauszeiger verschieben",
             .trigger = [input] { input->moveMarkedFromMenu(Qt::ControlModifier); }},
    };
}

QList<ActionTable::Row> CanvasMenus::orderRows()
{
    Canvas *canvas = &m_canvas;
    // The order's steps; each does nothing without a history.
    const auto step = [canvas](bool (OrderHistory::*what)()) {
        // Only the member pointer is fixed here; the history is fetched when the entry is chosen.
        // The steps must share the signature bool(), and their result is dropped.
        return [canvas, what] {
            if (OrderHistory *history = canvas->orderHistory())
                (history->*what)();
        };
    };
    // Null without a history, so each user has to test it before going on to the stack.
    const auto stack = [canvas]() -> const QUndoStack * {
        return canvas->orderHistory() ? &canvas->orderHistory()->stack() : nullptr;
    };
    const auto canUndo = [stack] { return stack() && stack()->canUndo(); };
    const auto canRedo = [stack] { return stack() && stack()->canRedo(); };
    const auto hasPictures
            = [canvas] { return canvas->pictures() && !canvas->pictures()->isEmpty(); };
    const auto removedCount = [canvas] {
        // Without a history the count is 0, which disables the entry that brings pictures back.
        return canvas->orderHistory() ? canvas->orderHistory()->removedCount() : 0;
    };
    // Undo and redo first, their texts naming the step; then the orders.
    return {
            {.text = "Rückgängig",
             .prompt = "Den letzten Schritt der Reihenfolge zurücknehmen (Strg+Z)",
             .trigger = step(&OrderHistory::undo),
             .enabled = canUndo,
             .label =
                     [stack, canUndo] {
                         // canUndo is true only with a stack present, so it has to be asked before
                         // stack() is dereferenced for the text.
                         return canUndo()
                                 ? QStringLiteral("Rückgängig: %1").arg(stack()->undoText())
                                 : QStringLiteral("Rückgängig");
                     }},
            {.text = "Wiederherstellen",
             .prompt = "Den zurückgenommenen Schritt wiederholen (Strg+Umschalt+Z, Strg+Y)",
             .trigger = step(&OrderHistory::redo),
             .enabled = canRedo,
             .label =
                     [stack, canRedo] {
                         return canRedo()
                                 ? QStringLiteral("Wiederherstellen: %1").arg(stack()->redoText())
                                 : QStringLiteral("Wiederherstellen");
                     }},
            {}, // a separator
            {.text = "Nach Aufnahmezeit ordnen",
             .prompt = "Die Bilder nach der Aufnahmezeit ordnen (EXIF, sonst Änderungszeit der "
                       "Datei)",
             .trigger = step(&OrderHistory::sortByTime),
             .enabled = hasPictures},
            {.text = "Nach Namen ordnen",
             .prompt = "Die Bilder logisch nach ihren Namen ordnen (img2 vor img10)",
             .trigger = step(&OrderHistory::sortByName),
             .enabled = hasPictures},
            {.text = "Reihenfolge zurücksetzen",
             .prompt = "Die Bilder in die Reihenfolge des Einlesens zurückstellen",
             .trigger = step(&OrderHistory::resetOrder),
             .enabled = hasPictures},
            {.text = "Entfernte Bilder wieder aufnehmen",
             .prompt = "Die entfernten Bilder wieder aufnehmen, jedes an dem Platz, den die "
                       "Ordnung ihm gibt (auch nach einem Neustart)",
             .trigger = step(&OrderHistory::bringBackRemoved),
             .enabled = [removedCount] { return removedCount() > 0; },
             .label =
                     [removedCount] {
                         // With 3 pictures removed the entry ends in "(3)". The count is the one
                         // that enables the row, so an enabled entry never shows 0.
                         return QStringLiteral("Entfernte Bilder wieder aufnehmen (%1)")
                                 .arg(removedCount());
                     }},
    };
}

// Needs m_keys to exist already. The table's own actions come first, then the shared ones below a
// separator.
QMenu *CanvasMenus::createMenu(const ActionTable &table)
{
    auto *menu = new QMenu(&m_canvas);
    menu->addActions(table.actions());
    menu->addSeparator();
    // These are the same QAction objects in both menus, not copies, so a state or label set for
    // one menu holds for the other and for the keys.
    menu->addActions(m_keys->actions());
    // aboutToShow comes before the menu appears, so it opens with current labels and states.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { refresh(); });
    // Disabled only for the menu's sake: the keys check for themselves what they can do.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { m_keys->enableAll(); });
    // The status bar explains the entry under the pointer while the menu is open.
    Canvas *canvas = &m_canvas;
    // The signal also comes when the arrow keys highlight an entry, so the prompts do not depend
    // on the mouse.
    QObject::connect(menu, &QMenu::hovered, canvas, [canvas](QAction *action) {
        Q_EMIT canvas->statusTextChanged(action->statusTip());
    });
    // Clears the last prompt, which would otherwise stay in the status text after the menu has
    // gone.
    QObject::connect(menu, &QMenu::aboutToHide, canvas,
                     [canvas] { Q_EMIT canvas->statusTextChanged(QString()); });
    return menu;
}

void CanvasMenus::refresh()
{
    // A disabled QAction does not answer its shortcut either, so the states set here must not
    // outlast the menu. Opened without a focused picture, it disables Ctrl+Left; if the arrow keys
    // then set a focus, no refresh follows, and only the enableAll on hiding lets that key work.
    m_keys->refresh();
    // Both menus' own tables are refreshed whichever one is opening, so the handler need not know
    // which it serves.
    m_pictureActions->refresh();
    m_orderActions->refresh();
}
