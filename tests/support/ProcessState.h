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

// Whether process `pid` has taken every byte from the pipe on its standard
// input and one of its threads now waits in a read of it: the state in which
// a reader could take a pause in its input for its end.
inline bool waitsOnEmptyStandardInput(qint64 pid) {
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    const int pipe = ::open(proc + "/fd/0", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0)
        return false;
    int unread = -1;
    const bool drained = ::ioctl(pipe, FIONREAD, &unread) == 0 && unread == 0;
    ::close(pipe);
    if (!drained)
        return false;
    // "NR fd ..." of the system call a thread is in: a read of a descriptor
    // on the same pipe (the program may have opened /dev/stdin anew).
    auto linkOf = [&proc](const QByteArray& fd) {
        char target[256];
        const ssize_t n = ::readlink(proc + "/fd/" + fd, target, sizeof target);
        return n > 0 ? QByteArray(target, n) : QByteArray();
    };
    const QByteArray pipeName = linkOf("0");
    if (!pipeName.startsWith("pipe:"))
        return false;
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
        if (ok && linkOf(QByteArray::number(fd)) == pipeName)
            return true;
    }
    return false;
}
