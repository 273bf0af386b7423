/*
 * Gives tests a private X display and plays the user on it, by running small command line tools
 * against an Xvfb server. start comes first, because it learns the display number that
 * environment() hands to each tool and to the program under test; a window manager can follow.
 * Input methods turn window positions into screen positions through geometry, send the event and
 * pause for the program to react. Screenshots are taken of the whole screen and cut to a window by
 * the same geometry, so a point means the same place in a click and in a picture.
 */
#include "XSession.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The descriptor on which Xvfb reports its display number; high enough to stay clear of
// what QProcess sets up in the child.
constexpr int displayReportFd = 200;

// Names the first tool that cannot be found; an empty string means all are there.
QString missingTool()
{
    for (const char *tool : {"Xvfb", "xdotool", "xwd", "xprop", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral(
                           "%1 is not installed (Debian: xvfb, xdotool, x11-apps, x11-utils)")
                    .arg(QLatin1String(tool));
    }
    return {};
}

// Collects bytes until the newline that ends the number, as it may arrive in pieces. Returns what
// came so far when time runs out or the pipe closes, which is an empty string if the server wrote
// nothing.
QString readDisplayNumber(int fd, int timeoutMs)
{
    QByteArray text;
    QElapsedTimer clock;
    clock.start();
    while (!text.contains('\n') && clock.elapsed() < timeoutMs) {
        pollfd wait {fd, POLLIN, 0};
        // Waits in slices of 200 ms so that the loop can check the overall time limit; a timeout
        // or an interrupted wait just goes round again.
        if (poll(&wait, 1, 200) <= 0)
            continue;
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // Zero means the write end is closed: the server is gone and no number will come.
        if (got <= 0)
            break;
        text.append(buffer, got);
    }
    return QString::fromLatin1(text).trimmed();
}

// An XWD dump as xwd writes it: a big-endian header, the colour map, then the pixels in the
// server's byte order. Only true-colour pixels of 3 or 4 bytes, which is what Xvfb -screen
// ...x24 has (packed 3-byte pixels in 4-byte aligned lines).
QImage fromXwd(const QByteArray &dump)
{
    QDataStream in(dump);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 header[25];
    for (quint32 &field : header)
        in >> field;
    // The header size in the dump covers the window name after the fixed fields, so the pixels are
    // located by it and not by where the stream stopped reading.
    const quint32 headerSize = header[0], width = header[4], height = header[5];
    const quint32 byteOrder = header[7], pixelBytes = header[11] / 8, bytesPerLine = header[12];
    const quint32 colours = header[19];
    // A colour map entry takes 12 bytes: a header of 107 bytes and 256 colours put the first pixel
    // at 107 + 3072 = 3179.
    const qsizetype pixels = qsizetype(headerSize) + qsizetype(colours) * 12;
    // An empty or cut-off dump ends here as a null image, before any pixel is read through a raw
    // pointer.
    if (in.status() != QDataStream::Ok || (pixelBytes != 3 && pixelBytes != 4)
        || dump.size() < pixels + qsizetype(bytesPerLine) * height)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        // Lines are stepped by their stored length, which can exceed width times pixel size
        // because of padding: 1025 pixels of 3 bytes take 3075 bytes but fill 3076.
        const auto *row
                = reinterpret_cast<const uchar *>(dump.constData() + pixels + y * bytesPerLine);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const uchar *p = row + x * pixelBytes;
            const int last = int(pixelBytes) - 1;
            // Byte order 0 is least significant first, so blue comes first. Otherwise blue is the
            // last byte, and counting back from it skips the unused leading byte of a 4-byte
            // pixel: red, green and blue are then bytes 1, 2 and 3.
            out[x] = byteOrder == 0 ? qRgb(p[2], p[1], p[0])
                                    : qRgb(p[last - 2], p[last - 1], p[last]);
        }
    }
    return image;
}

} // namespace

XSession::XSession(QSize screenSize)
    : m_screenSize(screenSize)
{ }

XSession::~XSession()
{
    // The window manager goes first, as it is a client of the server.
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.kill();
        m_windowManager.waitForFinished(5000);
    }
    if (m_server.state() != QProcess::NotRunning) {
        // Asked to end before it is killed, so that the server can remove its lock file and
        // socket.
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// Returns an empty string on success, otherwise a text saying what went wrong.
QString XSession::start()
{
    if (const QString missing = missingTool(); !missing.isEmpty())
        return missing;
    int report[2];
    // Close-on-exec keeps both ends out of the programs started from here; the server gets its own
    // copy under the agreed number.
    if (pipe2(report, O_CLOEXEC) != 0)
        return QStringLiteral("no pipe for the display number");
    const int writeEnd = report[1];
    m_server.setChildProcessModifier([writeEnd] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(writeEnd, displayReportFd); // dup2 leaves the copy open across exec
    });
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -displayfd the server picks a free display itself and reports it, so sessions can run
    // side by side without agreeing on numbers.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QString::number(displayReportFd),
                    QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(m_screenSize.width()).arg(m_screenSize.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    // The child has its copy by now. If this end stayed open, a server that died early would not
    // close the pipe, and the read would last its full 20 seconds.
    close(writeEnd);
    const QString number
            = m_server.waitForStarted() ? readDisplayNumber(report[0], 20000) : QString();
    close(report[0]);
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not start: %1").arg(m_server.errorString());
    // A reported 99 becomes :99.
    m_display = u':' + number;
    return {};
}

QString XSession::startWindowManager()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return QStringLiteral("openbox is not installed (Debian: openbox)");
    // A temporary home keeps the user's own openbox configuration from changing how windows are
    // placed and framed.
    QProcessEnvironment environment = this->environment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.insert(QLatin1String(name), m_windowManagerHome.path());
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted())
        return QStringLiteral("openbox did not start: %1").arg(m_windowManager.errorString());
    // Ready once it has announced itself on the root window.
    QElapsedTimer clock;
    clock.start();
    while (tool(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                   .contains(QLatin1String("not found"))) {
        // Gives up early when openbox has exited, since the property would then not appear.
        if (clock.elapsed() > 15000 || m_windowManager.state() == QProcess::NotRunning)
            return QStringLiteral("openbox did not take the display");
        QThread::msleep(100);
    }
    return {};
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces the display of the desktop the tests were started from. Together with the xcb
    // platform and the removed Wayland variable, this keeps Qt programs on the private display.
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QString XSession::tool(const QString &program, const QStringList &arguments, bool *ok) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // A tool that cannot start or hangs for 30 seconds ends the test program. A non-zero exit does
    // not: xdotool search, for one, exits that way when nothing matches, so the code is only
    // passed on through ok.
    if (!process.waitForStarted() || !process.waitForFinished(30000))
        qFatal("%s did not run: %s", qPrintable(program), qPrintable(process.errorString()));
    if (ok)
        *ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString XSession::xdotool(const QStringList &arguments, bool *ok) const
{
    return tool(QStringLiteral("xdotool"), arguments, ok);
}

// Visible windows whose title matches the regular expression; a pid of 0 accepts any process.
QList<quint64> XSession::windows(const QString &nameRegex, qint64 pid) const
{
    QStringList arguments {QStringLiteral("search"), QStringLiteral("--onlyvisible")};
    if (pid) // without --all, xdotool takes a window that meets either condition
        arguments << QStringLiteral("--all") << QStringLiteral("--pid") << QString::number(pid);
    arguments << QStringLiteral("--name") << nameRegex;
    QList<quint64> found;
    for (const QString &id : xdotool(arguments).split(u'\n', Qt::SkipEmptyParts))
        found << id.toULongLong();
    return found;
}

// No title is asked for, so this also finds windows that a search by name would miss.
QList<quint64> XSession::windowsOf(qint64 pid) const
{
    QList<quint64> found;
    const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), QString::number(pid)});
    for (const QString &id : ids.split(u'\n', Qt::SkipEmptyParts))
        found << id.toULongLong();
    return found;
}

quint64 XSession::waitForWindow(const QString &nameRegex, qint64 pid, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    do {
        const QList<quint64> found = windows(nameRegex, pid);
        // Only a single match counts. While two windows match, the wait goes on, and it ends with
        // 0 if that does not change. The first look comes before the clock is checked, so even a
        // timeout of 0 searches once.
        if (found.size() == 1) {
            QThread::msleep(300); // let it take its place and draw before anyone looks
            return found.first();
        }
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return 0;
}

bool XSession::waitUntilNoWindow(const QString &nameRegex, qint64 pid, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    // The search covers visible windows only, so a window that is hidden counts as gone just like
    // a closed one.
    while (!windows(nameRegex, pid).isEmpty()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

QRect XSession::geometry(quint64 window) const
{
    // xwininfo translates to the root window through any frame a window manager put around
    // it; xdotool counts a frame's offset twice.
    const QString info
            = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    QRect rect;
    for (const QString &raw : info.split(u'\n')) {
        const QString line = raw.trimmed();
        // Takes what follows the first colon: "Width: 690" gives 690. Lines without a number give
        // 0, which is used only if the label is one of the four below.
        const int value = line.section(u':', 1).trimmed().toInt();
        if (line.startsWith(QLatin1String("Absolute upper-left X:")))
            rect.moveLeft(value);
        else if (line.startsWith(QLatin1String("Absolute upper-left Y:")))
            rect.moveTop(value);
        else if (line.startsWith(QLatin1String("Width:")))
            rect.setWidth(value);
        else if (line.startsWith(QLatin1String("Height:")))
            rect.setHeight(value);
    }
    return rect;
}

QRect XSession::frameGeometry(quint64 window) const
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList extents
            = property(window, QStringLiteral("_NET_FRAME_EXTENTS")).section(u'=', 1).split(u',');
    const QRect client = geometry(window);
    // Without a window manager the property is absent and the split yields one empty part, so the
    // window counts as its own frame. Otherwise extents of 1, 1, 20, 5 turn a 200 x 100 window at
    // (100, 100) into 202 x 125 at (99, 80).
    if (extents.size() != 4)
        return client;
    return client.adjusted(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                           extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
}

// Returns the line as xprop prints it, name and type included, so callers cut out the value
// themselves; empty when the window lacks the property.
QString XSession::property(quint64 window, const QString &name) const
{
    const QString text
            = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name});
    return text.contains(QLatin1String("not found")) || text.contains(QLatin1String("no such atom"))
            ? QString()
            : text;
}

void XSession::focus(quint64 window) const
{
    // key and type name no window and reach whichever has the focus, so this comes before them;
    // --sync waits until the focus has moved.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

void XSession::key(const QString &keys) const
{
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
    QThread::msleep(200);
}

void XSession::type(const QString &text) const
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    QThread::msleep(200);
}

void XSession::moveTo(quint64 window, QPoint point) const
{
    // The position is asked for each time, as the window may have moved since the last call.
    const QPoint at = geometry(window).topLeft() + point;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
             QString::number(at.y())});
}

void XSession::click(quint64 window, QPoint point, int button, const QString &modifier) const
{
    moveTo(window, point);
    QThread::msleep(100);
    // The modifier is held down on the display itself, so it must be released after the click or
    // it would affect all later input.
    if (!modifier.isEmpty())
        xdotool({QStringLiteral("keydown"), modifier});
    xdotool({QStringLiteral("click"), QString::number(button)});
    if (!modifier.isEmpty())
        xdotool({QStringLiteral("keyup"), modifier});
    QThread::msleep(300);
}

void XSession::doubleClick(quint64 window, QPoint point) const
{
    moveTo(window, point);
    QThread::msleep(100);
    // Both clicks come from one xdotool call, 80 ms apart. Two calls of click would have at least
    // 400 ms of pauses between them, too long to count as a double click.
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    QThread::msleep(300);
}

void XSession::drag(quint64 window, QPoint from, QPoint to) const
{
    // Read once before the button goes down, so both ends refer to the same origin even if the
    // drag moves the window.
    const QPoint origin = geometry(window).topLeft();
    dragOnScreen(origin + from, origin + to);
}

void XSession::dragOnScreen(QPoint from, QPoint to) const
{
    const auto moveOnScreen = [this](QPoint at) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                 QString::number(at.y())});
    };
    moveOnScreen(from);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    constexpr int steps = 10;
    // Moves in ten steps, because programs recognise a drag by motion while the button is down.
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 55,
    // step 10 is 550 / 10.
    for (int step = 1; step <= steps; ++step) {
        moveOnScreen(from + (to - from) * step / steps);
        QThread::msleep(30);
    }
    // The target gets time to answer the last motion before the drop.
    QThread::msleep(200);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(300);
}

void XSession::wheel(quint64 window, QPoint point, int notchesDown) const
{
    moveTo(window, point);
    // X reports wheel turns as clicks of button 5 for down and 4 for up: -3 is three clicks of
    // button 4, and 0 only moves the pointer.
    const int button = notchesDown > 0 ? 5 : 4;
    for (int i = 0; i < qAbs(notchesDown); ++i) {
        xdotool({QStringLiteral("click"), QString::number(button)});
        QThread::msleep(60);
    }
    QThread::msleep(300);
}

QImage XSession::screenshot() const
{
    // Run directly and not through tool, which decodes the output as text and trims it and would
    // ruin binary data.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    process.waitForFinished(30000);
    return fromXwd(process.readAllStandardOutput());
}

QImage XSession::screenshot(quint64 window) const
{
    // Cut from the screen as a user sees it, so anything lying over the window is in the picture
    // too.
    return screenshot().copy(geometry(window));
}
