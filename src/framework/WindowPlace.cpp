#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlace {

bool fits(const QRect &place, const QList<QRect> &areas)
{
    if (!place.isValid())
        return false;
    for (const QRect &area : areas) {
        if (area.contains(place))
            return true;
    }
    return false;
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QSize boundedToScreen(QSize size, const QWidget *widget)
{
    const QScreen *screen
            = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? size.boundedTo(screen->availableGeometry().size()) : size;
}

} // namespace WindowPlace
