#pragma once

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
std::optional<QString> replaceFile(const QString& path, QByteArrayView bytes);

} // namespace renditor
