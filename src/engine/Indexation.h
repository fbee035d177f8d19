#pragma once

#include "common/Date.h"

namespace renditor {

// The Italian Treasury's indexation of its inflation-linked bonds, the
// euro-area-linked and the Italian-linked alike. The rules are those of the
// Treasury's decree on the general terms of its medium- and long-term bonds
// issued by auction (Gazzetta Ufficiale of 29 December 2022, art. 16, for the
// euro-area-linked bonds) and of the issue decrees of the Italian-linked ones
// (for instance Gazzetta Ufficiale of 18 October 2016, art. 4).
//
// Each value is carried in exact decimals: the inputs are read at the
// precision the rules work at and everything after is arithmetic on whole
// numbers, so a truncation never loses a unit to a binary value a hair below
// a decimal one (1.039375 computed in binary is 1.0393749999...). The results
// are the doubles nearest to the decimals the issuer publishes.
//
// Every input must lie in (0, MaxIndexValue] (IndexSeries.h); anything else
// throws CalculationError (ValoreFuoriScala).

// The reference index of day d of month m, from the monthly index values I of
// the months three and two before m, D_m the days of month m:
//
//     RI = I(m-3) + (d - 1) / D_m * (I(m-2) - I(m-3)),
//
// truncated to 6 decimals, then rounded to 5 (halves up). The index values are
// read to 6 decimals: the published ones have one or two, and a projected one
// is an estimate that a millionth does not change.
double ReferenceIndex(Date day, double indexThreeMonthsBefore, double indexTwoMonthsBefore);

// The indexation coefficient, the ratio of a reference index to a base one,
//
//     CI = RI / RI(base),
//
// truncated to 6 decimals, then rounded to 5 (halves up). Both are read to 5
// decimals, as ReferenceIndex gives them and the Treasury publishes the base.
double IndexationCoefficient(double referenceIndex, double baseReferenceIndex);

} // namespace renditor
