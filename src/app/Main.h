#pragma once

// The program's start procedure: the mode switch between the windows and one
// batch run (batch/run/principale.h), kept apart from the run it starts.
namespace renditor::principale {

// The window side of the program, handed in by the executable so that the
// batch never links the widgets.
using WindowEntry = int (*)(int& argc, char** argv);

// Chooses the mode from the command line: no arguments (or blanks only) open
// the main window; otherwise one batch run, after which the program exits.
// Returns the process's exit status.
int Main(int argc, char** argv, WindowEntry openWindow);

} // namespace renditor::principale
