#pragma once

#include "engine/Bond.h"

#include <string>

namespace renditor {

// The HTML page of one calculated purchase: its data, the cash flows of its
// event list and its results, lines separated by CR LF and none after the
// last. Numbers follow the user's locale; the text is UTF-8 (the caller picks
// the file's encoding).
std::string createHTMLReport(const Bond& bond);

} // namespace renditor
