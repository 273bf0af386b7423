#include "ChildProcess.h"

#include "process/ChildStopper.h"

#include "files/ErrorText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    // The command line ignores SIGPIPE; a child would inherit that through exec.
    ::signal(SIGPIPE, SIG_DFL);
    // A parent that died before prctl sends no signal any more; the child is then already
    // adopted by another process.
    if (::getppid() != parent)
        ::_exit(127);
}

// The death signal reaches only the child itself: what a wrapper script started in turn would
// live on after a kill of this program. So a small process of our own stands by for the
// whole group. It waits on a pipe that only this program holds; the pipe ends when the
// program ends, however it ends, and then the watchdog kills the group. After a normal end
// the program says so first and the watchdog leaves.
class GroupWatchdog
{
public:
    GroupWatchdog()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
            watch(fds[0]); // does not return
        ::close(fds[0]);
        if (m_pid < 0) {
            ::close(fds[1]);
            return;
        }
        m_pipe = fds[1];
    }

    ~GroupWatchdog()
    {
        if (m_pid <= 0)
            return;
        const char done = 'd';
        [[maybe_unused]] const ssize_t written = ::write(m_pipe, &done, 1);
        ::close(m_pipe);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    }

    void guard(pid_t group)
    {
        if (m_pid > 0) [[maybe_unused]]
            const ssize_t written = ::write(m_pipe, &group, sizeof group);
    }

private:
    // Runs in the forked copy of a program with threads: only async-signal-safe calls.
    [[noreturn]] static void watch(int pipe)
    {
        // The terminal's signals are for the program, which stops the group in order.
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGQUIT, SIG_IGN);
        // Holding the program's files open would keep a pipe reader or a lock waiting.
        ::dup2(pipe, 0);
        if (::close_range(1, ~0U, 0) != 0) {
            for (int fd = 1; fd < 1024; ++fd)
                ::close(fd);
        }
        pid_t group = 0;
        if (readAll(&group, sizeof group) && group > 0) {
            char done = 0;
            if (!readAll(&done, 1))
                ::kill(-group, SIGKILL);
        }
        ::_exit(0);
    }

    static bool readAll(void *buffer, size_t size)
    {
        auto *bytes = static_cast<char *>(buffer);
        while (size > 0) {
            const ssize_t got = ::read(0, bytes, size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            bytes += got;
            size -= size_t(got);
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_pipe = -1;
};

// Why the program did not start, as errno: QProcess only says that it failed. Looked at
// after the failure, as the system would have looked for it.
int startProblem(const QString &program)
{
    const QString path = program.contains(u'/') ? program
            : program.isEmpty()                 ? QString()
                                                : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return ENOENT;
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(name.constData(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (::access(name.constData(), X_OK) != 0)
        return errno;
    return ENOEXEC; // there and executable, yet the system cannot run it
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
    GroupWatchdog watchdog;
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
        result.startError = startProblem(program);
        result.error = errorText(result.startError);
        return result;
    }
    // The child has passed exec, so its group exists.
    const auto group = pid_t(child.processId());
    watchdog.guard(group);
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
    // Whatever of the group ignored SIGTERM, or what a wrapper left running when it ended:
    // nothing the program started outlives its run.
    ::kill(-group, SIGKILL);
    result.output = decodeTail(tail, cut);
    if (stopped) {
        result.error = stoppedText();
        return result;
    }
    if (child.exitStatus() != QProcess::NormalExit) {
        result.crashSignal = child.exitCode(); // QProcess gives the signal for a crash
        return result;
    }
    result.exitCode = child.exitCode();
    result.ok = result.exitCode == 0;
    return result;
}
