#include "common/Date.h"

#include <gtest/gtest.h>

using renditor::Date;

namespace {

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d).value();
}

TEST(DateTest, SerialScaleStartsOn30December1899) {
    EXPECT_TRUE(Date().isZero());
    EXPECT_EQ(Date().year(), 1899);
    EXPECT_EQ(Date().month(), 12);
    EXPECT_EQ(Date().day(), 30);
    EXPECT_EQ(ymd(1900, 1, 1).serial(), 2);
    EXPECT_EQ(ymd(2006, 7, 24).serial(), 38922); // as the older platform numbered it
    EXPECT_EQ(ymd(100, 1, 1).serial(), -657434);
    EXPECT_EQ(ymd(9999, 12, 31).serial(), 2958465);
}

TEST(DateTest, RejectsImpossibleDatesAndYearsOutOfRange) {
    struct Case {
        int y, m, d;
    };
    for (const Case& c : {Case{2006, 2, 29}, Case{2006, 2, 31}, Case{2006, 4, 31},
                          Case{2006, 13, 1}, Case{2006, 0, 1}, Case{2006, 1, 0}, Case{99, 12, 31},
                          Case{10000, 1, 1}, Case{1900, 2, 29}})
        EXPECT_FALSE(Date::fromYmd(c.y, c.m, c.d)) << c.y << '-' << c.m << '-' << c.d;
    EXPECT_TRUE(Date::fromYmd(2000, 2, 29));
    EXPECT_TRUE(Date::fromYmd(100, 1, 1));
}

TEST(DateTest, MonthMovesClampToTheEndOfTheTargetMonth) {
    struct Case {
        Date from;
        int months;
        Date expected;
    };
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
    EXPECT_EQ(Date::monthsBetween(ymd(2006, 1, 31), ymd(2006, 2, 1)), 1);
    EXPECT_EQ(Date::monthsBetween(ymd(2006, 9, 1), ymd(2006, 3, 1)), -6);
    EXPECT_EQ(Date::yearsBetween(ymd(2006, 12, 31), ymd(2007, 1, 1)), 1);
    EXPECT_LT(ymd(2006, 7, 24), ymd(2006, 7, 25));
}

} // namespace
