/*
 * Works out which settings file to use. InitSettingsFile() builds a path from the executable's
 * name and the environment and stores it in the profile; ProfileFor() goes that way only when its
 * caller names no file. SettingsFileProblem() is a separate check that returns a German message,
 * or an empty string for a readable file.
 */
#include "CPixwandApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

CPixwandApp::CPixwandApp(QString executablePath)
    : m_strExecutablePath(std::move(executablePath))
{ }

void CPixwandApp::InitSettingsFile()
{
    // "/opt/pixwand.exe" gives "pixwand". It names the .ini file and, except under
    // U3_APP_DATA_PATH, its folder too, so a renamed program uses other settings.
    const QString name = QFileInfo(m_strExecutablePath).completeBaseName();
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
    m_profile.setPath(folder + u'/' + name + QLatin1String(".ini"));
}

QString CPixwandApp::SettingsFileProblem(const QString &settingsFile)
{
    const QFileInfo info(settingsFile);
    if (!info.exists())
        return QStringLiteral("Die Einstellungsdatei \"%1\" gibt es nicht.").arg(settingsFile);
    if (!info.isFile())
        return QStringLiteral("\"%1\" ist keine Einstellungsdatei.").arg(settingsFile);
    if (!info.isReadable())
        return QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht gelesen werden.")
                .arg(settingsFile);
    return QString();
}

CProfile CPixwandApp::ProfileFor(const QString &settingsFile)
{
    if (!settingsFile.isEmpty())
        return CProfile(settingsFile);
    // applicationFilePath() needs a QCoreApplication to exist by now.
    CPixwandApp app(QCoreApplication::applicationFilePath());
    app.InitSettingsFile();
    return app.profile();
}
