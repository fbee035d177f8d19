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

// One batch run over an existing QCoreApplication. Exit status: 0 after a
// complete run, 1 when the run could not be completed (the log says why), 2
// for a command line without input file and format.
int runBatch(const QStringList& arguments);

} // namespace renditor::principale
