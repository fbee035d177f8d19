#include "engine/CouponCalendar.h"
#include "engine/Bond.h"

#include "EngineFixtures.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace renditor;

namespace {

// A semi-annual BTP with its issue data, nominal 1,000, taxed at 12.5 %.
Bond btp(double rate, Date issue, Date firstCoupon, Date trade, double price, Date redemption) {
    Bond b;
    b.setDataEmissione(issue);
    b.setPrezzoEmissione(100);
    b.setDataPrimaCedola(firstCoupon);
    b.setTassoCedolare(rate);
    b.setPeriodicita(2);
    b.setDataOperazione(trade);
    b.setPrezzoOperazione(price);
    b.setValoreNominale(1000);
    b.setDatarimborso(redemption);
    b.setPrezzoRimborso(100);
    b.setAliquotaFiscale(0.125);
    return b;
}

struct Coupon {
    Date data;
    double lordo;
};

std::vector<Coupon> couponsOf(const Bond& b) {
    std::vector<Coupon> coupons;
    for (const Evento& e : b.eventi())
        if (e.DescrizioneEvento() == "Incasso cedola lorda")
            coupons.push_back({e.DataEvento(), e.ValoreEvento()});
    return coupons;
}

// The issuer's figures. BTP 3.85 % 1 July 2034, interest from its issue on
// 1 March 2024: a short first coupon of 1.925 * 122 / 182 = 1.290385 on 1 July
// 2024, and on 15 March 2024 an accrued coupon of 1.925 * 14 / 182 = 0.148077
// per 100 (the notional period from 1 January, 182 days). BTP 1.45 % 1 March
// 2036, issued on 18 February 2020 with a long first coupon on 1 September
// 2020 of 0.725 * (12 / 182 + 1) = 0.7728 per 100: 12 days of the notional
// period from 1 September 2019 (182 days), then the whole period from 1 March.
// Accrued within it: 0.725 * 7 / 182 on 25 February, 0.725 * (12 / 182 + 92 /
// 184) on 1 June 2020; past it the periods are whole ones again.
TEST(CouponCalendarTest, FirstCouponsAndWhatAccruesWithinThem) {
    const Date none;
    struct Case {
        const char* name;
        double rate;
        Date issue, firstCoupon, trade, redemption;
        Date accruedFrom;
        const char* accrued;     // per 100 of nominal
        Date firstPaid;          // the first coupon after the trade
        const char* firstAmount; // per 100 of nominal
    };
    const Case cases[] = {
        {"short, from the issue date", 0.0385, ymd(2024, 3, 1), none, ymd(2024, 3, 15),
         ymd(2034, 7, 1), ymd(2024, 3, 1), "0.148077", ymd(2024, 7, 1), "1.290385"},
        {"short, its date given", 0.0385, ymd(2024, 3, 1), ymd(2024, 7, 1), ymd(2024, 3, 15),
         ymd(2034, 7, 1), ymd(2024, 3, 1), "0.148077", ymd(2024, 7, 1), "1.290385"},
        {"short, bought at issue", 0.0385, ymd(2024, 3, 1), none, ymd(2024, 3, 1), ymd(2034, 7, 1),
         ymd(2024, 3, 1), "0", ymd(2024, 7, 1), "1.290385"},
        {"long, in its first notional period", 0.0145, ymd(2020, 2, 18), ymd(2020, 9, 1),
         ymd(2020, 2, 25), ymd(2036, 3, 1), ymd(2020, 2, 18), "0.0278846", ymd(2020, 9, 1),
         "0.7728"},
        {"long, in its second notional period", 0.0145, ymd(2020, 2, 18), ymd(2020, 9, 1),
         ymd(2020, 6, 1), ymd(2036, 3, 1), ymd(2020, 2, 18), "0.410302", ymd(2020, 9, 1), "0.7728"},
        // 1 September 2020 to 15 October: 44 of 181 days.
        {"long, bought after it", 0.0145, ymd(2020, 2, 18), ymd(2020, 9, 1), ymd(2020, 10, 15),
         ymd(2036, 3, 1), ymd(2020, 9, 1), "0.176243", ymd(2021, 3, 1), "0.725"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bond b = btp(c.rate, c.issue, c.firstCoupon, c.trade, 99.8, c.redemption);
        b.Calculate();
        EXPECT_EQ(b.DataUltimaCedola(), c.accruedFrom);
        EXPECT_PRINTED(b.RateoCorrenteLordo() * 100, c.accrued);
        const std::vector<Coupon> coupons = couponsOf(b);
        ASSERT_FALSE(coupons.empty());
        EXPECT_EQ(coupons.front().data, c.firstPaid);
        EXPECT_PRINTED(coupons.front().lordo / 10, c.firstAmount);
        // The rest are whole coupons, every six months to the redemption.
        for (std::size_t i = 1; i < coupons.size(); ++i)
            EXPECT_PRINTED(coupons[i].lordo, c.rate == 0.0385 ? "19.25" : "7.25") << i;
        EXPECT_EQ(coupons.back().data, c.redemption);
    }

    // The consideration per 1,000 on 15 March 2024 at 99.80: the price, the
    // accrued coupon, less the tax credited on it.
    Bond b = btp(0.0385, ymd(2024, 3, 1), none, ymd(2024, 3, 15), 99.8, ymd(2034, 7, 1));
    b.Calculate();
    EXPECT_PRINTED(b.controvaloreAcquisto(), "999.30");
}

// Without issue data the calendar is the redemption's alone, as before: the
// bond bought on 15 March 2024 accrues from 1 January.
TEST(CouponCalendarTest, WithoutIssueDataEveryPeriodIsWhole) {
    for (Date firstCoupon : {Date{}, ymd(2024, 7, 1)}) {
        Bond b = btp(0.0385, ymd(2024, 3, 1), firstCoupon, ymd(2024, 3, 15), 99.8, ymd(2034, 7, 1));
        b.setPrezzoEmissione(0);
        b.Calculate();
        EXPECT_EQ(b.DataUltimaCedola(), ymd(2024, 1, 1));
        EXPECT_PRINTED(b.RateoCorrenteLordo() * 100, "0.782692"); // 1.925 * 74 / 182
        EXPECT_PRINTED(couponsOf(b).front().lordo, "19.25");
    }
}

TEST(CouponCalendarTest, BadFirstCouponDatesAreRefusedWithTheirReason) {
    const Date issue = ymd(2020, 2, 18), redemption = ymd(2036, 3, 1);
    struct Case {
        const char* name;
        Date first;
        std::optional<Date> issue, redemption;
        std::int16_t periodicita;
        std::optional<FirstCouponFault> fault;
    };
    const Case cases[] = {
        {"on the calendar", ymd(2020, 9, 1), issue, redemption, 2, std::nullopt},
        {"the redemption itself", redemption, issue, redemption, 2, std::nullopt},
        {"quarterly calendar", ymd(2020, 6, 1), issue, redemption, 4, std::nullopt},
        {"without issue data", ymd(2020, 9, 1), std::nullopt, redemption, 2,
         FirstCouponFault::WithoutIssue},
        {"before the issue", ymd(2019, 9, 1), issue, redemption, 2,
         FirstCouponFault::NotAfterIssue},
        {"on the issue date", issue, issue, redemption, 2, FirstCouponFault::NotAfterIssue},
        {"after the redemption", ymd(2036, 9, 1), issue, redemption, 2,
         FirstCouponFault::AfterRedemption},
        {"off the calendar", ymd(2020, 8, 15), issue, redemption, 2, FirstCouponFault::OffCalendar},
        {"a quarterly date on a semi-annual calendar", ymd(2020, 6, 1), issue, redemption, 2,
         FirstCouponFault::OffCalendar},
        // A month end clamped from the redemption's 31st is on the calendar.
        {"clamped month end", ymd(2021, 2, 28), ymd(2020, 10, 1), ymd(2030, 8, 31), 2,
         std::nullopt},
        {"unclamped month end", ymd(2021, 2, 27), ymd(2020, 10, 1), ymd(2030, 8, 31), 2,
         FirstCouponFault::OffCalendar},
        // What cannot be read is not checked against.
        {"no redemption", ymd(2020, 8, 15), issue, std::nullopt, 2, std::nullopt},
        {"no frequency", ymd(2020, 8, 15), issue, redemption, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstCouponFault(c.first, c.issue, c.redemption, c.periodicita), c.fault)
            << c.name;
}

} // namespace
