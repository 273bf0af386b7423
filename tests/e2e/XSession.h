#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private X server (Xvfb on a display number it picks itself) and the X tools that drive it
// the way a user does: real key presses, pointer motion and clicks through the XTEST
// extension (xdotool), windows found by name or process, screenshots taken from the server.
// The server dies with the test process, however that ends.
class XSession
{
public:
    // A screen of 1280 x 1024 unless a test needs another, such as a small laptop's.
    explicit XSession(QSize screenSize = QSize(1280, 1024));
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Why the session cannot run here (a tool missing, the server not starting), or nothing.
    QString start();

    // Starts openbox on the display, so that windows get frames and are placed as a desktop
    // places them; call after start(). Why it cannot run, or nothing. Without it the session
    // has no window manager.
    QString startWindowManager();

    // What a program started on this display needs: DISPLAY, the xcb platform.
    QProcessEnvironment environment() const;

    // Runs an X tool on this display; its standard output, trimmed. Fails the test on a tool
    // that cannot start; ok says whether it exited 0.
    QString tool(const QString &program, const QStringList &arguments, bool *ok = nullptr) const;
    QString xdotool(const QStringList &arguments, bool *ok = nullptr) const;

    // Mapped windows whose title matches nameRegex, of one process when pid is not 0.
    QList<quint64> windows(const QString &nameRegex, qint64 pid = 0) const;
    // Every mapped window of a process, titled or not (menus included).
    QList<quint64> windowsOf(qint64 pid) const;
    // Waits until exactly one window matches and returns it, or 0 after timeoutMs.
    quint64 waitForWindow(const QString &nameRegex, qint64 pid = 0, int timeoutMs = 15000) const;
    bool waitUntilNoWindow(const QString &nameRegex, qint64 pid = 0, int timeoutMs = 15000) const;
    QRect geometry(quint64 window) const;
    // The window with the frame its window manager draws (_NET_FRAME_EXTENTS) around it.
    QRect frameGeometry(quint64 window) const;
    // An X property of a window as xprop prints it ("" when it is not set).
    QString property(quint64 window, const QString &name) const;

    // Input. Points are relative to the window's top left corner.
    void focus(quint64 window) const;
    void key(const QString &keys) const;
    void type(const QString &text) const;
    void moveTo(quint64 window, QPoint point) const;
    void click(quint64 window, QPoint point, int button = 1, const QString &modifier = {}) const;
    void doubleClick(quint64 window, QPoint point) const;
    // Presses at from, moves in steps to to and releases there, as a hand would.
    void drag(quint64 window, QPoint from, QPoint to) const;
    // The same between two points of the screen, from one window to another.
    void dragOnScreen(QPoint from, QPoint to) const;
    void wheel(quint64 window, QPoint point, int notchesDown) const;

    // The whole screen, or one window's part of it.
    QImage screenshot() const;
    QImage screenshot(quint64 window) const;

private:
    QProcess m_server;
    QProcess m_windowManager;
    QTemporaryDir m_windowManagerHome; // what the window manager keeps stays in here
    QString m_display;
    QSize m_screenSize;
};
