#include "CCreateProcessWithStdHandle.h"

#include <QProcess>
#include <QStringDecoder>

bool CCreateProcessWithStdHandle::Execute()
{
    m_nExitCode = -1;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    // QProcess makes the pipe and starts the child in one step; a pipe it cannot make is
    // reported as a failed start, so "CreateProcess" names both.
    child.start(m_strProgram, m_arguments, QIODevice::ReadOnly);
    if (!child.waitForStarted(-1)) {
        OnStartFailure(QStringLiteral("CreateProcess"));
        return false;
    }
    // Waiting reads the pipe as the child writes, so the child never blocks on it.
    child.waitForFinished(-1);
    const QByteArray bytes = child.readAll();
    // The locale's character set stands where the Windows program used its ANSI code page.
    OnOutputText(QStringDecoder(QStringDecoder::System).decode(bytes));
    if (child.exitStatus() != QProcess::NormalExit)
        return false;
    m_nExitCode = child.exitCode();
    return m_nExitCode == 0;
}
