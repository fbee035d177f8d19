#include "common/Rounding.h"

#include <cmath>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

using renditor::RoundHalfEven;
using renditor::RoundHalfEvenByText;
using renditor::toInt32;
using renditor::toWhole;

namespace {

TEST(RoundingTest, ExactHalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {1000.125, 2, 1000.12}, // exact in binary: a true tie
        {1000.375, 2, 1000.38},
        {2.5, 0, 2.0},
        {3.5, 0, 4.0},
        {-2.5, 0, -2.0},
        {0.0123456 * 100, 3, 1.235}, // 1.23456 is not a tie
        {1000.5, 0, 1000.0},
        {1001.5, 0, 1002.0},
        {0.0157608695652174, 7, 0.0157609},
        {2.39295, 3, 2.393},
        {1.005, 2, 1.0}, // 1.005 is stored just below the halfway point
        {123456789.0, 4, 123456789.0},
        {1e20, 3, 1e20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals;
}

// The quick path must agree with the decimal-text path bit for bit, sign of
// zero included, above all next to the halfway points where it must step aside.
TEST(RoundingTest, QuickPathAgreesWithTheDecimalText) {
    std::mt19937_64 random(11);
    auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    int mismatches = 0;
    auto check = [&](double value, int decimals) {
        const double quick = RoundHalfEven(value, decimals);
        const double reference = RoundHalfEvenByText(value, decimals);
        if (!same(quick, reference) && ++mismatches <= 5)
            ADD_FAILURE() << std::hexfloat << value << " to " << decimals << ": " << quick
                          << " instead of " << reference;
    };
    for (int i = 0; i < 300'000; ++i) {
        const int decimals = static_cast<int>(random() % 16);
        const double unit = std::pow(10.0, -decimals);
        // Halfway points at this precision and their nearest neighbours.
        const double tie =
            (static_cast<double>(random() % 10'000'000) + 0.5) * unit * (random() & 1 ? -1 : 1);
        check(tie, decimals);
        // A few units in the last place either side, whose products may be
        // rounded onto the halfway point.
        double below = tie, above = tie;
        for (int step = 0; step < 6; ++step) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 2 * tie);
            check(below, decimals);
            check(above, decimals);
        }
        // Results of a calculation at every scale, and tiny values.
        const double any = std::ldexp(static_cast<double>(random() >> 11), -53) *
                           std::pow(10.0, static_cast<int>(random() % 40) - 20);
        check(any, decimals);
        check(-any, decimals);
        check(std::ldexp(any, -1000), decimals);
    }
    for (double v :
         {0.0, -0.0, -0.0001, -0.4, 0.5, 1.5, 2.5, -2.5, 0.125, 1e-320, 4503599627370495.5})
        for (int decimals : {0, 2, 3, 7, 15})
            check(v, decimals);
    EXPECT_EQ(mismatches, 0);
}

TEST(RoundingTest, WholeNumbersRoundHalfToEvenAndRefuseWhatDoesNotFit) {
    EXPECT_EQ(toInt32(1000.5), 1000);
    EXPECT_EQ(toInt32(1001.5), 1002);
    EXPECT_EQ(toInt32(-2.5), -2);
    EXPECT_EQ(toInt32(2147483647.0), 2147483647);
    EXPECT_EQ(toInt32(2147483648.0), std::nullopt);
    EXPECT_EQ(toWhole<std::int16_t>(32767.4), 32767);
    EXPECT_EQ(toWhole<std::int16_t>(32767.5), std::nullopt);
    EXPECT_EQ(toWhole<std::int16_t>(std::nan("")), std::nullopt);
    EXPECT_EQ(toWhole<std::int16_t>(-INFINITY), std::nullopt);
}

} // namespace
