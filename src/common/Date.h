#pragma once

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
// redemption never fails half-way.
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

    int year() const;
    int month() const;
    int day() const;

    Date addDays(std::int32_t days) const { return Date(m_serial + days); }
    Date addMonths(int months) const;
    Date addYears(int years) const { return addMonths(12 * years); }

    // Calendar days from `from` to `to` (negative when `to` comes first).
    static std::int32_t daysBetween(Date from, Date to) { return to.m_serial - from.m_serial; }
    // 12 times the difference of the years plus the difference of the months; days ignored.
    static int monthsBetween(Date from, Date to);
    // The difference of the calendar years.
    static int yearsBetween(Date from, Date to) { return to.year() - from.year(); }

    friend constexpr auto operator<=>(Date, Date) = default;
    friend constexpr bool operator==(Date, Date) = default;

private:
    constexpr explicit Date(std::int32_t serial) : m_serial(serial) {}
    std::int32_t m_serial = 0;
};

} // namespace renditor
