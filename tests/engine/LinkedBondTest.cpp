#include "engine/Bond.h"
#include "engine/CalculationError.h"
#include "engine/IndexSeries.h"

#include "EngineFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace renditor;

namespace {

// A series whose value holds from each month given to the next one given,
// through `last`: every month in between present, as a file would list them.
IndexSeries steps(IndexName name, std::initializer_list<std::pair<Month, double>> changes,
                  Month last) {
    IndexSeries series(name);
    const auto* change = changes.begin();
    for (Month m = change->first; m <= last; m = m.plus(1)) {
        if (change + 1 != changes.end() && (change + 1)->first == m)
            ++change;
        EXPECT_TRUE(series.add(m, change->second));
    }
    return series;
}

// ISTAT's index for blue- and white-collar households excluding tobacco
// (FOI, 2015 = 100), March 2022 to February 2023 as published. March and
// April 2023, 118.0 and 118.4, are the two values that ISTAT's changes of
// April 2023 (+0.3 % on the month, +7.9 % on the year) and the Treasury's
// coefficient of 28 June 2023 allow.
IndexSeries foi2022() {
    IndexSeries series(IndexName::FOI);
    Month month{2022, 3};
    for (double value : {109.9, 109.7, 110.6, 111.9, 112.3, 113.2, 113.5, 117.2, 117.9, 118.2,
                         118.3, 118.5, 118.0, 118.4}) {
        series.add(month, value);
        month = month.plus(1);
    }
    return series;
}

// A semi-annual bond redeemed at 100, its tax rate 12.5 %, linked to `series`.
Bond linked(Indicizzazione indicizzazione, const IndexSeries& series, double rate, Date trade,
            double price, Date redemption, std::int32_t nominal = 1000) {
    Bond b = purchase(rate, 2, trade, price, redemption, nominal);
    b.setIndicizzazione(indicizzazione);
    b.setSerieIndici(&series);
    return b;
}

Bond euroArea(const IndexSeries& series, double base, double rate, Date trade, double price,
              Date redemption, std::int32_t nominal = 1000) {
    Bond b = linked(Indicizzazione::AreaEuro, series, rate, trade, price, redemption, nominal);
    b.setIndiceBase(base);
    return b;
}

// The Treasury issues its Italian-linked bonds at 100.
Bond italian(const IndexSeries& series, double rate, Date issue, Date trade, double price,
             Date redemption, std::int32_t nominal = 1000) {
    Bond b = linked(Indicizzazione::Italia, series, rate, trade, price, redemption, nominal);
    b.setDataEmissione(issue);
    b.setPrezzoEmissione(100);
    return b;
}

// The amount of the one event of this date and description.
double eventValue(const Bond& b, Date date, std::string_view description) {
    const Evento* found = nullptr;
    for (const Evento& e : BondTestAccess::eventi(b))
        if (e.DataEvento() == date && e.DescrizioneEvento() == description) {
            EXPECT_EQ(found, nullptr) << "two events " << description;
            found = &e;
        }
    if (!found) {
        ADD_FAILURE() << "no event " << description;
        return NAN;
    }
    return found->ValoreEvento();
}

// The Treasury's auction of 27 April 2017, settled on 2 May: its real gross
// yields to 2 decimals, and to more digits an independent bisection of the
// same flows (price and accrued coupon to 6 decimals per unit against the
// real coupons and 100, annual compounding over days / 365). The index moves
// the nominal flows only: the real yields and the durations do not depend on
// it.
TEST(LinkedBondTest, AuctionRealYieldsAsPublished) {
    const IndexSeries hicp = steps(IndexName::HICPxT, {{{2017, 1}, 100.9}}, {2017, 3});
    struct Case {
        double rate;
        Date redemption;
        double price;
        const char* published; // in percent
        double bisected;
    };
    const Case cases[] = {
        {0.001, ymd(2022, 5, 15), 99.82, "0.14", 0.0013585932},
        {0.0125, ymd(2032, 9, 15), 98.53, "1.36", 0.0135962582},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.published);
        Bond b = euroArea(hicp, 100.0, c.rate, ymd(2017, 5, 2), c.price, c.redemption, 10000);
        b.setInflazioneAttesa(0.0);
        b.Calculate();
        EXPECT_PRINTED(b.YieldToMaturityRealeLordo() * 100, c.published);
        EXPECT_NEAR(b.YieldToMaturityRealeLordo(), c.bisected, 1e-10);

        Bond inflated = b;
        inflated.setInflazioneAttesa(0.05);
        inflated.Calculate();
        EXPECT_EQ(inflated.YieldToMaturityRealeLordo(), b.YieldToMaturityRealeLordo());
        EXPECT_EQ(inflated.YieldToMaturityRealeNetto(), b.YieldToMaturityRealeNetto());
        EXPECT_EQ(inflated.Duration(), b.Duration());
        EXPECT_EQ(inflated.Convessita(), b.Convessita());
        EXPECT_GT(inflated.YieldToMaturityLordo(), b.YieldToMaturityLordo() + 0.04);
    }
}

// The coefficient of the trade date and the consideration paid at it,
// N * CI * (P / 100 + A) with the real accrued coupon A to 6 decimals, at a
// tax rate of 0 so that no tax credit enters. CIs by the Treasury or by hand
// from the index values; considerations by hand.
TEST(LinkedBondTest, TheTradeDatesCoefficientAndConsideration) {
    const IndexSeries hicp2022 =
        steps(IndexName::HICPxT, {{{2022, 2}, 111.35}, {{2022, 3}, 114.12}}, {2022, 3});
    const IndexSeries hicp2003 =
        steps(IndexName::HICPxT, {{{2003, 6}, 112.7}, {{2003, 7}, 112.5}}, {2003, 7});
    const IndexSeries foi = foi2022();
    struct Case {
        const char* source;
        Bond bond;
        double coefficient;
        const char* accrued;
        const char* consideration;
    };
    const Case cases[] = {
        // RI 112.60097 over the base 107.78267. 46 of the 184 days of a 1.25 %
        // coupon have accrued: 0.0015625 exactly, whose half goes up.
        {"Treasury, 15 May 2022",
         euroArea(hicp2022, 107.78267, 0.0125, ymd(2022, 5, 15), 99.82, ymd(2032, 9, 30), 10000),
         1.04470, "0.001563", "10444.524061"},
        // RI 112.60667 over 100, on a coupon date.
        {"Treasury's RI of 15 Sep 2003",
         euroArea(hicp2003, 100.0, 0.0125, ymd(2003, 9, 15), 99.82, ymd(2010, 9, 15), 10000),
         1.12607, "0", "11240.43074"},
        // RI 112.08667 (June and July 2022) over RI 109.72 of the issue date,
        // 28 June 2022 (March and April); 79 of 183 days of 0.8 % accrued.
        {"Italian 1.60 % 2030, 15 Sep 2022",
         italian(foi, 0.016, ymd(2022, 6, 28), ymd(2022, 9, 15), 99, ymd(2030, 6, 28)), 1.02157,
         "0.003454", "1014.88280278"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Bond b = c.bond;
        b.setAliquotaFiscale(0);
        b.Calculate();
        EXPECT_EQ(b.CoefficienteIndicizzazione(), c.coefficient);
        EXPECT_PRINTED(b.RateoCorrenteLordo(), c.accrued);
        EXPECT_PRINTED(b.controvaloreAcquisto(), c.consideration);
    }
}

// The Bank of Italy's communiqué of the 3.10 % bond's coupon of 15 March 2023:
// 19.705925 per 1,000 at CI 1.27135 (index values that give it over a base
// of 100), taxed at 12.5 %.
TEST(LinkedBondTest, EuroAreaCouponAsPublished) {
    const IndexSeries hicp = steps(IndexName::HICPxT, {{{2022, 11}, 127.135}}, {2023, 1});
    Bond b = euroArea(hicp, 100.0, 0.031, ymd(2023, 2, 1), 110.5, ymd(2026, 9, 15));
    b.Calculate();
    EXPECT_EQ(eventValue(b, ymd(2023, 3, 15), "Incasso cedola lorda rivalutata"), 19.705925);
    EXPECT_PRINTED(eventValue(b, ymd(2023, 3, 15), "Tassazione cedola"), "2.463240625");
}

// The Bank of Italy's communiqués per 1,000 of the Italian-linked bonds'
// interest and revaluation, each its own event with its own tax. The 1.60 %
// bond reads the published index; the others index values that give the
// Treasury's coefficient (1.00339 and 1.04856) over a base of 100, the
// 0.35 % one after its twelve coupons at 100 since 2016.
TEST(LinkedBondTest, ItalianCouponsAndRevaluationsAsPublished) {
    const IndexSeries foi = foi2022();
    const IndexSeries rise2023 =
        steps(IndexName::FOI, {{{2022, 12}, 100.0}, {{2023, 6}, 100.339}}, {2023, 7});
    const IndexSeries since2016 =
        steps(IndexName::FOI, {{{2016, 7}, 100.0}, {{2023, 1}, 104.856}}, {2023, 2});
    const Bond btp2030 =
        italian(foi, 0.016, ymd(2022, 6, 28), ymd(2022, 9, 15), 99, ymd(2030, 6, 28));
    struct Case {
        const char* source;
        Bond bond;
        Date coupon;
        double interest;
        double revaluation;
    };
    const Case cases[] = {
        {"1.60 % 2030, 28 Dec 2022", btp2030, ymd(2022, 12, 28), 8.51056, 63.82},
        {"1.60 % 2030, 28 Jun 2023", btp2030, ymd(2023, 6, 28), 8.11224, 14.03},
        {"2.00 % 2028, 14 Sep 2023",
         italian(rise2023, 0.02, ymd(2023, 3, 14), ymd(2023, 4, 3), 100.2, ymd(2028, 3, 14)),
         ymd(2023, 9, 14), 10.0339, 3.39},
        {"0.35 % 2024, 24 Apr 2023",
         italian(since2016, 0.0035, ymd(2016, 10, 24), ymd(2022, 12, 1), 99.5, ymd(2024, 10, 24)),
         ymd(2023, 4, 24), 1.83498, 48.56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Bond b = c.bond;
        b.Calculate();
        EXPECT_EQ(eventValue(b, c.coupon, "Incasso cedola lorda rivalutata"), c.interest);
        EXPECT_EQ(eventValue(b, c.coupon, "Incasso rivalutazione capitale"), c.revaluation);
        EXPECT_DOUBLE_EQ(eventValue(b, c.coupon, "Tassazione cedola"), c.interest * 0.125);
        EXPECT_DOUBLE_EQ(eventValue(b, c.coupon, "Tassazione rivalutazione capitale"),
                         c.revaluation * 0.125);
    }
}

// The 1.60 % bond bought on 15 September 2022 at 99, whole: the trade's
// events at CI 1.02157, the months the series had to project, and the same
// results with the event list or without.
TEST(LinkedBondTest, AnItalianPurchaseBetweenCoupons) {
    const IndexSeries foi = foi2022();
    Bond b = italian(foi, 0.016, ymd(2022, 6, 28), ymd(2022, 9, 15), 99, ymd(2030, 6, 28));
    b.Calculate();

    const auto& eventi = BondTestAccess::eventi(b);
    ASSERT_GE(eventi.size(), 6u);
    const Date trade = ymd(2022, 9, 15);
    const std::vector<ExpectedEvent> tradeRows = {
        {trade, "Acquisto titolo(valore nominale rivalutato)", -1, "C", "1011.3543"},
        {trade, "Commissioni di acquisto", -1, "C", "0"},
        {trade, "Acquisto titolo(rateo lordo rivalutato)", -1, "C", "3.52850278"},
        {trade, "Acquisto titolo(storno tassazione)", 1, "T", "0.4410628475"},
        {trade, "Credito scarto di emissione", 1, "T", "0"},
    };
    for (std::size_t i = 0; i < tradeRows.size(); ++i) {
        SCOPED_TRACE(tradeRows[i].descrizione);
        EXPECT_EQ(eventi[i].DataEvento(), tradeRows[i].data);
        EXPECT_EQ(eventi[i].DescrizioneEvento(), tradeRows[i].descrizione);
        EXPECT_EQ(eventi[i].SegnoEvento(), tradeRows[i].segno);
        EXPECT_EQ(eventi[i].TipoEvento(), tradeRows[i].tipo);
        EXPECT_PRINTED(eventi[i].ValoreEvento(), tradeRows[i].valore);
    }
    // The first coupon's four rows in their order, then sixteen coupons of four.
    EXPECT_EQ(eventi[5].DescrizioneEvento(), "Incasso cedola lorda rivalutata");
    EXPECT_EQ(eventi[6].DescrizioneEvento(), "Tassazione cedola");
    EXPECT_EQ(eventi[7].DescrizioneEvento(), "Incasso rivalutazione capitale");
    EXPECT_EQ(eventi[8].DescrizioneEvento(), "Tassazione rivalutazione capitale");
    EXPECT_EQ(eventi.size(), 5u + 16 * 4 + 3);
    EXPECT_EQ(eventi.back().DescrizioneEvento(), "Addebito scarto di emissione");
    EXPECT_EQ(eventValue(b, ymd(2030, 6, 28), "Rimborso titolo"), 1000);

    // 1011.3543 + 3.52850278 - 0.4410628475.
    EXPECT_PRINTED(b.controvaloreAcquisto(), "1014.4417399325");
    // The last coupon, 28 June 2030, reads April 2030; May 2023 is the first
    // month after the file's last.
    ASSERT_TRUE(b.IndiciStimati());
    EXPECT_EQ(b.IndiciStimati()->primo, (Month{2023, 5}));
    EXPECT_EQ(b.IndiciStimati()->ultimo, (Month{2030, 4}));

    Bond withoutList = b;
    withoutList.setEventiKept(false);
    withoutList.Calculate();
    EXPECT_TRUE(BondTestAccess::eventi(withoutList).empty());
    for (double (Bond::*result)() const :
         {&Bond::controvaloreAcquisto, &Bond::YieldToMaturityLordo, &Bond::YieldToMaturityNetto,
          &Bond::YieldToMaturityNettoBorsa, &Bond::YieldToMaturityRealeLordo,
          &Bond::YieldToMaturityRealeNetto, &Bond::Duration, &Bond::Convessita,
          &Bond::CoefficienteIndicizzazione})
        EXPECT_EQ((withoutList.*result)(), (b.*result)());
    EXPECT_EQ(BondTestAccess::lordi(withoutList), BondTestAccess::lordi(b));
    EXPECT_EQ(BondTestAccess::netti(withoutList), BondTestAccess::netti(b));
}

// An index projected at a constant inflation pi revalues every flow by about
// (1 + pi)^t: the nominal gross yield is (1 + real)(1 + pi) - 1 but for the
// coefficients' rounding to 5 decimals and the leap days (the index grows by
// 1 + pi in twelve months, which may be 366 days, and the yield's years are
// of 365): about 7e-4 * pi in all. On a euro-area bond, whose whole
// real flows are revalued, at any price; on an Italian one bought at par on
// a coupon date, whose capital is revalued half-year by half-year. Both are
// bought on the first of a month, whose reference index is the last known
// month's: from the trade on, the index grows at pi.
TEST(LinkedBondTest, AtAConstantInflationTheNominalYieldIsTheRealOneInflated) {
    const IndexSeries hicp = steps(IndexName::HICPxT, {{{2023, 10}, 105.0}}, {2024, 1});
    const IndexSeries foi = steps(IndexName::FOI, {{{2023, 2}, 118.5}}, {2023, 9});
    struct Case {
        const char* name;
        Bond bond;
        Month firstProjected, lastProjected;
    };
    const Case bonds[] = {
        {"euro area, 2.35 % 2035 at 97.5",
         euroArea(hicp, 100.0, 0.0235, ymd(2024, 4, 1), 97.5, ymd(2035, 9, 15), 10000),
         {2024, 2},
         {2035, 7}},
        {"Italy, 2 % 2031 at par on 1 Dec 2023",
         italian(foi, 0.02, ymd(2023, 6, 1), ymd(2023, 12, 1), 100, ymd(2031, 6, 1), 10000),
         {2023, 10},
         {2031, 4}},
    };
    for (const Case& c : bonds)
        for (double pi : {0.0, 0.02, 0.05}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(pi));
            Bond b = c.bond;
            b.setInflazioneAttesa(pi);
            b.Calculate();
            const double real = b.YieldToMaturityRealeLordo();
            EXPECT_GT(real, 0.0);
            EXPECT_NEAR(b.YieldToMaturityLordo(), (1 + real) * (1 + pi) - 1, 1e-4);
            ASSERT_TRUE(b.IndiciStimati());
            EXPECT_EQ(b.IndiciStimati()->primo, c.firstProjected);
            EXPECT_EQ(b.IndiciStimati()->ultimo, c.lastProjected);
        }
}

// A euro-area bond whose index falls below its base by the redemption: its
// coupons fall with it (4.85 at CI 0.97 against 5 per 1,000), the capital is
// repaid at par with no revaluation. Every month it reads is known: nothing
// was projected.
TEST(LinkedBondTest, AFallingIndexRepaysTheEuroAreaCapitalAtPar) {
    const IndexSeries hicp =
        steps(IndexName::HICPxT, {{{2020, 8}, 100.0}, {{2021, 1}, 97.0}}, {2021, 5});
    Bond b = euroArea(hicp, 100.0, 0.01, ymd(2020, 12, 1), 100, ymd(2021, 7, 1));
    b.Calculate();
    EXPECT_EQ(eventValue(b, ymd(2021, 1, 1), "Incasso cedola lorda rivalutata"), 5.0);
    EXPECT_EQ(eventValue(b, ymd(2021, 7, 1), "Incasso cedola lorda rivalutata"), 4.85);
    EXPECT_EQ(eventValue(b, ymd(2021, 7, 1), "Rimborso titolo"), 1000);
    EXPECT_EQ(eventValue(b, ymd(2021, 7, 1), "Incasso rivalutazione capitale"), 0);
    EXPECT_EQ(eventValue(b, ymd(2021, 7, 1), "Tassazione rivalutazione capitale"), 0);
    EXPECT_FALSE(b.IndiciStimati());
    EXPECT_LT(b.YieldToMaturityLordo(), b.YieldToMaturityRealeLordo());
}

// The index of a 2 % Italian-linked bond rises to 102, falls to 101,
// recovers to 101.5, reaches 103.02: the base stays at 102 after the fall,
// so only the rise above it, 1 %, is paid at the end, whether the bond was
// bought at issue or after the fall, when its coefficient is below 1.
TEST(LinkedBondTest, AfterAFallTheItalianBaseStaysAtTheHighest) {
    const IndexSeries foi = steps(IndexName::FOI,
                                  {{{2020, 1}, 100.0},
                                   {{2020, 7}, 102.0},
                                   {{2021, 1}, 101.0},
                                   {{2021, 7}, 101.5},
                                   {{2022, 1}, 103.02}},
                                  {2022, 2});
    struct Coupon {
        Date date;
        double interest, revaluation; // per 1,000
    };
    struct Case {
        Date trade;
        double coefficient;
        std::vector<Coupon> coupons;
    };
    const Case cases[] = {
        {ymd(2020, 4, 1),
         1.0,
         {{ymd(2020, 10, 1), 10.2, 20},
          {ymd(2021, 4, 1), 10, 0},
          {ymd(2021, 10, 1), 10, 0},
          {ymd(2022, 4, 1), 10.1, 10}}},
        {ymd(2021, 11, 15), 0.9951, {{ymd(2022, 4, 1), 10.1, 10}}}, // 101.5 / 102
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trade.serial()));
        Bond b = italian(foi, 0.02, ymd(2020, 4, 1), c.trade, 100, ymd(2022, 4, 1));
        b.Calculate();
        EXPECT_EQ(b.CoefficienteIndicizzazione(), c.coefficient);
        for (const Coupon& coupon : c.coupons) {
            EXPECT_EQ(eventValue(b, coupon.date, "Incasso cedola lorda rivalutata"),
                      coupon.interest);
            EXPECT_EQ(eventValue(b, coupon.date, "Incasso rivalutazione capitale"),
                      coupon.revaluation);
        }
        EXPECT_EQ(eventValue(b, ymd(2022, 4, 1), "Rimborso titolo"), 1000);
    }
}

// The stamp duty charged on the holding's value revalued: at CI 1.05 the
// fixed-rate charges, 0.2 % * 30 / 365 * 100,000 on 31 December and
// 0.2 % * 182 / 365 * 100,000 on the redemption, times 1.05.
TEST(LinkedBondTest, StampDutyOnTheRevaluedValue) {
    const IndexSeries hicp = steps(IndexName::HICPxT, {{{2020, 8}, 105.0}}, {2021, 5});
    Bond b = euroArea(hicp, 100.0, 0.01, ymd(2020, 12, 1), 100, ymd(2021, 7, 1), 100000);
    b.setImpostaBollo(0.002);
    b.Calculate();
    EXPECT_PRINTED(eventValue(b, ymd(2020, 12, 31), "Imposta di bollo"), "17.2602739726");
    EXPECT_PRINTED(eventValue(b, ymd(2021, 7, 1), "Imposta di bollo"), "104.7123287671");
}

// Where the coefficients cannot be reckoned, the bond's calculation fails
// with a reason that says why; a missing month is named with its series,
// never taken for 0.
TEST(LinkedBondTest, WithoutWhatItsIndexationNeedsTheBondFails) {
    const IndexSeries withGap = [] {
        IndexSeries s(IndexName::HICPxT);
        s.add({2022, 2}, 111.35);
        s.add({2022, 4}, 114.9);
        return s;
    }();
    const IndexSeries lateFoi = steps(IndexName::FOI, {{{2022, 4}, 109.7}}, {2023, 4});
    struct Case {
        const char* name;
        Bond bond;
        CalculationFailure failure;
        const char* reason;
    };
    const Case cases[] = {
        {"a month missing between two",
         euroArea(withGap, 107.78267, 0.0125, ymd(2022, 5, 15), 99.82, ymd(2032, 9, 30)),
         CalculationFailure::IndiceMancante,
         "manca l'indice HICPxT di 2022-03: non si stima un mese precedente l'ultimo noto "
         "(2022-04)"},
        // The base is the index of the issue date, three months before it.
        {"the months of the issue",
         italian(lateFoi, 0.016, ymd(2022, 6, 28), ymd(2022, 9, 15), 99, ymd(2030, 6, 28)),
         CalculationFailure::IndiceMancante,
         "manca l'indice FOI di 2022-03: il primo mese noto è 2022-04"},
        {"no series",
         [&] {
             Bond b =
                 euroArea(withGap, 107.78267, 0.0125, ymd(2022, 5, 15), 99.82, ymd(2032, 9, 30));
             b.setSerieIndici(nullptr);
             return b;
         }(),
         CalculationFailure::IndiceMancante,
         "manca l'indice HICPxT di 2022-02: nessun valore della serie HICPxT"},
        {"no base", euroArea(withGap, 0, 0.0125, ymd(2022, 5, 15), 99.82, ymd(2032, 9, 30)),
         CalculationFailure::IndiceBaseMancante, "indice di riferimento base mancante"},
        {"no issue date",
         [&] {
             Bond b =
                 italian(lateFoi, 0.016, ymd(2022, 6, 28), ymd(2022, 9, 15), 99, ymd(2030, 6, 28));
             b.setDataEmissione(Date());
             b.setPrezzoEmissione(0);
             return b;
         }(),
         CalculationFailure::DataEmissioneMancante,
         "data emissione mancante per un titolo indicizzato all'inflazione italiana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bond b = c.bond;
        try {
            b.Calculate();
            ADD_FAILURE() << "Calculate did not fail";
        } catch (const CalculationError& error) {
            EXPECT_EQ(error.failure(), c.failure);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(error.missingIndex().has_value(),
                      c.failure == CalculationFailure::IndiceMancante);
        }
        EXPECT_EQ(b.YieldToMaturityLordo(), 0);
        EXPECT_EQ(b.YieldToMaturityRealeLordo(), 0);
    }
}

// At an index that does not move the coefficient stays 1: a linked bond is
// then the fixed-rate bond of the reference figures (BondTest) but for its
// accrued coupon taken to 6 decimals, 0.015761 for 0.0157608696. Its yields
// and duration, real and nominal alike, are those of that bond's flows with
// 157.61 of accrued coupon, by an independent bisection: the trade's gross
// flow -10022.61, its net one -9984.9391443.
TEST(LinkedBondTest, AtAnIndexThatDoesNotMoveTheBondIsAFixedRateOne) {
    const IndexSeries hicp = steps(IndexName::HICPxT, {{{2006, 1}, 100.0}}, {2006, 5});
    const IndexSeries foi = steps(IndexName::FOI, {{{2003, 12}, 100.0}}, {2006, 5});
    for (Indicizzazione indicizzazione : {Indicizzazione::AreaEuro, Indicizzazione::Italia}) {
        SCOPED_TRACE(indicizzazione == Indicizzazione::Italia ? "Italy" : "euro area");
        Bond b = semiAnnualPurchase();
        b.setIndicizzazione(indicizzazione);
        b.setSerieIndici(indicizzazione == Indicizzazione::Italia ? &foi : &hicp);
        b.setIndiceBase(100.0);
        b.setInflazioneAttesa(0.0);
        b.Calculate();
        EXPECT_EQ(b.CoefficienteIndicizzazione(), 1.0);
        for (double gross : {b.YieldToMaturityLordo(), b.YieldToMaturityRealeLordo()})
            EXPECT_NEAR(gross, 0.0460635041, 1e-10);
        for (double net : {b.YieldToMaturityNetto(), b.YieldToMaturityRealeNetto()})
            EXPECT_NEAR(net, 0.0402506379, 1e-10);
        EXPECT_PRINTED(b.Duration(), "2.4609521497");
        EXPECT_EQ(b.DurationM(), 2.353);
    }
}

} // namespace
