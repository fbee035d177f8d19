#include "engine/LinkedCoupons.h"

#include <gtest/gtest.h>

using namespace renditor;

namespace {

// The Bank of Italy's communiqués on the Italian-linked bonds, per 1,000 of
// nominal: interest and revaluation at the coefficient of the payment date.
// Each published figure is the double nearest to it, exactly: no rounding to
// the cent has been applied to them.
TEST(LinkedCouponsTest, ItalianPaymentsPerThousandAsPublished) {
    struct Case {
        double rate, ci;
        double interest, revaluation;
        const char* source;
    };
    const Case cases[] = {
        {0.016, 1.06382, 8.51056, 63.82, "1.60 % 2030, 28 Dec 2022"},
        {0.016, 1.01403, 8.11224, 14.03, "1.60 % 2030, 28 Jun 2023"},
        {0.02, 1.00339, 10.0339, 3.39, "2.00 % 2028, 14 Sep 2023"},
        {0.0035, 1.04856, 1.83498, 48.56, "0.35 % 2024, 24 Apr 2023"},
        {0.0025, 1.00874, 1.260925, 8.74, "0.25 % 2023, 20 Nov 2023"},
        {0.016, 1.00913, 8.07304, 9.13, "1.60 % 2028, 22 Nov 2023"},
        // A fall: the real coupon on the nominal, and no revaluation.
        {0.016, 0.99004, 8.0, 0.0, "floor at 1"},
    };
    for (const Case& c : cases) {
        const ItalianLinkedPayment payment = ItalianLinkedCoupon(c.rate, 1000, c.ci);
        EXPECT_EQ(payment.interest, c.interest) << c.source;
        EXPECT_EQ(payment.revaluation, c.revaluation) << c.source;
    }
}

// A holding of 15 lots gets 15 times the lot's amounts, not rounded to cents.
TEST(LinkedCouponsTest, AHoldingIsItsLotsTimesTheLotsAmount) {
    const ItalianLinkedPayment payment = ItalianLinkedCoupon(0.016, 15000, 1.06382);
    EXPECT_DOUBLE_EQ(payment.interest, 127.6584);
    EXPECT_DOUBLE_EQ(payment.revaluation, 957.3);
    EXPECT_DOUBLE_EQ(EuroLinkedCoupon(0.031, 2, 25000, 1.27135), 492.648125);
}

TEST(LinkedCouponsTest, EuroAreaCouponAndRedemption) {
    // The Bank of Italy: the 3.10 % bond's coupon of 15 March 2023.
    EXPECT_EQ(EuroLinkedCoupon(0.031, 2, 1000, 1.27135), 19.705925);
    // No floor on a coupon: 15.5 * 0.98.
    EXPECT_EQ(EuroLinkedCoupon(0.031, 2, 1000, 0.98), 15.19);
    EXPECT_EQ(EuroLinkedRedemption(1000, 1.04470), 1044.7);
    EXPECT_EQ(EuroLinkedRedemption(1000, 0.98), 1000.0); // never below par
    EXPECT_EQ(EuroLinkedRedemption(10000, 1.27135), 12713.5);
}

TEST(LinkedCouponsTest, RealAccruedRoundedToSixDecimalsHalvesUp) {
    struct Case {
        double accrued, expected;
    };
    const Case cases[] = {
        {0.00625 * 46 / 184, 0.001563}, // 0.0015625 exactly: a half goes up
        {0.0015624999, 0.001562},
        {0.00123449, 0.001234},
        {0.0155 * 181 / 181, 0.0155}, // a whole period: the coupon rate itself
        {0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundedRealAccrued(c.accrued), c.expected) << c.accrued;
}

// 10,000 at 99.82 with 46 of 184 days of a 1.25 % coupon accrued, CI 1.04470:
// 10000 * 1.0447 * (0.9982 + 0.001563) = 10444.524061.
TEST(LinkedCouponsTest, EuroAreaConsideration) {
    EXPECT_NEAR(EuroLinkedConsideration(10000, 1.04470, 99.82, 0.0125 / 2 * 46 / 184), 10444.524061,
                1e-9);
}

// The base after a fall stays at the highest index paid for: from 100 the
// index rises to 102, falls to 101, recovers to 101.5 (still below 102: nothing
// is paid, though it rose since the last coupon) and then reaches 103.02, 1 %
// above the highest.
TEST(LinkedCouponsTest, ItalianBaseStaysAtTheHighestIndexAfterAFall) {
    struct Step {
        double referenceIndex;
        double ci;
        double revaluation; // per 1,000
        double baseAfter;
    };
    const Step steps[] = {
        {102.0, 1.02, 20.0, 102.0},
        {101.0, 0.9902, 0.0, 102.0},  // 101 / 102 = 0.990196...
        {101.5, 0.9951, 0.0, 102.0},  // 101.5 / 102 = 0.995098...
        {103.02, 1.01, 10.0, 103.02}, // 103.02 / 102
    };
    ItalianIndexBase base(100.0);
    int coupon = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("coupon " + std::to_string(++coupon));
        const double ci = base.nextCoupon(s.referenceIndex);
        EXPECT_EQ(ci, s.ci);
        EXPECT_EQ(ItalianLinkedCoupon(0.016, 1000, ci).revaluation, s.revaluation);
        EXPECT_EQ(base.base(), s.baseAfter);
    }
    // Between coupons the coefficient is against the base, which it leaves.
    EXPECT_EQ(base.coefficientAt(104.0502), 1.01); // 103.02 * 1.01
    EXPECT_EQ(base.base(), 103.02);
}

} // namespace
