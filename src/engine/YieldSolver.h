#pragma once

#include <optional>
#include <span>

namespace renditor {

// Yield to maturity of a leg of flows F[j] at times t[j] (years of 365 days,
// t[0] = 0): the annually compounded rate y with
//
//     -F[0] = sum over j >= 1 of F[j] * (1 + y)^(-t[j]),
//
// found on the discount factor x = 1 / (1 + y), which Newton's method drives
// until a step is shorter than NewtonTolerance. Returns 0 when no positive x
// prices the leg (for example when every later flow is 0).
//
// Newton starts from a cash-weighted estimate of the yield. Should that fail it
// falls back to the classic start x = 0.0005 and then to bisection on ln x over
// a bracket, since from 0.0005 Newton overflows on most long zero-coupon legs.
// Wherever Newton from 0.0005 converges, the results agree to about 1e-15.
double SolveYield(std::span<const double> times, std::span<const double> flows);

struct NewtonSettings {
    static constexpr double Tolerance = 1e-8;      // on the discount factor, absolute
    static constexpr double ClassicStart = 0.0005; // the traditional start value
    static constexpr int MaxIterations = 500;
};

// Newton's method on the discount factor from `start`; the x it converged to,
// or nothing when it met a zero derivative, a non-positive or non-finite x, or
// ran out of iterations.
std::optional<double> newtonDiscountFactor(std::span<const double> times,
                                           std::span<const double> flows, double start,
                                           int maxIterations = NewtonSettings::MaxIterations);

} // namespace renditor
