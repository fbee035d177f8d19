#pragma once

#include "engine/IndexSeries.h"

#include <optional>
#include <stdexcept>
#include <string_view>

namespace renditor {

// Why Calculate could not finish. Each is an input that passes the callers'
// checks but would make the engine divide by zero or leave the range of a double,
// or an inflation-linked bond that lacks what its amounts are reckoned from.
enum class CalculationFailure {
    PrezzoOperazioneZero,         // the current yields divide by the trade price
    DataOperazioneUgualeRimborso, // the adjusted current yield divides by the years left
    ValoreNominaleZero,           // a purchase of nothing: no flows for the duration to weigh
    DataEmissioneUgualeRimborso,  // the issue-discount credit divides by the bond's life
    ValoreFuoriScala,             // an amount overflowed (absurd magnitudes)
    IndiceMancante,               // a month of the price index the series has not
    IndiceBaseMancante,           // a euro-area-linked bond without its base reference index
    DataEmissioneMancante,        // an Italian-linked bond without the date its indexation starts
};

// The Italian reason shown to the user after "Calcolo non eseguibile: ". For
// IndiceMancante only a general one: CalculationError::reason names the month.
std::string_view reasonText(CalculationFailure failure);

class CalculationError : public std::runtime_error {
public:
    explicit CalculationError(CalculationFailure failure);
    // A month the bond needs that the series neither holds nor projects:
    // failure() is IndiceMancante.
    explicit CalculationError(const MissingIndex& missing);

    CalculationFailure failure() const { return m_failure; }
    const std::optional<MissingIndex>& missingIndex() const { return m_missing; }
    // The Italian reason shown after "Calcolo non eseguibile: ": reasonText of
    // the failure, or for a missing month missingIndexText, which names it and
    // its series.
    std::string_view reason() const { return what(); }

private:
    CalculationFailure m_failure;
    std::optional<MissingIndex> m_missing;
};

} // namespace renditor
