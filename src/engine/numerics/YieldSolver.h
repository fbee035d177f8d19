#pragma once

#include <optional>
#include <span>
#include <utility>

namespace renditor {

// The solver's bounds, and where each one comes from.
struct YieldSolverSettings {
    // The classic iteration's stopping rule: a Newton step on the discount
    // factor shorter than this, in absolute terms.
    static constexpr double Tolerance = 1e-8;
    // The classic iteration's start value of the discount factor.
    static constexpr double ClassicStart = 0.0005;
    // The classic iteration has no bound. With the flows of sensible inputs it
    // ends after a few steps; 500 is far beyond any leg that converges at all.
    static constexpr int MaxIterations = 500;
    // From the cash-weighted estimate Newton converges within a handful of
    // steps when it converges; past this many it is not going to.
    static constexpr int EstimateIterations = 50;
    // A bisected root is already within a few units in the last place; Newton
    // then needs one or two steps to meet its own stopping rule.
    static constexpr int PolishIterations = 20;
    // Bisection on ln x stops when the bracket is this narrow relative to its
    // end: about the spacing of doubles. Halving a bracket of the search grid
    // (at most 32 wide) gets there in under 60 steps; 200 is a safe bound.
    static constexpr double BisectionWidth = 1e-15;
    static constexpr int BisectionSteps = 200;
    // A bisected root counts only when the present value it gives differs from
    // the price by at most this share of the amounts involved: rounding leaves
    // about 1e-15 per flow, and a bracket that closed on anything but a root
    // leaves orders of magnitude more.
    static constexpr double ResidualShare = 1e-9;
};

// Yield to maturity of a leg of flows F[j] at times t[j] (years of 365 days,
// t[0] = 0): the annually compounded rate y with
//
//     -F[0] = sum over j >= 1 of F[j] * (1 + y)^(-t[j]),
//
// found on the discount factor x = 1 / (1 + y), which Newton's method drives
// until a step is shorter than the tolerance. Nothing when no positive x prices
// the leg (for example when every later flow is 0): no yield, which is not a
// yield of 0.
//
// Newton starts from a cash-weighted estimate of the yield. Should that fail it
// falls back to the classic start x = 0.0005 and then to bisection on ln x over
// a bracket, since from 0.0005 Newton overflows on most long zero-coupon legs.
// Wherever Newton from 0.0005 converges, the results agree to about 1e-15.
std::optional<double> SolveYield(std::span<const double> times, std::span<const double> flows);

// Where Newton's method last valued a leg before it stopped on a root: the
// discount factor, and there the leg's present value less its price and the
// value's derivative with respect to the discount factor.
struct NewtonValuation {
    double x;
    double value;
    double derivative;
};

// SolveYield of two legs of flows at the same times, such as a purchase's net
// and gross flows: each result is the one SolveYield gives, but the two
// searches go side by side, which takes less time than one after the other.
// `firstLast`, when given, is set to the valuation that gave the first leg's
// root, when Newton's method from the estimate found it.
std::pair<std::optional<double>, std::optional<double>>
SolveYields(std::span<const double> times, std::span<const double> first,
            std::span<const double> second, std::optional<NewtonValuation>* firstLast = nullptr);

// SolveYield of a leg that is another, `base`, but for `extra` more at
// times[at], such as the net flows without the capital gain's tax: its
// valuation where base was last valued costs one power, and Newton's method
// goes on from the step it gives, two valuations away from the root where the
// legs differ by a tax. Without a base valuation, on a single later flow
// (whose estimate is its yield) or where Newton does not converge, SolveYield.
std::optional<double> SolveYieldBeside(std::span<const double> times, std::span<const double> flows,
                                       const std::optional<NewtonValuation>& base, std::size_t at,
                                       double extra);

// Newton's method on the discount factor from `start`; the x it converged to,
// or nothing when it met a zero derivative, a non-positive or non-finite x, or
// ran out of iterations.
std::optional<double> newtonDiscountFactor(std::span<const double> times,
                                           std::span<const double> flows, double start,
                                           int maxIterations = YieldSolverSettings::MaxIterations);

} // namespace renditor
