#pragma once

#include <cstddef>
#include <span>
#include <utility>

namespace renditor {

// powers[j] = std::exp(times[j] * u) for every j, bit for bit what the C
// library gives. A yield search spends most of its time here (one exp per flow
// and per Newton step), so on processors with AVX2 and FMA the powers are
// worked out four at a time with the C library's own exp algorithm and
// constants, which then gives the very same doubles. That is checked once per
// process against the library's exp; should they ever differ (another library,
// another processor), every power comes from std::exp.
void discountPowers(std::span<const double> times, double u, std::span<double> powers);

// Sums over the flows F[j] at times t[j] after the first (the price), with
// p[j] = exp(t[j] u), in the order of the flows as a plain loop adds them:
// value = sum of F[j] p[j], slope = sum of t[j] F[j] p[j], magnitude = |F[0]|
// plus the sum of |F[j] p[j]|. Every p[j] is discountPowers' (the library's).
struct DiscountedSums {
    double value = 0.0;
    double slope = 0.0;
    double magnitude = 0.0;
};
DiscountedSums discountedSums(std::span<const double> times, std::span<const double> flows,
                              double u);

// discountedSums less the magnitude (0 on the four-lane path), for a caller
// that only weighs the flows, such as the duration: faster.
DiscountedSums discountedValueAndSlope(std::span<const double> times, std::span<const double> flows,
                                       double u);

// discountedSums of two legs of flows at the same times, the first at u and the
// second at v, each value and slope bit for bit what it would be alone; the
// magnitudes are left out (0) on the four-lane path. Faster than one after the
// other.
std::pair<DiscountedSums, DiscountedSums>
discountedSumsOfTwo(std::span<const double> times, std::span<const double> first, double u,
                    std::span<const double> second, double v);

} // namespace renditor
