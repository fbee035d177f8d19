#include "DiscountPowers.h"

#include "engine/FourLaneExp.h"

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
            _mm256_storeu_pd(powers.data() + j, expFour(x, x));
        else
            for (std::size_t k = j; k < j + 4; ++k)
                powers[k] = std::exp(times[k] * u);
    }
    if (j < times.size()) {
        const std::size_t count = times.size() - j;
        const __m256d x = _mm256_mul_pd(lastBlock(times.data() + j, count), _mm256_set1_pd(u));
        alignas(32) double block[4];
        if (onMainPath(x))
            _mm256_store_pd(block, expFour(x, x));
        else
            for (std::size_t k = 0; k < count; ++k)
                block[k] = std::exp(times[j + k] * u);
        std::copy_n(block, count, powers.data() + j);
    }
}

// pow(x, y) = exp(y log x) with log x in two parts (hi + lo, about 2^-68
// apart): x = 2^k z, log x = k ln2 + log c + log1p(z/c - 1) with c from a table
// of 128 slices of z and log1p by a polynomial of degree 8. The constants are
// the library's to the bit.
constexpr double Ln2Hi = std::bit_cast<double>(0x3fe62e42fefa3800ULL);
constexpr double Ln2Lo = std::bit_cast<double>(0x3d2ef35793c76730ULL);
constexpr double A0 = std::bit_cast<double>(0xbfe0000000000000ULL);
constexpr double A1 = std::bit_cast<double>(0xbfe5555555555560ULL);
constexpr double A2 = std::bit_cast<double>(0x3fe0000000000006ULL);
constexpr double A3 = std::bit_cast<double>(0x3fe999999959554eULL);
constexpr double A4 = std::bit_cast<double>(0xbfe555555529a47aULL);
constexpr double A5 = std::bit_cast<double>(0xbff2495b9b4845e9ULL);
constexpr double A6 = std::bit_cast<double>(0x3ff0002b8b263fc3ULL);
constexpr std::uint64_t LogOffset = 0x3fe6955500000000ULL;

// Bits of 1/c, of log c rounded to a multiple of 2^-43 and of the rest of
// log c; tools/power_tables.py log prints it.
struct LogSlice {
    std::uint64_t inverse;
    std::uint64_t logc;
    std::uint64_t logctail;
};
constexpr LogSlice LogTable[128] = {
    {0x3ff6a00000000000, 0xbfd62c82f2b9c800, 0x3cfab42428375680},
    {0x3ff6800000000000, 0xbfd5d1bdbf580800, 0xbd1ca508d8e0f720},
    {0x3ff6600000000000, 0xbfd5767717455800, 0xbd2362a4d5b6506d},
    {0x3ff6400000000000, 0xbfd51aad872df800, 0xbce684e49eb067d5},
    {0x3ff6200000000000, 0xbfd4be5f95777800, 0xbd041b6993293ee0},
    {0x3ff6000000000000, 0xbfd4618bc21c6000, 0x3d13d82f484c84cc},
    {0x3ff5e00000000000, 0xbfd404308686a800, 0x3cdc42f3ed820b3a},
    {0x3ff5c00000000000, 0xbfd3a64c55694800, 0x3d20b1c686519460},
    {0x3ff5a00000000000, 0xbfd347dd9a988000, 0x3d25594dd4c58092},
    {0x3ff5800000000000, 0xbfd2e8e2bae12000, 0x3d267b1e99b72bd8},
    {0x3ff5600000000000, 0xbfd2895a13de8800, 0x3d15ca14b6cfb03f},
    {0x3ff5600000000000, 0xbfd2895a13de8800, 0x3d15ca14b6cfb03f},
    {0x3ff5400000000000, 0xbfd22941fbcf7800, 0xbd165a242853da76},
    {0x3ff5200000000000, 0xbfd1c898c1699800, 0xbd1fafbc68e75404},
    {0x3ff5000000000000, 0xbfd1675cababa800, 0x3d1f1fc63382a8f0},
    {0x3ff4e00000000000, 0xbfd1058bf9ae4800, 0xbd26a8c4fd055a66},
    {0x3ff4c00000000000, 0xbfd0a324e2739000, 0xbd0c6bee7ef4030e},
    {0x3ff4a00000000000, 0xbfd0402594b4d000, 0xbcf036b89ef42d7f},
    {0x3ff4a00000000000, 0xbfd0402594b4d000, 0xbcf036b89ef42d7f},
    {0x3ff4800000000000, 0xbfcfb9186d5e4000, 0x3d0d572aab993c87},
    {0x3ff4600000000000, 0xbfcef0adcbdc6000, 0x3d2b26b79c86af24},
    {0x3ff4400000000000, 0xbfce27076e2af000, 0xbd172f4f543fff10},
    {0x3ff4200000000000, 0xbfcd5c216b4fc000, 0x3d21ba91bbca681b},
    {0x3ff4000000000000, 0xbfcc8ff7c79aa000, 0x3d27794f689f8434},
    {0x3ff4000000000000, 0xbfcc8ff7c79aa000, 0x3d27794f689f8434},
    {0x3ff3e00000000000, 0xbfcbc286742d9000, 0x3d194eb0318bb78f},
    {0x3ff3c00000000000, 0xbfcaf3c94e80c000, 0x3cba4e633fcd9066},
    {0x3ff3a00000000000, 0xbfca23bc1fe2b000, 0xbd258c64dc46c1ea},
    {0x3ff3a00000000000, 0xbfca23bc1fe2b000, 0xbd258c64dc46c1ea},
    {0x3ff3800000000000, 0xbfc9525a9cf45000, 0xbd2ad1d904c1d4e3},
    {0x3ff3600000000000, 0xbfc87fa06520d000, 0x3d2bbdbf7fdbfa09},
    {0x3ff3400000000000, 0xbfc7ab890210e000, 0x3d2bdb9072534a58},
    {0x3ff3400000000000, 0xbfc7ab890210e000, 0x3d2bdb9072534a58},
    {0x3ff3200000000000, 0xbfc6d60fe719d000, 0xbd10e46aa3b2e266},
    {0x3ff3000000000000, 0xbfc5ff3070a79000, 0xbd1e9e439f105039},
    {0x3ff3000000000000, 0xbfc5ff3070a79000, 0xbd1e9e439f105039},
    {0x3ff2e00000000000, 0xbfc526e5e3a1b000, 0xbd20de8b90075b8f},
    {0x3ff2c00000000000, 0xbfc44d2b6ccb8000, 0x3d170cc16135783c},
    {0x3ff2c00000000000, 0xbfc44d2b6ccb8000, 0x3d170cc16135783c},
    {0x3ff2a00000000000, 0xbfc371fc201e9000, 0x3cf178864d27543a},
    {0x3ff2800000000000, 0xbfc29552f81ff000, 0xbd248d301771c408},
    {0x3ff2600000000000, 0xbfc1b72ad52f6000, 0xbd2e80a41811a396},
    {0x3ff2600000000000, 0xbfc1b72ad52f6000, 0xbd2e80a41811a396},
    {0x3ff2400000000000, 0xbfc0d77e7cd09000, 0x3d0a699688e85bf4},
    {0x3ff2400000000000, 0xbfc0d77e7cd09000, 0x3d0a699688e85bf4},
    {0x3ff2200000000000, 0xbfbfec9131dbe000, 0xbd2575545ca333f2},
    {0x3ff2000000000000, 0xbfbe27076e2b0000, 0x3d2a342c2af0003c},
    {0x3ff2000000000000, 0xbfbe27076e2b0000, 0x3d2a342c2af0003c},
    {0x3ff1e00000000000, 0xbfbc5e548f5bc000, 0xbd1d0c57585fbe06},
    {0x3ff1c00000000000, 0xbfba926d3a4ae000, 0x3d253935e85baac8},
    {0x3ff1c00000000000, 0xbfba926d3a4ae000, 0x3d253935e85baac8},
    {0x3ff1a00000000000, 0xbfb8c345d631a000, 0x3d137c294d2f5668},
    {0x3ff1a00000000000, 0xbfb8c345d631a000, 0x3d137c294d2f5668},
    {0x3ff1800000000000, 0xbfb6f0d28ae56000, 0xbd269737c93373da},
    {0x3ff1600000000000, 0xbfb51b073f062000, 0x3d1f025b61c65e57},
    {0x3ff1600000000000, 0xbfb51b073f062000, 0x3d1f025b61c65e57},
    {0x3ff1400000000000, 0xbfb341d7961be000, 0x3d2c5edaccf913df},
    {0x3ff1400000000000, 0xbfb341d7961be000, 0x3d2c5edaccf913df},
    {0x3ff1200000000000, 0xbfb16536eea38000, 0x3d147c5e768fa309},
    {0x3ff1000000000000, 0xbfaf0a30c0118000, 0x3d2d599e83368e91},
    {0x3ff1000000000000, 0xbfaf0a30c0118000, 0x3d2d599e83368e91},
    {0x3ff0e00000000000, 0xbfab42dd71198000, 0x3d1c827ae5d6704c},
    {0x3ff0e00000000000, 0xbfab42dd71198000, 0x3d1c827ae5d6704c},
    {0x3ff0c00000000000, 0xbfa77458f632c000, 0xbd2cfc4634f2a1ee},
    {0x3ff0c00000000000, 0xbfa77458f632c000, 0xbd2cfc4634f2a1ee},
    {0x3ff0a00000000000, 0xbfa39e87b9fec000, 0x3cf502b7f526feaa},
    {0x3ff0a00000000000, 0xbfa39e87b9fec000, 0x3cf502b7f526feaa},
    {0x3ff0800000000000, 0xbf9f829b0e780000, 0xbd2980267c7e09e4},
    {0x3ff0800000000000, 0xbf9f829b0e780000, 0xbd2980267c7e09e4},
    {0x3ff0600000000000, 0xbf97b91b07d58000, 0xbd288d5493faa639},
    {0x3ff0400000000000, 0xbf8fc0a8b0fc0000, 0xbcdf1e7cf6d3a69c},
    {0x3ff0400000000000, 0xbf8fc0a8b0fc0000, 0xbcdf1e7cf6d3a69c},
    {0x3ff0200000000000, 0xbf7fe02a6b100000, 0xbd19e23f0dda40e4},
    {0x3ff0200000000000, 0xbf7fe02a6b100000, 0xbd19e23f0dda40e4},
    {0x3ff0000000000000, 0x0000000000000000, 0x0000000000000000},
    {0x3ff0000000000000, 0x0000000000000000, 0x0000000000000000},
    {0x3fefc00000000000, 0x3f80101575890000, 0xbd10c76b999d2be8},
    {0x3fef800000000000, 0x3f90205658938000, 0xbd23dc5b06e2f7d2},
    {0x3fef400000000000, 0x3f98492528c90000, 0xbd2aa0ba325a0c34},
    {0x3fef000000000000, 0x3fa0415d89e74000, 0x3d0111c05cf1d753},
    {0x3feec00000000000, 0x3fa466aed42e0000, 0xbd2c167375bdfd28},
    {0x3fee800000000000, 0x3fa894aa149fc000, 0xbd197995d05a267d},
    {0x3fee400000000000, 0x3faccb73cdddc000, 0xbd1a68f247d82807},
    {0x3fee200000000000, 0x3faeea31c006c000, 0xbd0e113e4fc93b7b},
    {0x3fede00000000000, 0x3fb1973bd1466000, 0xbd25325d560d9e9b},
    {0x3feda00000000000, 0x3fb3bdf5a7d1e000, 0x3d2cc85ea5db4ed7},
    {0x3fed600000000000, 0x3fb5e95a4d97a000, 0xbd2c69063c5d1d1e},
    {0x3fed400000000000, 0x3fb700d30aeac000, 0x3cec1e8da99ded32},
    {0x3fed000000000000, 0x3fb9335e5d594000, 0x3d23115c3abd47da},
    {0x3fecc00000000000, 0x3fbb6ac88dad6000, 0xbd1390802bf768e5},
    {0x3feca00000000000, 0x3fbc885801bc4000, 0x3d2646d1c65aacd3},
    {0x3fec600000000000, 0x3fbec739830a2000, 0xbd2dc068afe645e0},
    {0x3fec400000000000, 0x3fbfe89139dbe000, 0xbd2534d64fa10afd},
    {0x3fec000000000000, 0x3fc1178e8227e000, 0x3d21ef78ce2d07f2},
    {0x3febe00000000000, 0x3fc1aa2b7e23f000, 0x3d2ca78e44389934},
    {0x3feba00000000000, 0x3fc2d1610c868000, 0x3d039d6ccb81b4a1},
    {0x3feb800000000000, 0x3fc365fcb0159000, 0x3cc62fa8234b7289},
    {0x3feb400000000000, 0x3fc4913d8333b000, 0x3d25837954fdb678},
    {0x3feb200000000000, 0x3fc527e5e4a1b000, 0x3d2633e8e5697dc7},
    {0x3feae00000000000, 0x3fc6574ebe8c1000, 0x3d19cf8b2c3c2e78},
    {0x3feac00000000000, 0x3fc6f0128b757000, 0xbd25118de59c21e1},
    {0x3feaa00000000000, 0x3fc7898d85445000, 0xbd1c661070914305},
    {0x3fea600000000000, 0x3fc8beafeb390000, 0xbd073d54aae92cd1},
    {0x3fea400000000000, 0x3fc95a5adcf70000, 0x3d07f22858a0ff6f},
    {0x3fea000000000000, 0x3fca93ed3c8ae000, 0xbd28724350562169},
    {0x3fe9e00000000000, 0x3fcb31d8575bd000, 0xbd0c358d4eace1aa},
    {0x3fe9c00000000000, 0x3fcbd087383be000, 0xbd2d4bc4595412b6},
    {0x3fe9a00000000000, 0x3fcc6ffbc6f01000, 0xbcf1ec72c5962bd2},
    {0x3fe9600000000000, 0x3fcdb13db0d49000, 0xbd2aff2af715b035},
    {0x3fe9400000000000, 0x3fce530effe71000, 0x3cc212276041f430},
    {0x3fe9200000000000, 0x3fcef5ade4dd0000, 0xbcca211565bb8e11},
    {0x3fe9000000000000, 0x3fcf991c6cb3b000, 0x3d1bcbecca0cdf30},
    {0x3fe8c00000000000, 0x3fd07138604d5800, 0x3cf89cdb16ed4e91},
    {0x3fe8a00000000000, 0x3fd0c42d67616000, 0x3d27188b163ceae9},
    {0x3fe8800000000000, 0x3fd1178e8227e800, 0xbd2c210e63a5f01c},
    {0x3fe8600000000000, 0x3fd16b5ccbacf800, 0x3d2b9acdf7a51681},
    {0x3fe8400000000000, 0x3fd1bf99635a6800, 0x3d2ca6ed5147bdb7},
    {0x3fe8200000000000, 0x3fd214456d0eb800, 0x3d0a87deba46baea},
    {0x3fe7e00000000000, 0x3fd2bef07cdc9000, 0x3d2a9cfa4a5004f4},
    {0x3fe7c00000000000, 0x3fd314f1e1d36000, 0xbd28e27ad3213cb8},
    {0x3fe7a00000000000, 0x3fd36b6776be1000, 0x3d116ecdb0f177c8},
    {0x3fe7800000000000, 0x3fd3c25277333000, 0x3d183b54b606bd5c},
    {0x3fe7600000000000, 0x3fd419b423d5e800, 0x3d08e436ec90e09d},
    {0x3fe7400000000000, 0x3fd4718dc271c800, 0xbd2f27ce0967d675},
    {0x3fe7200000000000, 0x3fd4c9e09e173000, 0xbd2e20891b0ad8a4},
    {0x3fe7000000000000, 0x3fd522ae0738a000, 0x3d2ebe708164c759},
    {0x3fe6e00000000000, 0x3fd57bf753c8d000, 0x3d1fadedee5d40ef},
    {0x3fe6c00000000000, 0x3fd5d5bddf596000, 0xbd0a0b2a08a465dc},
};

struct SplitLog {
    double hi;
    double lo;
};

// The library's log of a positive normal x in two parts, its operations in its
// order, fused as its FMA build fuses them.
__attribute__((target("avx2,fma"))) SplitLog logInTwoParts(double x) {
    const std::uint64_t ix = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t tmp = ix - LogOffset;
    const LogSlice& slice = LogTable[(tmp >> 45) % 128];
    const double kd = static_cast<int>(static_cast<std::int64_t>(tmp) >> 52);
    const double z = std::bit_cast<double>(ix - (tmp & 0xfffULL << 52));
    const double invc = std::bit_cast<double>(slice.inverse);
    const double logc = std::bit_cast<double>(slice.logc);
    const double logctail = std::bit_cast<double>(slice.logctail);

    const double r = std::fma(z, invc, -1.0); // exact
    const double t1 = std::fma(kd, Ln2Hi, logc);
    const double t2 = t1 + r;
    const double lo1 = std::fma(kd, Ln2Lo, logctail);
    const double lo2 = t1 - t2 + r;
    const double ar = r * A0;
    const double ar2 = r * ar;
    const double ar3 = r * ar2;
    const double hi = t2 + ar2;
    const double lo3 = std::fma(ar, r, -ar2);
    const double lo4 = t2 - hi + ar2;
    const double q =
        std::fma(ar2, std::fma(std::fma(r, A6, A5), ar2, std::fma(r, A4, A3)), std::fma(r, A2, A1));
    const double lo = std::fma(ar3, q, lo1 + lo2 + lo3 + lo4);
    const double y = hi + lo;
    return {y, hi - y + lo};
}

// The exponent fields of y on pow's main path: 2^-65 <= |y| < 2^63.
constexpr std::int64_t LowestExponentTop = 0x3be;
constexpr std::int64_t HighestExponentTop = 0x43d;

// pow(base, y) on four lanes, log base given in two parts; false when a lane
// is off the library's main path.
__attribute__((target("avx2,fma"), always_inline)) inline bool powFour(__m256d y, __m256d logHi,
                                                                       __m256d logLo, double* out) {
    const __m256i top =
        _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(y), 52), _mm256_set1_epi64x(0x7ff));
    const __m256i small = _mm256_cmpgt_epi64(_mm256_set1_epi64x(LowestExponentTop), top);
    const __m256i large = _mm256_cmpgt_epi64(top, _mm256_set1_epi64x(HighestExponentTop));
    const __m256d ehi = _mm256_mul_pd(y, logHi);
    const __m256d elo = _mm256_fmadd_pd(y, logLo, _mm256_fmsub_pd(logHi, y, ehi));
    if (!_mm256_testz_si256(_mm256_or_si256(small, large), _mm256_set1_epi64x(-1)) ||
        !onMainPath(ehi))
        return false;
    _mm256_storeu_pd(out, expFour<true>(ehi, elo));
    return true;
}

__attribute__((target("avx2,fma"))) void
powersOfFourAtATime(double base, std::span<const double> exponents, std::span<double> powers) {
    const std::size_t n = exponents.size();
    // Zero, negative, subnormal, infinite and NaN bases are the library's.
    if ((std::bit_cast<std::uint64_t>(base) >> 52) - 1 >= 0x7fe) {
        for (std::size_t j = 0; j < n; ++j)
            powers[j] = std::pow(base, exponents[j]);
        return;
    }
    const SplitLog log = logInTwoParts(base);
    const __m256d hi = _mm256_set1_pd(log.hi);
    const __m256d lo = _mm256_set1_pd(log.lo);
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4)
        if (!powFour(_mm256_loadu_pd(exponents.data() + j), hi, lo, powers.data() + j))
            for (std::size_t k = j; k < j + 4; ++k)
                powers[k] = std::pow(base, exponents[k]);
    if (j < n) {
        const std::size_t count = n - j;
        alignas(32) double block[4];
        if (!powFour(lastBlock(exponents.data() + j, count), hi, lo, block))
            for (std::size_t k = 0; k < count; ++k)
                block[k] = std::pow(base, exponents[j + k]);
        std::copy_n(block, count, powers.data() + j);
    }
}

// The library's exp and pow, called where the compiler cannot work them out itself.
double (*volatile libraryExp)(double) = ::exp;
double (*volatile libraryPow)(double, double) = ::pow;

// Every table entry, both signs, the ends of the main path and the tiny
// arguments: a library whose exp differs anywhere differs on some of these.
bool agreesWithLibrary() {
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
    // One base in each slice of the logarithm's table, half of them above 1
    // (rates up to 41 %) and half below, each with 32 of those times scaled
    // down to two centuries at most.
    std::array<double, 32> exponents;
    for (std::size_t i = 0; i < exponents.size(); ++i)
        exponents[i] = std::fabs(times[i]) * 0.4;
    for (std::uint64_t slice = 0; slice < 128; ++slice) {
        const double base = std::bit_cast<double>(LogOffset + (slice << 45) + (1ULL << 44));
        powersOfFourAtATime(base, exponents, std::span(powers).first(exponents.size()));
        for (std::size_t i = 0; i < exponents.size(); ++i)
            if (std::bit_cast<std::uint64_t>(powers[i]) !=
                std::bit_cast<std::uint64_t>(libraryPow(base, exponents[i])))
                return false;
    }
    return true;
}

#endif

PowersPath findPath() {
    const char* asked = std::getenv("RENDITOR_POWERS");
    if (asked && std::string_view(asked) == "library")
        return PowersPath::LibraryAsked;
#if RENDITOR_FOUR_AT_A_TIME
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        return PowersPath::LibraryNoFourLanes;
    return agreesWithLibrary() ? PowersPath::FourLanes : PowersPath::LibraryDisagrees;
#else
    return PowersPath::LibraryNoFourLanes;
#endif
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

void powersOf(double base, std::span<const double> exponents, std::span<double> powers) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourAtATime()) {
        powersOfFourAtATime(base, exponents, powers);
        return;
    }
#endif
    for (std::size_t j = 0; j < exponents.size(); ++j)
        powers[j] = std::pow(base, exponents[j]);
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
