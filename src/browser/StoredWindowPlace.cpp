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

} // namespace

StoredWindowPlace::StoredWindowPlace(SettingsFile &settingsFile, QString section)
    : m_settingsFile(settingsFile)
    , m_section(std::move(section))
{ }

void StoredWindowPlace::restore(QWidget &window, QSize minimum, QSize startSize) const
{
    const QRect saved(m_settingsFile.readInt(m_section, xKey, 0),
                      m_settingsFile.readInt(m_section, yKey, 0),
                      m_settingsFile.readInt(m_section, widthKey, 0),
                      m_settingsFile.readInt(m_section, heightKey, 0));
    const QList<QRect> areas = WindowPlace::availableAreas();
    if (saved.width() >= minimum.width() && saved.height() >= minimum.height()
        && WindowPlace::fits(saved, areas)) {
        window.setGeometry(saved);
        return;
    }
    window.resize(WindowPlace::boundedToScreen(startSize, &window));
    if (WindowPlace::fits(window.geometry(), areas) || areas.isEmpty())
        return;
    QRect place = window.geometry();
    const QRect area = window.screen() ? window.screen()->availableGeometry() : areas.first();
    place.moveCenter(area.center());
    window.move(qMax(place.left(), area.left()), qMax(place.top(), area.top()));
}

void StoredWindowPlace::save(const QWidget &window) const
{
    const QRect place = window.isMaximized() || window.isFullScreen() ? window.normalGeometry()
                                                                      : window.geometry();
    m_settingsFile.writeInt(m_section, xKey, place.x());
    m_settingsFile.writeInt(m_section, yKey, place.y());
    m_settingsFile.writeInt(m_section, widthKey, place.width());
    m_settingsFile.writeInt(m_section, heightKey, place.height());
}
