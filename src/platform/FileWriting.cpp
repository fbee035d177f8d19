#include "FileWriting.h"

#include "PendingFile.h"

#include <cerrno>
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

std::optional<QString> replaceFile(const QString& path, QByteArrayView bytes) {
    PendingFile file(path);
    // Not committed, the temporary file is removed and the old one stays.
    if (!file.open() || !file.write(bytes) || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace renditor
