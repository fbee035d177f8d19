#include "Date.h"

namespace renditor {

static_assert(Date().year() == 1899 && Date().month() == 12 && Date().day() == 30);
static_assert(Date::fromSerial(2).year() == 1900 && Date::fromSerial(2).day() == 1);
static_assert(Date::fromSerial(32).addMonths(1).serial() == 60); // 1900 is not a leap year

std::optional<Date> Date::fromYmd(int y, int m, int d) {
    if (y < MinYear || y > MaxYear || m < 1 || m > 12 || d < 1 ||
        static_cast<unsigned>(d) > lastDay(y, static_cast<unsigned>(m)))
        return std::nullopt;
    return Date(serialOf(y, static_cast<unsigned>(m), static_cast<unsigned>(d)));
}

} // namespace renditor
