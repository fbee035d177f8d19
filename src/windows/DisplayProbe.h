#pragma once

#include <QByteArray>

// Whether a display server answers, asked before the toolkit starts: the
// toolkit's own attempt to connect ends the process when nothing answers.
namespace renditor::display {

// An X display named as in DISPLAY ("[host]:number[.screen]"): a local one
// through its socket (the abstract one first, as libxcb does, then the one in
// /tmp/.X11-unix), a remote one through TCP port 6000 + number.
bool xAnswers(const QByteArray& display);

// A Wayland display named as in WAYLAND_DISPLAY: an absolute socket path, or
// a socket name in `runtimeFolder` (XDG_RUNTIME_DIR).
bool waylandAnswers(const QByteArray& display, const QByteArray& runtimeFolder);

} // namespace renditor::display
