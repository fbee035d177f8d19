#include "CouponCalendar.h"

#include <algorithm>

namespace renditor {

namespace {

struct Frequency {
    int perYear;
    int months;
    bool known;
};

Frequency frequencyOf(std::int16_t periodicita) {
    switch (periodicita) {
    case 1:
        return {1, 12, true};
    case 2:
        return {2, 6, true};
    default:
        return {4, 3, periodicita == 4};
    }
}

} // namespace

// The candidates fall strictly with every period, so instead of trying them
// one by one the count is worked out from the months in between: every
// candidate closer to the redemption than that lies in a later month than the
// day. This reaches any day however long the bond, where a fixed number of
// tries would give up on long bonds.
int CouponCalendar::periodsBack(Date redemption, int months, Date day) {
    if (redemption <= day)
        return 0;
    const int between = Date::monthsBetween(day, redemption);
    const int k = (between + months - 1) / months;
    return redemption.addMonths(-k * months) <= day ? k : k + 1;
}

CouponCalendar::CouponCalendar(Date redemption, std::int16_t periodicita, Date day)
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

Date CouponCalendar::periodStart(int q) const {
    if (q >= 0 || !m_known)
        return m_last.addMonths(q * m_months);
    return m_redemption.addMonths(-(m_back - q) * m_months);
}

// Annual coupons are counted by calendar years, the others by months: the
// whole periods in between and the one that ends them, none when the
// redemption comes first.
int CouponCalendar::couponsAfter() const {
    if (m_perYear == 1)
        return std::max(Date::yearsBetween(m_last.addYears(1), m_redemption) + 1, 0);
    const int between = Date::monthsBetween(m_last.addMonths(m_months), m_redemption);
    return between >= 0 ? between / m_months + 1 : 0;
}

int CouponCalendar::periodOf(Date date) const {
    if (!m_known)
        return 0;
    return m_back - periodsBack(m_redemption, m_months, date);
}

double CouponCalendar::accrue(double perPeriod, Date from, Date to) const {
    double sum = 0.0;
    if (!(from < to))
        return sum;
    int q = periodOf(from);
    Date start = periodStart(q);
    for (;;) {
        const Date end = periodStart(q + 1);
        const Date a = std::max(from, start);
        const Date b = std::min(to, end);
        if (a < b)
            sum += perPeriod * Date::daysBetween(a, b) / Date::daysBetween(start, end);
        if (end >= to)
            return sum;
        start = end;
        ++q;
    }
}

bool CouponCalendar::holds(Date date, Date redemption, std::int16_t periodicita) {
    const Frequency frequency = frequencyOf(periodicita);
    if (!frequency.known || date > redemption)
        return false;
    const int k = periodsBack(redemption, frequency.months, date);
    return redemption.addMonths(-k * frequency.months) == date;
}

std::optional<FirstCouponFault> firstCouponFault(Date first, std::optional<Date> issue,
                                                 std::optional<Date> redemption,
                                                 std::int16_t periodicita) {
    if (!issue)
        return FirstCouponFault::WithoutIssue;
    if (first <= *issue)
        return FirstCouponFault::NotAfterIssue;
    if (!redemption)
        return std::nullopt;
    if (first > *redemption)
        return FirstCouponFault::AfterRedemption;
    if (frequencyOf(periodicita).known && !CouponCalendar::holds(first, *redemption, periodicita))
        return FirstCouponFault::OffCalendar;
    return std::nullopt;
}

} // namespace renditor
