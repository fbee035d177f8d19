#pragma once

#include "common/Date.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace renditor {

// A bond's coupon calendar, anchored on its redemption, as seen from one day
// (the trade). The calendar's dates are the redemption moved back by whole
// periods, each in one move from it, so that a day clamped at one month's end
// does not carry over to the next date. From the last of them on or before the
// day, the later coupons are stepped forward, again each in one move from it:
// a day clamped there stays clamped in every later coupon, while the
// redemption keeps its own.
//
// The periods are numbered from that last date: period 0 begins on it, period
// q > 0 on the q-th coupon after it, period q < 0 on the calendar date -q
// periods before it. What accrues between two days is summed over the parts
// of these periods between them, each part's days over its period's days
// (actual/actual as the market counts it, ICMA): a whole period accrues a
// whole period's coupon, however many days it has.
//
// Frequencies other than 1, 2 and 4 have no calendar: the last date is then
// the zero date and the periods count as quarters from it, as the amounts of
// such a bond do.
//
// A calendar is made for every calculation, so its steps are inline: a few
// date moves in all.
class CouponCalendar {
public:
    CouponCalendar(Date redemption, std::int16_t periodicita, Date day);

    bool known() const { return m_known; }
    int perYear() const { return m_perYear; }
    int months() const { return m_months; }

    // The last calendar date on or before the day; the redemption when the day
    // is on or after it.
    Date last() const { return m_last; }

    // The first day of period q.
    Date periodStart(int q) const;

    // Coupons from the one after the last date to the redemption.
    int couponsAfter() const;

    // The period that begins on the calendar date `date`, one on or before the
    // redemption; a date off the calendar counts as the calendar's last date
    // on or before it.
    int periodOf(Date date) const;

    // What accrues from `from` to `to`, at `perPeriod` a whole period: the sum
    // over the periods they span of perPeriod * (days of the period between
    // them) / (days of the period). `from` no later than the day; 0 when `to`
    // is not after `from`.
    double accrue(double perPeriod, Date from, Date to) const;

    // Whether `date` is one of the calendar dates of a bond redeemed on
    // `redemption` with coupons `periodicita` times a year (1, 2 or 4).
    static bool holds(Date date, Date redemption, std::int16_t periodicita);

private:
    struct Frequency {
        int perYear;
        int months;
        bool known;
    };
    static Frequency frequencyOf(std::int16_t periodicita);
    // The count of whole periods from the last calendar date on or before
    // `day` to the redemption: 0 when `day` is on or after it.
    static int periodsBack(Date redemption, int months, Date day);

    Date m_redemption;
    int m_perYear;
    int m_months;
    bool m_known;
    int m_back = 0; // periods from the last date to the redemption
    Date m_last;
};

// Why a first coupon date cannot be a bond's: the first of these that holds.
enum class FirstCouponFault {
    WithoutIssue,    // no issue date: where its interest begins is not known
    NotAfterIssue,   // on or before the issue date
    AfterRedemption, // after the redemption
    OffCalendar,     // not one of the coupon dates the redemption gives
};

// The checks on a first coupon date that the window and the batch make alike.
// `issue` is nothing without issue data; a `redemption` of nothing, or a
// frequency other than 1, 2 and 4, leaves out the checks that need it.
std::optional<FirstCouponFault> firstCouponFault(Date first, std::optional<Date> issue,
                                                 std::optional<Date> redemption,
                                                 std::int16_t periodicita);

inline CouponCalendar::Frequency CouponCalendar::frequencyOf(std::int16_t periodicita) {
    switch (periodicita) {
    case 1:
        return {1, 12, true};
    case 2:
        return {2, 6, true};
    default:
        return {4, 3, periodicita == 4};
    }
}

// The candidates fall strictly with every period, so instead of trying them
// one by one the count is worked out from the months in between: every
// candidate closer to the redemption than that lies in a later month than the
// day. This reaches any day however long the bond, where a fixed number of
// tries would give up on long bonds.
inline int CouponCalendar::periodsBack(Date redemption, int months, Date day) {
    if (redemption <= day)
        return 0;
    const int between = Date::monthsBetween(day, redemption);
    const int k = (between + months - 1) / months;
    return redemption.addMonths(-k * months) <= day ? k : k + 1;
}

inline CouponCalendar::CouponCalendar(Date redemption, std::int16_t periodicita, Date day)
    : m_redemption(redemption) {
    const Frequency frequency = frequencyOf(periodicita);
    m_perYear = frequency.perYear;
    m_months = frequency.months;
    m_known = frequency.known;
    if (!m_known)
        return;
    m_back = periodsBack(redemption, m_months, day);
    m_last = redemption.addMonths(-m_back * m_months);
}

inline Date CouponCalendar::periodStart(int q) const {
    if (q >= 0 || !m_known)
        return m_last.addMonths(q * m_months);
    return m_redemption.addMonths(-(m_back - q) * m_months);
}

// Annual coupons are counted by calendar years, the others by months: the
// whole periods in between and the one that ends them, none when the
// redemption comes first.
inline int CouponCalendar::couponsAfter() const {
    if (m_perYear == 1)
        return std::max(Date::yearsBetween(m_last.addYears(1), m_redemption) + 1, 0);
    const int between = Date::monthsBetween(m_last.addMonths(m_months), m_redemption);
    return between >= 0 ? between / m_months + 1 : 0;
}

} // namespace renditor
