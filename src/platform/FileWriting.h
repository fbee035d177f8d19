#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <optional>

namespace renditor {

// Writes every byte or reports failure. Qt's buffered files take a short
// write (a full disk, a file size limit) for success and lose the rest, so
// files that must be complete are opened QIODevice::Unbuffered and written
// through here, which writes the remainder again until it goes or fails.
bool writeFully(QFileDevice& file, QByteArrayView bytes);

// Replaces the file at `path` with `bytes`, or leaves it as it was: the bytes go
// to a temporary file that takes the file's name only once complete. Returns
// nothing on success, otherwise the reason.
std::optional<QString> replaceFile(const QString& path, QByteArrayView bytes);

} // namespace renditor
