#pragma once

#include <QString>
#include <chrono>

namespace renditor {

// An advisory lock (flock) that processes sharing a file take before they
// read it, decide and replace it, so that no two of them interleave those
// steps. It lives on a file of its own beside the shared one, which the
// replacements never touch: a lock on the shared file itself would stay with
// the old file that a rename takes away. Released by the destructor, or by the
// system however the process ends.
class FileLock {
public:
    enum class State {
        Held,    // this process holds it
        Busy,    // another held it for the whole wait
        Failed,  // the lock file cannot be opened or locked: errorString()
        Needless // the folder lets nothing be created, so nothing can replace the file
    };

    // Opens `lockPath`, creating it when missing, and waits up to `bound` for
    // another holder to let go.
    FileLock(const QString& lockPath, std::chrono::milliseconds bound);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return m_state; }
    // Held, or no lock needed: the caller may go on.
    bool mayProceed() const { return m_state == State::Held || m_state == State::Needless; }
    const QString& errorString() const { return m_error; }

private:
    int m_fd = -1;
    State m_state = State::Failed;
    QString m_error;
};

} // namespace renditor
