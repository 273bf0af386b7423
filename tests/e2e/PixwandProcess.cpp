/*
 * Runs the program under test in a temporary home and reaches it from outside, through its
 * settings file, its exit code and its output. Presets and extra environment values have to be in
 * place before start, which builds the environment and then waits for the main window. The window
 * id found there is what callers use to aim clicks.
 */
#include "PixwandProcess.h"

#include "files/SettingsFile.h"

#include <QDir>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

PixwandProcess::PixwandProcess(const XSession &session)
    : m_session(session)
{
    // Made up front so that a preset can be written before the program has ever run.
    QDir().mkpath(m_home.path() + QLatin1String("/config/pixwand"));
}

PixwandProcess::~PixwandProcess()
{
    // Ends a program that a failed test left running, before its temporary home is removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString PixwandProcess::settingsFile() const
{
    return m_home.path() + QLatin1String("/config/pixwand/pixwand.ini");
}

void PixwandProcess::presetSetting(const QString &section, const QString &key, const QString &value)
{
    SettingsFile settings;
    settings.setPath(settingsFile());
    settings.writeString(section, key, value);
}

QString PixwandProcess::setting(const QString &section, const QString &key) const
{
    SettingsFile settings;
    settings.setPath(settingsFile());
    // The marker tells a key that was not written from one stored with an empty value.
    return settings.readString(section, key, QStringLiteral("<none>"));
}

bool PixwandProcess::start(const QStringList &arguments)
{
    QProcessEnvironment environment = m_session.environment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QLatin1String("/config"));
    // The saved orders too stay in this home, from one start to the next.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_home.path() + QLatin1String("/state"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Inserted last, so a test's value wins over the session's and over those set above.
    environment.insert(m_extraEnvironment);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program is loaded: the kernel then kills it when its parent
    // dies, even if the test crashes and no destructor runs.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(qEnvironmentVariable("PIXWAND_BINARY"), arguments);
    if (!m_process.waitForStarted())
        return false;
    // The process id keeps windows of other programs with the same title out.
    m_mainWindow = m_session.waitForWindow(QStringLiteral("^Pixwand$"), m_process.processId());
    return m_mainWindow != 0;
}

bool PixwandProcess::waitForCleanExit(int timeoutMs)
{
    const bool ended = m_process.waitForFinished(timeoutMs);
    // Collected even after a timeout, so output() can show how far the program came; errors are in
    // it too, as the channels are merged.
    m_output += QString::fromLocal8Bit(m_process.readAll());
    if (!ended)
        return false;
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
        qWarning("pixwand ended with %d: %s", m_process.exitCode(), qPrintable(m_output));
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}
