#include "Rounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace renditor {

double RoundHalfEven(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    // Beyond 2^53 every double is a whole number; nothing to round.
    if (!std::isfinite(value) || std::fabs(value) >= 9007199254740992.0)
        return value;
    // The fixed-precision conversion works on the exact binary value and breaks
    // exact ties to even, which is the rule wanted; scaling by 10^n would not be
    // exact and would move values across the halfway point.
    std::array<char, 64> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                       std::chars_format::fixed, decimals);
    double rounded = 0.0;
    std::from_chars(text.data(), written.ptr, rounded);
    return rounded;
}

} // namespace renditor
