#include "DayTotals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RENDITOR_VECTOR_DAYS 1
#endif

namespace renditor {

namespace {

DayTotalsPath findPath() {
    const char* asked = std::getenv("RENDITOR_DAY_TOTALS");
    if (asked && std::string_view(asked) == "scalar")
        return DayTotalsPath::ScalarAsked;
#if RENDITOR_VECTOR_DAYS
    if (__builtin_cpu_supports("avx"))
        return DayTotalsPath::Vector;
#endif
    return DayTotalsPath::ScalarNoVector;
}

bool vectorAvailable() {
#if RENDITOR_VECTOR_DAYS
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
#else
    return false;
#endif
}

} // namespace

DayTotalsPath dayTotalsPath() {
    static const DayTotalsPath path = findPath();
    return path;
}

DayTotals::DayTotals(double daysPerTime, DayTotalsPath path)
    : m_daysPerTime(daysPerTime), m_vector(path == DayTotalsPath::Vector && vectorAvailable()) {}
DayTotals::~DayTotals() = default;
DayTotals::DayTotals(DayTotals&&) noexcept = default;
DayTotals& DayTotals::operator=(DayTotals&&) noexcept = default;

void DayTotals::makePages(std::int64_t low, std::int64_t high) {
    for (std::int64_t index = low; index <= high; ++index)
        page(static_cast<std::size_t>(index));
    if (high + 1 >= m_madeLow && low <= m_madeHigh + 1) {
        m_madeLow = std::min(m_madeLow, low);
        m_madeHigh = std::max(m_madeHigh, high);
    } else if (high - low > m_madeHigh - m_madeLow) {
        m_madeLow = low;
        m_madeHigh = high;
    }
}

bool DayTotals::add(Quick& quick, std::int32_t serial, double lordo, double netto) {
    return m_vector ? addPair(quick, serial, lordo, netto) : addScalar(quick, serial, lordo, netto);
}

// The reference: one sum at a time, in plain arithmetic.
[[gnu::always_inline]] inline bool DayTotals::addScalar(Quick& quick, std::int32_t serial,
                                                        double lordo, double netto) {
    if (std::fabs(lordo) < QuickTerm && std::fabs(netto) < QuickTerm) [[likely]] {
        quick.lordo += (lordo + Rounder) - Rounder;
        quick.netto += (netto + Rounder) - Rounder;
        if (std::fabs(quick.lordo) < QuickLimit && std::fabs(quick.netto) < QuickLimit) [[likely]]
            return true;
        return move(quick, serial, 0.0, 0.0);
    }
    return move(quick, serial, lordo, netto);
}

// The two sums of a day side by side, as one pair of doubles.
[[gnu::always_inline]] inline bool DayTotals::addPair(Quick& quick, std::int32_t serial,
                                                      double lordo, double netto) {
#if RENDITOR_VECTOR_DAYS
    const __m128d flow = _mm_set_pd(netto, lordo);
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), flow);
    // Small enough, and not NaN, in both lanes.
    if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(QuickTerm))) == 3) [[likely]] {
        const __m128d rounder = _mm_set1_pd(Rounder);
        const __m128d sums =
            _mm_add_pd(_mm_load_pd(&quick.lordo), _mm_sub_pd(_mm_add_pd(flow, rounder), rounder));
        _mm_store_pd(&quick.lordo, sums);
        const __m128d total = _mm_andnot_pd(_mm_set1_pd(-0.0), sums);
        if (_mm_movemask_pd(_mm_cmplt_pd(total, _mm_set1_pd(QuickLimit))) == 3) [[likely]]
            return true;
        return move(quick, serial, 0.0, 0.0);
    }
    return move(quick, serial, lordo, netto);
#else
    return addScalar(quick, serial, lordo, netto);
#endif
}

bool DayTotals::addGroups(std::int32_t trade, std::span<const double> tempi,
                          std::span<const double> lordi, std::span<const double> netti) {
    if (m_vector)
        return addGroupsVector(trade, tempi, lordi, netti);
    return addEach(trade, tempi, lordi, netti);
}

bool DayTotals::addEach(std::int32_t trade, std::span<const double> tempi,
                        std::span<const double> lordi, std::span<const double> netti) {
    bool inRange = true;
    const Pages table = m_pages.data();
    for (std::size_t j = 0; j < tempi.size(); ++j) {
        const std::int32_t serial = serialOf(trade, tempi[j]);
        inRange = add(at(table, serial), serial, lordi[j], netti[j]) && inRange;
    }
    return inRange;
}

#if RENDITOR_VECTOR_DAYS

namespace {

// Whether every flow from the `j`th on is below `limit` in magnitude, none
// NaN, and the groups in date order, one at a time.
[[gnu::always_inline]] inline bool quickFrom(std::size_t j, std::span<const double> tempi,
                                             std::span<const double> lordi,
                                             std::span<const double> netti, double limit) {
    bool quick = true;
    for (; j < tempi.size(); ++j)
        quick = quick && std::fabs(lordi[j]) < limit && std::fabs(netti[j]) < limit &&
                (j + 1 == tempi.size() || tempi[j] < tempi[j + 1]);
    return quick;
}

} // namespace

// The common case needs no branch a flow: one pass finds, four flows at a
// time, every flow small enough for the grid and the groups in date order, so
// on days of their own; the next adds them all, keeping the largest total it
// made. A total that reached 2^22 is then moved: below 2^22 + 2^21, it was
// made exactly and moves the same exact total as it would have at once.
// Otherwise the flows go one by one.
[[gnu::target("avx")]] bool DayTotals::addGroupsVector(std::int32_t trade,
                                                       std::span<const double> tempi,
                                                       std::span<const double> lordi,
                                                       std::span<const double> netti) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d limit = _mm256_set1_pd(QuickTerm);
    __m256d quick = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    const std::size_t count = tempi.size();
    std::size_t j = 0;
    for (; j + 5 <= count; j += 4) {
        quick =
            _mm256_and_pd(quick, _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_loadu_pd(&lordi[j])),
                                               limit, _CMP_LT_OQ));
        quick =
            _mm256_and_pd(quick, _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_loadu_pd(&netti[j])),
                                               limit, _CMP_LT_OQ));
        quick = _mm256_and_pd(quick, _mm256_cmp_pd(_mm256_loadu_pd(&tempi[j]),
                                                   _mm256_loadu_pd(&tempi[j + 1]), _CMP_LT_OQ));
    }
    if (_mm256_movemask_pd(quick) == 15 && quickFrom(j, tempi, lordi, netti, QuickTerm))
        return addQuick(trade, tempi, lordi, netti);
    return addEach(trade, tempi, lordi, netti);
}

// The pass that adds the flows, all below 2^21 and each on a day of its own,
// with no branch.
[[gnu::always_inline]] inline bool DayTotals::addQuick(std::int32_t trade,
                                                       std::span<const double> tempi,
                                                       std::span<const double> lordi,
                                                       std::span<const double> netti) {
    const Pages table = m_pages.data();
    const double daysPerTime = m_daysPerTime;
    const __m128d rounder = _mm_set1_pd(Rounder);
    __m128d highest = _mm_setzero_pd(), lowest = _mm_setzero_pd();
    // serialOf's rounding, the trade's day and the pages' offset in one
    // addition: the whole days stay well within half a day of the sum.
    const double start = static_cast<double>(trade + Offset) + 0.5;
    for (std::size_t j = 0; j < tempi.size(); ++j) {
        const auto shifted =
            static_cast<std::size_t>(static_cast<std::int64_t>(tempi[j] * daysPerTime + start));
        Quick& quick = table[shifted >> PageBits]->quick[shifted & (PageDays - 1)];
        const __m128d flow = _mm_set_pd(netti[j], lordi[j]);
        const __m128d sums =
            _mm_add_pd(_mm_load_pd(&quick.lordo), _mm_sub_pd(_mm_add_pd(flow, rounder), rounder));
        _mm_store_pd(&quick.lordo, sums);
        highest = _mm_max_pd(highest, sums);
        lowest = _mm_min_pd(lowest, sums);
    }
    if (_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(highest, _mm_set1_pd(QuickLimit)),
                                   _mm_cmpgt_pd(lowest, _mm_set1_pd(-QuickLimit)))) == 3) [[likely]]
        return true;
    return settle(trade, tempi);
}

#else

bool DayTotals::addGroupsVector(std::int32_t trade, std::span<const double> tempi,
                                std::span<const double> lordi, std::span<const double> netti) {
    return addEach(trade, tempi, lordi, netti);
}

bool DayTotals::addQuick(std::int32_t trade, std::span<const double> tempi,
                         std::span<const double> lordi, std::span<const double> netti) {
    return addEach(trade, tempi, lordi, netti);
}

#endif

// The totals addQuick took to 2^22 or beyond, moved.
[[gnu::noinline]] bool DayTotals::settle(std::int32_t trade, std::span<const double> tempi) {
    const Pages table = m_pages.data();
    bool inRange = true;
    for (std::size_t j = 0; j < tempi.size(); ++j) {
        const std::int32_t serial = serialOf(trade, tempi[j]);
        Quick& quick = at(table, serial);
        if (!(std::fabs(quick.lordo) < QuickLimit && std::fabs(quick.netto) < QuickLimit))
            inRange = move(quick, serial, 0.0, 0.0) && inRange;
    }
    return inRange;
}

// The day's doubles and a flow into the exact sums.
[[gnu::noinline]] bool DayTotals::move(Quick& quick, std::int32_t serial, double lordo,
                                       double netto) {
    Sums& moved = movedAt(serial);
    const bool inRange = moved.lordo.add(quick.lordo) && moved.netto.add(quick.netto) &&
                         moved.lordo.add(lordo) && moved.netto.add(netto);
    quick = {0.0, 0.0};
    return inRange;
}

// Page by page: the other's doubles added as flows, its exact sums to these.
bool DayTotals::merge(const DayTotals& other) {
    bool inRange = true;
    for (std::size_t index = 0; index < other.m_pages.size(); ++index) {
        if (!other.m_pages[index])
            continue;
        const Page& from = *other.m_pages[index];
        Page& to = page(index);
        const auto first =
            static_cast<std::int32_t>(static_cast<std::int64_t>(index << PageBits) - Offset);
        for (std::size_t day = 0; day < PageDays; ++day) {
            const Quick& quick = from.quick[day];
            if (quick.lordo != 0.0 || quick.netto != 0.0)
                inRange = add(to.quick[day], first + static_cast<std::int32_t>(day), quick.lordo,
                              quick.netto) &&
                          inRange;
        }
        if (!from.moved)
            continue;
        for (std::size_t day = 0; day < PageDays; ++day) {
            const Sums& moved = (*from.moved)[day];
            if (moved.lordo.isZero() && moved.netto.isZero())
                continue;
            Sums& mine = movedAt(first + static_cast<std::int32_t>(day));
            inRange = mine.lordo.add(moved.lordo) && mine.netto.add(moved.netto) && inRange;
        }
    }
    return inRange;
}

std::optional<std::int32_t> DayTotals::first() const {
    std::optional<std::int32_t> found;
    forEach([&](std::int32_t serial, const Sums&) {
        if (!found)
            found = serial;
    });
    return found;
}

DayTotals::Page& DayTotals::page(std::size_t index) {
    if (index >= m_pages.size())
        m_pages.resize(index + 1);
    if (!m_pages[index])
        m_pages[index] = std::make_unique<Page>();
    return *m_pages[index];
}

// For a day at() has given.
DayTotals::Sums& DayTotals::movedAt(std::int32_t serial) {
    const std::int64_t shifted = serial + Offset;
    Page& p = page(static_cast<std::size_t>(shifted >> PageBits));
    if (!p.moved)
        p.moved = std::make_unique<std::array<Sums, PageDays>>();
    return (*p.moved)[static_cast<std::size_t>(shifted) & (PageDays - 1)];
}

} // namespace renditor
