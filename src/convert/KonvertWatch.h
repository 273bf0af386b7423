#pragma once

#include "convert/KonvertJob.h"

#include <array>
#include <atomic>

// The run state of every kind and which kinds a run has enabled. A kind counts as ended
// once it is not enabled or its state is JOB_DONE or JOB_FAILED. The state words are
// written by the run under its lock and may be read from any thread at any time.
struct KonvertWatch
{
    std::array<bool, KIND_COUNT> m_enabled {};
    std::array<std::atomic<quint32>, KIND_COUNT> m_nState {};

    void Reset()
    {
        for (int kind = 0; kind < KIND_COUNT; ++kind) {
            m_enabled[kind] = false;
            m_nState[kind] = JOB_PENDING;
        }
    }
    bool HasEnded(int nKind) const
    {
        const quint32 state = m_nState[nKind];
        return !m_enabled[nKind] || state == JOB_DONE || state == JOB_FAILED;
    }
    bool AllEnded() const
    {
        for (int kind = 0; kind < KIND_COUNT; ++kind) {
            if (!HasEnded(kind))
                return false;
        }
        return true;
    }
    bool AnyFailed() const
    {
        for (int kind = 0; kind < KIND_COUNT; ++kind) {
            if (m_enabled[kind] && m_nState[kind] == JOB_FAILED)
                return true;
        }
        return false;
    }
};
