#pragma once

#include "engine/numerics/ExactSum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RENDITOR_AVX_GROUPS 1
#endif

namespace renditor {

// Sums by day, in pages of consecutive days made as flows fall in them; a
// holding spread over decades keeps a few dozen pages.
//
// A flow costs a few additions of doubles: below 2^21 in magnitude it is put
// on a grid of 2^-30 (under a billionth of a currency unit) and added to the
// day's double, which stays exact while it stays below 2^23, every value on
// the grid then having 53 bits or fewer. A day's double that reaches 2^22 is
// moved whole into an exact sum beside it, where larger flows go straight
// away; those sums are made at a page's first move. So every addition is
// exact and a day's total, double and exact sum together, does not depend on
// the order of its flows. A day whose flows add up to nothing counts as none.
class DayTotals {
public:
    // A day's exact totals.
    struct Sums {
        ExactSum lordo;
        ExactSum netto;
    };

    // The flows' times are years of this many days.
    static constexpr double DaysPerYear = 365.0;
    // The serials of the years 100 to 9999, and a margin, once shifted by Offset.
    static constexpr int PageBits = 10;
    static constexpr std::size_t PageDays = std::size_t{1} << PageBits;
    static constexpr std::int64_t Offset = std::int64_t{1} << 20;
    static constexpr std::int64_t MaxPages = std::int64_t{1} << 12;
    static constexpr double QuickTerm = 0x1p21;
    static constexpr double QuickLimit = 0x1p22;
    // Added and taken away again, it rounds a term below 2^21 to the grid:
    // their sum lies in [2^22, 2^23), where doubles are 2^-30 apart.
    static constexpr double Rounder = 0x1.8p22;

    // Aligned, for the two sums to load and store as one.
    struct alignas(16) Quick {
        double lordo;
        double netto;
    };

    // Whether the days from `first` to `last` lie within the dates the input
    // can name; their pages are then made, for at() to find.
    bool reserve(std::int32_t first, std::int32_t last) {
        const std::int64_t from = first + Offset, to = last + Offset;
        if (from < 0 || to < from || (to >> PageBits) >= MaxPages)
            return false;
        const std::int64_t low = from >> PageBits, high = to >> PageBits;
        if (low >= m_madeLow && high <= m_madeHigh) [[likely]]
            return true;
        for (std::int64_t index = low; index <= high; ++index)
            page(static_cast<std::size_t>(index));
        if (high + 1 >= m_madeLow && low <= m_madeHigh + 1) {
            m_madeLow = std::min(m_madeLow, low);
            m_madeHigh = std::max(m_madeHigh, high);
        } else if (high - low > m_madeHigh - m_madeLow) {
            m_madeLow = low;
            m_madeHigh = high;
        }
        return true;
    }
    // A day reserve() has made room for: no branch, as the pages of a bond's
    // days change at no pattern a processor could predict.
    // With the pages' table taken once, for a loop whose stores the compiler
    // cannot tell from it.
    struct Page {
        std::array<Quick, PageDays> quick{};
        std::unique_ptr<std::array<Sums, PageDays>> moved;
    };
    using Pages = const std::unique_ptr<Page>*;
    Pages pages() const { return m_pages.data(); }
    [[gnu::always_inline]] static Quick& at(Pages pages, std::int32_t serial) {
        const auto shifted = static_cast<std::size_t>(serial + Offset);
        return pages[shifted >> PageBits]->quick[shifted & (PageDays - 1)];
    }
    Quick& at(std::int32_t serial) { return at(pages(), serial); }

    // False when a flow or a total went out of range. The two sums of a day go
    // side by side, as one pair of doubles.
    [[gnu::always_inline]] bool add(Quick& quick, std::int32_t serial, double lordo, double netto) {
#if defined(__SSE2__)
        const __m128d flow = _mm_set_pd(netto, lordo);
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), flow);
        // Small enough, and not NaN, in both lanes.
        if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(QuickTerm))) == 3) [[likely]] {
            const __m128d rounder = _mm_set1_pd(Rounder);
            const __m128d sums = _mm_add_pd(_mm_loadu_pd(&quick.lordo),
                                            _mm_sub_pd(_mm_add_pd(flow, rounder), rounder));
            _mm_storeu_pd(&quick.lordo, sums);
            const __m128d total = _mm_andnot_pd(_mm_set1_pd(-0.0), sums);
            if (_mm_movemask_pd(_mm_cmplt_pd(total, _mm_set1_pd(QuickLimit))) == 3) [[likely]]
                return true;
            return move(quick, serial, 0.0, 0.0);
        }
#else
        if (std::fabs(lordo) < QuickTerm && std::fabs(netto) < QuickTerm) {
            quick.lordo += (lordo + Rounder) - Rounder;
            quick.netto += (netto + Rounder) - Rounder;
            if (std::fabs(quick.lordo) < QuickLimit && std::fabs(quick.netto) < QuickLimit)
                return true;
            return move(quick, serial, 0.0, 0.0);
        }
#endif
        return move(quick, serial, lordo, netto);
    }

    // The groups of a bond after its trade date, in pages reserve() has made;
    // false when a flow or a total went out of range.
    //
    // The common case needs no branch a flow: one pass finds every flow small
    // enough for the grid and the groups in date order, so on days of their
    // own; the next adds them all, keeping the largest total it made. A total
    // that reached 2^22 is then moved: below 2^22 + 2^21, it was made exactly
    // and moves the same exact total as it would have at once. Otherwise the
    // flows go one by one.
    bool addGroups(std::int32_t trade, std::span<const double> tempi, std::span<const double> lordi,
                   std::span<const double> netti) {
#if RENDITOR_AVX_GROUPS
        static const bool avx = __builtin_cpu_supports("avx");
        if (avx)
            return addGroupsAvx(trade, tempi, lordi, netti);
#endif
#if defined(__SSE2__)
        if (allQuick(tempi, lordi, netti))
            return addQuick(trade, tempi, lordi, netti);
#endif
        return addEach(trade, tempi, lordi, netti);
    }

    // A group's time is its whole days over 365, which the product gives back
    // to well within half a day.
    [[gnu::always_inline]] static std::int32_t serialOf(std::int32_t trade, double tempo) {
        return trade + static_cast<std::int32_t>(tempo * DaysPerYear + 0.5);
    }

    // False when a total went out of range.
    // Page by page: the other's doubles added as flows, its exact sums to these.
    bool merge(const DayTotals& other) {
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
                    inRange = add(to.quick[day], first + static_cast<std::int32_t>(day),
                                  quick.lordo, quick.netto) &&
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

    // Every day with a flow, in date order, with its totals.
    template <typename Visit> void forEach(Visit visit) const {
        for (std::size_t index = 0; index < m_pages.size(); ++index) {
            if (!m_pages[index])
                continue;
            const Page& page = *m_pages[index];
            for (std::size_t day = 0; day < PageDays; ++day) {
                Sums sums = page.moved ? (*page.moved)[day] : Sums{};
                // Exact: each double is a multiple of the grid below 2^22.
                sums.lordo.add(page.quick[day].lordo);
                sums.netto.add(page.quick[day].netto);
                if (!sums.lordo.isZero() || !sums.netto.isZero())
                    visit(static_cast<std::int32_t>(
                              static_cast<std::int64_t>((index << PageBits) | day) - Offset),
                          sums);
            }
        }
    }

    std::optional<std::int32_t> first() const {
        std::optional<std::int32_t> found;
        forEach([&](std::int32_t serial, const Sums&) {
            if (!found)
                found = serial;
        });
        return found;
    }

private:
    bool addEach(std::int32_t trade, std::span<const double> tempi, std::span<const double> lordi,
                 std::span<const double> netti) {
        bool inRange = true;
        const Pages table = pages();
        for (std::size_t j = 0; j < tempi.size(); ++j) {
            const std::int32_t serial = serialOf(trade, tempi[j]);
            inRange = add(at(table, serial), serial, lordi[j], netti[j]) && inRange;
        }
        return inRange;
    }

#if defined(__SSE2__)
    // The pass that adds the flows, all below 2^21 and each on a day of its
    // own, with no branch.
    [[gnu::always_inline]] bool addQuick(std::int32_t trade, std::span<const double> tempi,
                                         std::span<const double> lordi,
                                         std::span<const double> netti) {
        const Pages table = pages();
        const __m128d rounder = _mm_set1_pd(Rounder);
        __m128d highest = _mm_setzero_pd(), lowest = _mm_setzero_pd();
        // serialOf's rounding, the trade's day and the pages' offset in one
        // addition: the whole days stay well within half a day of the sum.
        const double start = static_cast<double>(trade + Offset) + 0.5;
        for (std::size_t j = 0; j < tempi.size(); ++j) {
            const auto shifted =
                static_cast<std::size_t>(static_cast<std::int64_t>(tempi[j] * DaysPerYear + start));
            Quick& quick = table[shifted >> PageBits]->quick[shifted & (PageDays - 1)];
            const __m128d flow = _mm_set_pd(netti[j], lordi[j]);
            const __m128d sums = _mm_add_pd(_mm_load_pd(&quick.lordo),
                                            _mm_sub_pd(_mm_add_pd(flow, rounder), rounder));
            _mm_store_pd(&quick.lordo, sums);
            highest = _mm_max_pd(highest, sums);
            lowest = _mm_min_pd(lowest, sums);
        }
        if (_mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(highest, _mm_set1_pd(QuickLimit)),
                                       _mm_cmpgt_pd(lowest, _mm_set1_pd(-QuickLimit)))) == 3)
            [[likely]]
            return true;
        return settle(trade, tempi);
    }

    // Whether every flow is below 2^21 in magnitude, none NaN, and the groups
    // in date order.
    static bool allQuick(std::span<const double> tempi, std::span<const double> lordi,
                         std::span<const double> netti) {
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d limit = _mm_set1_pd(QuickTerm);
        __m128d quick = _mm_castsi128_pd(_mm_set1_epi32(-1));
        const std::size_t count = tempi.size();
        std::size_t j = 0;
        for (; j + 3 <= count; j += 2) {
            quick = _mm_and_pd(quick,
                               _mm_cmplt_pd(_mm_andnot_pd(sign, _mm_loadu_pd(&lordi[j])), limit));
            quick = _mm_and_pd(quick,
                               _mm_cmplt_pd(_mm_andnot_pd(sign, _mm_loadu_pd(&netti[j])), limit));
            quick = _mm_and_pd(quick,
                               _mm_cmplt_pd(_mm_loadu_pd(&tempi[j]), _mm_loadu_pd(&tempi[j + 1])));
        }
        return _mm_movemask_pd(quick) == 3 && quickFrom(j, tempi, lordi, netti);
    }

#if RENDITOR_AVX_GROUPS
    // The same on four lanes.
    [[gnu::target("avx")]] bool addGroupsAvx(std::int32_t trade, std::span<const double> tempi,
                                             std::span<const double> lordi,
                                             std::span<const double> netti) {
        const __m256d sign = _mm256_set1_pd(-0.0);
        const __m256d limit = _mm256_set1_pd(QuickTerm);
        __m256d quick = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
        const std::size_t count = tempi.size();
        std::size_t j = 0;
        for (; j + 5 <= count; j += 4) {
            quick = _mm256_and_pd(quick,
                                  _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_loadu_pd(&lordi[j])),
                                                limit, _CMP_LT_OQ));
            quick = _mm256_and_pd(quick,
                                  _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_loadu_pd(&netti[j])),
                                                limit, _CMP_LT_OQ));
            quick = _mm256_and_pd(quick, _mm256_cmp_pd(_mm256_loadu_pd(&tempi[j]),
                                                       _mm256_loadu_pd(&tempi[j + 1]), _CMP_LT_OQ));
        }
        if (_mm256_movemask_pd(quick) == 15 && quickFrom(j, tempi, lordi, netti))
            return addQuick(trade, tempi, lordi, netti);
        return addEach(trade, tempi, lordi, netti);
    }
#endif

    // allQuick from the `j`th group on, one at a time.
    [[gnu::always_inline]] static bool quickFrom(std::size_t j, std::span<const double> tempi,
                                                 std::span<const double> lordi,
                                                 std::span<const double> netti) {
        bool quick = true;
        for (; j < tempi.size(); ++j)
            quick = quick && std::fabs(lordi[j]) < QuickTerm && std::fabs(netti[j]) < QuickTerm &&
                    (j + 1 == tempi.size() || tempi[j] < tempi[j + 1]);
        return quick;
    }

    // The totals addQuick took to 2^22 or beyond, moved.
    [[gnu::noinline]] bool settle(std::int32_t trade, std::span<const double> tempi) {
        const Pages table = pages();
        bool inRange = true;
        for (std::size_t j = 0; j < tempi.size(); ++j) {
            const std::int32_t serial = serialOf(trade, tempi[j]);
            Quick& quick = at(table, serial);
            if (!(std::fabs(quick.lordo) < QuickLimit && std::fabs(quick.netto) < QuickLimit))
                inRange = move(quick, serial, 0.0, 0.0) && inRange;
        }
        return inRange;
    }
#endif

    // The day's doubles and a flow into the exact sums.
    [[gnu::noinline]] bool move(Quick& quick, std::int32_t serial, double lordo, double netto) {
        Sums& moved = movedAt(serial);
        const bool inRange = moved.lordo.add(quick.lordo) && moved.netto.add(quick.netto) &&
                             moved.lordo.add(lordo) && moved.netto.add(netto);
        quick = {0.0, 0.0};
        return inRange;
    }

    Page& page(std::size_t index) {
        if (index >= m_pages.size())
            m_pages.resize(index + 1);
        if (!m_pages[index])
            m_pages[index] = std::make_unique<Page>();
        return *m_pages[index];
    }
    // For a day at() has given.
    Sums& movedAt(std::int32_t serial) {
        const std::int64_t shifted = serial + Offset;
        Page& p = page(static_cast<std::size_t>(shifted >> PageBits));
        if (!p.moved)
            p.moved = std::make_unique<std::array<Sums, PageDays>>();
        return (*p.moved)[static_cast<std::size_t>(shifted) & (PageDays - 1)];
    }

    std::vector<std::unique_ptr<Page>> m_pages;
    // A run of pages made, the longest reserve() has seen, that most bonds'
    // days fall within; none at first.
    std::int64_t m_madeLow = 1;
    std::int64_t m_madeHigh = 0;
};

} // namespace renditor
