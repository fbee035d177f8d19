#include "common/Rounding.h"

#include <cmath>
#include <gtest/gtest.h>

using renditor::RoundHalfEven;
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
