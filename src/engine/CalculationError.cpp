#include "CalculationError.h"

#include <string>

namespace renditor {

std::string_view reasonText(CalculationFailure failure) {
    switch (failure) {
    case CalculationFailure::PrezzoOperazioneZero:
        return "prezzo operazione uguale a zero";
    case CalculationFailure::DataOperazioneUgualeRimborso:
        return "data operazione uguale alla data rimborso";
    case CalculationFailure::ValoreNominaleZero:
        return "valore nominale uguale a zero";
    case CalculationFailure::DataEmissioneUgualeRimborso:
        return "data emissione uguale alla data rimborso";
    case CalculationFailure::ValoreFuoriScala:
        return "valori fuori dai limiti di calcolo";
    case CalculationFailure::IndiceMancante:
        return "manca un indice dei prezzi";
    case CalculationFailure::IndiceBaseMancante:
        return "indice di riferimento base mancante";
    case CalculationFailure::DataEmissioneMancante:
        return "data emissione mancante per un titolo indicizzato all'inflazione italiana";
    }
    return "errore sconosciuto";
}

CalculationError::CalculationError(CalculationFailure failure)
    : std::runtime_error(std::string(reasonText(failure))), m_failure(failure) {}

CalculationError::CalculationError(const MissingIndex& missing)
    : std::runtime_error(missingIndexText(missing)), m_failure(CalculationFailure::IndiceMancante),
      m_missing(missing) {}

} // namespace renditor
