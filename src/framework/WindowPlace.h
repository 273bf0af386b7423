#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Where a top-level window may go on the screens connected now: a place kept from an earlier
// session is taken only where it still lies whole on one screen (a second monitor may be gone,
// a laptop may have a smaller screen now), and a window's size is kept within the screen, its
// window manager's frame included, so that at any screen scale no part of it is out of reach.
namespace WindowPlace {

// True when place lies whole within one of the areas.
bool fits(const QRect &place, const QList<QRect> &areas);
// The available geometry of every screen, without panels and docks.
QList<QRect> availableAreas();
// The available geometry of the screens whose scale (device pixels per unit, in percent) is
// scalePercent.
QList<QRect> availableAreas(int scalePercent);
// A screen's scale in percent: 100 for a plain screen, 200 where QT_SCALE_FACTOR=2.
int scalePercent(const QScreen *screen);
// The screen the widget is on, the primary screen before it is shown.
QScreen *screenOf(const QWidget *widget);

// The frame the window manager draws around window: its own where it is known, else the one
// of the window that opened it (one window manager gives both the same), else none.
QMargins frameMargins(const QWidget *window);
// How big the window's client area may be on its screen: the available area less the frame.
QSize clientRoom(const QWidget *window);
// size, made no bigger than the client room of the widget's screen.
QSize boundedToScreen(QSize size, const QWidget *widget);
// client moved, and shrunk where it must, so that it lies whole in area together with its
// frame; the frame stays on the area first where the window is bigger than it.
QRect keptInside(const QRect &client, const QMargins &frame, const QRect &area);

// Keeps window's frame on its screen once the window manager has framed it: a window is
// sized before it is shown, when nobody knows the frame yet. Only the first placing is
// watched; where the user moves the window later is the user's choice.
void keepFrameOnScreen(QWidget *window);

} // namespace WindowPlace
