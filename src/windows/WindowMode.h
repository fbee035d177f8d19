#pragma once

namespace renditor {

// Window mode: the application object, the desktop's boxes and the main
// window, until its last window closes. Returns the exit status.
int openMainWindow(int& argc, char** argv);

} // namespace renditor
