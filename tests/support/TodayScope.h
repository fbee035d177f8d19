#pragma once

#include "platform/Clock.h"

// Fixes the program's today for the life of a test, so that what a test
// expects and what the code computes fall on the same day even across midnight.
class TodayScope {
public:
    explicit TodayScope(renditor::Date day) { renditor::Clock::setToday(day); }
    ~TodayScope() { renditor::Clock::reset(); }
    TodayScope(const TodayScope&) = delete;
    TodayScope& operator=(const TodayScope&) = delete;
};
