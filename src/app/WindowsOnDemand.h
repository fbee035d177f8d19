#pragma once

namespace renditor {

// Window mode from the windows' own library, opened now: where it is missing
// or cannot be opened, a word in Italian on standard error and status 1, the
// batch still there for the asking.
int openWindowsOnDemand(int& argc, char** argv);

} // namespace renditor
