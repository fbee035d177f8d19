#pragma once

#include <QElapsedTimer>
#include <thread>

// For a state of another process that no event announces (what it waits in):
// looks at `condition` until it holds, giving the processor up between looks
// so that the process looked at runs, even on one core. `limitMs` is a bound
// only a real hang reaches. Files and FIFOs have events of their own: see
// FolderWatch.h and FifoFeed.h.
template <class Condition> bool waitUntil(Condition condition, qint64 limitMs = 120'000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        std::this_thread::yield();
    }
    return true;
}
