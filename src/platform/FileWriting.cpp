#include "FileWriting.h"

#include "PendingFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace renditor {

int writeAll(int fd, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written == 0 ? ENOSPC : errno;
        data += written;
        size -= std::size_t(written);
    }
    return 0;
}

std::optional<QString> replaceFile(const QString& path, QByteArrayView bytes,
                                   PendingFile::Links links) {
    PendingFile file(path, links);
    // Not committed, the temporary file is removed and the old one stays.
    if (!file.open() || !file.write(bytes) || !file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> writeProtection(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // The check an open for writing would make, with the effective ids.
    if ((status.st_mode & 0222) == 0 ||
        (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0 &&
         (errno == EACCES || errno == EPERM)))
        return QStringLiteral("è protetto dalla scrittura");
    return std::nullopt;
}

} // namespace renditor
