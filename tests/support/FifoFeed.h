#pragma once

#include "WaitUntil.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    bool waitForReader(qint64 limitMs = 120'000) {
        if (!waitUntil(
                [this] {
                    m_fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    return m_fd >= 0;
                },
                limitMs))
            return false;
        // From now on a write waits for the reader to take the bytes.
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        return true;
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
