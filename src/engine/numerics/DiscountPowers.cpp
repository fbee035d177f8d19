#include "DiscountPowers.h"

#include "engine/numerics/FourLaneExp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace renditor {

namespace {

#if RENDITOR_FOUR_AT_A_TIME

using namespace four_lanes;

__attribute__((target("avx2,fma"))) void powersFourAtATime(std::span<const double> times, double u,
                                                           std::span<double> powers) {
    std::size_t j = 0;
    for (; j + 4 <= times.size(); j += 4) {
        const __m256d x = _mm256_mul_pd(_mm256_loadu_pd(times.data() + j), _mm256_set1_pd(u));
        if (onMainPath(x))
            _mm256_storeu_pd(powers.data() + j, expFour(x));
        else
            for (std::size_t k = j; k < j + 4; ++k)
                powers[k] = std::exp(times[k] * u);
    }
    if (j < times.size()) {
        const std::size_t count = times.size() - j;
        const __m256d x = _mm256_mul_pd(lastBlock(times.data() + j, count), _mm256_set1_pd(u));
        alignas(32) double block[4];
        if (onMainPath(x))
            _mm256_store_pd(block, expFour(x));
        else
            for (std::size_t k = 0; k < count; ++k)
                block[k] = std::exp(times[j + k] * u);
        std::copy_n(block, count, powers.data() + j);
    }
}

// Every table entry, both signs, the ends of the main path and the tiny
// arguments: a library whose exp differs anywhere differs on some of these.
bool agreesWithLibrary(double (*libraryExp)(double)) {
    std::array<double, 4096> times;
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (std::size_t i = 0; i < times.size(); ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) * 0x1p-53; // [0, 1)
        const double magnitude = i % 4 == 3 ? std::ldexp(unit, -50) : unit * 511.9;
        times[i] = i % 2 ? -magnitude : magnitude;
    }
    std::array<double, 4096> powers;
    powersFourAtATime(times, 1.0, powers);
    for (std::size_t i = 0; i < times.size(); ++i)
        if (std::bit_cast<std::uint64_t>(powers[i]) !=
            std::bit_cast<std::uint64_t>(libraryExp(times[i])))
            return false;
    return true;
}

#endif

// The library's exp, called where the compiler cannot work it out itself.
double (*volatile libraryExp)(double) = ::exp;

PowersPath findPath() {
#if RENDITOR_FOUR_AT_A_TIME
    const bool fourLanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    const bool fourLanes = false;
#endif
    return choosePowersPath(std::getenv("RENDITOR_POWERS"), fourLanes, libraryExp);
}

#if RENDITOR_FOUR_AT_A_TIME
bool fourAtATime() {
    static const bool inUse = powersPath() == PowersPath::FourLanes;
    return inUse;
}
#endif

} // namespace

PowersPath powersPath() {
    static const PowersPath path = findPath();
    return path;
}

PowersPath choosePowersPath(const char* asked, bool fourLanes,
                            [[maybe_unused]] double (*libraryExp)(double)) {
    if (asked && std::string_view(asked) == "library")
        return PowersPath::LibraryAsked;
#if RENDITOR_FOUR_AT_A_TIME
    if (!fourLanes)
        return PowersPath::LibraryNoFourLanes;
    return agreesWithLibrary(libraryExp) ? PowersPath::FourLanes : PowersPath::LibraryDisagrees;
#else
    (void)fourLanes;
    return PowersPath::LibraryNoFourLanes;
#endif
}

void discountPowers(std::span<const double> times, double u, std::span<double> powers) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourAtATime()) {
        powersFourAtATime(times, u, powers);
        return;
    }
#endif
    for (std::size_t j = 0; j < times.size(); ++j)
        powers[j] = std::exp(times[j] * u);
}

} // namespace renditor
