#include "engine/AddebitiBollo.h"
#include "engine/Bond.h"

#include "EngineFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace renditor;

namespace {

// The listed events discounted at the net yield: what the yield is the root of.
double netPresentValue(const Bond& b) {
    double value = 0.0;
    for (const Evento& e : b.eventi())
        value += e.importoConSegno() *
                 std::pow(1 + b.YieldToMaturityNetto(),
                          -Date::daysBetween(b.DataOperazione(), e.DataEvento()) / 365.0);
    return value;
}

Bond purchase(Date trade, Date redemption, double price, double couponRate) {
    Bond b;
    b.setTassoCedolare(couponRate);
    b.setPeriodicita(2);
    b.setDataOperazione(trade);
    b.setPrezzoOperazione(price);
    b.setValoreNominale(10000);
    b.setDatarimborso(redemption);
    b.setPrezzoRimborso(100);
    b.setAliquotaFiscale(0.125);
    return b;
}

} // namespace

// Bought at 98 on 1 July 2024, redeemed at 100 a year later. The 31 December
// charge: 0.2 % x 183/365 x 10,000 x (98 + 2 x 183/365) / 100; the one at
// redemption: 0.2 % x 182/365 x 10,000 x 100 / 100.
TEST(AddebitiBolloTest, OneYearBondBoughtOnTheFirstOfJuly) {
    Bond b = purchase(ymd(2024, 7, 1), ymd(2025, 7, 1), 98, 0.04);
    Bond without = b;
    without.Calculate();
    b.setImpostaBollo(0.002);
    b.Calculate();
    const Date trade = ymd(2024, 7, 1), redemption = ymd(2025, 7, 1);
    expectEvents(b, {{trade, "Acquisto titolo(valore nominale)", -1, "C", "9800"},
                     {trade, "Commissioni di acquisto", -1, "C", "0"},
                     {trade, "Acquisto titolo(rateo lordo)", -1, "C", "0"},
                     {trade, "Acquisto titolo(storno tassazione)", 1, "T", "0"},
                     {ymd(2024, 12, 31), "Imposta di bollo", -1, "T", "9.927398"},
                     {ymd(2025, 1, 1), "Incasso cedola lorda", 1, "C", "200"},
                     {ymd(2025, 1, 1), "Tassazione cedola", -1, "T", "25"},
                     {redemption, "Incasso cedola lorda", 1, "C", "200"},
                     {redemption, "Tassazione cedola", -1, "T", "25"},
                     {redemption, "Rimborso titolo", 1, "C", "10000"},
                     {redemption, "Tassazione capital gain", -1, "T", "25"},
                     {redemption, "Imposta di bollo", -1, "T", "9.972603"}});

    // A tax: the net yield pays it, the gross figures do not see it.
    EXPECT_NEAR(netPresentValue(b), 0.0, 1e-6);
    EXPECT_LT(b.YieldToMaturityNetto(), without.YieldToMaturityNetto() - 0.0019);
    EXPECT_DOUBLE_EQ(b.YieldToMaturityLordo(), without.YieldToMaturityLordo());
    EXPECT_EQ(b.Duration(), without.Duration());
    EXPECT_EQ(b.controvaloreAcquisto(), without.controvaloreAcquisto());
}

// Redeemed on 31 December: the charge of a coupon date follows its rows in
// the same flow, and the last follows the redemption's rows. At par the price
// stays 100: 291 days, then a whole year.
TEST(AddebitiBolloTest, AChargeOnACouponDateFollowsItsRows) {
    Bond b = purchase(ymd(2025, 3, 15), ymd(2026, 12, 31), 100, 0.02);
    b.setImpostaBollo(0.002);
    b.Calculate();
    const Date trade = ymd(2025, 3, 15), end2025 = ymd(2025, 12, 31), end2026 = ymd(2026, 12, 31);
    expectEvents(b, {{trade, "Acquisto titolo(valore nominale)", -1, "C", "10000"},
                     {trade, "Commissioni di acquisto", -1, "C", "0"},
                     {trade, "Acquisto titolo(rateo lordo)", -1, "C", "40.8840"},
                     {trade, "Acquisto titolo(storno tassazione)", 1, "T", "5.1105"},
                     {ymd(2025, 6, 30), "Incasso cedola lorda", 1, "C", "100"},
                     {ymd(2025, 6, 30), "Tassazione cedola", -1, "T", "12.5"},
                     {end2025, "Incasso cedola lorda", 1, "C", "100"},
                     {end2025, "Tassazione cedola", -1, "T", "12.5"},
                     {end2025, "Imposta di bollo", -1, "T", "15.945205"},
                     {ymd(2026, 6, 30), "Incasso cedola lorda", 1, "C", "100"},
                     {ymd(2026, 6, 30), "Tassazione cedola", -1, "T", "12.5"},
                     {end2026, "Incasso cedola lorda", 1, "C", "100"},
                     {end2026, "Tassazione cedola", -1, "T", "12.5"},
                     {end2026, "Rimborso titolo", 1, "C", "10000"},
                     {end2026, "Tassazione capital gain", -1, "T", "0"},
                     {end2026, "Imposta di bollo", -1, "T", "20"}});
    // One flow a date: the trade and the four coupon dates.
    EXPECT_EQ(BondTestAccess::tempi(b).size(), 5u);
    EXPECT_NEAR(netPresentValue(b), 0.0, 1e-6);
}

// The charge dates, and the days charged adding up to the holding: at a price
// of 100 throughout, each charge is its days' share of a year's 20.
TEST(AddebitiBolloTest, ChargeDates) {
    struct Case {
        Date trade, redemption;
        std::vector<Date> dates;
    };
    const Case cases[] = {
        // Bought on 31 December: nothing is charged on the trade date.
        {ymd(2024, 12, 31), ymd(2025, 3, 31), {ymd(2025, 3, 31)}},
        // Redeemed on 1 January: the last 31 December is charged, then one day.
        {ymd(2020, 5, 10),
         ymd(2023, 1, 1),
         {ymd(2020, 12, 31), ymd(2021, 12, 31), ymd(2022, 12, 31), ymd(2023, 1, 1)}},
        {ymd(2024, 2, 29), ymd(2024, 11, 30), {ymd(2024, 11, 30)}},
    };
    for (const Case& c : cases) {
        AddebitiBollo charges(0.002, 10000, c.trade, 100, c.redemption, 100);
        std::vector<Date> dates;
        double days = 0.0;
        for (; charges.pending(); charges.next()) {
            dates.push_back(charges.data());
            days += charges.valore() / 20 * 365;
        }
        EXPECT_EQ(dates, c.dates) << c.trade.serial();
        EXPECT_NEAR(days, Date::daysBetween(c.trade, c.redemption), 1e-9);
        EXPECT_GE(AddebitiBollo::maxCount(c.trade, c.redemption), static_cast<int>(dates.size()));
    }
    // A purchase that ends on its trade date holds nothing.
    EXPECT_FALSE(AddebitiBollo(0.002, 10000, ymd(2024, 5, 1), 100, ymd(2024, 5, 1), 100).pending());
}

// The rate 0 is no duty at all, even on a bond charged before: no charge is
// listed, and the net yield is the root of the flows without one, worked out
// by hand in 50 digits: -9,800 at the trade, 200 less 25 of tax in 184 days,
// 200 + 10,000 less 25 on the coupon and 25 on the gain in a year. With a
// rate, the list and the flows alone agree.
TEST(AddebitiBolloTest, RateZeroIsNoDutyAndBothPathsAgree) {
    for (bool kept : {true, false}) {
        Bond b = purchase(ymd(2024, 7, 1), ymd(2025, 7, 1), 98, 0.04);
        b.setEventiKept(kept);
        b.setImpostaBollo(0.002);
        b.Calculate();
        b.setImpostaBollo(0);
        b.Calculate();
        EXPECT_NEAR(b.YieldToMaturityNetto(), 0.0540436469778748, 1e-12) << kept;
        EXPECT_EQ(BondTestAccess::tempi(b), (std::vector<double>{0, 184 / 365.0, 1})) << kept;
        EXPECT_EQ(BondTestAccess::netti(b), (std::vector<double>{-9800, 175, 10150})) << kept;
        for (const Evento& e : BondTestAccess::eventi(b))
            EXPECT_NE(e.DescrizioneEvento(), "Imposta di bollo");
    }
    const Bond prototypes[] = {purchase(ymd(2024, 7, 1), ymd(2025, 7, 1), 98, 0.04),
                               purchase(ymd(2006, 7, 24), ymd(2051, 2, 28), 103.5, 0.05)};
    for (Bond prototype : prototypes) {
        prototype.setImpostaBollo(0.002);
        Bond listed = prototype, summed = prototype;
        summed.setEventiKept(false);
        listed.Calculate();
        summed.Calculate();
        EXPECT_EQ(BondTestAccess::tempi(summed), BondTestAccess::tempi(listed));
        EXPECT_EQ(BondTestAccess::lordi(summed), BondTestAccess::lordi(listed));
        EXPECT_EQ(BondTestAccess::netti(summed), BondTestAccess::netti(listed));
        EXPECT_EQ(summed.YieldToMaturityNetto(), listed.YieldToMaturityNetto());
        EXPECT_EQ(summed.YieldToMaturityLordo(), listed.YieldToMaturityLordo());
    }
}
