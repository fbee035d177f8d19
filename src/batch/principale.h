#pragma once

#include <QStringList>

// The program's start procedure and its batch run.
namespace renditor::principale {

// The window side of the program, handed in by the executable so that the
// batch never links the widgets.
using WindowEntry = int (*)(int& argc, char** argv);

// Chooses the mode from the command line: no arguments (or blanks only) open
// the main window; otherwise one batch run, after which the program exits.
// Returns the process's exit status.
int Main(int argc, char** argv, WindowEntry openWindow);

// One batch run over an existing QCoreApplication. Exit status: 0 when the
// result was written (rejected lines are reported, not fatal), 1 when the run
// failed and wrote nothing, 2 for a command line that is not understood or
// whose -o names a file that must not take the result (nothing written), 3
// with --strict when the result was written but lines were rejected.
// `processEnds`: the process exits right after, so the run may leave its
// largest memory to the operating system instead of freeing it piece by piece.
int runBatch(const QStringList& arguments, bool processEnds = false);

} // namespace renditor::principale
