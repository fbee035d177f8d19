#include "engine/numerics/DayTotals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string_view>
#include <vector>

using namespace renditor;

namespace {

constexpr double DaysPerYear = 365.0;
constexpr std::int32_t Trade = 40'000; // a day of 2009
__extension__ using Whole = __int128;

// A bond's groups after its trade: whole days from it, and the two legs.
struct Groups {
    std::vector<int> days;
    std::vector<double> lordi;
    std::vector<double> netti;
};

struct DayValues {
    double lordo;
    double netto;
    friend bool operator==(const DayValues&, const DayValues&) = default;
    friend void PrintTo(const DayValues& v, std::ostream* out) {
        *out << '{' << v.lordo << ", " << v.netto << '}';
    }
};
using Totals = std::map<std::int32_t, DayValues>;

// The groups added one bond at a time on a path; nothing when the totals
// say they went out of range.
std::optional<Totals> totalsOn(DayTotalsPath path, const std::vector<Groups>& bonds) {
    DayTotals totals(DaysPerYear, path);
    bool inRange = true;
    for (const Groups& bond : bonds) {
        std::vector<double> tempi;
        for (int day : bond.days)
            tempi.push_back(day / DaysPerYear);
        const auto [low, high] = std::minmax_element(bond.days.begin(), bond.days.end());
        if (!totals.reserve(Trade + *low, Trade + *high))
            return std::nullopt;
        inRange = totals.addGroups(Trade, tempi, bond.lordi, bond.netti) && inRange;
    }
    if (!inRange)
        return std::nullopt;
    Totals result;
    totals.forEach([&](std::int32_t serial, const DayTotals::Sums& sums) {
        result[serial - Trade] = {sums.lordo.value(), sums.netto.value()};
    });
    return result;
}

const DayTotalsPath Paths[] = {DayTotalsPath::Vector, DayTotalsPath::ScalarAsked};

const char* nameOf(DayTotalsPath path) {
    return path == DayTotalsPath::Vector ? "vettoriale" : "scalare";
}

} // namespace

// The path in use is the one the environment and the processor call for: on
// the scalar path the portfolio's tests would not run the vector one, so a
// processor that has AVX must not lose it unseen.
TEST(DayTotalsTest, TheVectorPathIsInUseWhereTheProcessorHasIt) {
    const char* asked = std::getenv("RENDITOR_DAY_TOTALS");
    if (asked && std::string_view(asked) == "scalar") {
        EXPECT_EQ(dayTotalsPath(), DayTotalsPath::ScalarAsked);
        return;
    }
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx")) {
        EXPECT_EQ(dayTotalsPath(), DayTotalsPath::Vector);
        return;
    }
#endif
    EXPECT_EQ(dayTotalsPath(), DayTotalsPath::ScalarNoVector);
}

// Each case on both paths, the totals worked out by hand: the flows are
// multiples of the grid, 2^-30, unless a case says otherwise.
TEST(DayTotalsTest, BothPathsGiveEachDaysExactTotals) {
    const double grid = 0x1p-30;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Groups> bonds;
        std::optional<Totals> expected; // nothing: out of range
    };
    const Case cases[] = {
        {"small flows on days of their own, more than a block of four",
         {{{31, 212, 396, 577, 761, 942},
           {20, 20, 20, 20, 20, 1020},
           {17.5, 17.5, 17.5, 17.5, 17.5, 1017.5}}},
         Totals{{31, {20, 17.5}},
                {212, {20, 17.5}},
                {396, {20, 17.5}},
                {577, {20, 17.5}},
                {761, {20, 17.5}},
                {942, {1020, 1017.5}}}},
        {"two bonds on one day add up, and a day that comes to nothing is none",
         {{{10, 20}, {250.25, 7}, {200.125, 7}}, {{10, 20}, {-50.25, -7}, {-0.125, -7}}},
         Totals{{10, {200, 200}}}},
        {"a flow below the grid is rounded to it, a half to the even neighbour",
         {{{1, 2, 3}, {0.1, 1.5 * grid, 2.5 * grid}, {-0.1, -0.5 * grid, 0.75 * grid}}},
         Totals{{1, {107374182 * grid, -107374182 * grid}},
                {2, {2 * grid, 0}},
                {3, {2 * grid, grid}}}},
        {"a day's total that passes 2^22 is moved whole and stays exact",
         {{{5}, {3'000'000.5}, {1}}, {{5}, {2'000'000.25}, {1}}, {{5}, {1'000'000 + grid}, {1}}},
         Totals{{5, {6'000'000.75 + grid, 3}}}},
        {"a flow of 2^21 or more goes straight to the exact sums",
         {{{7, 8}, {0x1p21, -5'000'000.5}, {0x1p40 + 0.5, 1}}, {{7}, {0.25}, {-0.5}}},
         Totals{{7, {0x1p21 + 0.25, 0x1p40}}, {8, {-5'000'000.5, 1}}}},
        {"groups out of date order, two on one day",
         {{{300, 100, 100, 200, 50, 400}, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}}},
         Totals{{50, {5, 2}}, {100, {5, 9}}, {200, {4, 3}}, {300, {1, 6}}, {400, {6, 1}}}},
        {"a flow that is no number", {{{1, 2, 3, 4, 5}, {1, 1, nan, 1, 1}, {1, 1, 1, 1, 1}}}, {}},
        {"an infinite flow", {{{1}, {1}, {-inf}}}, {}},
        {"a flow beyond the exact sums' range", {{{1, 2}, {1, 1e19}, {1, 1}}}, {}},
        {"a day beyond the dates the input can name", {{{5'000'000}, {1}, {1}}}, {}},
    };
    for (const Case& c : cases)
        for (DayTotalsPath path : Paths)
            EXPECT_EQ(totalsOn(path, c.bonds), c.expected) << c.what << ", " << nameOf(path);
}

// Random bonds, partly beyond the grid's range and on shared days: each day's
// total is the sum of its flows in whole numbers of the grid, made here in 128
// bits; both paths give it, and so does one holding merged from two made on
// different paths.
TEST(DayTotalsTest, RandomFlowsGiveTheirWholeSumsOnBothPathsAndMerged) {
    std::mt19937_64 random(36);
    std::uniform_int_distribution<int> groupCount(1, 60), day(0, 3000), large(0, 9);
    std::uniform_int_distribution<std::int64_t> small(-(std::int64_t{1} << 50),
                                                      std::int64_t{1} << 50),
        huge(-(std::int64_t{1} << 61), std::int64_t{1} << 61);
    std::vector<Groups> bonds(300);
    std::map<std::int32_t, std::pair<Whole, Whole>> whole;
    for (Groups& bond : bonds) {
        const int count = groupCount(random);
        int at = day(random) % 90;
        for (int g = 0; g < count; ++g) {
            at += 1 + day(random) % 200;
            const std::int64_t l = large(random) == 0 ? huge(random) : small(random);
            const std::int64_t n = large(random) == 0 ? huge(random) : small(random);
            bond.days.push_back(at);
            bond.lordi.push_back(static_cast<double>(l) * 0x1p-30);
            bond.netti.push_back(static_cast<double>(n) * 0x1p-30);
            // The doubles' own whole numbers: a 61-bit one may have lost bits.
            whole[at].first += static_cast<Whole>(std::ldexp(bond.lordi.back(), 30));
            whole[at].second += static_cast<Whole>(std::ldexp(bond.netti.back(), 30));
        }
    }
    Totals expected;
    for (const auto& [at, sums] : whole)
        if (sums.first != 0 || sums.second != 0)
            expected[at] = {static_cast<double>(sums.first) * 0x1p-30,
                            static_cast<double>(sums.second) * 0x1p-30};
    for (DayTotalsPath path : Paths)
        EXPECT_EQ(totalsOn(path, bonds), expected) << nameOf(path);

    const std::vector<Groups> firstHalf(bonds.begin(), bonds.begin() + 150),
        secondHalf(bonds.begin() + 150, bonds.end());
    DayTotals vector(DaysPerYear, DayTotalsPath::Vector),
        scalar(DaysPerYear, DayTotalsPath::ScalarAsked);
    auto fill = [](DayTotals& totals, const std::vector<Groups>& part) {
        for (const Groups& bond : part) {
            std::vector<double> tempi;
            for (int d : bond.days)
                tempi.push_back(d / DaysPerYear);
            ASSERT_TRUE(totals.reserve(Trade + bond.days.front(), Trade + bond.days.back()));
            ASSERT_TRUE(totals.addGroups(Trade, tempi, bond.lordi, bond.netti));
        }
    };
    fill(vector, firstHalf);
    fill(scalar, secondHalf);
    ASSERT_TRUE(scalar.merge(vector));
    Totals merged;
    scalar.forEach([&](std::int32_t serial, const DayTotals::Sums& sums) {
        merged[serial - Trade] = {sums.lordo.value(), sums.netto.value()};
    });
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(scalar.first(), Trade + expected.begin()->first);
}
