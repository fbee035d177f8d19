#pragma once

#include "engine/Bond.h"

#include <vector>

namespace renditor {

// The private lists of a Bond, for tests that check the cash flows themselves.
struct BondTestAccess {
    static const std::vector<Evento>& eventi(const Bond& b) { return b.Eventi; }
    static const std::vector<double>& tempi(const Bond& b) { return b.TempiFlussi; }
    static const std::vector<double>& lordi(const Bond& b) { return b.FlussiLordi; }
    static const std::vector<double>& netti(const Bond& b) { return b.FlussiNetti; }
};

} // namespace renditor
