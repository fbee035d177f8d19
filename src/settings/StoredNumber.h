#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// An amount kept in the settings file. The file records no locale and is
// edited by hand and carried between machines, so it is read the same way in
// every locale: a single "," or "." is the decimal separator, and there is no
// digit grouping (taken for a group separator, the point of "0.19" under an
// Italian locale would read it as 19).
namespace renditor {

// Blanks around, an optional sign, digits with at most one "," or "." among
// them, an optional exponent (1E-05); anything else, grouped digits ("1.000,5")
// included, gives nothing.
std::optional<double> readStoredNumber(QStringView text);

// The number text of the user's locale (its decimal separator, at most 15
// significant digits, no grouping, no trailing zeros), with "." in place of a
// decimal separator that is neither "," nor ".", so that every locale reads it.
QString storedNumberText(double value);

} // namespace renditor
