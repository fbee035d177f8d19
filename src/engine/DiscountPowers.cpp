#include "DiscountPowers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RENDITOR_FOUR_AT_A_TIME 1
#endif

namespace renditor {

namespace {

#if RENDITOR_FOUR_AT_A_TIME

// The C library's exp (glibc's, from Arm's optimized routines): x = k ln2/128 + r,
// exp(x) = 2^(k/128) exp(r), exp(r) by a polynomial of degree 5, 2^(k/128) from a
// table of 128 entries. The constants are the library's to the bit.
constexpr double InvLn2N = std::bit_cast<double>(0x40671547652b82feULL); // 128 / ln 2
constexpr double NegLn2HiN = std::bit_cast<double>(0xbf762e42fefa0000ULL);
constexpr double NegLn2LoN = std::bit_cast<double>(0xbd0cf79abc9e3b3aULL);
constexpr double C2 = std::bit_cast<double>(0x3fdffffffffffdbdULL);
constexpr double C3 = std::bit_cast<double>(0x3fc555555555543cULL);
constexpr double C4 = std::bit_cast<double>(0x3fa55555cf172b91ULL);
constexpr double C5 = std::bit_cast<double>(0x3f81111167a4d017ULL);
constexpr double Shift = std::bit_cast<double>(0x4338000000000000ULL); // 1.5 * 2^52

// For k = 0..127 the bits of T and of H less k << 45, with H = 2^(k/128)
// rounded to a double and T = 2^(k/128) / H - 1 rounded; tools/power_tables.py
// exp prints it.
alignas(64) constexpr std::uint64_t Table[256] = {
    0x0000000000000000, 0x3ff0000000000000, 0x3c9b3b4f1a88bf6e, 0x3feff63da9fb3335,
    0xbc7160139cd8dc5d, 0x3fefec9a3e778061, 0xbc905e7a108766d1, 0x3fefe315e86e7f85,
    0x3c8cd2523567f613, 0x3fefd9b0d3158574, 0xbc8bce8023f98efa, 0x3fefd06b29ddf6de,
    0x3c60f74e61e6c861, 0x3fefc74518759bc8, 0x3c90a3e45b33d399, 0x3fefbe3ecac6f383,
    0x3c979aa65d837b6d, 0x3fefb5586cf9890f, 0x3c8eb51a92fdeffc, 0x3fefac922b7247f7,
    0x3c3ebe3d702f9cd1, 0x3fefa3ec32d3d1a2, 0xbc6a033489906e0b, 0x3fef9b66affed31b,
    0xbc9556522a2fbd0e, 0x3fef9301d0125b51, 0xbc5080ef8c4eea55, 0x3fef8abdc06c31cc,
    0xbc91c923b9d5f416, 0x3fef829aaea92de0, 0x3c80d3e3e95c55af, 0x3fef7a98c8a58e51,
    0xbc801b15eaa59348, 0x3fef72b83c7d517b, 0xbc8f1ff055de323d, 0x3fef6af9388c8dea,
    0x3c8b898c3f1353bf, 0x3fef635beb6fcb75, 0xbc96d99c7611eb26, 0x3fef5be084045cd4,
    0x3c9aecf73e3a2f60, 0x3fef54873168b9aa, 0xbc8fe782cb86389d, 0x3fef4d5022fcd91d,
    0x3c8a6f4144a6c38d, 0x3fef463b88628cd6, 0x3c807a05b0e4047d, 0x3fef3f49917ddc96,
    0x3c968efde3a8a894, 0x3fef387a6e756238, 0x3c875e18f274487d, 0x3fef31ce4fb2a63f,
    0x3c80472b981fe7f2, 0x3fef2b4565e27cdd, 0xbc96b87b3f71085e, 0x3fef24dfe1f56381,
    0x3c82f7e16d09ab31, 0x3fef1e9df51fdee1, 0xbc3d219b1a6fbffa, 0x3fef187fd0dad990,
    0x3c8b3782720c0ab4, 0x3fef1285a6e4030b, 0x3c6e149289cecb8f, 0x3fef0cafa93e2f56,
    0x3c834d754db0abb6, 0x3fef06fe0a31b715, 0x3c864201e2ac744c, 0x3fef0170fc4cd831,
    0x3c8fdd395dd3f84a, 0x3feefc08b26416ff, 0xbc86a3803b8e5b04, 0x3feef6c55f929ff1,
    0xbc924aedcc4b5068, 0x3feef1a7373aa9cb, 0xbc9907f81b512d8e, 0x3feeecae6d05d866,
    0xbc71d1e83e9436d2, 0x3feee7db34e59ff7, 0xbc991919b3ce1b15, 0x3feee32dc313a8e5,
    0x3c859f48a72a4c6d, 0x3feedea64c123422, 0xbc9312607a28698a, 0x3feeda4504ac801c,
    0xbc58a78f4817895b, 0x3feed60a21f72e2a, 0xbc7c2c9b67499a1b, 0x3feed1f5d950a897,
    0x3c4363ed60c2ac11, 0x3feece086061892d, 0x3c9666093b0664ef, 0x3feeca41ed1d0057,
    0x3c6ecce1daa10379, 0x3feec6a2b5c13cd0, 0x3c93ff8e3f0f1230, 0x3feec32af0d7d3de,
    0x3c7690cebb7aafb0, 0x3feebfdad5362a27, 0x3c931dbdeb54e077, 0x3feebcb299fddd0d,
    0xbc8f94340071a38e, 0x3feeb9b2769d2ca7, 0xbc87deccdc93a349, 0x3feeb6daa2cf6642,
    0xbc78dec6bd0f385f, 0x3feeb42b569d4f82, 0xbc861246ec7b5cf6, 0x3feeb1a4ca5d920f,
    0x3c93350518fdd78e, 0x3feeaf4736b527da, 0x3c7b98b72f8a9b05, 0x3feead12d497c7fd,
    0x3c9063e1e21c5409, 0x3feeab07dd485429, 0x3c34c7855019c6ea, 0x3feea9268a5946b7,
    0x3c9432e62b64c035, 0x3feea76f15ad2148, 0xbc8ce44a6199769f, 0x3feea5e1b976dc09,
    0xbc8c33c53bef4da8, 0x3feea47eb03a5585, 0xbc845378892be9ae, 0x3feea34634ccc320,
    0xbc93cedd78565858, 0x3feea23882552225, 0x3c5710aa807e1964, 0x3feea155d44ca973,
    0xbc93b3efbf5e2228, 0x3feea09e667f3bcd, 0xbc6a12ad8734b982, 0x3feea012750bdabf,
    0xbc6367efb86da9ee, 0x3fee9fb23c651a2f, 0xbc80dc3d54e08851, 0x3fee9f7df9519484,
    0xbc781f647e5a3ecf, 0x3fee9f75e8ec5f74, 0xbc86ee4ac08b7db0, 0x3fee9f9a48a58174,
    0xbc8619321e55e68a, 0x3fee9feb564267c9, 0x3c909ccb5e09d4d3, 0x3feea0694fde5d3f,
    0xbc7b32dcb94da51d, 0x3feea11473eb0187, 0x3c94ecfd5467c06b, 0x3feea1ed0130c132,
    0x3c65ebe1abd66c55, 0x3feea2f336cf4e62, 0xbc88a1c52fb3cf42, 0x3feea427543e1a12,
    0xbc9369b6f13b3734, 0x3feea589994cce13, 0xbc805e843a19ff1e, 0x3feea71a4623c7ad,
    0xbc94d450d872576e, 0x3feea8d99b4492ed, 0x3c90ad675b0e8a00, 0x3feeaac7d98a6699,
    0x3c8db72fc1f0eab4, 0x3feeace5422aa0db, 0xbc65b6609cc5e7ff, 0x3feeaf3216b5448c,
    0x3c7bf68359f35f44, 0x3feeb1ae99157736, 0xbc93091fa71e3d83, 0x3feeb45b0b91ffc6,
    0xbc5da9b88b6c1e29, 0x3feeb737b0cdc5e5, 0xbc6c23f97c90b959, 0x3feeba44cbc8520f,
    0xbc92434322f4f9aa, 0x3feebd829fde4e50, 0xbc85ca6cd7668e4b, 0x3feec0f170ca07ba,
    0x3c71affc2b91ce27, 0x3feec49182a3f090, 0x3c6dd235e10a73bb, 0x3feec86319e32323,
    0xbc87c50422622263, 0x3feecc667b5de565, 0x3c8b1c86e3e231d5, 0x3feed09bec4a2d33,
    0xbc91bbd1d3bcbb15, 0x3feed503b23e255d, 0x3c90cc319cee31d2, 0x3feed99e1330b358,
    0x3c8469846e735ab3, 0x3feede6b5579fdbf, 0xbc82dfcd978e9db4, 0x3feee36bbfd3f37a,
    0x3c8c1a7792cb3387, 0x3feee89f995ad3ad, 0xbc907b8f4ad1d9fa, 0x3feeee07298db666,
    0xbc55c3d956dcaeba, 0x3feef3a2b84f15fb, 0xbc90a40e3da6f640, 0x3feef9728de5593a,
    0xbc68d6f438ad9334, 0x3feeff76f2fb5e47, 0xbc91eee26b588a35, 0x3fef05b030a1064a,
    0x3c74ffd70a5fddcd, 0x3fef0c1e904bc1d2, 0xbc91bdfbfa9298ac, 0x3fef12c25bd71e09,
    0x3c736eae30af0cb3, 0x3fef199bdd85529c, 0x3c8ee3325c9ffd94, 0x3fef20ab5fffd07a,
    0x3c84e08fd10959ac, 0x3fef27f12e57d14b, 0x3c63cdaf384e1a67, 0x3fef2f6d9406e7b5,
    0x3c676b2c6c921968, 0x3fef3720dcef9069, 0xbc808a1883ccb5d2, 0x3fef3f0b555dc3fa,
    0xbc8fad5d3ffffa6f, 0x3fef472d4a07897c, 0xbc900dae3875a949, 0x3fef4f87080d89f2,
    0x3c74a385a63d07a7, 0x3fef5818dcfba487, 0xbc82919e2040220f, 0x3fef60e316c98398,
    0x3c8e5a50d5c192ac, 0x3fef69e603db3285, 0x3c843a59ac016b4b, 0x3fef7321f301b460,
    0xbc82d52107b43e1f, 0x3fef7c97337b9b5f, 0xbc892ab93b470dc9, 0x3fef864614f5a129,
    0x3c74b604603a88d3, 0x3fef902ee78b3ff6, 0x3c83c5ec519d7271, 0x3fef9a51fbc74c83,
    0xbc8ff7128fd391f0, 0x3fefa4afa2a490da, 0xbc8dae98e223747d, 0x3fefaf482d8e67f1,
    0x3c8ec3bc41aa2008, 0x3fefba1bee615a27, 0x3c842b94c3a9eb32, 0x3fefc52b376bba97,
    0x3c8a64a931d185ee, 0x3fefd0765b6e4540, 0xbc8e37bae43be3ed, 0x3fefdbfdad9cbe14,
    0x3c77893b4d91cd9d, 0x3fefe7c1819e90d8, 0x3c5305c14160cc89, 0x3feff3c22b8f71f1,
};

// The library's main path holds for 2^-54 <= |x| < 512 (exponent fields
// 0x3c9 to 0x407); anything else, zero included, goes to std::exp.
constexpr std::int64_t LowestTop = 0x3c9;
constexpr std::int64_t HighestTop = 0x407;

// Whether every lane lies on the library's main path.
__attribute__((target("avx2,fma"), always_inline)) inline bool onMainPath(__m256d x) {
    const __m256i top =
        _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(x), 52), _mm256_set1_epi64x(0x7ff));
    const __m256i low = _mm256_cmpgt_epi64(_mm256_set1_epi64x(LowestTop), top);
    const __m256i high = _mm256_cmpgt_epi64(top, _mm256_set1_epi64x(HighestTop));
    return _mm256_testz_si256(_mm256_or_si256(low, high), _mm256_set1_epi64x(-1));
}

// The last one to three values of a span as a block of four, the last value
// repeated: the extra lanes are worked out and dropped, which is cheaper than a
// call of the library for each of the others.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d lastBlock(const double* data,
                                                                            std::size_t count) {
    auto at = [&](std::size_t k) { return data[std::min(k, count - 1)]; };
    return _mm256_set_pd(at(3), at(2), at(1), at(0));
}

// The library's exp on four lanes on its main path, of x + tail when WithTail
// (pow's last step, which carries a low part of the argument; tail is unused
// otherwise). The operations
// are the library's, fused where its FMA build fuses them and only there (this
// file is compiled without contraction).
template <bool WithTail = false>
__attribute__((target("avx2,fma"), always_inline)) inline __m256d expFour(__m256d x, __m256d tail) {
    const __m256d shift = _mm256_set1_pd(Shift);
    __m256d kd = _mm256_fmadd_pd(x, _mm256_set1_pd(InvLn2N), shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shift);
    __m256d r = _mm256_fmadd_pd(kd, _mm256_set1_pd(NegLn2HiN), x);
    r = _mm256_fmadd_pd(kd, _mm256_set1_pd(NegLn2LoN), r);
    if constexpr (WithTail)
        r = _mm256_add_pd(tail, r);
    // The two words of each lane's entry in one load; two gathers cost more.
    const __m256i index = _mm256_and_si256(ki, _mm256_set1_epi64x(127));
    const __m128i i01 = _mm256_castsi256_si128(index);
    const __m128i i23 = _mm256_extracti128_si256(index, 1);
    auto entry = [](long long i) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(Table + 2 * i));
    };
    const __m128i e0 = entry(_mm_cvtsi128_si64(i01)), e1 = entry(_mm_extract_epi64(i01, 1));
    const __m128i e2 = entry(_mm_cvtsi128_si64(i23)), e3 = entry(_mm_extract_epi64(i23, 1));
    const __m256i e02 = _mm256_inserti128_si256(_mm256_castsi128_si256(e0), e2, 1); // t0 h0 | t2 h2
    const __m256i e13 = _mm256_inserti128_si256(_mm256_castsi128_si256(e1), e3, 1); // t1 h1 | t3 h3
    const __m256d low = _mm256_castsi256_pd(_mm256_unpacklo_epi64(e02, e13));       // t0 t1 | t2 t3
    const __m256i sbits =
        _mm256_add_epi64(_mm256_unpackhi_epi64(e02, e13), _mm256_slli_epi64(ki, 45));
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d a = _mm256_fmadd_pd(r, _mm256_set1_pd(C3), _mm256_set1_pd(C2));
    const __m256d b = _mm256_add_pd(r, low);
    const __m256d c = _mm256_fmadd_pd(r, _mm256_set1_pd(C5), _mm256_set1_pd(C4));
    const __m256d d = _mm256_fmadd_pd(a, r2, b);
    const __m256d tmp = _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), c, d);
    const __m256d scale = _mm256_castsi256_pd(sbits);
    return _mm256_fmadd_pd(scale, tmp, scale);
}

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

#if RENDITOR_FOUR_AT_A_TIME

// A leg's value and slope side by side in one register, and its magnitude
// where it is wanted (only the bracket's check reads it). The products of four
// flows are worked out in one go, (t f) p as a plain loop groups them, and
// added flow after flow, so each sum keeps its order.
template <bool WithMagnitude> struct PackedSums {
    __m128d valueSlope = _mm_setzero_pd();
    double magnitude = 0.0;

    // The terms of the first `count` flows of a block whose powers are `powers`.
    __attribute__((target("avx2,fma"), always_inline)) void
    addBlock(const double* t, const double* f, __m256d powers, std::size_t count) {
        const __m256d fv = _mm256_loadu_pd(f);
        const __m256d terms = _mm256_mul_pd(fv, powers);
        const __m256d slopes = _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(t), fv), powers);
        const __m256d even = _mm256_unpacklo_pd(terms, slopes); // flows 0 and 2
        const __m256d odd = _mm256_unpackhi_pd(terms, slopes);  // flows 1 and 3
        valueSlope = _mm_add_pd(valueSlope, _mm256_castpd256_pd128(even));
        if (count > 1)
            valueSlope = _mm_add_pd(valueSlope, _mm256_castpd256_pd128(odd));
        if (count > 2)
            valueSlope = _mm_add_pd(valueSlope, _mm256_extractf128_pd(even, 1));
        if (count > 3)
            valueSlope = _mm_add_pd(valueSlope, _mm256_extractf128_pd(odd, 1));
        if constexpr (WithMagnitude) {
            alignas(32) double sizes[4];
            _mm256_store_pd(sizes, _mm256_andnot_pd(_mm256_set1_pd(-0.0), terms));
            for (std::size_t k = 0; k < count; ++k)
                magnitude += sizes[k];
        }
    }
    __attribute__((target("avx2,fma"), always_inline)) void add(double t, double f, double power) {
        const double term = f * power;
        valueSlope = _mm_add_pd(valueSlope, _mm_set_pd(t * f * power, term));
        if constexpr (WithMagnitude)
            magnitude += std::fabs(term);
    }
    __attribute__((target("avx2,fma"), always_inline)) DiscountedSums sums() const {
        return {_mm_cvtsd_f64(valueSlope), _mm_cvtsd_f64(_mm_unpackhi_pd(valueSlope, valueSlope)),
                magnitude};
    }
};

// Four flows of a leg at x = t u, or the last one to three when count < 4
// (their lanes padded).
template <bool WithMagnitude>
__attribute__((target("avx2,fma"), always_inline)) inline void
addPacked(PackedSums<WithMagnitude>& sums, const double* t, const double* f, std::size_t count,
          double u) {
    const __m256d x =
        _mm256_mul_pd(count == 4 ? _mm256_loadu_pd(t) : lastBlock(t, count), _mm256_set1_pd(u));
    if (onMainPath(x)) {
        if (count == 4) {
            sums.addBlock(t, f, expFour(x, x), 4);
            return;
        }
        // Padded like the times, so that the spare lanes read nothing past the end.
        alignas(32) double flows[4];
        for (std::size_t k = 0; k < 4; ++k)
            flows[k] = f[std::min(k, count - 1)];
        alignas(32) double times[4];
        _mm256_store_pd(times, lastBlock(t, count));
        sums.addBlock(times, flows, expFour(x, x), count);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        sums.add(t[k], f[k], std::exp(t[k] * u));
}

// The same sums in the same order as a plain loop.
template <bool WithMagnitude>
__attribute__((target("avx2,fma"))) DiscountedSums
sumsFourAtATime(std::span<const double> times, std::span<const double> flows, double u) {
    PackedSums<WithMagnitude> sums;
    if constexpr (WithMagnitude)
        sums.magnitude = std::fabs(flows[0]);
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
__attribute__((target("avx2,fma"))) std::pair<DiscountedSums, DiscountedSums>
sumsOfTwoFourAtATime(std::span<const double> times, std::span<const double> first, double u,
                     std::span<const double> second, double v) {
    PackedSums<false> a;
    PackedSums<false> b;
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

bool fourAtATime() {
    static const bool usable =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && agreesWithLibrary();
    return usable;
}

#endif

} // namespace

DiscountedSums discountedSums(std::span<const double> times, std::span<const double> flows,
                              double u) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourAtATime())
        return sumsFourAtATime<true>(times, flows, u);
#endif
    return sumsOneAtATime(times, flows, u);
}

DiscountedSums discountedValueAndSlope(std::span<const double> times, std::span<const double> flows,
                                       double u) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourAtATime())
        return sumsFourAtATime<false>(times, flows, u);
#endif
    return sumsOneAtATime(times, flows, u);
}

std::pair<DiscountedSums, DiscountedSums>
discountedSumsOfTwo(std::span<const double> times, std::span<const double> first, double u,
                    std::span<const double> second, double v) {
#if RENDITOR_FOUR_AT_A_TIME
    if (fourAtATime())
        return sumsOfTwoFourAtATime(times, first, u, second, v);
#endif
    // Whole sums, magnitudes included, where the four-lane path does not run.
    return {sumsOneAtATime(times, first, u), sumsOneAtATime(times, second, v)};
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
