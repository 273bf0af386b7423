/*
 * Derives the path of the settings file from the environment and the executable's name, and checks
 * whether a file can be used. The constructor only stores the executable's path;
 * initSettingsFile() has to run before the settings file points at the user's own one.
 * settingsFileAt() takes both steps itself when no path is named.
 */
#include "UserSettings.h"

#include "files/RawPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

UserSettings::UserSettings(QString executablePath)
    : m_executablePath(std::move(executablePath))
{ }

void UserSettings::initSettingsFile()
{
    // Only the last suffix is cut: "pixwand.test.exe" gives "pixwand.test".
    const QString name = QFileInfo(m_executablePath).completeBaseName();
    // A variable that is set but empty counts as unset, here and for the two below.
    QString folder = qEnvironmentVariable("U3_APP_DATA_PATH");
    if (folder.isEmpty()) {
        const QString appData = qEnvironmentVariable("APPDATA");
        if (!appData.isEmpty())
            folder = appData + u'/' + name;
    }
    if (!folder.isEmpty()) {
        QDir().mkdir(folder); // only the last level, as on Windows; failures pass silently
    } else {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty())
            config = QDir::homePath() + QLatin1String("/.config");
        folder = config + u'/' + name;
        QDir().mkpath(folder); // a fresh account may not have ~/.config yet
    }
    m_settingsFile.setPath(folder + u'/' + name + QLatin1String(".ini"));
}

Outcome<void> UserSettings::checkSettingsFile() const
{
    // Only the success of the read matters; the snapshot is dropped.
    const Outcome<SettingsSnapshot> stored = m_settingsFile.read();
    if (!stored)
        return stored.problem();
    return {};
}

Outcome<void> UserSettings::checkNamedSettingsFile(const QString &settingsFile)
{
    // By its own bytes: a name in Latin-1 is another file to Qt (see RawPath).
    const QByteArray bytes = encodePath(settingsFile);
    const QString shown = displayPath(settingsFile);
    struct stat info;
    // stat() follows links, so a link to a regular file is accepted, and a dangling one is
    // reported as missing.
    if (::stat(bytes.constData(), &info) != 0)
        return Problem::because(
                QStringLiteral("Die Einstellungsdatei \"%1\" gibt es nicht.").arg(shown),
                settingsFile);
    // Tested without opening the file, since opening a FIFO could block.
    if (!S_ISREG(info.st_mode))
        return Problem::because(QStringLiteral("\"%1\" ist keine Einstellungsdatei.").arg(shown),
                                settingsFile);
    if (::access(bytes.constData(), R_OK) != 0)
        return Problem::because(
                QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht gelesen werden.")
                        .arg(shown),
                settingsFile);
    return {};
}

SettingsFile UserSettings::settingsFileAt(const QString &path)
{
    if (!path.isEmpty())
        return SettingsFile(path);
    UserSettings app(QCoreApplication::applicationFilePath());
    app.initSettingsFile();
    return app.settingsFile();
}
