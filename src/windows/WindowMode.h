#pragma once

namespace renditor {

// Window mode: the application object, the desktop's boxes and the main
// window, until its last window closes. Returns the exit status; 1, with a
// word on standard error, where there is no graphical session to open in.
int openMainWindow(int& argc, char** argv);

// Whether the toolkit has somewhere to draw: an X or Wayland display, or a
// platform chosen explicitly (QT_QPA_PLATFORM, e.g. offscreen).
bool hasGraphicalSession();

} // namespace renditor
