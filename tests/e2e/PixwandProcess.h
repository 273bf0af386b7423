#pragma once

#include "XSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The built program, started as a user starts it: its own process on the session's display,
// with a home of its own, so its settings file starts empty (first start) or as the test
// writes it. It dies with the test.
class PixwandProcess
{
public:
    explicit PixwandProcess(const XSession &session);
    ~PixwandProcess();

    // A setting stored before the program starts, as an earlier session would have left it.
    void presetSetting(const QString &section, const QString &key, const QString &value);
    QString setting(const QString &section, const QString &key) const;
    QString settingsFile() const;
    // A variable of the program's environment beyond the session's, such as QT_SCALE_FACTOR.
    void setEnvironmentValue(const QString &name, const QString &value)
    {
        m_extraEnvironment.insert(name, value);
    }

    // Starts the program and waits for its main window; false when it does not appear.
    bool start(const QStringList &arguments = {});
    quint64 mainWindow() const { return m_mainWindow; }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Waits for the program to end on its own; true when it ended with exit code 0.
    bool waitForCleanExit(int timeoutMs = 20000);
    QString output() const { return m_output; }

private:
    const XSession &m_session;
    QTemporaryDir m_home;
    QProcess m_process;
    quint64 m_mainWindow = 0;
    QString m_output;
    QProcessEnvironment m_extraEnvironment;
};
