#include "ReaderWatch.h"

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kLookMilliseconds = 250;

} // namespace

ReaderWatch::ReaderWatch()
{
    connect(&m_timer, &QTimer::timeout, this, &ReaderWatch::look);
    m_timer.start(kLookMilliseconds);
}

// The kernel reports a pipe whose every reader has closed as POLLERR on its writing end.
void ReaderWatch::look()
{
    pollfd outputs[] = {{STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (::poll(outputs, 2, 0) <= 0)
        return;
    for (const pollfd &output : outputs) {
        if (output.revents & POLLERR) {
            m_timer.stop();
            Q_EMIT gone();
            return;
        }
    }
}
