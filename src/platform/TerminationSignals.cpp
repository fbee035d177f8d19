#include "TerminationSignals.h"

#include <pthread.h>
#include <unistd.h>

namespace renditor {

namespace {
constexpr int Signals[3] = {SIGTERM, SIGINT, SIGHUP};

sigset_t signalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : Signals)
        sigaddset(&set, signal);
    return set;
}
} // namespace

TerminationSignals::TerminationSignals(Handler handler) {
    struct sigaction action {};
    action.sa_handler = handler;
    // The whole set is masked, so one handler run is not interrupted by another of the three.
    action.sa_mask = signalSet();
    // A handler may return (once the run's result is in place): the call it
    // interrupted goes on.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(Signals[i], &action, &m_previous[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &m_previousFileSize);
    sigaction(SIGPIPE, &ignore, &m_previousPipe);
}

TerminationSignals::~TerminationSignals() {
    if (m_kept)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(Signals[i], &m_previous[i], nullptr);
    sigaction(SIGXFSZ, &m_previousFileSize, nullptr);
    sigaction(SIGPIPE, &m_previousPipe, nullptr);
}

TerminationSignals::Held::Held() {
    const sigset_t set = signalSet();
    // A signal sent to this thread meanwhile stays pending and arrives once unblocked.
    pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

TerminationSignals::Held::~Held() {
    // Restoring the saved mask, rather than unblocking, lets an inner Held end without releasing
    // an outer one.
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void TerminationSignals::endBy(int signal) noexcept {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while its handler runs: let through, it ends the process at once.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    raise(signal);
    // Only should the signal not end the process after all.
    ::_exit(128 + signal);
}

const char* TerminationSignals::name(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "?";
    }
}

} // namespace renditor
