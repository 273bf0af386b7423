/*
 * Blocks the calling thread and tests the condition before looking at the clock, so a condition
 * that already holds succeeds whatever the timeout.
 */
#include "Waiting.h"

#include <QElapsedTimer>
#include <QThread>

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(200);
    }
    return true;
}
