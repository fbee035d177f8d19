#include "PendingFile.h"

#include "FileWriting.h"
#include "TerminationSignals.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

// A link is followed: the file it names is the one replaced.
PendingFile::PendingFile(const QString& finalPath) {
    const QFileInfo file(finalPath);
    m_finalPath = file.isSymLink() ? file.symLinkTarget() : file.absoluteFilePath();
}

PendingFile::~PendingFile() {
    discard();
}

bool PendingFile::failed(const QString& what) {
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
        m_error = QStringLiteral("non è un file ordinario");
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
        m_error = systemError();
        return false;
    }
    return true;
}

bool PendingFile::commit() {
    if (m_fd < 0)
        return false;
    if (::fsync(m_fd) != 0)
        return failed({});
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return failed({});
    const QByteArray finalName = QFile::encodeName(m_finalPath);
    const TerminationSignals::Held held;
    if (::rename(m_temporary.constData(), finalName.constData()) != 0)
        return failed({});
    giveBack(m_slot);
    m_slot = -1;
    m_temporary.clear();
    return true;
}

void PendingFile::discard() {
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
