#include "Rounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace renditor {

double RoundHalfEven(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    // Below 2^52 every halfway point k + 0.5 is a double, and rounding is
    // monotonic: the product value * 10^n, correctly rounded to `scaled`, never
    // crosses one. So unless `scaled` lands exactly on a halfway point, it has
    // the nearest whole number of the exact product, and one correctly rounded
    // division gives the double nearest to the decimal. On a halfway point,
    // whether the exact product was one or only rounded onto one, the exact
    // text decides.
    const double scale = PowersOfTen[static_cast<std::size_t>(decimals)];
    const double scaled = value * scale;
    if (std::fabs(scaled) < 0x1p50) {
        const double whole = nearestWhole(scaled);
        const double offset = scaled - whole; // exact: |offset| <= 0.5 and both are close
        if (std::fabs(offset) != 0.5)
            return whole / scale;
    }
    // Beyond 2^53 every double is a whole number; nothing to round.
    if (!std::isfinite(value) || std::fabs(value) >= 9007199254740992.0)
        return value;
    return RoundHalfEvenByText(value, decimals);
}

double RoundHalfEvenByText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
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
