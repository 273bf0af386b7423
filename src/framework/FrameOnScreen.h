#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

// Watches a top-level window while the window manager frames and places it, and moves it, or
// shrinks it where it must, until the frame lies whole on the window's screen. The window is
// sized before it is shown, when its frame is not known yet; this puts right what the frame
// adds. It watches only the first moments after the window is shown, so that a place the user
// chooses later stays the user's. A child of the window, it goes with it.
class FrameOnScreen : public QObject
{
    Q_OBJECT

public:
    explicit FrameOnScreen(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();

    QWidget *m_window;
    QElapsedTimer m_sinceShown;
};
