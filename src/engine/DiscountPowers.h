#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace renditor {

// powers[j] = std::exp(times[j] * u) for every j, bit for bit what the C
// library gives. A yield search spends most of its time here (one exp per flow
// and per Newton step), so on processors with AVX2 and FMA the powers are
// worked out four at a time with the C library's own exp algorithm and
// constants, which then gives the very same doubles. That is checked once per
// process against the library's exp; should they ever differ (another library,
// another processor), every power comes from std::exp.
void discountPowers(std::span<const double> times, double u, std::span<double> powers);

// Whether discountPowers works four at a time in this process.
bool discountPowersVectorised();

// Calls body(j, exp(times[j] * u)) for j = first, first + 1, ... in that order,
// through a small buffer, so that sums over the flows keep the order of a
// plain loop.
template <typename Body>
void forEachDiscountPower(std::span<const double> times, double u, std::size_t first, Body body) {
    constexpr std::size_t Chunk = 64;
    std::array<double, Chunk> powers;
    for (std::size_t start = first; start < times.size(); start += Chunk) {
        const std::size_t count = std::min(Chunk, times.size() - start);
        discountPowers(times.subspan(start, count), u, std::span(powers).first(count));
        for (std::size_t i = 0; i < count; ++i)
            body(start + i, powers[i]);
    }
}

} // namespace renditor
