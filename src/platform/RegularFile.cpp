#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace renditor {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What stands under the file's name when it is no regular file.
QString notAFile(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("è una cartella, non un file");
    if (S_ISFIFO(mode))
        return QStringLiteral("è una pipe con nome (FIFO), non un file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("è un dispositivo, non un file");
    if (S_ISSOCK(mode))
        return QStringLiteral("è un socket, non un file");
    return QStringLiteral("non è un file ordinario");
}

RegularFileReading refused(const QString& reason) {
    return {RegularFileReading::Outcome::Refused, {}, reason};
}

RegularFileReading tooLarge(qint64 limit) {
    constexpr qint64 Megabyte = 1024 * 1024;
    return refused(limit % Megabyte == 0
                       ? QStringLiteral("è più grande di %1 MB").arg(limit / Megabyte)
                       : QStringLiteral("è più grande di %1 byte").arg(limit));
}

} // namespace

RegularFileReading readRegularFile(const QString& path, qint64 limit) {
    const QByteArray name = QFile::encodeName(path);
    struct stat named {};
    if (::stat(name.constData(), &named) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return refused(systemReason(errno));
    }
    if (!S_ISREG(named.st_mode))
        return refused(notAFile(named.st_mode));
    // Not blocking, and checked again once open, in case the name was given
    // to something else meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refused(systemReason(errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refused(notAFile(opened.st_mode));
    }
    if (opened.st_size > limit) {
        ::close(fd);
        return tooLarge(limit);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(file.errorString());
    }
    // In blocks, up to one byte more than allowed, which tells a file that
    // grew since it was measured.
    QByteArray bytes;
    bytes.reserve(qsizetype(opened.st_size));
    for (;;) {
        const QByteArray block = file.read(std::min<qint64>(limit + 1 - bytes.size(), 1 << 16));
        if (file.error() != QFileDevice::NoError)
            return refused(file.errorString());
        if (block.isEmpty())
            break;
        bytes += block;
        if (bytes.size() > limit)
            return tooLarge(limit);
    }
    return {RegularFileReading::Outcome::Read, std::move(bytes), {}};
}

} // namespace renditor
