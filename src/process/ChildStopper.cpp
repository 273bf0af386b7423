/*
 * One mutex guards the flag and the group number, so stop() cannot signal a group that detach()
 * has cleared, and a stop() racing with attach() either makes it fail or finds the group
 * registered.
 */
#include "ChildStopper.h"

#include <csignal>

void ChildStopper::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    // SIGTERM first: 7-Zip then removes its own temporary file.
    if (m_processGroup > 0)
        ::kill(-m_processGroup, SIGTERM);
}

bool ChildStopper::isStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void ChildStopper::reset()
{
    std::lock_guard lock(m_mutex);
    m_stopped = false;
}

bool ChildStopper::attach(pid_t processGroup)
{
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        return false;
    m_processGroup = processGroup;
    return true;
}

void ChildStopper::detach()
{
    std::lock_guard lock(m_mutex);
    m_processGroup = 0;
}
