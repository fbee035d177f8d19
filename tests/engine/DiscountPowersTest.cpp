#include "engine/numerics/DiscountPowers.h"
#include "engine/numerics/DiscountedSums.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

using namespace renditor;

namespace {

std::uint64_t bitsOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Every power must be the C library's exp of the same product, to the bit: the
// yields that come out of the search depend on it.
void expectLibraryPowers(const std::vector<double>& times, double u) {
    std::vector<double> powers(times.size());
    discountPowers(times, u, powers);
    for (std::size_t j = 0; j < times.size(); ++j)
        ASSERT_EQ(bitsOf(powers[j]), bitsOf(std::exp(times[j] * u)))
            << "t = " << times[j] << ", u = " << u << ", posizione " << j;
}

// The C library's exp, but one unit in the last place lower below -100: a
// library that differs from the four lanes' anywhere, as a newer release's
// might.
double expOffBelowMinus100(double x) {
    const double power = std::exp(x);
    return x < -100 ? std::nextafter(power, 0.0) : power;
}

bool processorHasFourLanes() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

} // namespace

// The path in use is the one the environment and the processor call for: on
// the library's path every other test here would compare the library with
// itself, so a failed check must not pass unseen on a processor that has the
// four lanes.
TEST(DiscountPowersTest, FourLanesAreInUseWhereTheProcessorHasThem) {
    const char* asked = std::getenv("RENDITOR_POWERS");
    if (asked && std::string_view(asked) == "library") {
        EXPECT_EQ(powersPath(), PowersPath::LibraryAsked);
        return;
    }
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        EXPECT_EQ(powersPath(), PowersPath::FourLanes);
        return;
    }
#endif
    EXPECT_EQ(powersPath(), PowersPath::LibraryNoFourLanes);
}

// What the environment asks, what the processor has and what the check
// against the library finds decide the path, in that order.
TEST(DiscountPowersTest, ThePathFollowsTheRequestTheProcessorAndTheCheck) {
    double (*const library)(double) = [](double x) { return std::exp(x); };
    struct Case {
        const char* asked;
        bool fourLanes;
        double (*libraryExp)(double);
        PowersPath expected;
    };
    const Case cases[] = {
        {"library", true, library, PowersPath::LibraryAsked},
        {"library", false, library, PowersPath::LibraryAsked},
        {nullptr, false, library, PowersPath::LibraryNoFourLanes},
        {nullptr, false, expOffBelowMinus100, PowersPath::LibraryNoFourLanes},
        {nullptr, true, library, PowersPath::FourLanes},
        {"LIBRARY", true, library, PowersPath::FourLanes},
        {nullptr, true, expOffBelowMinus100, PowersPath::LibraryDisagrees},
    };
    for (const Case& c : cases) {
        // The check runs the four lanes, which a processor without them cannot.
        if (c.fourLanes && !processorHasFourLanes())
            continue;
        EXPECT_EQ(choosePowersPath(c.asked, c.fourLanes, c.libraryExp), c.expected)
            << (c.asked ? c.asked : "(nessuna richiesta)") << ", " << c.fourLanes;
    }
}

TEST(DiscountPowersTest, EqualsTheLibraryExpBitForBit) {
    std::mt19937_64 random(20261222);
    // Times of flows up to a century and logarithms of discount factors of
    // yields from -90 % to +1000 %, as the search meets them, then the whole
    // range of the fast path and past both of its ends.
    std::uniform_real_distribution<double> years(0.0, 100.0), logFactor(-2.4, 2.3),
        anyArgument(-520.0, 520.0);
    std::vector<double> times(1000);
    for (int round = 0; round < 200; ++round) {
        for (double& t : times)
            t = years(random);
        expectLibraryPowers(times, logFactor(random));
    }
    for (int round = 0; round < 200; ++round) {
        for (double& t : times)
            t = anyArgument(random);
        expectLibraryPowers(times, 1.0);
    }
}

TEST(DiscountPowersTest, ArgumentsOutsideTheFastPathMixedIntoABlock) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each special value sits among ordinary ones in a block of four.
    for (double special : {0.0, -0.0, 0x1p-60, -0x1p-55, 0x1p-54, 511.99, 512.0, -745.2, 709.8,
                           1000.0, -1e300, inf, -inf, nan}) {
        const std::vector<double> times = {0.5, special, 1.25, 2.0, 3.0, 0.75, 4.5};
        expectLibraryPowers(times, 1.0);
    }
}

// The sums a plain loop over the flows makes, in its order, for one leg and
// for two side by side.
TEST(DiscountPowersTest, SumsAreThoseOfAPlainLoopBitForBit) {
    struct Plain : DiscountedSums {
        double curvature = 0.0;
    };
    auto plain = [](const std::vector<double>& times, const std::vector<double>& flows, double u) {
        Plain sums;
        sums.magnitude = std::fabs(flows[0]);
        for (std::size_t j = 1; j < flows.size(); ++j) {
            const double power = std::exp(times[j] * u);
            sums.value += flows[j] * power;
            sums.slope += times[j] * flows[j] * power;
            sums.curvature += times[j] * (times[j] * flows[j]) * power;
            sums.magnitude += std::fabs(flows[j] * power);
        }
        return sums;
    };
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> amount(-50.0, 150.0), years(0.0, 45.0);
    // Sizes around the blocks of four, and arguments partly outside the fast path.
    for (std::size_t size : {1U, 2U, 3U, 4U, 5U, 6U, 7U, 8U, 9U, 55U, 181U}) {
        for (double u : {-0.05, 0.02, -7.6, 16.0, 0.0}) {
            std::vector<double> times(size), flows(size), others(size);
            for (std::size_t j = 0; j < size; ++j) {
                times[j] = j == 0 ? 0.0 : years(random);
                flows[j] = amount(random);
                others[j] = amount(random);
            }
            const Plain expected = plain(times, flows, u);
            const DiscountedSums sums = discountedSums(times, flows, u);
            EXPECT_EQ(bitsOf(sums.value), bitsOf(expected.value)) << size << " flussi, u = " << u;
            EXPECT_EQ(bitsOf(sums.slope), bitsOf(expected.slope)) << size << " flussi, u = " << u;
            EXPECT_EQ(bitsOf(sums.magnitude), bitsOf(expected.magnitude))
                << size << " flussi, u = " << u;
            // Without the magnitude, as a Newton step takes them.
            const ValueAndSlope stepped = discountedValueAndSlope(times, flows, u);
            EXPECT_EQ(bitsOf(stepped.value), bitsOf(expected.value))
                << size << " flussi, u = " << u;
            EXPECT_EQ(bitsOf(stepped.slope), bitsOf(expected.slope))
                << size << " flussi, u = " << u;
            // With the curvature in place of the magnitude, as the durations take them.
            const Moments weighed = discountedMoments(times, flows, u);
            EXPECT_EQ(bitsOf(weighed.value), bitsOf(expected.value))
                << size << " flussi, u = " << u;
            EXPECT_EQ(bitsOf(weighed.slope), bitsOf(expected.slope))
                << size << " flussi, u = " << u;
            EXPECT_EQ(bitsOf(weighed.curvature), bitsOf(expected.curvature))
                << size << " flussi, u = " << u;
            // The other leg at another rate, on the fast path or not.
            const double v = u == 0.0 ? 40.0 : -u / 3;
            const Plain otherExpected = plain(times, others, v);
            const auto [a, b] = discountedSumsOfTwo(times, flows, u, others, v);
            EXPECT_EQ(bitsOf(a.value), bitsOf(expected.value)) << size << " flussi, u = " << u;
            EXPECT_EQ(bitsOf(a.slope), bitsOf(expected.slope)) << size << " flussi, u = " << u;
            EXPECT_EQ(bitsOf(b.value), bitsOf(otherExpected.value)) << size << " flussi, v = " << v;
            EXPECT_EQ(bitsOf(b.slope), bitsOf(otherExpected.slope)) << size << " flussi, v = " << v;
        }
    }
}
