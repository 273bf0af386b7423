#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Where a top-level window may go on the screens connected now: a place kept from an earlier
// session is taken only where it still lies whole on one screen (a second monitor may be gone,
// a laptop may have a smaller screen now), and a window's size is kept within the screen, so
// that at any screen scale no part of it is out of reach.
namespace WindowPlace {

// True when place lies whole within one of the areas.
bool fits(const QRect &place, const QList<QRect> &areas);
// The available geometry of every screen, without panels and docks.
QList<QRect> availableAreas();
// size, made no bigger than the available area of the screen the widget is on (the primary
// screen before it is shown).
QSize boundedToScreen(QSize size, const QWidget *widget);

} // namespace WindowPlace
