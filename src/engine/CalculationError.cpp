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
    }
    return "errore sconosciuto";
}

CalculationError::CalculationError(CalculationFailure failure)
    : std::runtime_error(std::string(reasonText(failure))), m_failure(failure) {}

} // namespace renditor
