#pragma once

#include <QRect>
#include <QScreen>
#include <QWidget>

// Centres a window that is not shown yet over the window that opened it and keeps it within the
// opener's screen. Done here rather than by QDialog, which guesses a frame of 10 by 40 pixels
// where no window manager draws one and then misses the centre by that much. One window manager
// gives both windows the same frame, so the frames stand centred when the client areas do; pos()
// is the frame's corner, also for the window not shown yet.
inline void placeOverOpener(QWidget *window, const QWidget *opener)
{
    const QSize frame = opener->frameGeometry().size() - opener->size();
    const QSize grown = window->size() - opener->size();
    QPoint corner = opener->pos() - QPoint(grown.width() / 2, grown.height() / 2);
    if (const QScreen *screen = opener->screen()) {
        const QRect room = screen->availableGeometry();
        const QSize outer = window->size() + frame;
        corner.setX(qMax(room.left(), qMin(corner.x(), room.right() + 1 - outer.width())));
        corner.setY(qMax(room.top(), qMin(corner.y(), room.bottom() + 1 - outer.height())));
    }
    window->move(corner);
}
