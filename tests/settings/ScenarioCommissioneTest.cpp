#include "settings/ScenarioCommissione.h"

#include <gtest/gtest.h>

using namespace renditor;

// 0.19 % of the trade's value, at least 5 and at most 25, worked out by hand:
// 10,000.5 at 98.5 is worth 9,850.4925, whose 0.19 % is 18.71593575.
TEST(ScenarioCommissioneTest, APercentageOfTheValueBetweenTheBounds) {
    const ScenarioCommissione terms{u"Base"_qs, 0.19, 5, 25};
    struct Case {
        double nominale, prezzo, commissione;
    };
    const Case cases[] = {
        {10000.5, 98.5, 18.71593575},
        {1000, 98.5, 5},   // 1.8715: the minimum
        {100000, 100, 25}, // 190: the maximum
        {0, 0, 5},         // a purchase still being typed
    };
    for (const Case& c : cases)
        EXPECT_NEAR(terms.Commissione(c.nominale, c.prezzo), c.commissione, 1e-9)
            << c.nominale << " a " << c.prezzo;
    // No bounds: the percentage alone, 1.5 % of 2,000 at 101.
    EXPECT_NEAR((ScenarioCommissione{{}, 1.5, 0, 1e9}.Commissione(2000, 101)), 30.3, 1e-12);
}
