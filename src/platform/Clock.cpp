#include "platform/Clock.h"

#include "platform/LocaleText.h"

#include <QDate>
#include <atomic>
#include <cstdint>
#include <limits>

namespace renditor {

namespace {

// No day set: the system clock answers. Atomic, as the batch's workers ask
// for today while a test thread may set it.
constexpr std::int32_t SystemClock = std::numeric_limits<std::int32_t>::min();
std::atomic<std::int32_t> setDay{SystemClock};

} // namespace

Date Clock::today() {
    const std::int32_t day = setDay.load(std::memory_order_relaxed);
    return day == SystemClock ? fromQDate(QDate::currentDate()) : Date::fromSerial(day);
}

void Clock::setToday(Date day) {
    setDay.store(day.serial(), std::memory_order_relaxed);
}

void Clock::reset() {
    setDay.store(SystemClock, std::memory_order_relaxed);
}

} // namespace renditor
