#pragma once

#include "process/CCreateProcessWithStdHandle.h"

// The runner for worker threads: it shows nothing and keeps the output and the name of a
// failed start as data, for the user interface or the command line to show.
class CMyCreateProcessWithStdHandle : public CCreateProcessWithStdHandle
{
public:
    QString m_strOutput; // the child's whole output; empty when it did not start
    QString m_strError; // the failed step ("CreateProcess"); empty when the child started

protected:
    void OnOutputText(const QString &strText) override { m_strOutput = strText; }
    void OnStartFailure(const QString &strStep) override { m_strError = strStep; }
};
