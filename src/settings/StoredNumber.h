#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// A number written by hand where no locale is recorded: a value of the
// settings file, which is edited by hand and carried between machines, or of
// the command line. It is read the same way in every locale: a single ",",
// "." or the locale's own decimal separator (U+066B in Arabic) separates the
// decimals, and there is no digit grouping (taken for a group separator, the
// point of "0.19" under an Italian locale would read it as 19).
namespace renditor {

// Blanks around, an optional "+" or "-", digits with at most one decimal
// separator among them, an optional exponent (1E-05); anything else, grouped
// digits ("1.000,5") included, gives nothing, as does a number beyond a
// double's range.
std::optional<double> readStoredNumber(QStringView text);

// The number text of the user's locale (its decimal separator, at most 15
// significant digits, no grouping, no trailing zeros), with "." in place of a
// decimal separator that is neither "," nor ".", so that every locale reads it.
QString storedNumberText(double value);

} // namespace renditor
