#include "CouponCalendar.h"

namespace renditor {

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
    const bool calendar = periodicita == 1 || periodicita == 2 || periodicita == 4;
    if (calendar && !CouponCalendar::holds(first, *redemption, periodicita))
        return FirstCouponFault::OffCalendar;
    return std::nullopt;
}

} // namespace renditor
