#pragma once

#include "common/Date.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace renditor {

// A calendar month, the unit the price indices are published in.
struct Month {
    int year;
    int month; // 1 to 12

    static constexpr Month of(Date day) { return {day.year(), day.month()}; }
    // Months counted from January of year 0, so that months can be stepped.
    constexpr int ordinal() const { return 12 * year + month - 1; }
    static constexpr Month fromOrdinal(int ordinal) { return {ordinal / 12, ordinal % 12 + 1}; }
    constexpr Month plus(int months) const { return fromOrdinal(ordinal() + months); }

    friend constexpr auto operator<=>(Month, Month) = default;
    friend constexpr bool operator==(Month, Month) = default;
};

// "AAAA-MM", as the index file writes a month.
std::string monthText(Month month);

// The two consumer price indices the Italian Treasury's linked bonds follow:
// Eurostat's harmonised index of the euro area excluding tobacco (HICPxT) and
// ISTAT's index for blue- and white-collar households excluding tobacco (FOI).
enum class IndexName { HICPxT, FOI };

std::string_view indexNameText(IndexName name);
// The name as the index file writes it, in any case.
std::optional<IndexName> indexNameFromText(std::string_view text);

// The largest index value a series holds, projected values included: far above
// any price index (they are near 100), and low enough that the issuer's rules
// work on it in exact whole numbers of millionths.
inline constexpr double MaxIndexValue = 1e6;

// The yearly inflation later months are projected at unless told otherwise.
inline constexpr double DefaultAssumedInflation = 0.02;

// Why a month has no value.
enum class MissingReason {
    EmptySeries,         // the series has no value at all
    BeforeFirst,         // the month comes before the series' first
    Gap,                 // between the first and the last known month, yet absent
    ProjectionOutOfRange // after the last known month, but the projection leaves the range
};

struct MissingIndex {
    IndexName series;
    Month month;
    MissingReason reason;
    Month firstKnown; // of the series, unless it is empty
    Month lastKnown;
};

// The Italian reason shown for a missing month, naming the series and the month.
std::string missingIndexText(const MissingIndex& missing);

struct IndexReading {
    double value;
    // The latest of the months read that the series projected, if any. Each
    // month after the last known one is projected from the last known one, so
    // a caller lists what it relied on as the months after lastKnownMonth() up
    // to the latest projectedThrough of its readings.
    std::optional<Month> projectedThrough;
};

// A value read from a series, or the month that has none and why: never a 0 or
// a NaN standing for a missing month. reading() and missing() throw
// std::bad_variant_access when asked for what the lookup does not hold.
class IndexLookup {
public:
    IndexLookup(IndexReading reading) : m_result(reading) {}
    IndexLookup(MissingIndex missing) : m_result(missing) {}

    bool found() const { return std::holds_alternative<IndexReading>(m_result); }
    const IndexReading& reading() const { return std::get<IndexReading>(m_result); }
    double value() const { return reading().value; }
    const MissingIndex& missing() const { return std::get<MissingIndex>(m_result); }

private:
    std::variant<IndexReading, MissingIndex> m_result;
};

// The monthly values of one index, as the user's index file lists them, and the
// months after the last known one projected from it at an assumed yearly
// inflation pi, a fraction (0.02 is 2 %) each lookup is given:
//
//     I(L + k) = I(L) * (1 + pi)^(k / 12).
//
// A month before the first or in a gap before the last known one is missing:
// the series never guesses a month that the index has published. The
// inflation is the caller's, not the series': one series read from the file
// serves every bond and every thread of a run, and is never changed after.
class IndexSeries {
public:
    explicit IndexSeries(IndexName name) : m_name(name) {}

    IndexName name() const { return m_name; }

    // False, and nothing added, when the month has a value already or `value`
    // is not in (0, MaxIndexValue].
    bool add(Month month, double value);

    bool empty() const { return m_values.empty(); }
    std::optional<Month> firstMonth() const;
    std::optional<Month> lastKnownMonth() const;

    IndexLookup at(Month month, double assumedInflation = DefaultAssumedInflation) const;

    // The reference index of a day by the issuer's rule (ReferenceIndex in
    // Indexation.h), from the months three and two before the day's month.
    IndexLookup referenceIndex(Date day, double assumedInflation = DefaultAssumedInflation) const;

private:
    MissingIndex missing(Month month, MissingReason reason) const;

    IndexName m_name;
    std::vector<std::pair<int, double>> m_values; // by month ordinal, in order
};

} // namespace renditor
