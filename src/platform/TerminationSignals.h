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
    // after) instead of a kill. The destructor puts back what was there.
    explicit TerminationSignals(Handler handler);
    ~TerminationSignals();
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
    struct sigaction m_previous[3];
    struct sigaction m_previousFileSize;
    struct sigaction m_previousPipe;
};

} // namespace renditor
