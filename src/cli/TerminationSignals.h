#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a queued Qt signal while the object lives, so a
// command-line mode can call its work off in order instead of dying in the middle of it. The
// handler only writes a byte into a pipe (all it may do); the object reads it on its own thread.
// One object at a time; the handlers that stood before come back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    TerminationSignals();
    ~TerminationSignals() override;

    // The last signal that arrived, 0 when none; the exit code of a stopped mode is 128 + it.
    int received() const { return m_received; }

Q_SIGNALS:
    void arrived(int signal);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    int m_received = 0;
};
