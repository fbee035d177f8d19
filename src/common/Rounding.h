#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace renditor {

// `value` rounded to `decimals` places (0 to 15). A value whose exact binary
// expansion lies exactly halfway goes to the even neighbour; 1000.125 is exact
// in binary and gives 1000.12, while 0.125000001 would give 0.13. The result is
// the double nearest to the rounded decimal.
double RoundHalfEven(double value, int decimals);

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
