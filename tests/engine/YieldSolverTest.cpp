#include "engine/numerics/YieldSolver.h"
#include "engine/Bond.h"
#include "engine/CalculationError.h"

#include "BondTestAccess.h"
#include "Printed.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace renditor;

namespace {

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d).value();
}

// The traditional iteration, written out as it was first designed: Newton on
// x = 1 / (1 + y) from 0.0005 with pow for every power, no bound but a generous
// one here, any arithmetic failure giving no result.
std::optional<double> classicYield(const std::vector<double>& t, const std::vector<double>& f) {
    const double price = -f[0];
    double x = 0.0005;
    for (int iteration = 0; iteration < 1'000'000; ++iteration) {
        double g = 0, slope = 0;
        for (std::size_t j = 1; j < f.size(); ++j) {
            g += f[j] * std::pow(x, t[j]);
            slope += t[j] * f[j] * std::pow(x, t[j] - 1);
        }
        g -= price;
        if (slope == 0 || !std::isfinite(g) || !std::isfinite(slope))
            return std::nullopt;
        const double next = x - g / slope;
        if (!std::isfinite(next))
            return std::nullopt;
        if (std::fabs(x - next) < 1e-8)
            return next > 0 ? std::optional<double>(1 / next - 1) : std::nullopt;
        x = next;
    }
    return std::nullopt;
}

// Small deterministic generator, so that the table is the same on every machine.
class Generator {
public:
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() >> 11) * 0x1p-53; }
    int pick(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }

private:
    std::uint64_t next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return m_state ^ (m_state >> 29);
    }
    std::uint64_t m_state = 20061024;
};

Bond randomBond(Generator& g, bool zeroCoupon) {
    const Date trade = Date::fromSerial(ymd(1995, 1, 1).serial() + g.pick(0, 365 * 35));
    Bond b;
    const std::int16_t frequencies[] = {1, 2, 4};
    b.setPeriodicita(frequencies[g.pick(0, 2)]);
    const double coupon = zeroCoupon ? 0 : g.uniform(0.0, 0.09);
    const Date redemption = trade.addDays(g.pick(30, 365 * 30));
    b.setTassoCedolare(coupon);
    b.setDataOperazione(trade);
    b.setDatarimborso(redemption);
    // Priced near a market yield of -0.5 % to 12 %, as real trades are.
    const double years = Date::daysBetween(trade, redemption) / 365.0;
    const double y = g.uniform(-0.005, 0.12);
    const double discount = std::pow(1 + y, -years);
    const double annuity = y == 0 ? years : (1 - discount) / y;
    b.setPrezzoOperazione((coupon * annuity + discount) * 100 * g.uniform(0.98, 1.02));
    b.setPrezzoRimborso(g.pick(0, 4) == 0 ? g.uniform(95, 105) : 100);
    b.setValoreNominale(g.pick(1, 1000) * 1000);
    b.setCommissioni(g.uniform(0, 50));
    b.setAliquotaFiscale(g.pick(0, 1) ? 0.125 : 0.26);
    if (g.pick(0, 2) == 0) {
        b.setPrezzoEmissione(g.uniform(90, 100));
        b.setDataEmissione(trade.addDays(-g.pick(1, 3000)));
    }
    return b;
}

TEST(YieldSolverTest, AgreesWithTheClassicIterationWhereverThatConverges) {
    Generator g;
    int compared = 0;
    for (int i = 0; i < 1500; ++i) {
        Bond b = randomBond(g, /*zeroCoupon=*/i % 10 == 0);
        b.Calculate();
        const auto& t = BondTestAccess::tempi(b);
        const std::pair<double, const std::vector<double>*> legs[] = {
            {b.YieldToMaturityLordo(), &BondTestAccess::lordi(b)},
            {b.YieldToMaturityNetto(), &BondTestAccess::netti(b)}};
        for (const auto& [solved, flows] : legs) {
            if (const auto classic = classicYield(t, *flows)) {
                ++compared;
                EXPECT_NEAR(solved, *classic, 1e-12) << "bond " << i;
            }
        }
    }
    EXPECT_GT(compared, 2000); // the comparison covers most of the table
}

TEST(YieldSolverTest, ZeroCouponPurchasesGetTheirYieldWhereNewtonFromTheClassicStartFails) {
    // Twenty-year bill at 60, 7305 days (five leap days): t = 7305 / 365.
    //   gross: (10000 / 6000)^(365 / 7305) - 1 = 0.0258523...
    //   net:   the capital gain 4000 taxed at 12.5 % leaves 9500,
    //          (9500 / 6000)^(365 / 7305) - 1 = 0.0232265...
    Bond bill;
    bill.setPeriodicita(2);
    bill.setDataOperazione(ymd(2026, 1, 2));
    bill.setDatarimborso(ymd(2046, 1, 2));
    bill.setPrezzoOperazione(60);
    bill.setValoreNominale(10000);
    bill.setPrezzoRimborso(100);
    bill.setAliquotaFiscale(0.125);
    bill.Calculate();
    const double t = 7305.0 / 365.0;
    EXPECT_NEAR(bill.YieldToMaturityLordo(), std::pow(10000.0 / 6000.0, 1 / t) - 1, 1e-13);
    EXPECT_NEAR(bill.YieldToMaturityNetto(), std::pow(9500.0 / 6000.0, 1 / t) - 1, 1e-13);
    EXPECT_PRINTED(bill.YieldToMaturityLordo(), "0.0258523");
    EXPECT_PRINTED(bill.YieldToMaturityNetto(), "0.0232265");
    // From 0.0005 the first Newton step lands near 1e61 and the next power overflows.
    EXPECT_FALSE(classicYield(BondTestAccess::tempi(bill), BondTestAccess::lordi(bill)));

    // Random zero-coupon purchases: every leg has one sign change and so a yield.
    Generator g;
    for (int i = 0; i < 500; ++i) {
        Bond b = randomBond(g, /*zeroCoupon=*/true);
        b.Calculate();
        const auto& times = BondTestAccess::tempi(b);
        for (const auto* flows : {&BondTestAccess::lordi(b), &BondTestAccess::netti(b)}) {
            const double y = flows == &BondTestAccess::lordi(b) ? b.YieldToMaturityLordo()
                                                                : b.YieldToMaturityNetto();
            double value = (*flows)[0];
            for (std::size_t j = 1; j < flows->size(); ++j)
                value += (*flows)[j] * std::pow(1 + y, -times[j]);
            EXPECT_NEAR(value / (*flows)[0], 0, 1e-10) << "bill " << i << " yield " << y;
        }
    }
}

TEST(YieldSolverTest, NoYieldWhenNothingComesBack) {
    const std::vector<double> times = {0, 0.5, 1};
    EXPECT_EQ(SolveYield(times, std::vector<double>{-100, 0, 0}), std::nullopt);
    EXPECT_EQ(SolveYield(times, std::vector<double>{0, 0, 0}), std::nullopt);
    // Money paid and more money paid: no discount factor makes it balance.
    EXPECT_EQ(SolveYield(times, std::vector<double>{-100, -5, -105}), std::nullopt);
    EXPECT_EQ(SolveYield(std::vector<double>{0}, std::vector<double>{-100}), std::nullopt);
}

TEST(YieldSolverTest, ParBondYieldsItsCoupon) {
    const std::vector<double> times = {0, 1, 2, 3};
    EXPECT_NEAR(SolveYield(times, std::vector<double>{-100, 5, 5, 105}).value(), 0.05, 1e-14);
    // A yield of 0 is a yield, not its absence.
    EXPECT_NEAR(SolveYield(times, std::vector<double>{-100, 0, 0, 100}).value(), 0, 1e-14);
}

// Present value of the later flows at the yield, less the price, as a share of the price.
double residual(const std::vector<double>& t, const std::vector<double>& f, double y) {
    double value = f[0];
    for (std::size_t j = 1; j < f.size(); ++j)
        value += f[j] * std::pow(1 + y, -t[j]);
    return value / f[0];
}

// Legs on which no Newton start works: 100 received now and repaid with 5 %
// compound interest much later. The estimate needs a price paid, and from the
// classic start x^t underflows to 0 (a zero derivative) or the first step
// overflows; only the bracket on ln x finds the root, and at 1000 years a
// Newton polish from either end of the bracket does not reach it either.
TEST(YieldSolverTest, BracketedLegsNewtonCannotSolveGetTheirRoot) {
    for (const double years : {30.0, 200.0, 1000.0}) {
        const std::vector<double> t = {0, years};
        const std::vector<double> f = {100, -100 * std::pow(1.05, years)};
        EXPECT_FALSE(newtonDiscountFactor(t, f, YieldSolverSettings::ClassicStart)) << years;
        const auto y = SolveYield(t, f);
        ASSERT_TRUE(y) << years;
        EXPECT_NEAR(*y, 0.05, 1e-12) << years;
        EXPECT_NEAR(residual(t, f, *y), 0, 1e-10) << years;
    }
}

// Two legs solved side by side give, bit for bit, what each gives alone,
// whichever way each search ends: from the estimate, from the classic start,
// by bisection, or with no yield.
TEST(YieldSolverTest, TwoLegsSideBySideAreEachSolvedAsAlone) {
    auto same = [](std::optional<double> a, std::optional<double> b) {
        return a.has_value() == b.has_value() &&
               (!a || std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b));
    };
    auto expectAsAlone = [&](const std::vector<double>& t, const std::vector<double>& first,
                             const std::vector<double>& second, const char* what) {
        const auto [a, b] = SolveYields(t, first, second);
        EXPECT_TRUE(same(a, SolveYield(t, first))) << what;
        EXPECT_TRUE(same(b, SolveYield(t, second))) << what;
    };
    Generator g;
    for (int i = 0; i < 500; ++i) {
        Bond b = randomBond(g, /*zeroCoupon=*/i % 10 == 0);
        b.Calculate();
        expectAsAlone(BondTestAccess::tempi(b), BondTestAccess::netti(b), BondTestAccess::lordi(b),
                      "titolo a caso");
    }
    const std::vector<double> t = {0, 1, 30};
    const std::vector<double> estimated = {-100, 5, 105};
    const std::vector<double> bracketed = {100, 0, -100 * std::pow(1.05, 30.0)};
    const std::vector<double> nothingBack = {-100, 0, 0};
    const std::vector<double> neverBalances = {-100, -5, -105};
    expectAsAlone(t, estimated, bracketed, "stima e bisezione");
    expectAsAlone(t, bracketed, estimated, "bisezione e stima");
    expectAsAlone(t, estimated, nothingBack, "un lato senza flussi");
    expectAsAlone(t, neverBalances, estimated, "un lato che non si pareggia");
}

// A leg that is another with more at one time, such as the net flows without
// the capital gain's tax, solved from the other's last valuation: the yield
// SolveYield gives it alone, to the last few bits, wherever the search starts.
TEST(YieldSolverTest, ALegBesideAnotherIsSolvedAsAlone) {
    Generator g;
    int beside = 0;
    for (int i = 0; i < 500; ++i) {
        Bond b = randomBond(g, /*zeroCoupon=*/i % 10 == 0);
        b.Calculate();
        const auto& t = BondTestAccess::tempi(b);
        const auto& base = BondTestAccess::netti(b);
        std::optional<NewtonValuation> last;
        SolveYields(t, base, BondTestAccess::lordi(b), &last);
        std::vector<double> flows = base;
        const std::size_t at = g.pick(1, static_cast<int>(flows.size()) - 1);
        const double extra = flows.back() * g.uniform(0.0, 0.05);
        flows[at] += extra;
        const auto alone = SolveYield(t, flows);
        const auto solved = SolveYieldBeside(t, flows, last, at, extra);
        ASSERT_EQ(solved.has_value(), alone.has_value()) << "bond " << i;
        if (alone) {
            EXPECT_NEAR(*solved, *alone, 1e-14 * (1 + std::fabs(*alone))) << "bond " << i;
            beside += last.has_value() && flows.size() > 2;
        }
    }
    // Most went the new way, from the other leg's valuation.
    EXPECT_GT(beside, 300);
    // Without a valuation to start from, the whole search.
    const std::vector<double> t = {0, 1, 30};
    const std::vector<double> f = {-100, 5, 105};
    EXPECT_EQ(SolveYieldBeside(t, f, std::nullopt, 2, 1.0), SolveYield(t, f));
}

} // namespace
