#include "OutputTarget.h"

#include "platform/FileWriting.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace renditor {

std::optional<QString> refusedOutput(const QString& target, const QList<GuardedFile>& guarded) {
    const QByteArray name = QFile::encodeName(target);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return std::nullopt; // a new file: its folder is tried when it is created
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("è una cartella");
    for (const GuardedFile& file : guarded) {
        struct stat other {};
        if (!file.path.isEmpty() && ::stat(QFile::encodeName(file.path).constData(), &other) == 0 &&
            other.st_dev == status.st_dev && other.st_ino == status.st_ino)
            return QStringLiteral("è ") + file.what;
    }
    if (auto protection = writeProtection(target))
        return protection;
    // A device or a FIFO the user may not write would fail only at the end.
    if (!S_ISREG(status.st_mode) && ::access(name.constData(), W_OK) != 0)
        return QStringLiteral("è protetto dalla scrittura");
    return std::nullopt;
}

bool isStreamTarget(const QString& target) {
    struct stat status {};
    return ::stat(QFile::encodeName(target).constData(), &status) == 0 &&
           (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
}

} // namespace renditor
