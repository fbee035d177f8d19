#pragma once

#include <functional>

class QLabel;

namespace renditor::look {

// A label that acts as a link works by mouse and by keyboard alike: a left
// click, or Space or Enter once Tab has reached it, runs `action`. While it
// has the focus it is drawn in the selection's colours, as a keyboard user
// must see where the focus is.
void onActivation(QLabel* label, std::function<void()> action);

} // namespace renditor::look
