#pragma once

#include <csignal>

namespace renditor {

// SIGTERM, SIGINT and SIGHUP: the signals that ask a run to stop, whose
// handler removes what the run left half-written.
class TerminationSignals {
public:
    using Handler = void (*)(int signal);

    // Installs `handler` for the three signals (each blocking the others while
    // it runs) and ignores SIGXFSZ and SIGPIPE, so that a file-size limit or a
    // reader that went away is a failed write the run reports (and tidies up
    // after) instead of a kill. The destructor puts back what was there,
    // unless keepToTheEnd() was called.
    explicit TerminationSignals(Handler handler);
    ~TerminationSignals();

    // The handler stays for the rest of the process: for a process that ends
    // right after, whose handler by then only takes note of a signal.
    void keepToTheEnd() { m_kept = true; }

    // For the handler, once it has tidied up: ends the process by `signal`
    // itself, its default action restored, so that the parent sees a process
    // killed by the signal (a shell, 128 plus its number, and a shell loop
    // stops on Ctrl+C) rather than a status. Only async-signal-safe calls.
    [[noreturn]] static void endBy(int signal) noexcept;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Holds the signals back for its lifetime, for the few steps a handler must
    // never see half done (a rename and its bookkeeping, a block of log lines).
    class Held {
    public:
        Held();
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        sigset_t m_previous;
    };

    static const char* name(int signal);

private:
    bool m_kept = false;
    struct sigaction m_previous[3];
    struct sigaction m_previousFileSize;
    struct sigaction m_previousPipe;
};

} // namespace renditor
