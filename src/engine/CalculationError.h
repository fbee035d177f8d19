#pragma once

#include <stdexcept>
#include <string_view>

namespace renditor {

// Why Calculate could not finish. Each is an input that passes the callers'
// checks but would make the engine divide by zero or leave the range of a double.
enum class CalculationFailure {
    PrezzoOperazioneZero,         // the current yields divide by the trade price
    DataOperazioneUgualeRimborso, // the adjusted current yield divides by the years left
    ValoreNominaleZero,           // a purchase of nothing: no flows for the duration to weigh
    DataEmissioneUgualeRimborso,  // the issue-discount credit divides by the bond's life
    ValoreFuoriScala,             // an amount overflowed (absurd magnitudes)
};

// The Italian reason shown to the user after "Calcolo non eseguibile: ".
std::string_view reasonText(CalculationFailure failure);

class CalculationError : public std::runtime_error {
public:
    explicit CalculationError(CalculationFailure failure);
    CalculationFailure failure() const { return m_failure; }

private:
    CalculationFailure m_failure;
};

} // namespace renditor
