#pragma once

#include "files/Outcome.h"
#include "files/SettingsFile.h"

#include <QString>

// The application shell without widgets: it fixes where the settings file lives and holds
// the settings file that every dialog reads and writes. The dialogs get it passed in;
// nothing reads it through a global.
class UserSettings
{
public:
    // executablePath decides the name N of the folder and the file (its name without
    // extension), so a copy run under another name keeps settings of its own.
    explicit UserSettings(QString executablePath);

    // Chooses the settings file: "U3_APP_DATA_PATH" unchanged, else "APPDATA" + "/" + N,
    // else $XDG_CONFIG_HOME/N (~/.config/N when unset); creates that folder and names the
    // file N + ".ini" inside it.
    void initSettingsFile();

    SettingsFile &settingsFile() { return m_settingsFile; }

    // Whether the user's own file can be taken; the Problem when it exists but is no regular
    // file, cannot be read or is too big (a missing file is a first start). The file is left
    // as it is; the program then starts with the defaults.
    Outcome<void> checkSettingsFile() const;

    // The settings file a command-line mode reads: the named one, or the user's own when
    // path is empty.
    static SettingsFile settingsFileAt(const QString &path);
    // Whether a settings file named on the command line can be read; the Problem says why
    // not. A file that does not exist is refused: it would silently give the defaults.
    static Outcome<void> checkNamedSettingsFile(const QString &settingsFile);
    QString settingsPath() const { return m_settingsFile.path(); }

private:
    QString m_executablePath;
    SettingsFile m_settingsFile;
};
