#include "FrameOnScreen.h"

#include "WindowPlace.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// How long after showing the window manager may still be framing and placing the window.
constexpr qint64 watchMs = 3000;

} // namespace

FrameOnScreen::FrameOnScreen(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool FrameOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        m_sinceShown.start();
        // The frame arrives with the window manager's answers, which need not move or
        // resize the window; so it is looked at again a little later too.
        for (int delay : {200, 800, 2000})
            QTimer::singleShot(delay, this, &FrameOnScreen::check);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Checked once the event is through: the frame and the screen follow it.
        QTimer::singleShot(0, this, &FrameOnScreen::check);
        break;
    default:
        break;
    }
    return false;
}

void FrameOnScreen::check()
{
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() > watchMs || !m_window->isVisible()
        || m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = WindowPlace::screenOf(m_window);
    if (!screen)
        return;
    const QRect client = m_window->geometry();
    const QRect kept = WindowPlace::keptInside(client, WindowPlace::frameMargins(m_window),
                                               screen->availableGeometry());
    if (kept == client)
        return;
    // Shrunk no further than the window allows; a smaller room is then left to the scroll bars
    // or the layout the window has for it.
    m_window->setGeometry(QRect(kept.topLeft(), kept.size().expandedTo(m_window->minimumSize())));
}
