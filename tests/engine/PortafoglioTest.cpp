#include "engine/Portafoglio.h"

#include "engine/Bond.h"

#include "EngineFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace renditor;

namespace {

// No coupon, no issue price: one payment on the trade date, one receipt at
// redemption, less the tax on the gain in the net flows.
Bond zeroCoupon(Date trade, double price, std::int32_t nominal, Date redemption) {
    Bond b = purchase(0, 1, trade, price, redemption, nominal);
    b.setEventiKept(false);
    b.Calculate();
    return b;
}

Bond semiAnnual() {
    Bond b = semiAnnualPurchase();
    b.Calculate();
    return b;
}

void add(Portafoglio& p, const Bond& b) {
    p.add(b, b.ValoreNominale(), b.controvaloreAcquisto());
}

// The positive root of c x^2 + b x + a = 0, as a yield 1/x - 1.
double quadraticYield(double a, double b, double c) {
    const double x = (-b + std::sqrt(b * b - 4 * c * a)) / (2 * c);
    return 1 / x - 1;
}

} // namespace

// A bought on 1/1/2021 and redeemed a year later, the day B is bought; B is
// redeemed a year after that. On x = 1/(1+y) the flows at 0, 1 and 2 years
// give a quadratic, A's receipt and B's payment falling on the same day.
TEST(PortafoglioTest, TheYieldOfTwoBondsIsTheRootOfTheirFlowsTogether) {
    const Bond a = zeroCoupon(ymd(2021, 1, 1), 95, 10000, ymd(2022, 1, 1));
    const Bond b = zeroCoupon(ymd(2022, 1, 1), 90, 20000, ymd(2023, 1, 1));
    Portafoglio p;
    add(p, a);
    add(p, b);
    p.Calculate();

    const double grossA = 10000, grossB = 20000;
    const double taxA = 5 * 10000 / 100.0 * 0.125, taxB = 10 * 20000 / 100.0 * 0.125;
    EXPECT_NEAR(p.YieldToMaturityLordo(), quadraticYield(-9500, grossA - 18000, grossB), 1e-12);
    EXPECT_NEAR(p.YieldToMaturityNetto(),
                quadraticYield(-9500, grossA - taxA - 18000, grossB - taxB), 1e-12);
    EXPECT_FALSE(p.FuoriScala());
    EXPECT_EQ(p.Titoli(), 2);
    EXPECT_EQ(p.ValoreNominale(), 30000);
    EXPECT_EQ(p.ControvaloreAcquisto(), 9500 + 18000);
    // The receipts only: B's payment on A's redemption day is not one.
    ASSERT_EQ(p.Flussi().size(), 2u);
    EXPECT_EQ(p.Flussi()[0].Anno, 2022);
    EXPECT_EQ(p.Flussi()[0].IncassiLordi, grossA);
    EXPECT_EQ(p.Flussi()[0].IncassiNetti, grossA - taxA);
    EXPECT_EQ(p.Flussi()[1].Anno, 2023);
    EXPECT_EQ(p.Flussi()[1].IncassiLordi, grossB);
    EXPECT_EQ(p.Flussi()[1].IncassiNetti, grossB - taxB);
}

// Its flows are taken to a billionth of a currency unit: the yields agree far
// beyond the 7 decimals written.
TEST(PortafoglioTest, OneBondAloneHasItsOwnYieldsAndDuration) {
    const Bond b = semiAnnual();
    Portafoglio p;
    add(p, b);
    p.Calculate();
    EXPECT_NEAR(p.YieldToMaturityLordo(), b.YieldToMaturityLordo(), 1e-13);
    EXPECT_NEAR(p.YieldToMaturityNetto(), b.YieldToMaturityNetto(), 1e-13);
    EXPECT_EQ(p.Duration(), b.Duration());
    EXPECT_EQ(p.ControvaloreAcquisto(), b.controvaloreAcquisto());
}

// The semi-annual bond's coupons (200 gross, 175 net) and redemption (10200
// and, with its last coupon, 10137.5: 10000 + 175 less 37.5 of tax on the
// issue discount, its price gain being all issue discount), a zero-coupon
// redeemed in 2012: the years between without receipts are listed with 0.
TEST(PortafoglioTest, TheCalendarSumsTheReceiptsOfEachYear) {
    Portafoglio p;
    add(p, semiAnnual());
    add(p, zeroCoupon(ymd(2007, 5, 10), 80, 1000, ymd(2012, 5, 10)));
    p.Calculate();
    struct Row {
        int anno;
        double lordi, netti;
    };
    const std::vector<Row> expected = {
        {2006, 200, 175}, {2007, 400, 350}, {2008, 400, 350},  {2009, 10200, 10137.5},
        {2010, 0, 0},     {2011, 0, 0},     {2012, 1000, 975},
    };
    ASSERT_EQ(p.Flussi().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.Flussi()[i].Anno, expected[i].anno) << i;
        EXPECT_DOUBLE_EQ(p.Flussi()[i].IncassiLordi, expected[i].lordi) << i;
        EXPECT_DOUBLE_EQ(p.Flussi()[i].IncassiNetti, expected[i].netti) << i;
    }
}

// Weighted by the gross amount paid on the trade date; a bond with no gross
// yield (nothing to come back) has no weight.
TEST(PortafoglioTest, TheDurationIsTheMeanWeightedByTheAmountsPaid) {
    const Bond a = semiAnnual();
    const Bond b = zeroCoupon(ymd(2007, 5, 10), 80, 1000, ymd(2012, 5, 10));
    Bond none = zeroCoupon(ymd(2007, 5, 10), 80, 1000, ymd(2030, 5, 10));
    none.setPrezzoRimborso(0);
    none.Calculate();
    ASSERT_EQ(none.YieldToMaturityLordo(), 0);
    Portafoglio p;
    add(p, a);
    add(p, b);
    add(p, none);
    p.Calculate();
    const double wa = -a.flussiLordi()[0], wb = -b.flussiLordi()[0];
    EXPECT_NEAR(p.Duration(), (wa * a.Duration() + wb * b.Duration()) / (wa + wb), 1e-12);
    EXPECT_EQ(p.Titoli(), 3);
}

TEST(PortafoglioTest, NoBondsGiveZeros) {
    Portafoglio p;
    p.Calculate();
    EXPECT_EQ(p.Titoli(), 0);
    EXPECT_EQ(p.YieldToMaturityLordo(), 0);
    EXPECT_EQ(p.Duration(), 0);
    EXPECT_TRUE(p.Flussi().empty());
}

// Workers get the bonds in any shares and are merged in any order: the
// results are the same bits, which plain floating-point sums would not give.
TEST(PortafoglioTest, SharesMergedInAnyOrderGiveTheSameBits) {
    std::mt19937 random(27);
    std::vector<Bond> bonds;
    for (int i = 0; i < 300; ++i) {
        Bond b;
        b.setEventiKept(false);
        b.setTassoCedolare((random() % 800) / 10000.0);
        b.setPeriodicita(std::int16_t(1 << (random() % 3)));
        const Date trade =
            ymd(2000 + int(random() % 20), 1 + int(random() % 12), 1 + int(random() % 28));
        b.setDataOperazione(trade);
        b.setPrezzoOperazione(80 + (random() % 4000) / 100.0);
        b.setValoreNominale(std::int32_t(1 + random() % 100000));
        b.setDatarimborso(trade.addDays(30 + int(random() % 15000)));
        b.setPrezzoRimborso(100);
        b.setAliquotaFiscale(0.26);
        b.Calculate();
        bonds.push_back(b);
    }
    Portafoglio whole;
    for (const Bond& b : bonds)
        add(whole, b);
    whole.Calculate();

    Portafoglio parts[3];
    for (std::size_t i = 0; i < bonds.size(); ++i)
        add(parts[(i * 7) % 3], bonds[bonds.size() - 1 - i]);
    Portafoglio merged;
    for (int k : {2, 0, 1})
        merged.merge(parts[k]);
    merged.Calculate();

    EXPECT_EQ(merged.ControvaloreAcquisto(), whole.ControvaloreAcquisto());
    EXPECT_EQ(merged.YieldToMaturityLordo(), whole.YieldToMaturityLordo());
    EXPECT_EQ(merged.YieldToMaturityNetto(), whole.YieldToMaturityNetto());
    EXPECT_EQ(merged.Duration(), whole.Duration());
    ASSERT_EQ(merged.Flussi().size(), whole.Flussi().size());
    for (std::size_t i = 0; i < whole.Flussi().size(); ++i) {
        EXPECT_EQ(merged.Flussi()[i].IncassiLordi, whole.Flussi()[i].IncassiLordi) << i;
        EXPECT_EQ(merged.Flussi()[i].IncassiNetti, whole.Flussi()[i].IncassiNetti) << i;
    }
    EXPECT_GT(whole.YieldToMaturityLordo(), 0);
}

// Flows beyond the quick doubles' range, and days whose doubles fill up, go
// to the exact sums: the totals are still exact and order-free.
TEST(PortafoglioTest, LargeFlowsAndFullDaysStayExact) {
    const Bond big = zeroCoupon(ymd(2021, 1, 1), 95, 2000000000, ymd(2022, 1, 1));
    const Bond small = zeroCoupon(ymd(2021, 1, 1), 95, 1001, ymd(2022, 1, 1));
    Portafoglio a, b;
    for (int i = 0; i < 3; ++i)
        add(a, big);
    for (int i = 0; i < 5000; ++i)
        add(a, small);
    for (int i = 0; i < 5000; ++i)
        add(b, small);
    for (int i = 0; i < 3; ++i)
        add(b, big);
    a.Calculate();
    b.Calculate();
    ASSERT_EQ(a.Flussi().size(), 1u);
    EXPECT_EQ(a.Flussi()[0].IncassiLordi, 3 * 2e9 + 5000 * 1001.0);
    EXPECT_EQ(b.Flussi()[0].IncassiLordi, a.Flussi()[0].IncassiLordi);
    EXPECT_EQ(b.Flussi()[0].IncassiNetti, a.Flussi()[0].IncassiNetti);
    EXPECT_EQ(b.YieldToMaturityNetto(), a.YieldToMaturityNetto());
    EXPECT_NEAR(a.YieldToMaturityLordo(), 100 / 95.0 - 1, 1e-12);
}

// Beside the two bonds above, 1000 bought at 80 a day before their redemption
// yield (100 / 80)^365 - 1, about 2.4E+35: its amount paid times that is
// beyond any sum (2^126), and the portfolio must not depend on it. The roots
// were worked out in 50 digits (mpmath's findroot) on the flows listed by
// hand: gross -9500 + (10000 - 18000) x + 21000 x^2 - 800 x^(729/365), net
// with 9937,5 and 19750 + 975 (the tax of 12.5 % on the gains).
TEST(PortafoglioTest, ABondOfAnExtremeYieldDoesNotSinkThePortfolio) {
    const Bond extreme = zeroCoupon(ymd(2022, 12, 31), 80, 1000, ymd(2023, 1, 1));
    ASSERT_GT(extreme.YieldToMaturityLordo(), 2e35);
    Portafoglio p;
    add(p, zeroCoupon(ymd(2021, 1, 1), 95, 10000, ymd(2022, 1, 1)));
    add(p, extreme);
    add(p, zeroCoupon(ymd(2022, 1, 1), 90, 20000, ymd(2023, 1, 1)));
    p.Calculate();
    EXPECT_FALSE(p.FuoriScala());
    EXPECT_NEAR(p.YieldToMaturityLordo(), 0.0967022263221419, 1e-12);
    EXPECT_NEAR(p.YieldToMaturityNetto(), 0.0847688478447038, 1e-12);
}

TEST(PortafoglioTest, AnAmountBeyondTheExactRangeIsReported) {
    Portafoglio p;
    Bond b = zeroCoupon(ymd(2021, 1, 1), 1e15, 2000000000, ymd(2022, 1, 1));
    add(p, b);
    p.Calculate();
    EXPECT_TRUE(p.FuoriScala());
}
