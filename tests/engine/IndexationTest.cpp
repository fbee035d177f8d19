#include "engine/Indexation.h"
#include "engine/CalculationError.h"

#include "EngineFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace renditor;

namespace {

// Each expected value is the double nearest to the decimal the issuer
// publishes or that a hand computation in exact decimals gives.
TEST(IndexationTest, ReferenceIndexOfADay) {
    struct Case {
        Date day;
        double threeMonthsBefore, twoMonthsBefore;
        double expected;
        const char* source;
    };
    const Case cases[] = {
        {ymd(2022, 5, 15), 111.35, 114.12, 112.60097, "Treasury: 112.600967... of 15 May 2022"},
        {ymd(2003, 9, 15), 112.7, 112.5, 112.60667, "Treasury: 112.606666... of 15 Sep 2003"},
        {ymd(2022, 5, 1), 111.35, 114.12, 111.35, "the first day is the earlier month's"},
        // 111.35 + 30/31 * 2.77 = 114.030645161...: the sixth digit, 5, goes up.
        {ymd(2022, 5, 31), 111.35, 114.12, 114.03065, "last day, a half at the sixth digit"},
        // 101.3093 - 9/28 * 1.7535 = 100.745675 exactly, which binary
        // arithmetic gives as 100.7456749999...: truncated it would lose a unit.
        {ymd(2023, 2, 10), 101.3093, 99.5558, 100.74568, "a falling index, February"},
        // 10 February of a leap year: 9/29 of the move.
        {ymd(2024, 2, 10), 100.0, 102.9, 100.9, "leap February: 100 + 9/29 * 2.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReferenceIndex(c.day, c.threeMonthsBefore, c.twoMonthsBefore), c.expected)
            << c.source;
}

TEST(IndexationTest, IndexationCoefficient) {
    struct Case {
        double index, base;
        double expected;
        const char* source;
    };
    const Case cases[] = {
        {112.60097, 107.78267, 1.04470, "Treasury: CI of 15 May 2022, 1.0447036..."},
        {107.78267, 107.78267, 1.0, "the base itself"},
        {104.47, 100.0, 1.0447, "exactly 1.0447"},
        // Exactly 1.039375 and 0.972125, computed in binary as 1.03937499999...
        // and 0.97212499999...: the half at the sixth digit must still go up.
        {115.0796, 110.72, 1.03938, "110.72 * 1.039375 = 115.0796"},
        {91.22421, 93.84, 0.97213, "93.84 * 0.972125 = 91.22421"},
        // 112.28 / 113.41 = 0.99003615...: a fall gives a coefficient below 1.
        {112.28, 113.41, 0.99004, "a fall"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexationCoefficient(c.index, c.base), c.expected) << c.source;
}

TEST(IndexationTest, ValuesOutsideTheRangeAreRefused) {
    const double bad[] = {0.0, -111.35, 2e6, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        EXPECT_THROW(ReferenceIndex(ymd(2022, 5, 15), value, 114.12), CalculationError) << value;
        EXPECT_THROW(ReferenceIndex(ymd(2022, 5, 15), 111.35, value), CalculationError) << value;
        EXPECT_THROW(IndexationCoefficient(value, 107.78267), CalculationError) << value;
        EXPECT_THROW(IndexationCoefficient(112.60097, value), CalculationError) << value;
    }
}

} // namespace
