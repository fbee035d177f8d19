#pragma once

#include <QStringList>

// The batch run that the start procedure (batch/Main.h) chooses when the
// command line has arguments.
namespace renditor::principale {

// One batch run over an existing QCoreApplication. Exit status: 0 when the
// result was written (rejected lines are reported, not fatal), 1 when the run
// failed and wrote nothing, 2 for a command line that is not understood or
// whose -o names a file that must not take the result (nothing written), 3
// with --strict when the result was written but lines were rejected.
// `processEnds`: the process exits right after, so the run may leave its
// largest memory to the operating system instead of freeing it piece by piece.
int runBatch(const QStringList& arguments, bool processEnds = false);

} // namespace renditor::principale
