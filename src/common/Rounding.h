#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace renditor {

// 10^0 to 10^15, each exactly a double.
inline constexpr std::array<double, 16> PowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The whole number nearest to `x` (|x| < 2^52), halves to the even one, as
// std::nearbyint gives it in the default rounding mode the program never
// leaves, without a library call: added to 2^52 the value keeps no fractional
// bit, and the addition rounds. A zero keeps the sign nearbyint gives it.
inline double nearestWhole(double x) {
    constexpr double Shift = 0x1p52;
    return std::copysign((std::fabs(x) + Shift) - Shift, x);
}

// `value` rounded to `decimals` places (0 to 15). A value whose exact binary
// expansion lies exactly halfway goes to the even neighbour; 1000.125 is exact
// in binary and gives 1000.12, while 0.125000001 would give 0.13. The result is
// the double nearest to the rounded decimal.
double RoundHalfEven(double value, int decimals);

// The same result through the exact decimal text of `value`: the reference the
// quick path of RoundHalfEven falls back on near a tie, several times slower.
double RoundHalfEvenByText(double value, int decimals);

// `value` as a whole number of type Int, rounded to the nearest one with halves
// going to the even neighbour; nothing when it is not finite or does not fit.
template <typename Int> std::optional<Int> toWhole(double value) {
    const double whole = RoundHalfEven(value, 0);
    if (!(whole >= std::numeric_limits<Int>::min() && whole <= std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(whole);
}

// The nominal amount's type.
inline std::optional<std::int32_t> toInt32(double value) {
    return toWhole<std::int32_t>(value);
}

} // namespace renditor
