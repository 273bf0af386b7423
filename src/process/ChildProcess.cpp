#include "ChildProcess.h"

#include "process/ChildStopper.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringDecoder>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kPollMilliseconds = 100;
// Time a stopped child gets after SIGTERM to clean up before SIGKILL.
constexpr qint64 kGraceMilliseconds = 2000;

// Runs in the child between fork and exec: only async-signal-safe calls.
void detachFromParentGroupAndDieWithIt(pid_t parent)
{
    // A group of its own, so that a stop reaches whatever the child starts in turn.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl sends no signal any more; the child is then already
    // adopted by another process.
    if (::getppid() != parent)
        ::_exit(127);
}

// Waits up to kPollMilliseconds for output or for the child's end. Waiting for output
// returns at once when the child closed its output but still runs; from then on only its end
// is waited for, which reads nothing, since the pipe is closed.
void waitForOutputOrEnd(QProcess &child, bool *outputOpen)
{
    if (!*outputOpen) {
        child.waitForFinished(kPollMilliseconds);
        return;
    }
    QElapsedTimer waited;
    waited.start();
    if (!child.waitForReadyRead(kPollMilliseconds) && waited.elapsed() < kPollMilliseconds / 2)
        *outputOpen = false;
}

// Appends what came and drops the oldest bytes beyond what is kept.
void keepTail(QByteArray *tail, const QByteArray &bytes, bool *cut)
{
    tail->append(bytes);
    const qsizetype excess = tail->size() - ChildProcess::keptOutputBytes;
    if (excess > 0) {
        tail->remove(0, excess);
        *cut = true;
    }
}

QString decodeTail(QByteArray tail, bool cut)
{
    // The cut may have split a UTF-8 character; its rest would decode as garbage.
    if (cut) {
        qsizetype start = 0;
        while (start < tail.size() && start < 3 && (quint8(tail[start]) & 0xC0) == 0x80)
            ++start;
        tail.remove(0, start);
    }
    // The locale's character set stands where the Windows program used its ANSI code page.
    return QStringDecoder(QStringDecoder::System).decode(tail);
}

// SIGTERM first, so that the child can remove its own temporary files; SIGKILL for a group
// that is still there after the grace.
void endStoppedGroup(pid_t group, QElapsedTimer *sinceStop)
{
    if (!sinceStop->isValid()) {
        sinceStop->start();
        ::kill(-group, SIGTERM);
    } else if (sinceStop->elapsed() > kGraceMilliseconds) {
        ::kill(-group, SIGKILL);
    }
}

} // namespace

ChildProcess::Result ChildProcess::run() const
{
    Result result;
    if (stopper && stopper->isStopped()) {
        result.error = stoppedText();
        return result;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    if (!workingDirectory.isEmpty())
        child.setWorkingDirectory(workingDirectory);
    const pid_t parent = ::getpid();
    child.setChildProcessModifier([parent] { detachFromParentGroupAndDieWithIt(parent); });
    // QProcess makes the pipe and starts the child in one step; a pipe it cannot make is
    // reported as a failed start, so "CreateProcess" names both.
    child.start(program, arguments, QIODevice::ReadOnly);
    if (!child.waitForStarted(-1)) {
        result.error = QStringLiteral("CreateProcess");
        return result;
    }
    // The child has passed exec, so its group exists.
    const auto group = pid_t(child.processId());
    const bool attached = !stopper || stopper->attach(group);
    QByteArray tail;
    bool cut = false;
    bool outputOpen = true;
    QElapsedTimer sinceStop;
    while (child.state() != QProcess::NotRunning) {
        if (!attached || (stopper && stopper->isStopped()))
            endStoppedGroup(group, &sinceStop);
        waitForOutputOrEnd(child, &outputOpen);
        keepTail(&tail, child.readAll(), &cut);
    }
    keepTail(&tail, child.readAll(), &cut);
    const bool stopped = !attached || (stopper && stopper->isStopped());
    if (stopper && attached)
        stopper->detach();
    if (stopped)
        ::kill(-group, SIGKILL); // whatever of the group ignored SIGTERM
    result.output = decodeTail(tail, cut);
    if (stopped) {
        result.error = stoppedText();
        return result;
    }
    if (child.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = child.exitCode();
    result.ok = result.exitCode == 0;
    return result;
}
