#include "PendingFile.h"

#include "FileWriting.h"
#include "TerminationSignals.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace renditor {

namespace {

// The temporary files a signal handler must remove. A slot is taken and given
// back with the signals held, so the handler sees either a whole path or none.
struct LiveFile {
    std::atomic<bool> used{false};
    char path[4096];
};
constexpr int Slots = 8;
LiveFile live[Slots];

int takeSlot(const QByteArray& path) {
    if (path.size() >= qsizetype(sizeof live[0].path))
        return -1;
    for (int i = 0; i < Slots; ++i) {
        if (!live[i].used.load()) {
            std::memcpy(live[i].path, path.constData(), size_t(path.size()) + 1);
            live[i].used.store(true);
            return i;
        }
    }
    return -1;
}

void giveBack(int slot) {
    if (slot >= 0)
        live[slot].used.store(false);
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A new result is readable as the umask allows, as any file the user creates;
// a replaced one keeps its mode.
mode_t modeFor(const QByteArray& finalPath) {
    struct stat existing {};
    if (::stat(finalPath.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// How much a file grows between two flushes: the device's own cache, emptied
// only by a flush, holds the rest, and a flush of a few megabytes is quick.
constexpr qint64 FlushStep = 4 * 1024 * 1024;

// The cached pages of the file a commit is to replace, dropped while the run
// goes on rather than all at once by the rename that frees them. A regular
// file only, opened without blocking: nothing else may be touched.
void dropCachedPages(const QByteArray& path) {
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

} // namespace

// Flushes what has been written each time the file has grown by FlushStep,
// while the writer goes on: a file of hundreds of megabytes is then on the
// disk soon after its last write instead of a good while later. A file that
// large most likely replaces one as large, whose cached pages it drops first.
class PendingFile::Flusher {
public:
    Flusher(int fd, QByteArray replaced)
        : m_fd(fd), m_replaced(std::move(replaced)), m_thread([this] { loop(); }) {}
    ~Flusher() { stop(); }

    void grownTo(qint64 size) {
        bool due = false;
        {
            const std::lock_guard lock(m_mutex);
            m_size = size;
            due = !m_flushing && m_size - m_flushed >= FlushStep;
        }
        if (due)
            m_grown.notify_one();
    }
    // Waits for a flush under way; the first error any flush met, or 0. The
    // error must be kept: the kernel reports a failed write-back to one
    // flush of a descriptor only, and that may have been this thread's.
    int stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_grown.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    void loop() {
        // The run's own thread handles the termination signals, between steps.
        const TerminationSignals::Held held;
        dropCachedPages(m_replaced);
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_grown.wait(lock, [this] { return m_stopping || m_size - m_flushed >= FlushStep; });
            if (m_stopping)
                return;
            const qint64 size = m_size;
            m_flushing = true;
            lock.unlock();
            const int error = ::fdatasync(m_fd) == 0 ? 0 : errno;
            lock.lock();
            m_flushing = false;
            m_flushed = size;
            if (error != 0 && m_error == 0)
                m_error = error;
        }
    }

    const int m_fd;
    const QByteArray m_replaced;
    std::mutex m_mutex;
    std::condition_variable m_grown;
    qint64 m_size = 0;
    qint64 m_flushed = 0;
    bool m_flushing = false;
    bool m_stopping = false;
    int m_error = 0;
    std::thread m_thread; // last: it starts once the rest is ready
};

// A link, or a chain of them, is followed unless links are refused: the file
// at its end is the one replaced, and every link stays. At most as many as the
// system follows.
PendingFile::PendingFile(const QString& finalPath, Links links) {
    constexpr int MaxLinks = 40;
    QFileInfo file(finalPath);
    for (int followed = 0; links == Links::Followed && file.isSymLink() && followed < MaxLinks;
         ++followed)
        file.setFile(file.symLinkTarget());
    m_finalPath = file.absoluteFilePath();
}

PendingFile::~PendingFile() {
    discard();
}

bool PendingFile::failed(const QString& what) {
    m_errorCode = what.isEmpty() ? errno : 0;
    m_error = what.isEmpty() ? systemError() : what;
    discard();
    return false;
}

bool PendingFile::open() {
    discard();
    const QByteArray finalName = QFile::encodeName(m_finalPath);
    // A device or a pipe must not be replaced by a file (a folder refuses the
    // rename by itself).
    struct stat existing {};
    if (::lstat(finalName.constData(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISDIR(existing.st_mode)) {
        m_error = S_ISLNK(existing.st_mode)
                      ? QStringLiteral("è un collegamento simbolico, che non viene seguito")
                      : QStringLiteral("non è un file ordinario");
        m_errorCode = 0;
        return false;
    }
    QByteArray name = finalName + ".XXXXXX";
    const TerminationSignals::Held held;
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return failed({});
    m_temporary = name;
    m_slot = takeSlot(m_temporary);
    if (::fchmod(m_fd, modeFor(finalName)) != 0)
        return failed({});
    return true;
}

bool PendingFile::write(QByteArrayView bytes) {
    if (const int error = writeAll(m_fd, bytes.data(), std::size_t(bytes.size()))) {
        errno = error;
        m_errorCode = error;
        m_error = systemError();
        return false;
    }
    const qint64 before = m_size;
    m_size += bytes.size();
    if (!m_flusher && before < FlushStep && m_size >= FlushStep) {
        try {
            m_flusher = std::make_unique<Flusher>(m_fd, QFile::encodeName(m_finalPath));
        } catch (const std::system_error&) {
            // No thread to be had: commit() flushes it all.
        }
    }
    if (m_flusher)
        m_flusher->grownTo(m_size);
    return true;
}

int PendingFile::stopFlusher() {
    const int error = m_flusher ? m_flusher->stop() : 0;
    m_flusher.reset();
    return error;
}

bool PendingFile::commit() {
    if (m_fd < 0)
        return false;
    // The last flush, while the flusher may still finish one of its own.
    const bool synced = ::fsync(m_fd) == 0;
    const int syncError = errno;
    if (const int error = stopFlusher()) {
        errno = error;
        return failed({});
    }
    if (!synced) {
        errno = syncError;
        return failed({});
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return failed({});
    // Asked last, for the file as it is when it would be replaced.
    if (const auto protection = writeProtection(m_finalPath))
        return failed(*protection);
    const QByteArray finalName = QFile::encodeName(m_finalPath);
    const TerminationSignals::Held held;
    if (::rename(m_temporary.constData(), finalName.constData()) != 0)
        return failed({});
    giveBack(m_slot);
    m_slot = -1;
    m_temporary.clear();
    return true;
}

bool PendingFile::copyTo(int fd) {
    if (m_fd < 0)
        return false;
    stopFlusher();
    {
        const TerminationSignals::Held held;
        ::unlink(m_temporary.constData());
        m_temporary.clear();
        giveBack(m_slot);
        m_slot = -1;
    }
    std::unique_ptr<char[]> block(new char[1 << 20]);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(m_fd, block.get(), 1 << 20, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed({});
        if (got == 0)
            break;
        if (const int error = writeAll(fd, block.get(), std::size_t(got))) {
            errno = error;
            return failed({});
        }
        at += got;
    }
    discard();
    return true;
}

bool PendingFile::copyTo(const QString& path) {
    if (m_fd < 0)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed({});
    const bool copied = copyTo(fd);
    const int error = errno;
    if (::close(fd) != 0 && copied)
        return failed({});
    errno = error;
    return copied;
}

void PendingFile::discard() {
    stopFlusher(); // before its descriptor is closed
    m_size = 0;
    const TerminationSignals::Held held;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    giveBack(m_slot);
    m_slot = -1;
}

void PendingFile::removeAllForSignal() noexcept {
    for (LiveFile& file : live)
        if (file.used.load())
            ::unlink(file.path);
}

} // namespace renditor
