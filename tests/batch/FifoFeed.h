#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The writing end of the FIFO at `path`, opened once a reader has opened the
// other: the open itself waits for the reader, on a thread of its own so that
// the wait has a bound. A reader that never comes, within `limit`, gives -1;
// the open left waiting is then let go by the test's own opening for reading.
inline int openOnceRead(const QString& path,
                        std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    const QByteArray name = QFile::encodeName(path);
    std::promise<int> opened;
    std::future<int> result = opened.get_future();
    std::thread opener([&] { opened.set_value(::open(name.constData(), O_WRONLY | O_CLOEXEC)); });
    int releaser = -1;
    if (result.wait_for(limit) != std::future_status::ready)
        releaser = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    opener.join();
    int fd = result.get();
    if (releaser >= 0) {
        ::close(releaser);
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    return fd;
}

// A FIFO that a test writes into and a process reads: the reader cannot see
// the end of its input before the test closes it, so the test holds the
// reader at the stage it wants.
class FifoFeed {
public:
    explicit FifoFeed(const QString& path) : m_path(QFile::encodeName(path)) {
        ::unlink(m_path.constData());
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        // A reader killed while the test still writes: a failed write, not the test's end.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~FifoFeed() {
        close();
        ::unlink(m_path.constData());
    }
    FifoFeed(const FifoFeed&) = delete;
    FifoFeed& operator=(const FifoFeed&) = delete;

    bool made() const { return m_made; }

    // Opens the writing end once a reader has opened the other: a reader that
    // never comes (a run that failed before) makes this false, not a hang.
    bool waitForReader(std::chrono::milliseconds limit = std::chrono::minutes(2)) {
        m_fd = openOnceRead(QString::fromLocal8Bit(m_path), limit);
        return m_fd >= 0;
    }

    bool write(const QByteArray& bytes) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            left -= n;
        }
        return true;
    }

    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QByteArray m_path;
    bool m_made = false;
    int m_fd = -1;
};
