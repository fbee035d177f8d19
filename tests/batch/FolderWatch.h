#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// Waits until `condition` holds for what a folder holds, looking again at each
// change the kernel reports in it (a file made, written, renamed in): no look
// at a guessed moment. `limitMs` is a bound only a real hang reaches, however
// slow or loaded the machine. The folder must exist.
template <class Condition>
bool waitForFolder(const QString& folder, Condition condition, qint64 limitMs = 120'000) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return false;
    const bool watched =
        ::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                            IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE) >= 0;
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    // Watched first, looked at second: a change between the two is not missed.
    while (watched && !(held = condition())) {
        const qint64 left = limitMs - clock.elapsed();
        pollfd changes{watch, POLLIN, 0};
        if (left <= 0 || ::poll(&changes, 1, static_cast<int>(left)) <= 0)
            break;
        char events[4096];
        while (::read(watch, events, sizeof events) > 0) {
        }
    }
    ::close(watch);
    return held;
}
