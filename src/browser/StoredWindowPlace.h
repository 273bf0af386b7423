#pragma once

#include <QSize>
#include <QString>

class QWidget;
class SettingsFile;

// Where a window stood when it was last closed, kept in a section of the settings file
// (FENSTER_X, FENSTER_Y, FENSTER_BREITE, FENSTER_HOEHE: the client area; FENSTER_SKALA: the
// screen's scale in percent; FENSTER_MAXIMIERT; FENSTER_RAHMEN: the window manager's frame as
// "left,top,right,bottom"). A place kept before the scale and frame were kept counts as
// scale 100 without a frame. The settings file must outlive it.
class StoredWindowPlace
{
public:
    StoredWindowPlace(SettingsFile &settingsFile, QString section);

    // Puts window where the last session left it, where that still lies whole on a screen of
    // the same scale connected now and is at least minimum, maximised again where it was;
    // else gives it startSize, no bigger than the screen, at its own place, moved onto the
    // screen. Either way its frame is kept on the screen once the window manager has drawn it.
    void restore(QWidget &window, QSize minimum, QSize startSize) const;
    // Keeps the window's place: the normal place of a maximised window, and that it was
    // maximised.
    void save(const QWidget &window) const;

private:
    SettingsFile &m_settingsFile;
    QString m_section;
};
