/*
 * Works out in plain rectangles where a window may lie on the connected screens and how much room
 * its frame leaves it. screenOf and frameMargins supply the facts, clientRoom combines them, and
 * boundedToScreen caps a size with the result. fits and keptInside ask nothing of the screens;
 * their callers pass in the areas.
 */
#include "WindowPlace.h"

#include "FrameOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace WindowPlace {

bool fits(const QRect &place, const QList<QRect> &areas)
{
    if (!place.isValid())
        return false;
    for (const QRect &area : areas) {
        if (area.contains(place))
            return true;
    }
    return false;
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QList<QRect> availableAreas(int scalePercent)
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (WindowPlace::scalePercent(screen) == scalePercent)
            areas.append(screen->availableGeometry());
    }
    return areas;
}

int scalePercent(const QScreen *screen)
{
    // Rounded, not cut: 1.15 * 100 is just under 115 in a double, and cutting would give 114,
    // which the equality test in availableAreas(int) would miss.
    return screen ? int(std::lround(screen->devicePixelRatio() * 100)) : 100;
}

QScreen *screenOf(const QWidget *widget)
{
    return widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
}

QMargins frameMargins(const QWidget *window)
{
    if (!window)
        return {};
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins own(client.left() - frame.left(), client.top() - frame.top(),
                       frame.right() - client.right(), frame.bottom() - client.bottom());
    // While frame and client rectangle agree the margins are null, so the opener is asked, and its
    // opener in turn, until a frame or a window without a parent is found.
    if (!own.isNull() || !window->parentWidget())
        return own;
    return frameMargins(window->parentWidget()->window());
}

QSize clientRoom(const QWidget *window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMargins frame = frameMargins(window);
    return screen->availableGeometry().marginsRemoved(frame).size();
}

QSize boundedToScreen(QSize size, const QWidget *widget)
{
    return size.boundedTo(clientRoom(widget));
}

QRect keptInside(const QRect &client, const QMargins &frame, const QRect &area)
{
    QRect outer = client.marginsAdded(frame);
    outer.setSize(outer.size().boundedTo(area.size()));
    // right() is the last pixel inside, hence the + 1. The outer qMax wins, so the left edge
    // holds. With an area of 0 to 999 and an outer left of 895, width 210, min(895, 790) gives
    // 790.
    outer.moveLeft(qMax(area.left(), qMin(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(qMax(area.top(), qMin(outer.top(), area.bottom() + 1 - outer.height())));
    return outer.marginsRemoved(frame);
}

void keepFrameOnScreen(QWidget *window)
{
    if (window && !window->findChild<FrameOnScreen *>(QString(), Qt::FindDirectChildrenOnly))
        new FrameOnScreen(window);
}

} // namespace WindowPlace
