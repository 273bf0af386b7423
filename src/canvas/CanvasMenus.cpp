#include "canvas/CanvasMenus.h"

#include "canvas/Canvas.h"
#include "canvas/CanvasInput.h"
#include "imaging/OrderHistory.h"

#include <QAction>
#include <QMenu>

CanvasMenus::CanvasMenus(Canvas &canvas, CanvasInput &input)
    : m_canvas(canvas)
    , m_input(input)
    , m_keys(std::make_unique<ActionTable>(&canvas, keyRows()))
    , m_pictureActions(std::make_unique<ActionTable>(&canvas, pictureRows()))
    , m_orderActions(std::make_unique<ActionTable>(&canvas, orderRows()))
{
    m_pictureMenu = createMenu(*m_pictureActions);
    m_orderMenu = createMenu(*m_orderActions);
}

CanvasMenus::~CanvasMenus() = default;

QList<ActionTable::Row> CanvasMenus::keyRows()
{
    Canvas *canvas = &m_canvas;
    CanvasInput *input = &m_input;
    const auto movable = [canvas] { return canvas->isSortEnabled() && canvas->focusIndex() >= 0; };
    const auto row = [canvas] { return qMax(1, canvas->columnCount()); };
    return {
            {"Nach links verschieben\tStrg+Links",
             "Das Bild mit dem Fokus einen Platz nach vorn",
             [input] { input->moveFocused(-1); },
             movable,
             {},
             {QKeySequence(Qt::CTRL | Qt::Key_Left)}},
            {"Nach rechts verschieben\tStrg+Rechts",
             "Das Bild mit dem Fokus einen Platz nach hinten",
             [input] { input->moveFocused(1); },
             movable,
             {},
             {QKeySequence(Qt::CTRL | Qt::Key_Right)}},
            {"Eine Reihe nach oben\tStrg+Hoch",
             "Das Bild mit dem Fokus eine Reihe nach vorn",
             [input, row] { input->moveFocused(-row()); },
             movable,
             {},
             {QKeySequence(Qt::CTRL | Qt::Key_Up)}},
            {"Eine Reihe nach unten\tStrg+Runter",
             "Das Bild mit dem Fokus eine Reihe nach hinten",
             [input, row] { input->moveFocused(row()); },
             movable,
             {},
             {QKeySequence(Qt::CTRL | Qt::Key_Down)}},
            {"Bild entfernen\tEntf",
             "Das Bild mit dem Fokus aus der Anzeige entfernen",
             [input] { input->removeFocused(); },
             movable,
             {},
             {QKeySequence(Qt::Key_Delete)}},
            {"Größere Bilder\tStrg++",
             "Die Bilder größer zeigen (auch Strg+Mausrad)",
             [canvas] { canvas->zoomIn(); },
             [canvas] { return canvas->cellSize() < Canvas::cellSizes().last(); },
             {},
             {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
            {"Kleinere Bilder\tStrg+-",
             "Die Bilder kleiner zeigen (auch Strg+Mausrad)",
             [canvas] { canvas->zoomOut(); },
             [canvas] { return canvas->cellSize() > Canvas::cellSizes().first(); },
             {},
             {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
            {"Normale Bildgröße\tStrg+0",
             "Die Bilder in der ursprünglichen Größe zeigen",
             [canvas] { canvas->resetZoom(); },
             {},
             {},
             {QKeySequence(Qt::CTRL | Qt::Key_0)}},
            {"Groß anzeigen\tLeertaste",
             "Das Bild mit dem Fokus so groß wie das Fenster zeigen (auch Doppelklick)",
             [input] { input->openFocused(); },
             {},
             {},
             {QKeySequence(Qt::Key_Space)}},
    };
}

QList<ActionTable::Row> CanvasMenus::pictureRows()
{
    CanvasInput *input = &m_input;
    return {
            {"Vertauschen", "Das markierte Bild mit dem Bild unter dem Mauszeiger vertauschen",
             [input] { input->moveMarkedFromMenu(Qt::NoModifier); }},
            {"Davor verschieben\tShift",
             "Das markierte Bild vor dem Bild unter dem Mauszeiger verschieben",
             [input] { input->moveMarkedFromMenu(Qt::ShiftModifier); }},
            {"Danach verschieben\tStrg",
             "Das markierte Bild nach dem Bild unter dem Mauszeiger verschieben",
             [input] { input->moveMarkedFromMenu(Qt::ControlModifier); }},
            {},
            {"Markiertes Bild entfernen", "Das markierte Bild aus der Anzeige entfernen",
             [input] { input->removeMarked(); }},
    };
}

QList<ActionTable::Row> CanvasMenus::orderRows()
{
    Canvas *canvas = &m_canvas;
    // The order's steps; each does nothing without a history.
    const auto step = [canvas](bool (OrderHistory::*what)()) {
        return [canvas, what] {
            if (OrderHistory *history = canvas->orderHistory())
                (history->*what)();
        };
    };
    const auto stack = [canvas]() -> const QUndoStack * {
        return canvas->orderHistory() ? &canvas->orderHistory()->stack() : nullptr;
    };
    const auto hasPictures
            = [canvas] { return canvas->pictures() && !canvas->pictures()->isEmpty(); };
    // Undo and redo first, their texts naming the step; then the orders.
    return {
            {"Rückgängig", "Den letzten Schritt der Reihenfolge zurücknehmen (Strg+Z)",
             step(&OrderHistory::undo), [stack] { return stack() && stack()->canUndo(); },
             [stack] {
                 return stack() && stack()->canUndo()
                         ? QStringLiteral("Rückgängig: %1").arg(stack()->undoText())
                         : QStringLiteral("Rückgängig");
             }},
            {"Wiederherstellen",
             "Den zurückgenommenen Schritt wiederholen (Strg+Umschalt+Z, Strg+Y)",
             step(&OrderHistory::redo), [stack] { return stack() && stack()->canRedo(); },
             [stack] {
                 return stack() && stack()->canRedo()
                         ? QStringLiteral("Wiederherstellen: %1").arg(stack()->redoText())
                         : QStringLiteral("Wiederherstellen");
             }},
            {},
            {"Nach Aufnahmezeit ordnen",
             "Die Bilder nach der Aufnahmezeit ordnen (EXIF, sonst Änderungszeit der Datei)",
             step(&OrderHistory::sortByTime), hasPictures},
            {"Nach Namen ordnen", "Die Bilder logisch nach ihren Namen ordnen (img2 vor img10)",
             step(&OrderHistory::sortByName), hasPictures},
            {"Reihenfolge zurücksetzen",
             "Die Bilder in die Reihenfolge des Einlesens zurückstellen",
             step(&OrderHistory::resetOrder), hasPictures},
    };
}

QMenu *CanvasMenus::createMenu(const ActionTable &table)
{
    auto *menu = new QMenu(&m_canvas);
    menu->addActions(table.actions());
    menu->addSeparator();
    menu->addActions(m_keys->actions());
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { refresh(); });
    // Disabled only for the menu's sake: the keys check for themselves what they can do.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { m_keys->enableAll(); });
    // The status bar explains the entry under the pointer while the menu is open.
    Canvas *canvas = &m_canvas;
    QObject::connect(menu, &QMenu::hovered, canvas, [canvas](QAction *action) {
        Q_EMIT canvas->statusTextChanged(action->statusTip());
    });
    QObject::connect(menu, &QMenu::aboutToHide, canvas,
                     [canvas] { Q_EMIT canvas->statusTextChanged(QString()); });
    return menu;
}

void CanvasMenus::refresh()
{
    m_keys->refresh();
    m_pictureActions->refresh();
    m_orderActions->refresh();
}
