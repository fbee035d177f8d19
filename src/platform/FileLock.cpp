#include "FileLock.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace renditor {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder in which no file can be created holds no file that can be
// replaced either: a replacement is a new file renamed into it.
bool folderRefusesNewFiles(const QByteArray& lockPath) {
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(lockPath)).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0;
}

// The lock is asked for again at short, growing intervals: flock has no
// timed wait, and a holder keeps it only for the few milliseconds of one
// save.
constexpr std::chrono::milliseconds FirstPause{1};
constexpr std::chrono::milliseconds LongestPause{10};

} // namespace

FileLock::FileLock(const QString& lockPath, std::chrono::milliseconds bound) {
    const QByteArray name = QFile::encodeName(lockPath);
    // Read access is enough to lock, for a lock file another user created.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (m_fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM || error == EROFS || error == ENOENT) &&
            folderRefusesNewFiles(name)) {
            m_state = State::Needless;
            return;
        }
        m_error = systemError(error);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto pause = FirstPause;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_state = State::Held;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_error = systemError(errno);
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            m_state = State::Busy;
            return;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, LongestPause);
    }
}

FileLock::~FileLock() {
    // Closing the only descriptor of the open file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace renditor
