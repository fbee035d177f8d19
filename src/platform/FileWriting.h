#pragma once

#include <QByteArrayView>
#include <QFileDevice>

namespace renditor {

// Writes every byte or reports failure. Qt's buffered files take a short
// write (a full disk, a file size limit) for success and lose the rest, so
// files that must be complete are opened QIODevice::Unbuffered and written
// through here, which writes the remainder again until it goes or fails.
bool writeFully(QFileDevice& file, QByteArrayView bytes);

} // namespace renditor
