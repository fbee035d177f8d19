#pragma once

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// Keeps a test of a FIFO that the code must never open for reading from
// hanging when it does: if the guard is not released within a generous bound,
// it opens the FIFO itself, again and again until released, which lets a
// reader blocked in its open go on to an end of file, and records that it had
// to, for the test to fail on.
class FifoGuard {
public:
    explicit FifoGuard(const QString& fifo, std::chrono::seconds bound = std::chrono::seconds(30))
        : m_path(QFile::encodeName(fifo)), m_thread([this, bound] { watch(bound); }) {}
    ~FifoGuard() { release(); }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // Stops the watch; true when the guard had to open the FIFO.
    bool release() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued.load();
    }

private:
    void watch(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, bound, [this] { return m_released; }))
            return;
        while (!m_released) {
            // Read and write: opens at once, and counts as the writer the reader waits for.
            const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_rescued.store(true);
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_released; });
        }
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    std::atomic<bool> m_rescued{false};
    std::thread m_thread; // last: starts once the rest is set up
};
