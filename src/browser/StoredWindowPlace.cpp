#include "StoredWindowPlace.h"

#include "files/SettingsFile.h"
#include "framework/WindowPlace.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

const QString xKey = QStringLiteral("FENSTER_X");
const QString yKey = QStringLiteral("FENSTER_Y");
const QString widthKey = QStringLiteral("FENSTER_BREITE");
const QString heightKey = QStringLiteral("FENSTER_HOEHE");
const QString scaleKey = QStringLiteral("FENSTER_SKALA");
const QString maximizedKey = QStringLiteral("FENSTER_MAXIMIERT");

// Coordinates of one scale mean another place, and another size, at a different scale.
constexpr int oldScalePercent = 100;

} // namespace

StoredWindowPlace::StoredWindowPlace(SettingsFile &settingsFile, QString section)
    : m_settingsFile(settingsFile)
    , m_section(std::move(section))
{ }

void StoredWindowPlace::restore(QWidget &window, QSize minimum, QSize startSize) const
{
    WindowPlace::keepFrameOnScreen(&window);
    const QRect saved(m_settingsFile.readInt(m_section, xKey, 0),
                      m_settingsFile.readInt(m_section, yKey, 0),
                      m_settingsFile.readInt(m_section, widthKey, 0),
                      m_settingsFile.readInt(m_section, heightKey, 0));
    const int scale = m_settingsFile.readInt(m_section, scaleKey, oldScalePercent);
    // The frame of a window not shown yet is not known; the one it had counts, where it is.
    const QMargins frame = WindowPlace::frameMargins(&window);
    const QRect outer(saved.topLeft(), saved.size().grownBy(frame));
    if (saved.width() >= minimum.width() && saved.height() >= minimum.height()
        && WindowPlace::fits(outer, WindowPlace::availableAreas(scale))) {
        window.move(saved.topLeft());
        window.resize(saved.size());
        if (m_settingsFile.readInt(m_section, maximizedKey, 0) != 0)
            window.setWindowState(window.windowState() | Qt::WindowMaximized);
        return;
    }
    window.resize(WindowPlace::boundedToScreen(startSize, &window));
    const QList<QRect> areas = WindowPlace::availableAreas();
    if (WindowPlace::fits(window.frameGeometry(), areas) || areas.isEmpty())
        return;
    QRect place = window.frameGeometry();
    const QScreen *screen = WindowPlace::screenOf(&window);
    const QRect area = screen ? screen->availableGeometry() : areas.first();
    place.moveCenter(area.center());
    window.move(qMax(place.left(), area.left()), qMax(place.top(), area.top()));
}

void StoredWindowPlace::save(const QWidget &window) const
{
    const bool maximized = window.isMaximized() || window.isFullScreen();
    const QMargins frame = WindowPlace::frameMargins(&window);
    QRect place = maximized ? window.normalGeometry() : window.geometry();
    place.moveTopLeft(place.topLeft() - QPoint(frame.left(), frame.top()));
    m_settingsFile.writeInt(m_section, xKey, place.x());
    m_settingsFile.writeInt(m_section, yKey, place.y());
    m_settingsFile.writeInt(m_section, widthKey, place.width());
    m_settingsFile.writeInt(m_section, heightKey, place.height());
    m_settingsFile.writeInt(m_section, scaleKey,
                            WindowPlace::scalePercent(WindowPlace::screenOf(&window)));
    m_settingsFile.writeInt(m_section, maximizedKey, maximized ? 1 : 0);
}
