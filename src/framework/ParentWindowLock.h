#pragma once

#include <QPointer>
#include <QWidget>

// Keeps a window disabled for as long as a dialog that it opened is open, and gives it back
// enabled and in front once. The dialog holds the lock, so whichever way the dialog goes
// (closed, destroyed, never shown), the window cannot stay disabled.
class ParentWindowLock
{
public:
    ParentWindowLock() = default;
    explicit ParentWindowLock(QWidget *window) { lock(window); }
    ~ParentWindowLock() { release(); }
    ParentWindowLock(const ParentWindowLock &) = delete;
    ParentWindowLock &operator=(const ParentWindowLock &) = delete;

    void lock(QWidget *window)
    {
        release();
        m_window = window;
        if (m_window)
            m_window->setEnabled(false);
    }

    void release()
    {
        QWidget *window = m_window;
        m_window = nullptr;
        if (!window)
            return;
        window->setEnabled(true);
        window->raise();
        window->activateWindow();
    }

    QWidget *window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
};
