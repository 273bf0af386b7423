#pragma once

#include <QtGlobal>

// How many bytes of decoded pixels the pictures in flight of a run may hold together. A
// picture is admitted when its cost fits beside those already admitted; one that costs more
// than the whole limit is admitted only when nothing else is held, so it runs alone and the
// limit is passed by that one picture only. The caller releases exactly the cost it was
// admitted with when the picture is done.
//
// Plain bookkeeping without a lock: the run calls it under its own mutex.
class DecodeBudget
{
public:
    // About a gigabyte: a 16000 x 16000 JPEG with its big output fits, and twenty photos of
    // 12 megapixels in flight need a tenth of it.
    static constexpr qint64 defaultLimit = qint64(1024) << 20;

    explicit DecodeBudget(qint64 limit = defaultLimit)
        : m_limit(limit)
    { }

    // A new limit counts for the pictures admitted after it; the held ones stay admitted.
    void setLimit(qint64 bytes) { m_limit = bytes; }
    qint64 limit() const { return m_limit; }

    // True, and the cost counted as held, when it fits or nothing is held at all.
    bool tryAdmit(qint64 cost);
    void release(qint64 cost);

    qint64 held() const { return m_held; }
    int holders() const { return m_holders; }

private:
    qint64 m_limit;
    qint64 m_held = 0;
    int m_holders = 0;
};
