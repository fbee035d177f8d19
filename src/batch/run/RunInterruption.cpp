#include "RunInterruption.h"

#include "batch/run/BatchLog.h"
#include "batch/run/TerminalProgress.h"
#include "platform/PendingFile.h"
#include "platform/TerminationSignals.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace renditor::principale {

namespace {

std::atomic<BatchLog*> interruptedLog{nullptr};
std::atomic<RunInterruption::Phase> runPhase{RunInterruption::Phase::Working};
std::atomic<int> lateSignal{0};

} // namespace

void RunInterruption::begin() {
    runPhase.store(Phase::Working);
    lateSignal.store(0);
}

void RunInterruption::setPhase(Phase phase) {
    runPhase.store(phase);
}

void RunInterruption::setLog(BatchLog* log) {
    interruptedLog.store(log);
}

int RunInterruption::takeLateSignal() {
    return lateSignal.exchange(0);
}

// The half-written files go, the log and the terminal say why, and the
// process ends by the signal itself.
void RunInterruption::onTermination(int signal) {
    if (runPhase.load() != Phase::Working) {
        lateSignal.store(signal);
        return;
    }
    PendingFile::removeAllForSignal();
    char message[96] = "ERRORE: procedura interrotta dal segnale ";
    std::strncat(message, TerminationSignals::name(signal), 16);
    if (BatchLog* log = interruptedLog.load())
        log->writeFromSignal(message);
    char line[128] = "\nrenditor: ";
    std::strncat(line, message, sizeof line - 16);
    const char* text = TerminalProgress::lineOpen() ? line : line + 1;
    std::strncat(line, "\n", 2);
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text));
    TerminationSignals::endBy(signal);
}

} // namespace renditor::principale
