#pragma once

#include "engine/numerics/ExactSum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace renditor {

// How the day totals take a bond's flows in. Both paths give the same bits.
enum class DayTotalsPath {
    Vector,         // AVX: four flows checked at a time, a day's two sums added as one pair
    ScalarAsked,    // RENDITOR_DAY_TOTALS=scalar
    ScalarNoVector, // not x86-64, or no AVX
};

// The path of this process, decided at the first call: the vector one where
// the processor has AVX, unless RENDITOR_DAY_TOTALS=scalar in the environment
// asks for the scalar reference (the test suite runs the engine's tests both
// ways).
DayTotalsPath dayTotalsPath();

// Exact totals of two legs of flows (lordo, netto) by day, in pages of
// consecutive days made as flows fall in them; a holding spread over decades
// keeps a few dozen pages.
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

    // Aligned, for the two sums to load and store as one.
    struct alignas(16) Quick {
        double lordo;
        double netto;
    };

    // `daysPerTime`: the days in a unit of the flows' times (addGroups).
    // `path`: the process's, or the scalar one; Vector where the processor
    // has no AVX is scalar too.
    explicit DayTotals(double daysPerTime, DayTotalsPath path = dayTotalsPath());
    ~DayTotals();
    DayTotals(DayTotals&&) noexcept;
    DayTotals& operator=(DayTotals&&) noexcept;

    // Whether the days from `first` to `last` lie within the dates the input
    // can name; their pages are then made, for at() to find.
    bool reserve(std::int32_t first, std::int32_t last) {
        const std::int64_t from = first + Offset, to = last + Offset;
        if (from < 0 || to < from || (to >> PageBits) >= MaxPages)
            return false;
        const std::int64_t low = from >> PageBits, high = to >> PageBits;
        if (low >= m_madeLow && high <= m_madeHigh) [[likely]]
            return true;
        makePages(low, high);
        return true;
    }

    // A day reserve() has made room for: no branch, as the pages of a bond's
    // days change at no pattern a processor could predict.
    Quick& at(std::int32_t serial) { return at(m_pages.data(), serial); }

    // One flow on a day reserve() has made room for, `quick` being at(serial);
    // false when the flow or the day's total went out of range.
    bool add(Quick& quick, std::int32_t serial, double lordo, double netto);

    // The groups of a bond after its trade date at `tempi` from the day
    // `trade` (each a whole number of days over daysPerTime), in pages
    // reserve() has made; false when a flow or a total went out of range.
    bool addGroups(std::int32_t trade, std::span<const double> tempi, std::span<const double> lordi,
                   std::span<const double> netti);

    // The day of a group at `tempo` from the day `trade`: its whole days, which
    // the product gives back to well within half a day.
    std::int32_t serialOf(std::int32_t trade, double tempo) const {
        return trade + static_cast<std::int32_t>(tempo * m_daysPerTime + 0.5);
    }

    // The other's flows, as if they had been added here; false when a total
    // went out of range.
    bool merge(const DayTotals& other);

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

    // The first day with a flow; nothing when there is none.
    std::optional<std::int32_t> first() const;

private:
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

    struct Page {
        std::array<Quick, PageDays> quick{};
        std::unique_ptr<std::array<Sums, PageDays>> moved;
    };
    // The pages' table taken once, for a loop whose stores the compiler
    // cannot tell from it.
    using Pages = const std::unique_ptr<Page>*;
    static Quick& at(Pages pages, std::int32_t serial) {
        const auto shifted = static_cast<std::size_t>(serial + Offset);
        return pages[shifted >> PageBits]->quick[shifted & (PageDays - 1)];
    }

    void makePages(std::int64_t low, std::int64_t high);
    bool addScalar(Quick& quick, std::int32_t serial, double lordo, double netto);
    bool addPair(Quick& quick, std::int32_t serial, double lordo, double netto);
    bool addEach(std::int32_t trade, std::span<const double> tempi, std::span<const double> lordi,
                 std::span<const double> netti);
    bool addGroupsVector(std::int32_t trade, std::span<const double> tempi,
                         std::span<const double> lordi, std::span<const double> netti);
    bool addQuick(std::int32_t trade, std::span<const double> tempi, std::span<const double> lordi,
                  std::span<const double> netti);
    bool settle(std::int32_t trade, std::span<const double> tempi);
    bool move(Quick& quick, std::int32_t serial, double lordo, double netto);
    Page& page(std::size_t index);
    Sums& movedAt(std::int32_t serial);

    double m_daysPerTime;
    bool m_vector;
    std::vector<std::unique_ptr<Page>> m_pages;
    // A run of pages made, the longest reserve() has seen, that most bonds'
    // days fall within; none at first.
    std::int64_t m_madeLow = 1;
    std::int64_t m_madeHigh = 0;
};

} // namespace renditor
