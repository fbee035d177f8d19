#include "DiscountedSums.h"

#include "engine/numerics/DiscountPowers.h"
#include "engine/numerics/FourLaneExp.h"

#include <algorithm>
#include <cmath>

namespace renditor {

namespace {

#if RENDITOR_FOUR_AT_A_TIME
using namespace four_lanes;
#endif

DiscountedSums sumsOneAtATime(std::span<const double> times, std::span<const double> flows,
                              double u) {
    DiscountedSums sums{0.0, 0.0, std::fabs(flows[0])};
    for (std::size_t j = 1; j < flows.size(); ++j) {
        const double power = std::exp(times[j] * u);
        const double term = flows[j] * power;
        sums.value += term;
        sums.slope += times[j] * flows[j] * power;
        sums.magnitude += std::fabs(term);
    }
    return sums;
}

Moments momentsOneAtATime(std::span<const double> times, std::span<const double> flows, double u) {
    Moments sums;
    for (std::size_t j = 1; j < flows.size(); ++j) {
        const double power = std::exp(times[j] * u);
        const double weighted = times[j] * flows[j];
        sums.value += flows[j] * power;
        sums.slope += weighted * power;
        sums.curvature += times[j] * weighted * power;
    }
    return sums;
}

#if RENDITOR_FOUR_AT_A_TIME

// Which third sum a leg's sums carry besides the value and the slope.
enum class Third { None, Magnitude, Curvature };

// A leg's value and slope side by side in one register, and its magnitude or
// its curvature where it is wanted (only the bracket's check reads the
// magnitude, only the durations the curvature). The products of four flows are
// worked out in one go, (t f) p and (t (t f)) p as a plain loop groups them,
// and added flow after flow, so each sum keeps its order.
template <Third Extra> struct PackedSums {
    static constexpr bool WithMagnitude = Extra == Third::Magnitude;
    static constexpr bool WithCurvature = Extra == Third::Curvature;
    __m128d valueSlope = _mm_setzero_pd();
    double third = 0.0; // the magnitude or the curvature

    // The terms of the first `count` flows of a block whose powers are `powers`.
    __attribute__((target("avx2,fma"), always_inline)) void
    addBlock(const double* t, const double* f, __m256d powers, std::size_t count) {
        const __m256d fv = _mm256_loadu_pd(f);
        const __m256d tv = _mm256_loadu_pd(t);
        const __m256d terms = _mm256_mul_pd(fv, powers);
        const __m256d weighted = _mm256_mul_pd(tv, fv);
        const __m256d slopes = _mm256_mul_pd(weighted, powers);
        const __m256d even = _mm256_unpacklo_pd(terms, slopes); // flows 0 and 2
        const __m256d odd = _mm256_unpackhi_pd(terms, slopes);  // flows 1 and 3
        valueSlope = _mm_add_pd(valueSlope, _mm256_castpd256_pd128(even));
        if (count > 1)
            valueSlope = _mm_add_pd(valueSlope, _mm256_castpd256_pd128(odd));
        if (count > 2)
            valueSlope = _mm_add_pd(valueSlope, _mm256_extractf128_pd(even, 1));
        if (count > 3)
            valueSlope = _mm_add_pd(valueSlope, _mm256_extractf128_pd(odd, 1));
        if constexpr (Extra != Third::None) {
            alignas(32) double parts[4];
            if constexpr (WithMagnitude)
                _mm256_store_pd(parts, _mm256_andnot_pd(_mm256_set1_pd(-0.0), terms));
            else
                _mm256_store_pd(parts, _mm256_mul_pd(_mm256_mul_pd(tv, weighted), powers));
            for (std::size_t k = 0; k < count; ++k)
                third += parts[k];
        }
    }
    __attribute__((target("avx2,fma"), always_inline)) void add(double t, double f, double power) {
        const double term = f * power;
        const double weighted = t * f;
        valueSlope = _mm_add_pd(valueSlope, _mm_set_pd(weighted * power, term));
        if constexpr (WithMagnitude)
            third += std::fabs(term);
        if constexpr (WithCurvature)
            third += t * weighted * power;
    }
    __attribute__((target("avx2,fma"), always_inline)) double value() const {
        return _mm_cvtsd_f64(valueSlope);
    }
    __attribute__((target("avx2,fma"), always_inline)) double slope() const {
        return _mm_cvtsd_f64(_mm_unpackhi_pd(valueSlope, valueSlope));
    }
    __attribute__((target("avx2,fma"), always_inline)) auto sums() const {
        if constexpr (WithMagnitude)
            return DiscountedSums{{value(), slope()}, third};
        else if constexpr (WithCurvature)
            return Moments{{value(), slope()}, third};
        else
            return ValueAndSlope{value(), slope()};
    }
};

// Four flows of a leg at x = t u, or the last one to three when count < 4
// (their lanes padded).
template <Third Extra>
__attribute__((target("avx2,fma"), always_inline)) inline void
addPacked(PackedSums<Extra>& sums, const double* t, const double* f, std::size_t count, double u) {
    const __m256d x =
        _mm256_mul_pd(count == 4 ? _mm256_loadu_pd(t) : lastBlock(t, count), _mm256_set1_pd(u));
    if (onMainPath(x)) {
        if (count == 4) {
            sums.addBlock(t, f, expFour(x), 4);
            return;
        }
        // Padded like the times, so that the spare lanes read nothing past the end.
        alignas(32) double flows[4];
        for (std::size_t k = 0; k < 4; ++k)
            flows[k] = f[std::min(k, count - 1)];
        alignas(32) double times[4];
        _mm256_store_pd(times, lastBlock(t, count));
        sums.addBlock(times, flows, expFour(x), count);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        sums.add(t[k], f[k], std::exp(t[k] * u));
}

// The same sums in the same order as a plain loop.
template <Third Extra>
__attribute__((target("avx2,fma"))) auto sumsFourAtATime(std::span<const double> times,
                                                         std::span<const double> flows, double u) {
    PackedSums<Extra> sums;
    if constexpr (Extra == Third::Magnitude)
        sums.third = std::fabs(flows[0]);
    const double* t = times.data();
    const double* f = flows.data();
    std::size_t j = 1;
    for (; j + 4 <= flows.size(); j += 4)
        addPacked(sums, t + j, f + j, 4, u);
    if (j < flows.size())
        addPacked(sums, t + j, f + j, flows.size() - j, u);
    return sums.sums();
}

// Two legs block by block: each leg's sums are those it would get alone, but
// while one leg's additions wait on each other the other's go on.
__attribute__((target("avx2,fma"))) std::pair<ValueAndSlope, ValueAndSlope>
sumsOfTwoFourAtATime(std::span<const double> times, std::span<const double> first, double u,
                     std::span<const double> second, double v) {
    PackedSums<Third::None> a;
    PackedSums<Third::None> b;
    const double* t = times.data();
    std::size_t j = 1;
    for (; j + 4 <= times.size(); j += 4) {
        addPacked(a, t + j, first.data() + j, 4, u);
        addPacked(b, t + j, second.data() + j, 4, v);
    }
    if (j < times.size()) {
        addPacked(a, t + j, first.data() + j, times.size() - j, u);
        addPacked(b, t + j, second.data() + j, times.size() - j, v);
    }
    return {a.sums(), b.sums()};
}

#endif

bool fourLanes() {
    static const bool inUse = powersPath() == PowersPath::FourLanes;
    return inUse;
}

} // namespace

DiscountedSums discountedSums(std::span<const double> times, std::span<const double> flows,
                              double u) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourLanes())
        return sumsFourAtATime<Third::Magnitude>(times, flows, u);
#endif
    return sumsOneAtATime(times, flows, u);
}

ValueAndSlope discountedValueAndSlope(std::span<const double> times, std::span<const double> flows,
                                      double u) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourLanes())
        return sumsFourAtATime<Third::None>(times, flows, u);
#endif
    return sumsOneAtATime(times, flows, u);
}

Moments discountedMoments(std::span<const double> times, std::span<const double> flows, double u) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourLanes())
        return sumsFourAtATime<Third::Curvature>(times, flows, u);
#endif
    return momentsOneAtATime(times, flows, u);
}

std::pair<ValueAndSlope, ValueAndSlope> discountedSumsOfTwo(std::span<const double> times,
                                                            std::span<const double> first, double u,
                                                            std::span<const double> second,
                                                            double v) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourLanes())
        return sumsOfTwoFourAtATime(times, first, u, second, v);
#endif
    return {sumsOneAtATime(times, first, u), sumsOneAtATime(times, second, v)};
}

} // namespace renditor
