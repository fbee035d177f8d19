#include "Date.h"

#include <algorithm>
#include <chrono>

namespace renditor {

namespace {

namespace ch = std::chrono;

// Days from 30 December 1899 to the Unix epoch of std::chrono's calendar.
constexpr std::int32_t EpochOffset = 25569;

constexpr ch::year_month_day toYmd(std::int32_t serial) {
    return ch::year_month_day{ch::sys_days{ch::days{serial - EpochOffset}}};
}

constexpr std::int32_t toSerial(const ch::year_month_day& ymd) {
    return static_cast<std::int32_t>(ch::sys_days{ymd}.time_since_epoch().count()) + EpochOffset;
}

static_assert(toSerial(ch::year_month_day{ch::year{1899}, ch::month{12}, ch::day{30}}) == 0);
static_assert(toSerial(ch::year_month_day{ch::year{1900}, ch::month{1}, ch::day{1}}) == 2);

int yearOf(const ch::year_month_day& ymd) {
    return static_cast<int>(ymd.year());
}
int monthOf(const ch::year_month_day& ymd) {
    return static_cast<int>(static_cast<unsigned>(ymd.month()));
}

} // namespace

std::optional<Date> Date::fromYmd(int y, int m, int d) {
    if (y < MinYear || y > MaxYear || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    const ch::year_month_day ymd{ch::year{y}, ch::month{static_cast<unsigned>(m)},
                                 ch::day{static_cast<unsigned>(d)}};
    if (!ymd.ok())
        return std::nullopt;
    return Date(toSerial(ymd));
}

int Date::year() const {
    return yearOf(toYmd(m_serial));
}
int Date::month() const {
    return monthOf(toYmd(m_serial));
}
int Date::day() const {
    return static_cast<int>(static_cast<unsigned>(toYmd(m_serial).day()));
}

Date Date::addMonths(int count) const {
    const ch::year_month_day ymd = toYmd(m_serial);
    const ch::year_month target = ch::year_month{ymd.year(), ymd.month()} + ch::months{count};
    const ch::day last =
        ch::year_month_day_last{target.year(), ch::month_day_last{target.month()}}.day();
    return Date(
        toSerial(ch::year_month_day{target.year(), target.month(), std::min(ymd.day(), last)}));
}

int Date::monthsBetween(Date from, Date to) {
    const ch::year_month_day a = toYmd(from.m_serial);
    const ch::year_month_day b = toYmd(to.m_serial);
    return 12 * (yearOf(b) - yearOf(a)) + (monthOf(b) - monthOf(a));
}

} // namespace renditor
