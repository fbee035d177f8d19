#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>

namespace renditor {

// A whole calendar day held as a serial number whose day 0 is 30 December 1899
// (the zero date, the value of a date never set). Month and year moves keep the
// day of the month and clamp it to the last day of the target month.
//
// Dates built from calendar fields are limited to the years 100 to 9999; the
// arithmetic itself is not, so a coupon calendar stepping back from an early
// redemption never fails half-way. It holds on the proleptic Gregorian calendar
// for the years -32767 to 32767, those of std::chrono::year, whose results it
// gives.
//
// The arithmetic is inline and costs a few dozen instructions a move, a step
// of MonthSteps about a dozen: a coupon calendar moves by months once a coupon.
class Date {
public:
    static constexpr int MinYear = 100;
    static constexpr int MaxYear = 9999;

    constexpr Date() = default;
    static constexpr Date fromSerial(std::int32_t serial) { return Date(serial); }

    // Empty when the fields do not name a real day between the years 100 and 9999.
    static std::optional<Date> fromYmd(int year, int month, int day);

    constexpr std::int32_t serial() const { return m_serial; }
    constexpr bool isZero() const { return m_serial == 0; }

    constexpr int year() const { return civil(m_serial).year; }
    constexpr int month() const { return static_cast<int>(civil(m_serial).month); }
    constexpr int day() const { return static_cast<int>(civil(m_serial).day); }

    constexpr Date addDays(std::int32_t days) const { return Date(m_serial + days); }
    constexpr Date addMonths(int months) const;
    constexpr Date addYears(int years) const { return addMonths(12 * years); }

    // Calendar days from `from` to `to` (negative when `to` comes first).
    static constexpr std::int32_t daysBetween(Date from, Date to) {
        return to.m_serial - from.m_serial;
    }
    // 12 times the difference of the years plus the difference of the months; days ignored.
    static constexpr int monthsBetween(Date from, Date to);
    // The difference of the calendar years.
    static constexpr int yearsBetween(Date from, Date to) { return to.year() - from.year(); }
    // The Gregorian calendar's rule: every fourth year, but not the centuries
    // that 400 does not divide.
    static constexpr bool isLeap(int year) {
        return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    }

    friend constexpr auto operator<=>(Date, Date) = default;
    friend constexpr bool operator==(Date, Date) = default;

    // The dates `months` months apart from a start, the k-th the one
    // start.addMonths(k * months) gives, each a few instructions: the start is
    // taken apart once, and the days before a year counted once a year.
    class MonthSteps {
    public:
        constexpr MonthSteps(Date start, int months);
        constexpr Date next();

    private:
        int m_year; // of the last date given, the start's at first
        unsigned m_month;
        unsigned m_day; // the start's
        int m_stepYears;
        unsigned m_stepMonths; // 0 to 11
        std::uint32_t m_shiftedYear;
        std::uint32_t m_daysBeforeYear; // of m_shiftedYear
    };

private:
    struct Civil {
        int year;
        unsigned month; // 1 to 12
        unsigned day;   // 1 to 31
    };
    static constexpr Civil civil(std::int32_t serial);
    static constexpr std::int32_t serialOf(int year, unsigned month, unsigned day);
    // serialOf in its two parts, so that month steps can keep the year's: the
    // shifted year a month falls in (January and February count with the year
    // before), and the serial from the days before that year.
    static constexpr std::uint32_t shiftedYearOf(int year, unsigned month);
    static constexpr std::int32_t serialAfter(std::uint32_t daysBeforeShiftedYear, unsigned month,
                                              unsigned day);
    // The two parts of a serial: the days before 1 March of a shifted year, and
    // the days from 1 March to the first of a month counted from March (3 to 14).
    static constexpr std::uint32_t daysBeforeYear(std::uint32_t shiftedYear);
    static constexpr std::uint32_t daysBeforeMonth(std::uint32_t month) {
        return (979 * month - 2919) / 32;
    }
    static constexpr unsigned lastDay(int year, unsigned month) {
        constexpr unsigned char length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return month == 2 && isLeap(year) ? 29 : length[month - 1];
    }
    // A day of the month kept, or the month's last when it has fewer days.
    static constexpr unsigned clampedDay(int year, unsigned month, unsigned day) {
        return day <= 28 ? day : std::min(day, lastDay(year, month));
    }

    constexpr explicit Date(std::int32_t serial) : m_serial(serial) {}
    std::int32_t m_serial = 0;
};

// The conversions are those of Neri and Schneider, "Euclidean affine functions
// and applications to calendar algorithms" (2021): the year is shifted so that
// every day of the range counts as positive, March is taken as the first month
// so that the leap day ends the year, and every division is by a constant. The
// shifts below are theirs for days from 1 January 1970, moved to this serial's
// day 0. Unsigned arithmetic throughout: outside the range the results are
// meaningless but defined.
namespace date_detail {
constexpr std::uint32_t YearShift = 1468000;
// Days from the shifted calendar's start (1 March of year -YearShift) to day 0.
constexpr std::uint32_t DayShift = 536895458u - 25569u;
} // namespace date_detail

constexpr Date::Civil Date::civil(std::int32_t serial) {
    using namespace date_detail;
    const std::uint32_t n1 = 4 * (static_cast<std::uint32_t>(serial) + DayShift) + 3;
    const std::uint32_t centuries = n1 / 146097;
    const std::uint32_t dayOfCentury = n1 % 146097 / 4;
    const std::uint64_t u2 = std::uint64_t{2939745} * (4 * dayOfCentury + 3);
    const std::uint32_t yearOfCentury = static_cast<std::uint32_t>(u2 >> 32);
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(u2) / 2939745 / 4;
    const std::uint32_t n3 = 2141 * dayOfYear + 197913;
    const std::uint32_t month = n3 >> 16; // 3 (March) to 14 (February)
    const std::uint32_t day = (n3 & 0xffff) / 2141 + 1;
    const bool januaryOrFebruary = dayOfYear >= 306;
    return {static_cast<int>(100 * centuries + yearOfCentury + januaryOrFebruary - YearShift),
            januaryOrFebruary ? month - 12 : month, day};
}

constexpr std::uint32_t Date::daysBeforeYear(std::uint32_t shiftedYear) {
    const std::uint32_t century = shiftedYear / 100;
    return 1461 * shiftedYear / 4 - century + century / 4;
}

constexpr std::uint32_t Date::shiftedYearOf(int year, unsigned month) {
    return static_cast<std::uint32_t>(year) + date_detail::YearShift - (month < 3);
}

constexpr std::int32_t Date::serialAfter(std::uint32_t daysBeforeShiftedYear, unsigned month,
                                         unsigned day) {
    const std::uint32_t m = month < 3 ? month + 12 : month;
    return static_cast<std::int32_t>(daysBeforeShiftedYear + daysBeforeMonth(m) + (day - 1) -
                                     date_detail::DayShift);
}

constexpr std::int32_t Date::serialOf(int year, unsigned month, unsigned day) {
    return serialAfter(daysBeforeYear(shiftedYearOf(year, month)), month, day);
}

constexpr Date Date::addMonths(int months) const {
    const Civil from = civil(m_serial);
    // Months from January of the year, floored into years and months.
    const std::int64_t index = std::int64_t{from.month} - 1 + months;
    const std::int64_t years = (index >= 0 ? index : index - 11) / 12;
    const int year = from.year + static_cast<int>(years);
    const unsigned month = static_cast<unsigned>(index - 12 * years) + 1;
    return Date(serialOf(year, month, clampedDay(year, month, from.day)));
}

constexpr Date::MonthSteps::MonthSteps(Date start, int months)
    : m_stepYears(months >= 0 ? months / 12 : (months - 11) / 12),
      m_stepMonths(static_cast<unsigned>(months - 12 * m_stepYears)) {
    const Civil from = civil(start.m_serial);
    m_year = from.year;
    m_month = from.month;
    m_day = from.day;
    m_shiftedYear = static_cast<std::uint32_t>(m_year) + date_detail::YearShift;
    m_daysBeforeYear = daysBeforeYear(m_shiftedYear);
}

// As serialOf, the year's part kept from the last date when it is the same.
constexpr Date Date::MonthSteps::next() {
    m_year += m_stepYears;
    m_month += m_stepMonths;
    if (m_month > 12) {
        m_month -= 12;
        ++m_year;
    }
    const std::uint32_t y = shiftedYearOf(m_year, m_month);
    if (y != m_shiftedYear) {
        m_shiftedYear = y;
        m_daysBeforeYear = daysBeforeYear(y);
    }
    return Date(serialAfter(m_daysBeforeYear, m_month, clampedDay(m_year, m_month, m_day)));
}

constexpr int Date::monthsBetween(Date from, Date to) {
    const Civil a = civil(from.m_serial);
    const Civil b = civil(to.m_serial);
    return 12 * (b.year - a.year) + (static_cast<int>(b.month) - static_cast<int>(a.month));
}

} // namespace renditor
