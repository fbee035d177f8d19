#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace process_state_detail {

inline QByteArray procOf(qint64 pid) {
    return "/proc/" + QByteArray::number(pid);
}

// What the descriptor `fd` of the process names ("pipe:[123]", a path).
inline QByteArray linkOf(const QByteArray& proc, const QByteArray& fd) {
    char target[4096];
    const ssize_t n = ::readlink(proc + "/fd/" + fd, target, sizeof target);
    return n > 0 ? QByteArray(target, n) : QByteArray();
}

// Whether the pipe or FIFO opened as `probe` holds no byte, and one of the
// process's threads waits in a read of a descriptor naming `pipeName`: the
// state in which a reader could take a pause in its input for its end.
inline bool waitsOnEmpty(qint64 pid, const QByteArray& probe, const QByteArray& pipeName) {
    const int pipe = ::open(probe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0)
        return false;
    int unread = -1;
    const bool drained = ::ioctl(pipe, FIONREAD, &unread) == 0 && unread == 0;
    ::close(pipe);
    if (!drained || pipeName.isEmpty())
        return false;
    // "NR fd ..." of the system call a thread is in.
    const QByteArray proc = procOf(pid);
    for (const QString& task :
         QDir(QString::fromLatin1(proc + "/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile syscall(QString::fromLatin1(proc + "/task/") + task + QStringLiteral("/syscall"));
        if (!syscall.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = syscall.readAll().split(' ');
        if (fields.size() < 2 || fields[0] != QByteArray::number(SYS_read))
            continue;
        bool ok = false;
        const qint64 fd = fields[1].toLongLong(&ok, 16);
        if (ok && linkOf(proc, QByteArray::number(fd)) == pipeName)
            return true;
    }
    return false;
}

} // namespace process_state_detail

// Whether process `pid` has taken every byte from the pipe on its standard
// input and one of its threads now waits in a read of it (the program may
// have opened /dev/stdin anew).
inline bool waitsOnEmptyStandardInput(qint64 pid) {
    using namespace process_state_detail;
    const QByteArray proc = procOf(pid);
    const QByteArray pipeName = linkOf(proc, "0");
    return pipeName.startsWith("pipe:") && waitsOnEmpty(pid, proc + "/fd/0", pipeName);
}

// The same for the FIFO at `path`, which the process reads.
inline bool waitsOnEmptyFifo(qint64 pid, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    return process_state_detail::waitsOnEmpty(pid, name, name);
}

// The bytes of the process's data segment (its heap, its threads' stacks and
// arenas: what RLIMIT_DATA bounds); -1 when it cannot be read.
inline qint64 dataSegmentBytes(qint64 pid) {
    QFile status(QString::fromLatin1(process_state_detail::procOf(pid) + "/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmData:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
