#pragma once

#include <QSize>
#include <QString>

class QWidget;
class SettingsFile;

// Where a window stood when it was last closed, kept in a section of the settings file
// (FENSTER_X, FENSTER_Y, FENSTER_BREITE, FENSTER_HOEHE). The settings file must outlive it.
class StoredWindowPlace
{
public:
    StoredWindowPlace(SettingsFile &settingsFile, QString section);

    // Puts window where the last session left it, where that still fits the screens connected
    // now and is at least minimum; else gives it startSize, no bigger than the screen, at its
    // own place, moved onto the screen.
    void restore(QWidget &window, QSize minimum, QSize startSize) const;
    // Keeps the window's place; the normal place of a maximised window, so that it opens
    // maximised no more.
    void save(const QWidget &window) const;

private:
    SettingsFile &m_settingsFile;
    QString m_section;
};
