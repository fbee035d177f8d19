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
    return writeProtection(target);
}

} // namespace renditor
