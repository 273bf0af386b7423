#pragma once

#include "convert/KindJob.h"

#include <array>
#include <atomic>

// The run state of every kind and which kinds a run has enabled. A kind counts as ended
// once it is not enabled or its state is JobState::Done or JobState::Failed. The state words are
// written by the run under its lock and may be read from any thread at any time.
struct RunWatch
{
    PerKind<bool> m_enabled {};
    PerKind<std::atomic<JobState>> m_state {};

    void reset()
    {
        for (const Kind kind : kAllKinds) {
            m_enabled[kind] = false;
            m_state[kind] = JobState::Pending;
        }
    }
    bool hasEnded(Kind kind) const
    {
        const JobState state = m_state[kind];
        return !m_enabled[kind] || state == JobState::Done || state == JobState::Failed;
    }
    bool allEnded() const
    {
        for (const Kind kind : kAllKinds) {
            if (!hasEnded(kind))
                return false;
        }
        return true;
    }
    bool anyFailed() const
    {
        for (const Kind kind : kAllKinds) {
            if (m_enabled[kind] && m_state[kind] == JobState::Failed)
                return true;
        }
        return false;
    }
};
