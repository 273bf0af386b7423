/*
 * Records a window's geometry only after its events have settled. Each move, resize, state change
 * or show restarts one single-shot timer, and its timeout takes the place if the window is then
 * visible and in its normal state.
 */
#include "NormalPlaceWatch.h"

#include <QEvent>
#include <QWidget>

namespace {

// Long enough for a window manager's answers to a maximisation to have come in full.
constexpr int quietMs = 400;

} // namespace

NormalPlaceWatch::NormalPlaceWatch(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &NormalPlaceWatch::takePlace);
    window->installEventFilter(this);
}

QRect NormalPlaceWatch::place() const
{
    return m_place.isValid() ? m_place : m_window->normalGeometry();
}

bool NormalPlaceWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show))
        m_quiet.start();
    return false;
}

void NormalPlaceWatch::takePlace()
{
    // The state is read at the timeout: a resize at 0 ms and the maximised state at 150 ms lead to
    // one look at 550 ms, which keeps the earlier place.
    const Qt::WindowStates notNormal
            = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
    if (m_window->isVisible() && !(m_window->windowState() & notNormal))
        m_place = m_window->geometry();
}
