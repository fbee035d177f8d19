#pragma once

#include <QByteArray>
#include <optional>

namespace renditor {

// Window mode: the application object, the desktop's boxes and the main
// window, until its last window closes. Returns the exit status; 1, with a
// word on standard error, where there is no graphical session to open in.
int openMainWindow(int& argc, char** argv);

// Where the toolkit can draw: of the platforms chosen explicitly
// (QT_QPA_PLATFORM, e.g. offscreen, or "wayland;xcb"), the first that needs
// no display or whose display answers; otherwise "xcb" or "wayland" when only
// that display answers, the empty text when both answer. Nothing when no
// display answers.
std::optional<QByteArray> graphicalPlatform();

} // namespace renditor
