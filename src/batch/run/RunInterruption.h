#pragma once

namespace renditor {
class BatchLog;
}

namespace renditor::principale {

// What SIGTERM, SIGINT and SIGHUP do to the run under way, by how far it has
// come: the state the handler of the termination signals reads, one run at a
// time in a process.
//
// While the run works, a signal removes the half-written files, writes its
// reason in the run's log and on the terminal, and ends the process by the
// signal itself. Once the new result is in place, a signal no longer
// interrupts the run: the few steps left end it as it went, and the log
// tells. Once the log is complete, a signal is not even told: the outcome is
// decided and stays so until the process ends.
class RunInterruption {
public:
    enum class Phase { Working, ResultInPlace, Over };

    // A new run, working, with no signal noted.
    static void begin();
    static void setPhase(Phase phase);
    // The log the handler writes its reason into; nullptr: none.
    static void setLog(BatchLog* log);
    // The signal that came once the result was in place, and none from now
    // on; 0 when none came.
    static int takeLateSignal();

    // The handler, for TerminationSignals. Only async-signal-safe calls.
    static void onTermination(int signal);
};

} // namespace renditor::principale
