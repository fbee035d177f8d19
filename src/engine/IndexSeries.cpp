/*
 * Keeps one index's monthly values in a vector sorted by month ordinal and answers lookups from
 * it. add is the only writer and keeps the order that the binary searches here rely on. at returns
 * a stored value, a projection from the last one, or a MissingIndex saying why there is neither;
 * referenceIndex combines two such lookups and passes the first failure on unchanged.
 * missingIndexText turns that failure into the message shown.
 */
#include "engine/IndexSeries.h"

#include "engine/Indexation.h"

#include <algorithm>
#include <cmath>

namespace renditor {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    // Folds only the ASCII letters, so the locale has no say in which names match.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Compares a stored entry with a bare ordinal, so that add and at can search by month without
// building a pair.
bool monthBefore(const std::pair<int, double>& entry, int key) {
    return entry.first < key;
}

} // namespace

std::string monthText(Month month) {
    std::string text(7, '0');
    int year = month.year;
    // Digits are filled from the right, leaving leading zeros in place; a year must lie in 0 to
    // 9999 to come out whole.
    for (int i = 3; i >= 0; --i, year /= 10)
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + year % 10);
    text[4] = '-';
    text[5] = static_cast<char>('0' + month.month / 10);
    text[6] = static_cast<char>('0' + month.month % 10);
    return text;
}

std::string_view indexNameText(IndexName name) {
    return name == IndexName::HICPxT ? "HICPxT" : "FOI";
}

std::optional<IndexName> indexNameFromText(std::string_view text) {
    for (IndexName name : {IndexName::HICPxT, IndexName::FOI})
        if (sameLetters(text, indexNameText(name)))
            return name;
    return std::nullopt;
}

std::string missingIndexText(const MissingIndex& m) {
    const std::string series(indexNameText(m.series));
    const std::string month = monthText(m.month);
    switch (m.reason) {
    case MissingReason::EmptySeries:
        return "manca l'indice " + series + " di " + month + ": nessun valore della serie " +
               series;
    case MissingReason::BeforeFirst:
        return "manca l'indice " + series + " di " + month + ": il primo mese noto è " +
               monthText(m.firstKnown);
    case MissingReason::Gap:
        return "manca l'indice " + series + " di " + month +
               ": non si stima un mese precedente l'ultimo noto (" + monthText(m.lastKnown) + ")";
    case MissingReason::ProjectionOutOfRange:
        return "la stima dell'indice " + series + " di " + month + " è fuori dai limiti di calcolo";
    }
    // Reached only when the reason is none of the enumerators above.
    return "manca l'indice " + series + " di " + month;
}

bool IndexSeries::add(Month month, double value) {
    // Written as a negation so that a NaN, which fails every comparison, is refused too.
    if (!(value > 0 && value <= MaxIndexValue))
        return false;
    const int key = month.ordinal();
    // Files list their months in order, so the common case is an append.
    if (m_values.empty() || m_values.back().first < key) {
        m_values.emplace_back(key, value);
        return true;
    }
    // The last key is at least `key` here, so the search cannot end past the last entry and `at`
    // may be dereferenced.
    const auto at = std::lower_bound(m_values.begin(), m_values.end(), key, monthBefore);
    if (at->first == key)
        return false;
    m_values.emplace(at, key, value);
    return true;
}

std::optional<Month> IndexSeries::firstMonth() const {
    if (m_values.empty())
        return std::nullopt;
    return Month::fromOrdinal(m_values.front().first);
}

std::optional<Month> IndexSeries::lastKnownMonth() const {
    if (m_values.empty())
        return std::nullopt;
    return Month::fromOrdinal(m_values.back().first);
}

MissingIndex IndexSeries::missing(Month month, MissingReason reason) const {
    // Fills both month fields when the series is empty; the EmptySeries message does not read
    // them.
    const Month none{0, 1};
    return {m_name, month, reason, firstMonth().value_or(none), lastKnownMonth().value_or(none)};
}

IndexLookup IndexSeries::at(Month month, double assumedInflation) const {
    if (m_values.empty())
        return missing(month, MissingReason::EmptySeries);
    const int key = month.ordinal();
    if (key < m_values.front().first)
        return missing(month, MissingReason::BeforeFirst);
    const auto& [lastKey, lastValue] = m_values.back();
    if (key > lastKey) {
        const double growth = 1 + assumedInflation;
        // Six months after a last value of 120, at 0.02, this gives 120 * 1.02^0.5, about 121.19.
        // Dividing by 12.0 keeps the fraction of a year that whole-number division would drop.
        const double value = lastValue * std::pow(growth, (key - lastKey) / 12.0);
        // growth is tested by itself because a negative one raised to an even whole power gives a
        // positive value: -0.5 over 24 months would yield 0.25 times the last value.
        if (!(growth > 0 && value > 0 && value <= MaxIndexValue))
            return missing(month, MissingReason::ProjectionOutOfRange);
        return IndexReading{value, month};
    }
    const auto at = std::lower_bound(m_values.begin(), m_values.end(), key, monthBefore);
    if (at->first != key)
        return missing(month, MissingReason::Gap);
    return IndexReading{at->second, std::nullopt};
}

IndexLookup IndexSeries::referenceIndex(Date day, double assumedInflation) const {
    const Month month = Month::of(day);
    // A day in January 2024 reads October and November 2023, as plus steps through ordinals across
    // the year's end. Both months are required even on the first of the month, when the later one
    // has no weight in the result.
    const IndexLookup earlier = at(month.plus(-3), assumedInflation);
    if (!earlier.found())
        return earlier;
    const IndexLookup later = at(month.plus(-2), assumedInflation);
    if (!later.found())
        return later;
    // The later month is projected whenever the earlier one is.
    return IndexReading{ReferenceIndex(day, earlier.value(), later.value()),
                        later.reading().projectedThrough};
}

} // namespace renditor
