#include "Rounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace renditor {

namespace {
constexpr std::array<double, 16> PowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
} // namespace

double RoundHalfEven(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    // Beyond 2^53 every double is a whole number; nothing to round.
    if (!std::isfinite(value) || std::fabs(value) >= 9007199254740992.0)
        return value;
    // value * 10^n is `scaled` plus the exact rounding error `residual` (exact
    // from a fused multiply-add unless the product underflows). Where the two
    // together lie clearly off the halfway point between two whole numbers, the
    // nearest whole number of `scaled` is that of the exact product, and one
    // correctly rounded division gives the double nearest to the decimal.
    const double scale = PowersOfTen[static_cast<std::size_t>(decimals)];
    const double scaled = value * scale;
    if (std::fabs(scaled) < 0x1p50 && (std::fabs(value) > 0x1p-900 || value == 0.0)) {
        const double whole = std::nearbyint(scaled);
        const double offset = scaled - whole; // exact: |offset| <= 0.5 and both are close
        const double residual = std::fma(value, scale, -scaled);
        if (0.5 - std::fabs(offset) > std::fabs(residual))
            return whole / scale;
    }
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
