#pragma once

#include <QStringList>

// The batch run that the start procedure (app/Main.h) chooses when the
// command line has arguments: the module's procedures, made beside the class
// they start (BatchRun.cpp).
namespace renditor::principale {

// The exit statuses of a run besides 0, the result written (rejected lines
// are reported, not fatal), and 1, the run failed and wrote no result.
// 2: a command line that is not understood, a format without a stylesheet, or
// an -o that names a file that must not take the result (nothing written).
inline constexpr int UsageStatus = 2;
// With --strict: the result was written but lines were rejected.
inline constexpr int StrictRejectedStatus = 3;
// The result was written without the portfolio --portafoglio asked for.
inline constexpr int PortafoglioMissingStatus = 4;
// The result was written, but its path could not be written to standard
// output. Of 3 to 5, the highest that applies.
inline constexpr int PathNotWrittenStatus = 5;
// The reader of standard output (or of the stream named by -o) went away: the
// run ends quietly, as a process killed by SIGPIPE would (128 + 13).
inline constexpr int ReaderGoneStatus = 141;

// One batch run over an existing QCoreApplication, with the statuses above.
// SIGTERM, SIGINT and SIGHUP before the result is in place end the process by
// the signal itself, once the run has tidied up.
// `processEnds`: the process exits right after, so the run may leave its
// largest memory to the operating system instead of freeing it piece by piece,
// and a signal that comes once the run is over changes nothing up to the exit.
int runBatch(const QStringList& arguments, bool processEnds = false);

// After the reason of a usage error, on standard error: the whole help would
// bury it, so only where it is.
void pointToHelp();

} // namespace renditor::principale
