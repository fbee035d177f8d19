#pragma once

#include "common/Date.h"

namespace renditor {

// The one place the program asks for today's date. It reads the system clock;
// a test sets the day instead, so that a test and the code it checks never
// see two different days when a run crosses midnight.
class Clock {
public:
    static Date today();

    // Every later today(), on any thread, answers `day` until reset().
    static void setToday(Date day);
    static void reset();
};

// Shorthand for Clock::today(), the form the callers read best.
inline Date today() {
    return Clock::today();
}

} // namespace renditor
