#pragma once

#include "PendingFile.h"

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <optional>

namespace renditor {

// Writes every byte to the descriptor, again after an interruption and for the
// remainder of a short write; 0 when all went, otherwise the reason as an errno
// (a write of nothing, as a full disk gives, counts as ENOSPC). Only
// async-signal-safe calls.
int writeAll(int fd, const char* data, std::size_t size) noexcept;

// Replaces the file at `path` with `bytes`, or leaves it as it was: the bytes go
// to a temporary file that takes the file's name only once complete. Returns
// nothing on success, otherwise the reason.
std::optional<QString> replaceFile(const QString& path, QByteArrayView bytes,
                                   PendingFile::Links links = PendingFile::Links::Followed);

// The one rule for every file the program replaces, whoever runs it: nothing
// when `path` (links followed) is missing, is no regular file, or may be
// replaced; otherwise why not. A file the user may not write stays as it is,
// though its folder would let a new file take its name; and the administrator,
// whom permissions do not stop, is held to the file's mode as well: a file
// without any write permission is protected from everyone.
std::optional<QString> writeProtection(const QString& path);

} // namespace renditor
