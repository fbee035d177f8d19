#pragma once

#include <QElapsedTimer>
#include <QThread>

// Looks at `condition` until it holds or `limitMs` have passed: a limit that
// only a real hang reaches, however slow or loaded the machine. The short
// pause between looks only spaces them; what is waited for is the condition.
template <class Condition> bool waitUntil(Condition condition, qint64 limitMs = 120'000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QThread::usleep(500);
    }
    return true;
}
