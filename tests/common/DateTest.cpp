/*
 * Checks the calendar arithmetic of Date from three sides: days with known serial numbers, the
 * calendar of std::chrono, and Date's own operations against each other. Dates travel as serial
 * day numbers, so a serial converted by Reference can be compared directly with one from Date. The
 * helper agrees() joins the two for a day and a list of month moves, and the sweeps over long
 * ranges call it. Random samples use a fixed seed, so a failure can be reproduced with the same
 * standard library.
 */
#include "common/Date.h"

#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <utility>

using renditor::Date;

namespace {

namespace ch = std::chrono;

// For dates known to exist: value() throws on an impossible one, so a mistyped constant fails its
// test instead of passing unnoticed.
Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d).value();
}

TEST(DateTest, SerialScaleStartsOn30December1899) {
    EXPECT_TRUE(Date().isZero());
    EXPECT_EQ(Date().year(), 1899);
    EXPECT_EQ(Date().month(), 12);
    EXPECT_EQ(Date().day(), 30);
    // Day 0 is 30 December 1899, so 31 December is 1 and New Year's Day 1900 is 2. Earlier days
    // have negative serials.
    EXPECT_EQ(ymd(1900, 1, 1).serial(), 2);
    EXPECT_EQ(ymd(2006, 7, 24).serial(), 38922); // as the older platform numbered it
    EXPECT_EQ(ymd(100, 1, 1).serial(), -657434);
    EXPECT_EQ(ymd(9999, 12, 31).serial(), 2958465);
}

TEST(DateTest, RejectsImpossibleDatesAndYearsOutOfRange) {
    struct Case {
        int y, m, d;
    };
    // The years 99 and 10000 lie just outside the accepted 100 to 9999. 1900 is divisible by 100
    // but not by 400, so it has no 29 February.
    for (const Case& c : {Case{2006, 2, 29}, Case{2006, 2, 31}, Case{2006, 4, 31},
                          Case{2006, 13, 1}, Case{2006, 0, 1}, Case{2006, 1, 0}, Case{99, 12, 31},
                          Case{10000, 1, 1}, Case{1900, 2, 29}})
        EXPECT_FALSE(Date::fromYmd(c.y, c.m, c.d)) << c.y << '-' << c.m << '-' << c.d;
    EXPECT_TRUE(Date::fromYmd(2000, 2, 29));
    EXPECT_TRUE(Date::fromYmd(100, 1, 1));
}

// The Gregorian rule, on the years that tell it apart from a simpler one.
TEST(DateTest, LeapYearsAreTheGregorianOnes) {
    for (const auto& [year, leap] :
         {std::pair{1900, false}, std::pair{1996, true}, std::pair{2000, true},
          std::pair{2023, false}, std::pair{2024, true}, std::pair{2100, false},
          std::pair{2400, true}}) {
        EXPECT_EQ(Date::isLeap(year), leap) << year;
        // Validation of 29 February must follow the same rule as isLeap.
        EXPECT_EQ(Date::fromYmd(year, 2, 29).has_value(), leap) << year;
    }
}

TEST(DateTest, MonthMovesClampToTheEndOfTheTargetMonth) {
    struct Case {
        Date from;
        int months;
        Date expected;
    };
    // The day is kept unless the target month is too short: 31 August less 6 months gives 28
    // February in 2010 but 29 in 2008. The last row carries over years backwards: January 2006
    // less 25 months is December 2003.
    const Case cases[] = {
        {ymd(2010, 8, 31), -6, ymd(2010, 2, 28)},  {ymd(2008, 8, 31), -6, ymd(2008, 2, 29)},
        {ymd(2012, 2, 29), 12, ymd(2013, 2, 28)},  {ymd(2012, 2, 29), -24, ymd(2010, 2, 28)},
        {ymd(2006, 3, 1), 6, ymd(2006, 9, 1)},     {ymd(2006, 1, 31), 1, ymd(2006, 2, 28)},
        {ymd(2006, 5, 30), 3, ymd(2006, 8, 30)},   {ymd(2006, 12, 15), 1, ymd(2007, 1, 15)},
        {ymd(2006, 1, 15), -1, ymd(2005, 12, 15)}, {ymd(2006, 1, 15), -25, ymd(2003, 12, 15)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.addMonths(c.months), c.expected) << c.from.serial() << " + " << c.months;
    EXPECT_EQ(ymd(2012, 2, 29).addYears(1), ymd(2013, 2, 28));
}

TEST(DateTest, DifferencesCountDaysCalendarMonthsAndCalendarYears) {
    EXPECT_EQ(Date::daysBetween(ymd(2006, 7, 24), ymd(2009, 3, 1)), 951);
    EXPECT_EQ(Date::daysBetween(ymd(2009, 3, 1), ymd(2006, 7, 24)), -951);
    EXPECT_EQ(Date::monthsBetween(ymd(2006, 9, 1), ymd(2009, 3, 1)), 30);
    // Only month numbers count, not elapsed days: 31 January to 1 February is one day apart yet
    // one month. Years below work alike, 31 December to 1 January being one.
    EXPECT_EQ(Date::monthsBetween(ymd(2006, 1, 31), ymd(2006, 2, 1)), 1);
    EXPECT_EQ(Date::monthsBetween(ymd(2006, 9, 1), ymd(2006, 3, 1)), -6);
    EXPECT_EQ(Date::yearsBetween(ymd(2006, 12, 31), ymd(2007, 1, 1)), 1);
    EXPECT_LT(ymd(2006, 7, 24), ymd(2006, 7, 25));
}

// The calendar as std::chrono reckons it, the reference of the arithmetic.
struct Reference {
    static ch::year_month_day ymd(std::int32_t serial) {
        // 25569 is the serial of 1 January 1970, where sys_days starts counting.
        return ch::year_month_day{ch::sys_days{ch::days{serial - 25569}}};
    }
    static std::int32_t serial(const ch::year_month_day& ymd) {
        return static_cast<std::int32_t>(ch::sys_days{ymd}.time_since_epoch().count()) + 25569;
    }
    static std::int32_t addMonths(std::int32_t serial, int months) {
        const ch::year_month_day from = ymd(serial);
        // The move is made on year and month alone, which carries over years and cannot yield an
        // impossible day. The day is put back afterwards, cut to the last of the target month.
        const ch::year_month to = ch::year_month{from.year(), from.month()} + ch::months{months};
        const ch::day last =
            ch::year_month_day_last{to.year(), ch::month_day_last{to.month()}}.day();
        // The qualification is needed because the parameter serial hides the function of that
        // name.
        return Reference::serial(
            ch::year_month_day{to.year(), to.month(), std::min(from.day(), last)});
    }
};

// Checks one day against the reference; true when it agrees.
testing::AssertionResult agrees(std::int32_t serial, std::initializer_list<int> moves) {
    // fromSerial and addMonths are exercised far outside the years 100 to 9999 that fromYmd
    // accepts.
    const Date date = Date::fromSerial(serial);
    const ch::year_month_day ymd = Reference::ymd(serial);
    if (date.year() != int(ymd.year()) || date.month() != int(unsigned(ymd.month())) ||
        date.day() != int(unsigned(ymd.day())))
        return testing::AssertionFailure() << "fields of " << serial;
    for (int months : moves)
        if (date.addMonths(months).serial() != Reference::addMonths(serial, months))
            return testing::AssertionFailure() << serial << " + " << months << " months";
    return testing::AssertionSuccess();
}

TEST(DateTest, ArithmeticAgreesWithTheStandardCalendar) {
    // Every day of eight centuries, with the month moves of coupon calendars
    // and of long redemptions.
    const std::int32_t from = ymd(1600, 1, 1).serial(), to = ymd(2400, 12, 31).serial();
    for (std::int32_t serial = from; serial <= to; ++serial)
        ASSERT_TRUE(agrees(serial, {-1201, -25, -12, -6, -3, -1, 0, 1, 3, 6, 12, 25, 1201}));

    // The whole range of std::chrono::year, its ends included, by a sample of
    // days and of moves that stay inside it.
    const std::int32_t first = Reference::serial(ch::year{-32767} / 1 / 1);
    const std::int32_t last = Reference::serial(ch::year{32767} / 12 / 31);
    // From the first day moves only go forward, and from the last only back, as a step outwards
    // would leave the range of std::chrono::year.
    ASSERT_TRUE(agrees(first, {0, 1, 11, 12, 13, 120000}));
    ASSERT_TRUE(agrees(last, {0, -1, -11, -12, -13, -120000}));
    std::mt19937 random(17);
    std::uniform_int_distribution<int> moves(-120000, 120000);
    for (std::int32_t serial = first + 1; serial < last; serial += 1009) {
        const int months = moves(random);
        const int year = int(Reference::ymd(serial).year());
        // A bound on the year reached, one year wider than the whole years moved because the
        // remaining months may cross a year end. From 32760, 90 months give 32760 + 7 + 1 = 32768,
        // so the move is replaced by 0 even where it would just fit.
        const int target = year + (months >= 0 ? months / 12 + 1 : months / 12 - 1);
        ASSERT_TRUE(agrees(serial, {target >= -32767 && target <= 32767 ? months : 0}));
    }

    // Differences of months and years between days far apart.
    std::uniform_int_distribution<std::int32_t> days(first, last);
    for (int i = 0; i < 100000; ++i) {
        // The two days come in either order, so negative differences are covered too.
        const std::int32_t a = days(random), b = days(random);
        const ch::year_month_day x = Reference::ymd(a), y = Reference::ymd(b);
        const int years = int(y.year()) - int(x.year());
        ASSERT_EQ(Date::yearsBetween(Date::fromSerial(a), Date::fromSerial(b)), years);
        ASSERT_EQ(Date::monthsBetween(Date::fromSerial(a), Date::fromSerial(b)),
                  12 * years + int(unsigned(y.month())) - int(unsigned(x.month())));
    }
}

TEST(DateTest, MonthStepsGiveTheMonthMovesFromTheStart) {
    auto agreesOver = [](Date start, int months, int steps) {
        Date::MonthSteps calendar(start, months);
        // Each step is compared with a single move from the start, not from the previous date, so
        // a clamped day must not stick: monthly from 31 January 2000 comes 29 February, then 31
        // March.
        for (int k = 1; k <= steps; ++k)
            if (calendar.next() != start.addMonths(k * months))
                return testing::AssertionFailure()
                       << start.serial() << " + " << k << " x " << months << " months";
        return testing::AssertionSuccess();
    };
    // Every day of a leap cycle's four years, so every day of the month and
    // every month end, over calendars of many centuries.
    for (std::int32_t serial = ymd(2000, 1, 1).serial(); serial <= ymd(2003, 12, 31).serial();
         ++serial)
        for (int months : {1, 3, 6, 12, 7, 25, -1, -3, -12})
            ASSERT_TRUE(agreesOver(Date::fromSerial(serial), months, 1000));
    // Starts across the whole range, the steps of the coupon calendars.
    const std::int32_t first = Reference::serial(ch::year{-30000} / 1 / 1);
    // The margin to 32767 leaves room for the longest run, 100 steps of 12 months, or 100 years.
    const std::int32_t last = Reference::serial(ch::year{30000} / 12 / 31);
    for (std::int32_t serial = first; serial <= last; serial += 10007)
        for (int months : {3, 6, 12, -12})
            ASSERT_TRUE(agreesOver(Date::fromSerial(serial), months, 100));
}

TEST(DateTest, CalendarFieldsNameEveryDayOfTheirRangeOnce) {
    // The serial the next accepted day must have. A valid day wrongly refused shifts the following
    // ones off it, and an impossible day accepted, such as 31 April, takes the number due to 1
    // May.
    std::int32_t expected = ymd(100, 1, 1).serial();
    for (int y = Date::MinYear; y <= Date::MaxYear; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d)
                if (const auto date = Date::fromYmd(y, m, d)) {
                    ASSERT_EQ(date->serial(), expected) << y << '-' << m << '-' << d;
                    ++expected;
                } else {
                    // No month is shorter than 28 days, so a refusal up to there is an error.
                    ASSERT_GT(d, 28) << y << '-' << m << '-' << d;
                }
    // The counter stands one past the last accepted day. This catches a refusal at the very end,
    // which no later day would reveal.
    EXPECT_EQ(expected - 1, ymd(9999, 12, 31).serial());
}

} // namespace
