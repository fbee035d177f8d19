#include "FileWriting.h"

#include <QSaveFile>

namespace renditor {

bool writeFully(QFileDevice& file, QByteArrayView bytes) {
    const char* data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

std::optional<QString> replaceFile(const QString& path, QByteArrayView bytes) {
    QSaveFile file(path);
    // Not committed, the temporary file is removed and the old one stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !writeFully(file, bytes) ||
        !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace renditor
