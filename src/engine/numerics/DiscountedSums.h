#pragma once

#include <span>
#include <utility>

// The sums a yield search spends most of its time in (one exp per flow and
// per Newton step), over the powers of DiscountPowers.h.
namespace renditor {

// Sums over the flows F[j] at times t[j] after the first (the price), with
// p[j] = exp(t[j] u), in the order of the flows as a plain loop adds them:
// value = sum of F[j] p[j], slope = sum of t[j] F[j] p[j].
struct ValueAndSlope {
    double value = 0.0;
    double slope = 0.0;
};

// The same with magnitude = |F[0]| plus the sum of |F[j] p[j]|, the scale a
// residual is judged against. Every p[j] is the library's exp.
struct DiscountedSums : ValueAndSlope {
    double magnitude = 0.0;
};
DiscountedSums discountedSums(std::span<const double> times, std::span<const double> flows,
                              double u);

// discountedSums without the magnitude, for a caller that only weighs the
// flows, such as a Newton step: faster.
ValueAndSlope discountedValueAndSlope(std::span<const double> times, std::span<const double> flows,
                                      double u);

// The value and slope with curvature = sum of t[j] (t[j] F[j]) p[j] in place
// of the magnitude, for the duration and the convexity, which weigh the
// flows at one rate.
struct Moments : ValueAndSlope {
    double curvature = 0.0;
};
Moments discountedMoments(std::span<const double> times, std::span<const double> flows, double u);

// The value and slope of two legs of flows at the same times, the first at u
// and the second at v, each bit for bit what discountedSums gives it alone.
// Faster than one after the other: while one leg's additions wait on each
// other, the other's go on.
std::pair<ValueAndSlope, ValueAndSlope> discountedSumsOfTwo(std::span<const double> times,
                                                            std::span<const double> first, double u,
                                                            std::span<const double> second,
                                                            double v);

} // namespace renditor
