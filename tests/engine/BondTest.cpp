#include "engine/Bond.h"
#include "engine/CalculationError.h"

#include "EngineFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace renditor;

namespace {

// Bought at par on a coupon date, annual coupons of 5 %.
Bond annualParPurchase() {
    Bond b;
    b.setTassoCedolare(0.05);
    b.setPeriodicita(1);
    b.setDataOperazione(ymd(2006, 6, 15));
    b.setPrezzoOperazione(100);
    b.setValoreNominale(10000);
    b.setDatarimborso(ymd(2009, 6, 15));
    b.setPrezzoRimborso(100);
    b.setAliquotaFiscale(0.125);
    return b;
}

std::vector<ExpectedEvent> couponsOf(std::initializer_list<Date> dates, const char* coupon,
                                     const char* tax) {
    std::vector<ExpectedEvent> rows;
    for (Date d : dates) {
        rows.push_back({d, "Incasso cedola lorda", 1, "C", coupon});
        rows.push_back({d, "Tassazione cedola", -1, "T", tax});
    }
    return rows;
}

TEST(BondTest, NewBondHoldsZerosAndTheZeroDate) {
    const Bond b;
    EXPECT_EQ(b.Commissioni(), 0);
    EXPECT_TRUE(b.DataUltimaCedola().isZero());
    for (double result :
         {b.RateoCorrenteLordo(), b.YieldToMaturityNetto(), b.YieldToMaturityLordo(), b.Duration(),
          b.DurationM(), b.controvaloreAcquisto(), b.CurrentYield(), b.CurrentAdjustedYield(),
          b.TimeToMaturity()})
        EXPECT_EQ(result, 0);
    EXPECT_TRUE(BondTestAccess::eventi(b).empty());
}

TEST(BondTest, SemiAnnualPurchaseWithIssueDiscount) {
    Bond b = semiAnnualPurchase();
    b.Calculate();

    EXPECT_EQ(b.DataUltimaCedola(), ymd(2006, 3, 1));
    EXPECT_PRINTED(b.RateoCorrenteLordo(), "0.0157608696"); // 0.02 * 145 / 184
    EXPECT_PRINTED(b.TimeToMaturity(), "2.6054795");        // 951 / 365

    const Date trade = ymd(2006, 7, 24), redemption = ymd(2009, 3, 1);
    std::vector<ExpectedEvent> expected = {
        {trade, "Acquisto titolo(valore nominale)", -1, "C", "9850"},
        {trade, "Commissioni di acquisto", -1, "C", "15"},
        {trade, "Acquisto titolo(rateo lordo)", -1, "C", "157.6086957"},
        {trade, "Acquisto titolo(storno tassazione)", 1, "T", "19.7010870"},
        {trade, "Credito scarto di emissione", 1, "T", "17.9696057"}, // L = 1826, h = 875
    };
    for (const ExpectedEvent& e : couponsOf({ymd(2006, 9, 1), ymd(2007, 3, 1), ymd(2007, 9, 1),
                                             ymd(2008, 3, 1), ymd(2008, 9, 1), ymd(2009, 3, 1)},
                                            "200", "25"))
        expected.push_back(e);
    expected.push_back({redemption, "Rimborso titolo", 1, "C", "10000"});
    // The price gain of 1.5 is less than the issue discount still to accrue,
    // 3 * 951 / 1826 = 1.5624: no capital gain.
    expected.push_back({redemption, "Tassazione capital gain", -1, "T", "0"});
    expected.push_back({redemption, "Addebito scarto di emissione", -1, "T", "37.5"});
    expectEvents(b, expected);

    EXPECT_PRINTED(b.controvaloreAcquisto(), "9984.938003");

    const char* times[] = {"0",         "0.1068493", "0.6027397", "1.1068493",
                           "1.6054795", "2.1095890", "2.6054795"};
    const char* gross[] = {"-10022.6086957", "200", "200", "200", "200", "200", "10200"};
    const char* net[] = {"-9984.9380030", "175", "175", "175", "175", "175", "10137.5"};
    ASSERT_EQ(BondTestAccess::tempi(b).size(), 7u);
    for (std::size_t j = 0; j < 7; ++j) {
        SCOPED_TRACE("group " + std::to_string(j));
        EXPECT_PRINTED(BondTestAccess::tempi(b)[j], times[j]);
        EXPECT_PRINTED(BondTestAccess::lordi(b)[j], gross[j]);
        EXPECT_PRINTED(BondTestAccess::netti(b)[j], net[j]);
    }

    EXPECT_PRINTED(b.CurrentYield(), "0.0406091");
    EXPECT_PRINTED(b.CurrentAdjustedYield(), "0.0463662");
    EXPECT_PRINTED(b.YieldToMaturityLordo(), "0.0460636");
    EXPECT_PRINTED(b.YieldToMaturityNetto(), "0.040251"); // 4.0251 %, the issue discount taxed once
    // Macaulay duration at the gross yield; the modified one is it over 1 + y.
    EXPECT_PRINTED(b.Duration(), "2.4609521");
    EXPECT_EQ(b.DurationM(), 2.353);
}

TEST(BondTest, WithoutIssuePriceThereIsNoIssueDiscount) {
    Bond b = semiAnnualPurchase(0);
    b.Calculate();
    EXPECT_EQ(BondTestAccess::eventi(b).size(), 18u);
    for (const Evento& e : BondTestAccess::eventi(b))
        EXPECT_EQ(e.DescrizioneEvento().find("scarto"), std::string::npos);
    EXPECT_PRINTED(b.controvaloreAcquisto(), "10002.907609");
}

TEST(BondTest, AnnualParPurchaseWithTheLeapDay) {
    Bond b = annualParPurchase();
    b.Calculate();

    EXPECT_EQ(b.DataUltimaCedola(), ymd(2006, 6, 15));
    EXPECT_EQ(b.RateoCorrenteLordo(), 0);
    EXPECT_PRINTED(b.TimeToMaturity(), "3.0027397"); // 1096 / 365

    const Date trade = ymd(2006, 6, 15), redemption = ymd(2009, 6, 15);
    std::vector<ExpectedEvent> expected = {
        {trade, "Acquisto titolo(valore nominale)", -1, "C", "10000"},
        {trade, "Commissioni di acquisto", -1, "C", "0"},
        {trade, "Acquisto titolo(rateo lordo)", -1, "C", "0"},
        {trade, "Acquisto titolo(storno tassazione)", 1, "T", "0"},
    };
    for (const ExpectedEvent& e :
         couponsOf({ymd(2007, 6, 15), ymd(2008, 6, 15), redemption}, "500", "62.5"))
        expected.push_back(e);
    expected.push_back({redemption, "Rimborso titolo", 1, "C", "10000"});
    expected.push_back({redemption, "Tassazione capital gain", -1, "T", "0"});
    expectEvents(b, expected);
    EXPECT_EQ(b.controvaloreAcquisto(), 10000);

    const char* times[] = {"0", "1", "2.0027397", "3.0027397"};
    ASSERT_EQ(BondTestAccess::tempi(b).size(), 4u);
    for (std::size_t j = 0; j < 4; ++j)
        EXPECT_PRINTED(BondTestAccess::tempi(b)[j], times[j]);

    EXPECT_PRINTED(b.CurrentYield(), "0.05");
    EXPECT_PRINTED(b.CurrentAdjustedYield(), "0.05");
    EXPECT_PRINTED(b.YieldToMaturityLordo(), "0.0499533");
    EXPECT_PRINTED(b.YieldToMaturityNetto(), "0.0437092");
    EXPECT_PRINTED(b.Duration(), "2.8620175");
    EXPECT_EQ(b.DurationM(), 2.726);
}

// The duration against closed forms worked out here, on purchases whose times
// are whole years or a single flow: a zero coupon lasts its time to maturity
// and yields (R / P)^(1 / T) - 1, whatever R; an annual bond bought at par on a coupon date
// with whole-year periods yields its coupon c and lasts (1 + c) / c (1 - (1 + c)^-n).
TEST(BondTest, DurationsMatchClosedForms) {
    struct Case {
        const char* name;
        double rate;
        std::int16_t periodicita;
        Date trade, redemption;
        double price, redemptionPrice, issuePrice;
        int years; // whole coupon periods, for the annual bonds at par
    };
    const Case cases[] = {
        {"zero coupon, 6 months", 0, 2, ymd(2006, 7, 24), ymd(2007, 1, 24), 98.1, 100, 0, 0},
        {"zero coupon, 5 years with issue data", 0, 1, ymd(2006, 7, 24), ymd(2011, 3, 1), 80.25,
         102.5, 75, 0},
        {"zero coupon, quarterly calendar, 30 years", 0, 4, ymd(2010, 2, 10), ymd(2040, 12, 31), 40,
         110, 0, 0},
        {"zero coupon, 45 years above par", 0, 1, ymd(2001, 5, 3), ymd(2046, 5, 2), 104, 100, 0, 0},
        {"annual at par, one year", 0.05, 1, ymd(2008, 3, 1), ymd(2009, 3, 1), 100, 100, 0, 1},
        {"annual at par, two years", 0.02, 1, ymd(2009, 6, 15), ymd(2011, 6, 15), 100, 100, 0, 2},
        {"annual at par, three years", 0.05, 1, ymd(2012, 3, 1), ymd(2015, 3, 1), 100, 100, 0, 3},
        {"annual at par, three years at 8 %", 0.08, 1, ymd(2008, 3, 1), ymd(2011, 3, 1), 100, 100,
         0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bond b;
        b.setTassoCedolare(c.rate);
        b.setPeriodicita(c.periodicita);
        if (c.issuePrice != 0) {
            b.setDataEmissione(ymd(2001, 3, 1));
            b.setPrezzoEmissione(c.issuePrice);
        }
        b.setDataOperazione(c.trade);
        b.setPrezzoOperazione(c.price);
        b.setValoreNominale(10000);
        b.setDatarimborso(c.redemption);
        b.setPrezzoRimborso(c.redemptionPrice);
        b.setAliquotaFiscale(0.125);
        b.Calculate();

        double yield = 0, duration = 0;
        if (c.rate == 0) {
            const double t = Date::daysBetween(c.trade, c.redemption) / 365.0;
            yield = std::pow(c.redemptionPrice / c.price, 1 / t) - 1;
            duration = t;
        } else {
            yield = c.rate;
            duration = (1 + c.rate) / c.rate * (1 - std::pow(1 + c.rate, -c.years));
        }
        EXPECT_NEAR(b.YieldToMaturityLordo(), yield, 1e-12);
        EXPECT_NEAR(b.Duration(), duration, 1e-12 * duration);
        EXPECT_EQ(b.DurationM(), std::round(duration / (1 + yield) * 1000) / 1000);
    }
}

// When no rate prices the gross flows there is no yield and no duration: both
// 0, and the calculation still ends.
TEST(BondTest, WithoutAGrossYieldTheDurationsAre0) {
    Bond b = annualParPurchase();
    b.setTassoCedolare(0);
    b.setPrezzoRimborso(0);
    b.Calculate();
    EXPECT_EQ(b.YieldToMaturityLordo(), 0);
    EXPECT_EQ(b.Duration(), 0);
    EXPECT_EQ(b.DurationM(), 0);
    EXPECT_PRINTED(b.TimeToMaturity(), "3.0027397");
}

TEST(BondTest, CapitalLossGivesNoTaxCredit) {
    Bond b = annualParPurchase();
    b.setPrezzoOperazione(101);
    b.Calculate();
    const Evento& capitalGain = BondTestAccess::eventi(b).at(11);
    EXPECT_EQ(capitalGain.DescrizioneEvento(), "Tassazione capital gain");
    EXPECT_EQ(capitalGain.ValoreEvento(), 0.0);
    EXPECT_FALSE(std::signbit(capitalGain.ValoreEvento()));
}

TEST(BondTest, CouponCalendars) {
    struct Case {
        const char* name;
        Date redemption;
        std::int16_t periodicita;
        Date trade;
        Date lastCoupon;
        int periodDays, accruedDays;
        std::vector<Date> coupons;
    };
    const Case cases[] = {
        {"month end, semi-annual",
         ymd(2010, 8, 31),
         2,
         ymd(2009, 6, 1),
         ymd(2009, 2, 28),
         181,
         93,
         {ymd(2009, 8, 28), ymd(2010, 2, 28), ymd(2010, 8, 28)}},
        {"29 February, annual",
         ymd(2012, 2, 29),
         1,
         ymd(2010, 3, 1),
         ymd(2010, 2, 28),
         365,
         1,
         {ymd(2011, 2, 28), ymd(2012, 2, 28)}},
        {"quarterly",
         ymd(2008, 11, 30),
         4,
         ymd(2006, 7, 24),
         ymd(2006, 5, 30),
         92,
         55,
         {ymd(2006, 8, 30), ymd(2006, 11, 30), ymd(2007, 2, 28), ymd(2007, 5, 30), ymd(2007, 8, 30),
          ymd(2007, 11, 30), ymd(2008, 2, 29), ymd(2008, 5, 30), ymd(2008, 8, 30),
          ymd(2008, 11, 30)}},
        {"trade on a coupon date",
         ymd(2009, 6, 15),
         1,
         ymd(2006, 6, 15),
         ymd(2006, 6, 15),
         365,
         0,
         {ymd(2007, 6, 15), ymd(2008, 6, 15), ymd(2009, 6, 15)}},
        {"trade after redemption",
         ymd(2009, 6, 15),
         2,
         ymd(2009, 7, 1),
         ymd(2009, 6, 15),
         183,
         16,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bond b;
        b.setTassoCedolare(0.04);
        b.setPeriodicita(c.periodicita);
        b.setDataOperazione(c.trade);
        b.setPrezzoOperazione(100);
        b.setValoreNominale(1000);
        b.setDatarimborso(c.redemption);
        b.setPrezzoRimborso(100);
        b.setAliquotaFiscale(0.125);
        try {
            b.Calculate();
        } catch (const CalculationError&) {
            // A trade after redemption still has its calendar; only the yields fail.
        }
        EXPECT_EQ(b.DataUltimaCedola(), c.lastCoupon);
        const double perPeriod = 0.04 / c.periodicita;
        EXPECT_DOUBLE_EQ(b.RateoCorrenteLordo(), perPeriod * c.accruedDays / c.periodDays);

        std::vector<Date> coupons;
        for (const Evento& e : BondTestAccess::eventi(b))
            if (e.DescrizioneEvento() == "Incasso cedola lorda")
                coupons.push_back(e.DataEvento());
        EXPECT_EQ(coupons, c.coupons);
        EXPECT_EQ(BondTestAccess::eventi(b).back().DataEvento(), c.redemption);
    }
}

TEST(BondTest, LongBondsFindTheirTrueLastCoupon) {
    // Forty years of quarterly coupons, and a month end that must not drift.
    Bond b;
    b.setTassoCedolare(0.05);
    b.setPeriodicita(4);
    b.setDataOperazione(ymd(2010, 2, 10));
    b.setPrezzoOperazione(95);
    b.setValoreNominale(10000);
    b.setDatarimborso(ymd(2050, 12, 31));
    b.setPrezzoRimborso(100);
    b.setAliquotaFiscale(0.125);
    b.Calculate();
    EXPECT_EQ(b.DataUltimaCedola(), ymd(2009, 12, 31));
    EXPECT_DOUBLE_EQ(b.RateoCorrenteLordo(), 0.0125 * 41 / 90);
    int coupons = 0;
    for (const Evento& e : BondTestAccess::eventi(b))
        coupons += e.DescrizioneEvento() == "Incasso cedola lorda";
    EXPECT_EQ(coupons, 41 * 4);
    EXPECT_GT(b.YieldToMaturityLordo(), 0.05);

    // An annual bond of more than a hundred years.
    b = Bond();
    b.setTassoCedolare(0.03);
    b.setPeriodicita(1);
    b.setDataOperazione(ymd(2006, 7, 24));
    b.setPrezzoOperazione(100);
    b.setValoreNominale(1000);
    b.setDatarimborso(ymd(2120, 5, 15));
    b.setPrezzoRimborso(100);
    b.Calculate();
    EXPECT_EQ(b.DataUltimaCedola(), ymd(2006, 5, 15));
}

TEST(BondTest, UnknownFrequencyHasNoLastCouponDate) {
    Bond b = annualParPurchase();
    b.setPeriodicita(3);
    b.Calculate();
    EXPECT_TRUE(b.DataUltimaCedola().isZero());
}

TEST(BondTest, FailuresStopAtTheirStepAndKeepEarlierResults) {
    struct Case {
        const char* name;
        void (*spoil)(Bond&);
        CalculationFailure failure;
        std::size_t events; // already in the list
        bool currentYield;  // step 4 done as far as the current yield
        bool adjustedYield; // step 4 done
    };
    const Case cases[] = {
        {"trade price 0", [](Bond& b) { b.setPrezzoOperazione(0); },
         CalculationFailure::PrezzoOperazioneZero, 20, false, false},
        {"trade on the redemption date", [](Bond& b) { b.setDataOperazione(ymd(2009, 3, 1)); },
         CalculationFailure::DataOperazioneUgualeRimborso, 8, true, false},
        {"nominal 0", [](Bond& b) { b.setValoreNominale(0); },
         CalculationFailure::ValoreNominaleZero, 20, true, true},
        {"issue on the redemption date", [](Bond& b) { b.setDataEmissione(ymd(2009, 3, 1)); },
         CalculationFailure::DataEmissioneUgualeRimborso, 4, false, false},
        {"issue price beyond a double", [](Bond& b) { b.setPrezzoEmissione(1e308); },
         CalculationFailure::ValoreFuoriScala, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bond b = semiAnnualPurchase();
        c.spoil(b);
        try {
            b.Calculate();
            ADD_FAILURE() << "Calculate did not fail";
        } catch (const CalculationError& error) {
            EXPECT_EQ(error.failure(), c.failure);
            EXPECT_EQ(error.what(), std::string(reasonText(c.failure)));
        }
        EXPECT_FALSE(b.DataUltimaCedola().isZero());
        EXPECT_EQ(BondTestAccess::eventi(b).size(), c.events);
        EXPECT_EQ(b.CurrentYield() != 0, c.currentYield);
        EXPECT_EQ(b.CurrentAdjustedYield() != 0, c.adjustedYield);
        EXPECT_EQ(b.TimeToMaturity() != 0, c.adjustedYield);
        if (!c.adjustedYield) {
            EXPECT_EQ(b.controvaloreAcquisto(), 0);
            EXPECT_EQ(b.YieldToMaturityLordo(), 0);
            EXPECT_EQ(b.YieldToMaturityNetto(), 0);
        }
        EXPECT_EQ(b.Duration(), 0);
        EXPECT_EQ(b.DurationM(), 0);
    }
}

// The results that do not depend on how the flows were kept.
constexpr std::pair<const char*, double (Bond::*)() const> Results[] = {
    {"controvaloreAcquisto", &Bond::controvaloreAcquisto},
    {"RateoCorrenteLordo", &Bond::RateoCorrenteLordo},
    {"CurrentYield", &Bond::CurrentYield},
    {"CurrentAdjustedYield", &Bond::CurrentAdjustedYield},
    {"YieldToMaturityLordo", &Bond::YieldToMaturityLordo},
    {"YieldToMaturityNetto", &Bond::YieldToMaturityNetto},
    {"TimeToMaturity", &Bond::TimeToMaturity},
    {"Duration", &Bond::Duration},
    {"DurationM", &Bond::DurationM},
    {"YieldToMaturityNettoBorsa", &Bond::YieldToMaturityNettoBorsa},
    {"Convessita", &Bond::Convessita},
};

TEST(BondTest, WithoutTheEventListTheFlowsAndResultsAreTheSame) {
    Bond quarterlyLong = semiAnnualPurchase();
    quarterlyLong.setPeriodicita(4);
    quarterlyLong.setDatarimborso(ymd(2051, 2, 28));
    Bond bill = annualParPurchase();
    bill.setDatarimborso(ymd(2007, 3, 12));
    bill.setPrezzoOperazione(97.85);
    // Bought in a long first coupon period, whose first coupon is no whole one.
    Bond newIssue = semiAnnualPurchase();
    newIssue.setDataEmissione(ymd(2006, 2, 10));
    newIssue.setDataPrimaCedola(ymd(2006, 9, 1));
    const Bond bonds[] = {semiAnnualPurchase(),
                          semiAnnualPurchase(0),
                          annualParPurchase(),
                          quarterlyLong,
                          bill,
                          newIssue};
    for (const Bond& prototype : bonds) {
        Bond listed = prototype;
        listed.Calculate();
        Bond summed = prototype;
        summed.setEventiKept(false);
        summed.Calculate();
        EXPECT_TRUE(BondTestAccess::eventi(summed).empty());
        EXPECT_FALSE(BondTestAccess::eventi(listed).empty());
        EXPECT_EQ(BondTestAccess::tempi(summed), BondTestAccess::tempi(listed));
        EXPECT_EQ(BondTestAccess::lordi(summed), BondTestAccess::lordi(listed));
        EXPECT_EQ(BondTestAccess::netti(summed), BondTestAccess::netti(listed));
        for (const auto& [name, result] : Results)
            EXPECT_EQ((summed.*result)(), (listed.*result)()) << name;
    }
}

TEST(BondTest, OneBondServesPurchaseAfterPurchase) {
    // Each step changes the inputs of the one before. The Bond that made every
    // calculation so far must agree with one calculating those inputs first:
    // nothing left from a longer bond, nor from before a failure.
    using Edit = void (*)(Bond&);
    const Edit steps[] = {
        [](Bond&) {},
        [](Bond& b) {
            b.setPeriodicita(4);
            b.setDatarimborso(ymd(2051, 2, 28));
        },
        [](Bond& b) { b.setPrezzoOperazione(0); }, // fails after the events
        [](Bond& b) {
            b.setPrezzoOperazione(98.5);
            b.setDatarimborso(ymd(2007, 3, 1));
        },
        [](Bond& b) { b.setDataEmissione(ymd(2007, 3, 1)); }, // fails among the events
        [](Bond& b) { b.setTassoCedolare(HUGE_VAL); },        // fails before them
        [](Bond& b) {
            b.setTassoCedolare(0.04);
            b.setPrezzoEmissione(0);
        },
        [](Bond& b) { // a long first coupon
            b.setPrezzoEmissione(99);
            b.setDataEmissione(ymd(2006, 6, 1));
            b.setDataPrimaCedola(ymd(2007, 3, 1));
        },
        [](Bond& b) { b.setDataPrimaCedola(Date{}); },
    };
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "with the event list" : "without the event list");
        Bond reused = semiAnnualPurchase();
        reused.setEventiKept(kept);
        Bond inputs = semiAnnualPurchase();
        inputs.setEventiKept(kept);
        for (std::size_t step = 0; step < std::size(steps); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            steps[step](reused);
            steps[step](inputs);
            Bond first = inputs;
            auto calculate = [](Bond& b) {
                try {
                    b.Calculate();
                    return -1;
                } catch (const CalculationError& error) {
                    return static_cast<int>(error.failure());
                }
            };
            EXPECT_EQ(calculate(reused), calculate(first));
            EXPECT_EQ(reused.DataUltimaCedola(), first.DataUltimaCedola());
            for (double (Bond::*result)() const :
                 {&Bond::RateoCorrenteLordo, &Bond::YieldToMaturityNetto,
                  &Bond::YieldToMaturityLordo, &Bond::Duration, &Bond::DurationM,
                  &Bond::controvaloreAcquisto, &Bond::CurrentYield, &Bond::CurrentAdjustedYield,
                  &Bond::TimeToMaturity, &Bond::YieldToMaturityNettoBorsa, &Bond::Convessita})
                EXPECT_EQ((reused.*result)(), (first.*result)());
            EXPECT_EQ(reused.RendimentoSemplice(), first.RendimentoSemplice());
            EXPECT_EQ(BondTestAccess::tempi(reused), BondTestAccess::tempi(first));
            EXPECT_EQ(BondTestAccess::lordi(reused), BondTestAccess::lordi(first));
            EXPECT_EQ(BondTestAccess::netti(reused), BondTestAccess::netti(first));
            const auto& eventi = BondTestAccess::eventi(reused);
            ASSERT_EQ(eventi.size(), BondTestAccess::eventi(first).size());
            for (std::size_t i = 0; i < eventi.size(); ++i) {
                const Evento& a = eventi[i];
                const Evento& b = BondTestAccess::eventi(first)[i];
                EXPECT_TRUE(a.DataEvento() == b.DataEvento() &&
                            a.SegnoEvento() == b.SegnoEvento() &&
                            a.ValoreEvento() == b.ValoreEvento() &&
                            &a.DescrizioneEvento() == &b.DescrizioneEvento() &&
                            &a.TipoEvento() == &b.TipoEvento())
                    << "event " << i;
            }
        }
    }
}

} // namespace

namespace {

// A bond bought at its issue price on its issue date has no price gain beyond
// its issue discount, which is taxed once: 2 % annual from 1 January 2020 to
// 1 January 2030 at 98, whose net yield is 1.94755 % whether the issue price
// is given (the discount taxed as such) or not (taxed as a price gain). With
// the issue price there is no capital gain, and the exchange's net yield is
// the same.
TEST(BondTest, BoughtAtIssueTheIssueDiscountIsTaxedOnce) {
    for (double issuePrice : {98.0, 0.0}) {
        SCOPED_TRACE(issuePrice);
        Bond b = purchase(0.02, 1, ymd(2020, 1, 1), 98, ymd(2030, 1, 1));
        b.setDataEmissione(ymd(2020, 1, 1));
        b.setPrezzoEmissione(issuePrice);
        b.Calculate();
        EXPECT_PRINTED(b.YieldToMaturityNetto(), "0.0194755");
        if (issuePrice != 0) {
            EXPECT_EQ(b.YieldToMaturityNettoBorsa(), b.YieldToMaturityNetto());
        }
    }
}

// The exchange's published figures (semi-annual BTPs, 12.5 %, cut to two
// decimals): gross yield, net yield without the capital gain's tax, modified
// duration.
TEST(BondTest, TheExchangesNetYieldOfThreeBtps) {
    struct Case {
        const char* name;
        double rate;
        Date trade;
        double price;
        Date redemption;
        double lordo, nettoBorsa, durationM; // percent, percent, years
    };
    const Case cases[] = {
        {"BTP 2.25 % 1 Sep 2036", 0.0225, ymd(2026, 3, 24), 85.80, ymd(2036, 9, 1), 3.95, 3.64,
         8.9},
        {"BTP 6 % 1 May 2031", 0.06, ymd(2026, 2, 10), 115.80, ymd(2031, 5, 1), 2.75, 2.05, 4.43},
        {"BTP 2 % 1 Feb 2028", 0.02, ymd(2025, 12, 8), 99.60, ymd(2028, 2, 1), 2.20, 1.94, 2.06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bond b = purchase(c.rate, 2, c.trade, c.price, c.redemption, 1000);
        b.Calculate();
        EXPECT_NEAR(b.YieldToMaturityLordo() * 100, c.lordo, 0.01);
        EXPECT_NEAR(b.YieldToMaturityNettoBorsa() * 100, c.nettoBorsa, 0.01);
        EXPECT_NEAR(b.DurationM(), c.durationM, 0.01);
        // Below par the investor's own net yield taxes the gain as well.
        if (c.price < 100) {
            EXPECT_LT(b.YieldToMaturityNetto(), b.YieldToMaturityNettoBorsa());
        } else {
            EXPECT_EQ(b.YieldToMaturityNetto(), b.YieldToMaturityNettoBorsa());
        }
    }
}

// A zero coupon's convexity is T (T + 1) / (1 + y)^2, T its time to maturity
// and y its yield (R / P)^(1 / T) - 1, with or without issue data.
TEST(BondTest, ConvexityOfAZeroCouponIsItsClosedForm) {
    struct Case {
        Date trade, redemption;
        double price, issuePrice;
        std::int16_t periodicita;
    };
    const Case cases[] = {
        {ymd(2006, 7, 24), ymd(2007, 1, 24), 98.1, 0, 2},
        {ymd(2025, 11, 10), ymd(2035, 6, 1), 72.6, 70.2, 2},
        {ymd(2010, 2, 10), ymd(2040, 12, 31), 40, 0, 4},
        {ymd(2001, 5, 3), ymd(2046, 5, 2), 104, 0, 1},
    };
    for (const Case& c : cases) {
        Bond b = purchase(0, c.periodicita, c.trade, c.price, c.redemption);
        if (c.issuePrice != 0) {
            b.setDataEmissione(ymd(2001, 3, 1));
            b.setPrezzoEmissione(c.issuePrice);
        }
        b.Calculate();
        const double t = Date::daysBetween(c.trade, c.redemption) / 365.0;
        const double y = std::pow(100 / c.price, 1 / t) - 1;
        const double convexity = t * (t + 1) / ((1 + y) * (1 + y));
        EXPECT_NEAR(b.Convessita(), convexity, 1e-12 * convexity) << t;
    }

    // No gross yield, no convexity.
    Bond b = annualParPurchase();
    b.setTassoCedolare(0);
    b.setPrezzoRimborso(0);
    b.Calculate();
    EXPECT_EQ(b.Convessita(), 0);
}

// The issuer's simple yield of a bill, (R / P - 1) * 360 / d: at the auction
// of 28 February 2023, 153 days at 98.720 give 3.0508 %; at that of 13 March
// 2015, 367 days at 99.920 give 0.079 %. A bond with a coupon, or a bill of
// more than 367 days, has none.
TEST(BondTest, ABillsSimpleYield) {
    struct Case {
        const char* name;
        double rate;
        Date trade, redemption;
        double price;
        const char* simple; // nullptr: none
    };
    const Case cases[] = {
        {"153 days", 0, ymd(2023, 3, 3), ymd(2023, 8, 3), 98.720, "0.030508"},
        {"367 days", 0, ymd(2015, 3, 13), ymd(2016, 3, 14), 99.920, "0.00079"},
        {"368 days", 0, ymd(2015, 3, 13), ymd(2016, 3, 15), 99.920, nullptr},
        {"with a coupon", 0.01, ymd(2023, 3, 3), ymd(2023, 8, 3), 98.720, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bond b = purchase(c.rate, 1, c.trade, c.price, c.redemption);
        b.Calculate();
        ASSERT_EQ(b.RendimentoSemplice().has_value(), c.simple != nullptr);
        if (c.simple) {
            EXPECT_PRINTED(*b.RendimentoSemplice(), c.simple);
        }
    }
}

} // namespace
