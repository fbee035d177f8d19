#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace renditor {

// A file the result of a run must never replace, and what it is to the user.
struct GuardedFile {
    QString path; // followed through links, as the result's own path is
    QString what; // "il file di input"
};

// Why `target`, the file named by --output, must not take the result: a
// folder, one of `guarded` (the same file by device and inode, whatever the
// names), or a file the user may not write. Nothing when it may. Asked before
// any work, so that a run that cannot end well does none.
std::optional<QString> refusedOutput(const QString& target, const QList<GuardedFile>& guarded);

// Whether `target` is a character device or a FIFO (through any links): a
// stream the complete result is copied into at the end, never a file that a
// rename replaces (/dev/null, /dev/stdout, a named pipe).
bool isStreamTarget(const QString& target);

} // namespace renditor
