/*
 * Writes a window's place to the settings file and puts a later window back there. save() stores
 * the client area, the frame around it, the screen's scale and the maximised state; restore()
 * reads the same keys, adds the frame to the client area and tests that outer rectangle against
 * the screens. Where the test fails, it sizes the window afresh and centres it if need be. Both
 * look for the same NormalPlaceWatch child, which restore() creates, so save() has the normal
 * place at hand if restore() ran first.
 */
#include "StoredWindowPlace.h"

#include "files/SettingsFile.h"
#include "framework/NormalPlaceWatch.h"
#include "framework/WindowPlace.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// Both directions use these names; under a changed name the places already kept would no longer be
// found.
const QString xKey = QStringLiteral("FENSTER_X");
const QString yKey = QStringLiteral("FENSTER_Y");
const QString widthKey = QStringLiteral("FENSTER_BREITE");
const QString heightKey = QStringLiteral("FENSTER_HOEHE");
const QString scaleKey = QStringLiteral("FENSTER_SKALA");
const QString maximizedKey = QStringLiteral("FENSTER_MAXIMIERT");
const QString frameKey = QStringLiteral("FENSTER_RAHMEN");

// Coordinates of one scale mean another place, and another size, at a different scale.
constexpr int oldScalePercent = 100;

// The frame as "left,top,right,bottom"; none where the text is no such four numbers (a place
// kept before frames were kept).
QMargins frameFromText(const QString &text)
{
    const QStringList parts = text.split(u',');
    int sides[4] = {};
    for (int i = 0; i < 4; ++i) {
        // With any other number of parts ok stays false, so the first pass already returns no
        // frame. "8,31,8,8" passes, while "8,31,8" and "8,-1,8,8" give empty margins.
        bool ok = false;
        sides[i] = parts.size() == 4 ? parts[i].trimmed().toInt(&ok) : 0;
        if (!ok || sides[i] < 0)
            return {};
    }
    return QMargins(sides[0], sides[1], sides[2], sides[3]);
}

QString frameText(const QMargins &frame)
{
    return QStringLiteral("%1,%2,%3,%4")
            .arg(frame.left())
            .arg(frame.top())
            .arg(frame.right())
            .arg(frame.bottom());
}

} // namespace

StoredWindowPlace::StoredWindowPlace(SettingsFile &settingsFile, QString section)
    : m_settingsFile(settingsFile)
    , m_section(std::move(section))
{ }

void StoredWindowPlace::restore(QWidget &window, QSize minimum, QSize startSize) const
{
    WindowPlace::keepFrameOnScreen(&window);
    // One watch is enough however often this runs; the window owns it as its child.
    if (!window.findChild<NormalPlaceWatch *>(QString(), Qt::FindDirectChildrenOnly))
        new NormalPlaceWatch(&window);
    // A missing key reads as 0, so a place never kept has no width and fails any positive minimum
    // below.
    const QRect saved(m_settingsFile.readInt(m_section, xKey, 0),
                      m_settingsFile.readInt(m_section, yKey, 0),
                      m_settingsFile.readInt(m_section, widthKey, 0),
                      m_settingsFile.readInt(m_section, heightKey, 0));
    const int scale = m_settingsFile.readInt(m_section, scaleKey, oldScalePercent);
    // The frame of a window not shown yet is not known; the one it had when it was kept counts.
    const QMargins frame = frameFromText(m_settingsFile.readString(m_section, frameKey, QString()));
    // A client area at 100,100 of 800 × 600 with the frame 8,31,8,8 becomes 92,69 of 816 × 639.
    const QRect outer = saved.marginsAdded(frame);
    if (saved.width() >= minimum.width() && saved.height() >= minimum.height()
        && WindowPlace::fits(outer, WindowPlace::availableAreas(scale))) {
        // Set before the maximised state, so that the window has a normal place to return to.
        window.setGeometry(saved);
        if (m_settingsFile.readInt(m_section, maximizedKey, 0) != 0)
            window.setWindowState(window.windowState() | Qt::WindowMaximized);
        return;
    }
    // Room for the frame it had last time too, so that it opens no bigger than it may be.
    window.resize(startSize.boundedTo(WindowPlace::clientRoom(&window).shrunkBy(frame)));
    const QList<QRect> areas = WindowPlace::availableAreas();
    if (WindowPlace::fits(window.frameGeometry(), areas) || areas.isEmpty())
        return;
    QRect place = window.frameGeometry();
    const QScreen *screen = WindowPlace::screenOf(&window);
    // The list is not empty here, so first() is valid when no screen is found.
    const QRect area = screen ? screen->availableGeometry() : areas.first();
    place.moveCenter(area.center());
    // A window larger than the area would start outside it once centred: 1200 wide on 1000 gives
    // left -100, which becomes 0. The title bar thus stays reachable.
    window.move(qMax(place.left(), area.left()), qMax(place.top(), area.top()));
}

void StoredWindowPlace::save(const QWidget &window) const
{
    // Full screen is kept as maximised, so such a window comes back maximised.
    const bool maximized = window.isMaximized() || window.isFullScreen();
    const auto *watch = window.findChild<NormalPlaceWatch *>(QString(), Qt::FindDirectChildrenOnly);
    const QRect normal = watch ? watch->place() : window.normalGeometry();
    // geometry() leaves out the frame, which matches the setGeometry() in restore().
    const QRect place = maximized ? normal : window.geometry();
    m_settingsFile.writeInt(m_section, xKey, place.x());
    m_settingsFile.writeInt(m_section, yKey, place.y());
    m_settingsFile.writeInt(m_section, widthKey, place.width());
    m_settingsFile.writeInt(m_section, heightKey, place.height());
    m_settingsFile.writeInt(m_section, scaleKey,
                            WindowPlace::scalePercent(WindowPlace::screenOf(&window)));
    m_settingsFile.writeInt(m_section, maximizedKey, maximized ? 1 : 0);
    m_settingsFile.writeString(m_section, frameKey, frameText(WindowPlace::frameMargins(&window)));
}
