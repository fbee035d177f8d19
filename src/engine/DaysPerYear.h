#pragma once

namespace renditor {

// The engine's year: a time is the days from the trade date over 365
// (actual/365 fixed), for the yields, the durations and the portfolio alike,
// and the stamp duty charges a 365th of its yearly rate a day.
inline constexpr double DaysPerYear = 365.0;

} // namespace renditor
