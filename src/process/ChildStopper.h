#pragma once

#include <sys/types.h>

#include <mutex>

// Lets one thread call off the child process that a runner on another thread waits for.
//
// stop() may be called from any thread, at any time and more than once: it sends SIGTERM to
// the process group of the child that is running (the runner sends SIGKILL when the group
// has not ended after a short grace), and a runner that has not yet started its child does
// not start it. The stop holds until reset(), so a cancel that comes between two children
// stops the second one too.
//
// The runner registers its child with attach() once the child runs in its own group and
// detaches it as soon as it has seen the child end. A group's number stays taken while any
// member lives, so a stop in between reaches at most what is left of that group.
// The object must outlive every runner it is handed to.
class ChildStopper
{
public:
    void stop();
    bool isStopped() const;
    // Makes the stopper usable for a new run (the thread that owns the run calls it while no
    // child runs).
    void reset();

    // For the runner: true when the group was registered; false when stop() came first, and
    // the runner must then end the group itself.
    bool attach(pid_t processGroup);
    void detach();

private:
    mutable std::mutex m_mutex;
    bool m_stopped = false;
    pid_t m_processGroup = 0; // 0 while no child runs
};
