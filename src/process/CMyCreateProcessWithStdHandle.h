#pragma once

#include "process/CCreateProcessWithStdHandle.h"

// The runner for worker threads: it shows nothing and keeps the output and the name of a
// failed start as data, for the user interface or the command line to show.
class CMyCreateProcessWithStdHandle : public CCreateProcessWithStdHandle
{
public:
    // The text m_strError holds after the stopper called the child off.
    static QString stoppedText() { return QStringLiteral("abgebrochen"); }

    QString m_strOutput; // the end of the child's output; empty when it did not start
    // The failed step ("CreateProcess"), or stoppedText(); empty when the child started and
    // ran to its end.
    QString m_strError;

protected:
    void OnOutputText(const QString &strText) override { m_strOutput = strText; }
    void OnStartFailure(const QString &strStep) override { m_strError = strStep; }
    void OnStopped() override { m_strError = stoppedText(); }
};
