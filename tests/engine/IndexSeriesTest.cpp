#include "engine/IndexSeries.h"

#include "EngineFixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace renditor;

namespace {

IndexSeries foiFrom(std::initializer_list<std::pair<Month, double>> values) {
    IndexSeries series(IndexName::FOI);
    for (const auto& [month, value] : values)
        EXPECT_TRUE(series.add(month, value));
    return series;
}

TEST(IndexSeriesTest, MonthsStepAcrossYearsAndPrintAsTheFileWritesThem) {
    EXPECT_EQ(Month::of(ymd(2022, 2, 15)).plus(-3), (Month{2021, 11}));
    EXPECT_EQ((Month{2021, 11}).plus(14), (Month{2023, 1}));
    EXPECT_EQ(monthText({2023, 5}), "2023-05");
    EXPECT_EQ(monthText({987, 12}), "0987-12");
    EXPECT_EQ(indexNameFromText("hicpxt"), IndexName::HICPxT);
    EXPECT_EQ(indexNameFromText("FOI"), IndexName::FOI);
    EXPECT_EQ(indexNameFromText("HICP"), std::nullopt);
}

TEST(IndexSeriesTest, KnownMonthsInAnyOrderAndOnlyOnce) {
    IndexSeries series = foiFrom({{{2022, 3}, 114.12}, {{2022, 1}, 110.0}, {{2022, 2}, 111.35}});
    EXPECT_EQ(series.firstMonth(), (Month{2022, 1}));
    EXPECT_EQ(series.lastKnownMonth(), (Month{2022, 3}));
    EXPECT_EQ(series.at({2022, 2}).value(), 111.35);
    EXPECT_EQ(series.at({2022, 2}).reading().projectedThrough, std::nullopt);
    EXPECT_FALSE(series.add({2022, 2}, 112.0));
    EXPECT_EQ(series.at({2022, 2}).value(), 111.35);
    for (double bad : {0.0, -1.0, 2e6, std::nan("")})
        EXPECT_FALSE(series.add({2022, 4}, bad)) << bad;
    EXPECT_EQ(series.lastKnownMonth(), (Month{2022, 3}));
}

// I(L + k) = I(L) * (1 + pi)^(k / 12): a year on at 2 % is 102, half a year
// 100 * sqrt(1.02) = 100.995049383620780...
TEST(IndexSeriesTest, LaterMonthsAreProjectedFromTheLastKnownOne) {
    const IndexSeries series = foiFrom({{{2024, 11}, 99.0}, {{2024, 12}, 100.0}});
    const IndexLookup year = series.at({2025, 12});
    EXPECT_NEAR(year.value(), 102.0, 1e-12);
    EXPECT_EQ(year.reading().projectedThrough, (Month{2025, 12}));
    EXPECT_NEAR(series.at({2025, 6}).value(), 100.99504938362078, 1e-12);

    EXPECT_NEAR(series.at({2025, 12}, DefaultAssumedInflation).value(), 102.0, 1e-12);
    EXPECT_EQ(series.at({2030, 1}, 0.0).value(), 100.0);
    EXPECT_NEAR(series.at({2026, 12}, -0.01).value(), 100 * 0.99 * 0.99, 1e-12);
}

TEST(IndexSeriesTest, AMissingMonthIsAnErrorThatNamesIt) {
    const IndexSeries series = foiFrom({{{2022, 1}, 110.0}, {{2022, 3}, 114.12}});
    struct Case {
        const IndexSeries& series;
        Month month;
        double inflation;
        MissingReason reason;
        const char* text;
    };
    const IndexSeries empty(IndexName::HICPxT);
    const Case cases[] = {
        {empty,
         {2022, 2},
         0.02,
         MissingReason::EmptySeries,
         "manca l'indice HICPxT di 2022-02: nessun valore della serie HICPxT"},
        {series,
         {2021, 12},
         0.02,
         MissingReason::BeforeFirst,
         "manca l'indice FOI di 2021-12: il primo mese noto è 2022-01"},
        {series,
         {2022, 2},
         0.02,
         MissingReason::Gap,
         "manca l'indice FOI di 2022-02: non si stima un mese precedente l'ultimo noto "
         "(2022-03)"},
        // 100 years at 1,000 % a year: 114.12 * 11^100 is far beyond any index.
        {series,
         {2122, 3},
         10.0,
         MissingReason::ProjectionOutOfRange,
         "la stima dell'indice FOI di 2122-03 è fuori dai limiti di calcolo"},
        // A fall of more than 100 % a year has no meaning.
        {series,
         {2023, 3},
         -1.5,
         MissingReason::ProjectionOutOfRange,
         "la stima dell'indice FOI di 2023-03 è fuori dai limiti di calcolo"},
    };
    for (const Case& c : cases) {
        const IndexLookup lookup = c.series.at(c.month, c.inflation);
        ASSERT_FALSE(lookup.found()) << c.text;
        EXPECT_EQ(lookup.missing().month, c.month);
        EXPECT_EQ(lookup.missing().reason, c.reason);
        EXPECT_EQ(missingIndexText(lookup.missing()), c.text);
        EXPECT_THROW(lookup.value(), std::bad_variant_access);
    }
}

TEST(IndexSeriesTest, ReferenceIndexReadsTheMonthsThreeAndTwoBefore) {
    IndexSeries hicp(IndexName::HICPxT);
    hicp.add({2022, 2}, 111.35);
    hicp.add({2022, 3}, 114.12);
    // The Treasury's 112.60097 for 15 May 2022, from February and March.
    const IndexLookup may = hicp.referenceIndex(ymd(2022, 5, 15));
    EXPECT_EQ(may.value(), 112.60097);
    EXPECT_EQ(may.reading().projectedThrough, std::nullopt);
    // June reads March and April, which is projected; July reads two projected months.
    EXPECT_EQ(hicp.referenceIndex(ymd(2022, 6, 15)).reading().projectedThrough, (Month{2022, 4}));
    EXPECT_EQ(hicp.referenceIndex(ymd(2022, 7, 1)).reading().projectedThrough, (Month{2022, 5}));
    // April reads January, before the first month.
    const IndexLookup april = hicp.referenceIndex(ymd(2022, 4, 15));
    ASSERT_FALSE(april.found());
    EXPECT_EQ(april.missing().month, (Month{2022, 1}));
    EXPECT_EQ(april.missing().reason, MissingReason::BeforeFirst);
}

} // namespace
