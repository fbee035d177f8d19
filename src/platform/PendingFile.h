#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace renditor {

// A file written under a temporary name beside its final one, so that the
// final name only ever holds a complete file: commit() makes it durable and
// renames it onto the final name in one step; a file never committed is
// removed, by the destructor or, when a termination signal ends the process,
// by removeAllForSignal(). The temporary name is unique, so any number of
// writers of one final name never see each other's bytes: the last commit wins.
// A final name that is a link, or a chain of links, stands for the file at its
// end, unless links are refused; a device or a pipe is refused, and so is a
// file that writeProtection() keeps (FileWriting.h).
class PendingFile {
public:
    enum class Links {
        Followed, // the file a link names is replaced (a name the user gave)
        Refused,  // a link is not replaced, nor what it names (a name of the program's)
    };

    explicit PendingFile(const QString& finalPath, Links links = Links::Followed);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file; false with errorString() when it cannot.
    bool open();
    // Every byte or false (a full disk, a file-size limit). A large file is
    // flushed to the disk as it grows, on a thread of its own, so that
    // commit() has little left to wait for.
    bool write(QByteArrayView bytes);
    // Flushes to the disk, closes and renames onto the final name; false with
    // errorString() when any step fails, and then the temporary file is gone.
    bool commit();
    // Instead of commit(): copies the whole file to the descriptor `fd` (the
    // standard output) and removes it; the final name is never touched. The
    // temporary name goes before the copy starts, so that not even a kill
    // during a copy to a reader that stalls leaves the file behind. False
    // with errorString() when the copy fails.
    bool copyTo(int fd);
    // The same into the stream at `path`, a character device or a FIFO, opened
    // for writing (for a FIFO, once a reader has come) and closed after.
    bool copyTo(const QString& path);
    // Removes the temporary file now.
    void discard();

    const QString& errorString() const { return m_error; }
    // The system's error number of the last failure (EPIPE: the reader of the
    // stream went away), 0 when it had none.
    int errorCode() const { return m_errorCode; }

    // Removes every temporary file not yet committed; only async-signal-safe
    // calls, for a signal handler that then ends the process.
    static void removeAllForSignal() noexcept;

private:
    class Flusher;

    bool failed(const QString& what);
    // The flusher's failure, if any, once it has stopped.
    int stopFlusher();

    QString m_finalPath;
    QByteArray m_temporary; // encoded, as the registry of live files holds it
    int m_fd = -1;
    int m_slot = -1;
    qint64 m_size = 0;
    std::unique_ptr<Flusher> m_flusher; // from the first few megabytes on
    QString m_error;
    int m_errorCode = 0;
};

} // namespace renditor
