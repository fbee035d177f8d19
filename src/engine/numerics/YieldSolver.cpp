#include "YieldSolver.h"

#include "engine/numerics/DiscountedSums.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace renditor {

namespace {

using Settings = YieldSolverSettings;

// Present value of the later flows minus the price, at ln x = u:
// h(u) = sum F[j] e^(t[j] u) - V. x^t is taken as e^(t ln x): one log per
// evaluation and one exp per flow, instead of two pow calls per flow.
struct Valuation {
    double value;
    double derivative; // with respect to x, not u
};

// The valuation at x from the sums at ln x.
Valuation valuationOf(const ValueAndSlope& sums, std::span<const double> f, double x) {
    return {sums.value + f[0], sums.slope / x};
}

Valuation evaluate(std::span<const double> t, std::span<const double> f, double x) {
    return valuationOf(discountedValueAndSlope(t, f, std::log(x)), f, x);
}

double valueAtLog(std::span<const double> t, std::span<const double> f, double u) {
    return discountedValueAndSlope(t, f, u).value + f[0];
}

// Whether x prices the leg: what is left over, against the amounts it balances.
bool pricesTheLeg(std::span<const double> t, std::span<const double> f, double x) {
    // The same sum as valueAtLog, in the same order, with the scale beside it.
    const DiscountedSums sums = discountedSums(t, f, std::log(x));
    const double residual = std::fabs(sums.value + f[0]);
    return std::isfinite(residual) && residual <= Settings::ResidualShare * sums.magnitude;
}

// Newton's method on the discount factor one step at a time, so that two legs
// can advance side by side.
class NewtonLeg {
public:
    NewtonLeg(double start, int maxIterations) : m_x(start), m_left(maxIterations) {}

    // Whether the leg wants a valuation at x(); false from the step that ended
    // it, and once x is unusable or the iterations are spent.
    bool wantsValuation() {
        if (m_over)
            return false;
        if (m_left == 0 || !(m_x > 0.0) || !std::isfinite(m_x))
            m_over = true;
        return !m_over;
    }
    double x() const { return m_x; }

    void step(const Valuation& v) {
        --m_left;
        m_over = true;
        if (v.derivative == 0.0 || !std::isfinite(v.value) || !std::isfinite(v.derivative))
            return;
        const double next = m_x - v.value / v.derivative;
        if (!std::isfinite(next))
            return;
        if (std::fabs(m_x - next) < Settings::Tolerance) {
            if (next > 0.0) {
                m_root = next;
                m_last = NewtonValuation{m_x, v.value, v.derivative};
            }
            return;
        }
        m_x = next;
        m_over = false;
    }

    // Runs it to its end alone.
    std::optional<double> finish(std::span<const double> t, std::span<const double> f) {
        while (wantsValuation())
            step(evaluate(t, f, m_x));
        return m_root;
    }

    // The valuation that gave the root, once there is one.
    const std::optional<NewtonValuation>& last() const { return m_last; }

private:
    double m_x;
    int m_left;
    bool m_over = false;
    std::optional<double> m_root;
    std::optional<NewtonValuation> m_last;
};

std::optional<double> startEstimate(std::span<const double> t, std::span<const double> f) {
    const double price = -f[0];
    double total = 0.0;
    double weightedTime = 0.0;
    for (std::size_t j = 1; j < f.size(); ++j) {
        total += f[j];
        weightedTime += t[j] * f[j];
    }
    if (!(price > 0.0) || !(total > 0.0) || !(weightedTime > 0.0))
        return std::nullopt;
    // The yield of a single flow of the same total at the cash-weighted mean time.
    const double x = std::pow(price / total, total / weightedTime);
    if (!std::isfinite(x) || !(x > 0.0))
        return std::nullopt;
    return x;
}

double bisect(std::span<const double> t, std::span<const double> f, double a, double b, double ha) {
    for (int step = 0;
         step < Settings::BisectionSteps && b - a > Settings::BisectionWidth * (1.0 + std::fabs(a));
         ++step) {
        const double m = 0.5 * (a + b);
        const double hm = valueAtLog(t, f, m);
        if (hm == 0.0)
            return std::exp(m);
        if ((hm < 0.0) == (ha < 0.0)) {
            a = m;
            ha = hm;
        } else {
            b = m;
        }
    }
    const double x = std::exp(0.5 * (a + b));
    // A last Newton polish from inside the bracket lands where the classic
    // iteration would have stopped.
    if (auto polished = newtonDiscountFactor(t, f, x, Settings::PolishIterations))
        return *polished;
    return x;
}

// Bisection on u = ln x, for the legs on which Newton diverges. A sign change of
// h is looked for on a grid growing outwards from x = 1 (y = 0).
std::optional<double> bracketDiscountFactor(std::span<const double> t, std::span<const double> f) {
    constexpr std::array<double, 19> grid = {-64,  -32, -16, -8, -4, -2, -1, -0.5, -0.25, 0,
                                             0.25, 0.5, 1,   2,  4,  8,  16, 32,   64};
    double lo = grid[0];
    double hlo = valueAtLog(t, f, lo);
    for (std::size_t i = 1; i < grid.size(); ++i) {
        const double hi = grid[i];
        const double hhi = valueAtLog(t, f, hi);
        if (std::isfinite(hlo) && std::isfinite(hhi)) {
            if (hlo == 0.0)
                return std::exp(lo);
            if (hhi == 0.0)
                return std::exp(hi);
            if ((hlo < 0.0) != (hhi < 0.0)) {
                const double x = bisect(t, f, lo, hi, hlo);
                return pricesTheLeg(t, f, x) ? std::optional<double>(x) : std::nullopt;
            }
        }
        lo = hi;
        hlo = hhi;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> newtonDiscountFactor(std::span<const double> times,
                                           std::span<const double> flows, double start,
                                           int maxIterations) {
    return NewtonLeg(start, maxIterations).finish(times, flows);
}

namespace {

// With nothing to come no rate prices the leg; every x would "solve" 0 = 0.
bool solvable(std::span<const double> times, std::span<const double> flows) {
    if (flows.size() < 2 || times.size() != flows.size())
        return false;
    bool anyLaterFlow = false;
    for (std::size_t j = 1; j < flows.size(); ++j)
        anyLaterFlow = anyLaterFlow || flows[j] != 0.0;
    return anyLaterFlow;
}

// Newton from the cash-weighted estimate, when there is one.
std::optional<NewtonLeg> fromEstimate(std::span<const double> times,
                                      std::span<const double> flows) {
    if (auto estimate = startEstimate(times, flows))
        return NewtonLeg(*estimate, Settings::EstimateIterations);
    return std::nullopt;
}

// The rest of the search once Newton from the estimate is over: its root, or
// the classic start, or bisection.
std::optional<double> yieldAfter(std::optional<double> x, std::span<const double> times,
                                 std::span<const double> flows) {
    if (!x)
        x = newtonDiscountFactor(times, flows, Settings::ClassicStart);
    if (!x)
        x = bracketDiscountFactor(times, flows);
    if (!x)
        return std::nullopt;
    const double yield = 1.0 / *x - 1.0;
    return std::isfinite(yield) ? std::optional<double>(yield) : std::nullopt;
}

} // namespace

std::optional<double> SolveYield(std::span<const double> times, std::span<const double> flows) {
    if (!solvable(times, flows))
        return std::nullopt;
    std::optional<NewtonLeg> newton = fromEstimate(times, flows);
    return yieldAfter(newton ? newton->finish(times, flows) : std::nullopt, times, flows);
}

std::optional<double> SolveYieldBeside(std::span<const double> times, std::span<const double> flows,
                                       const std::optional<NewtonValuation>& base, std::size_t at,
                                       double extra) {
    if (!solvable(times, flows))
        return std::nullopt;
    // A single later flow's yield is the cash-weighted estimate itself.
    if (flows.size() == 2) {
        if (const auto x = startEstimate(times, flows))
            return yieldAfter(x, times, flows);
    }
    if (!base || at >= flows.size())
        return SolveYield(times, flows);
    // This leg valued where the other was last, for the price of one power.
    const double x = base->x;
    const double power = std::pow(x, times[at]);
    const Valuation v{base->value + extra * power,
                      base->derivative + extra * times[at] * power / x};
    NewtonLeg newton(x, Settings::EstimateIterations);
    newton.step(v);
    if (const auto root = newton.finish(times, flows))
        return yieldAfter(root, times, flows);
    return SolveYield(times, flows);
}

std::pair<std::optional<double>, std::optional<double>>
SolveYields(std::span<const double> times, std::span<const double> first,
            std::span<const double> second, std::optional<NewtonValuation>* firstLast) {
    if (!solvable(times, first) || !solvable(times, second))
        return {SolveYield(times, first), SolveYield(times, second)};
    std::optional<NewtonLeg> a = fromEstimate(times, first);
    std::optional<NewtonLeg> b = fromEstimate(times, second);
    // Side by side while both go on; whichever is left then goes on alone.
    while (a && b && a->wantsValuation() && b->wantsValuation()) {
        const auto [sa, sb] =
            discountedSumsOfTwo(times, first, std::log(a->x()), second, std::log(b->x()));
        a->step(valuationOf(sa, first, a->x()));
        b->step(valuationOf(sb, second, b->x()));
    }
    std::pair result{yieldAfter(a ? a->finish(times, first) : std::nullopt, times, first),
                     yieldAfter(b ? b->finish(times, second) : std::nullopt, times, second)};
    if (firstLast && a)
        *firstLast = a->last();
    return result;
}

} // namespace renditor
