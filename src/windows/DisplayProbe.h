#pragma once

#include <QByteArray>
#include <chrono>

// Whether a display server answers, asked before the toolkit starts: the
// toolkit's own attempt to connect ends the process when nothing answers, and
// waits forever on a server that takes the connection and never speaks. A
// display answers when it takes the connection and its first exchange within
// a few seconds.
namespace renditor::display {

// An X display named as in DISPLAY ("[host]:number[.screen]"): a local one
// through its socket (the abstract one first, as libxcb does, then the one in
// /tmp/.X11-unix), a remote one through TCP port 6000 + number; the exchange
// is the connection setup.
bool xAnswers(const QByteArray& display);

// A Wayland display named as in WAYLAND_DISPLAY: an absolute socket path, or
// a socket name in `runtimeFolder` (XDG_RUNTIME_DIR); the exchange is the
// registry's round trip.
bool waylandAnswers(const QByteArray& display, const QByteArray& runtimeFolder);

// How long a display is given to take the connection and answer, three
// seconds; tests shorten it.
std::chrono::milliseconds answerWait();
void setAnswerWait(std::chrono::milliseconds wait);

} // namespace renditor::display
