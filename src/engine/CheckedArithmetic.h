#pragma once

#include "engine/CalculationError.h"

#include <cmath>

namespace renditor {

// A value the calculation goes on with: never an infinity or a NaN, which
// would come out as a figure; a calculation error instead.
inline double finite(double value) {
    if (!std::isfinite(value))
        throw CalculationError(CalculationFailure::ValoreFuoriScala);
    return value;
}

// A quotient the calculation goes on with; a zero denominator is the input's
// own failure, `whenZero`.
inline double divide(double numerator, double denominator, CalculationFailure whenZero) {
    if (denominator == 0.0)
        throw CalculationError(whenZero);
    return finite(numerator / denominator);
}

} // namespace renditor
