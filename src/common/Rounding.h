#pragma once

namespace renditor {

// `value` rounded to `decimals` places (0 to 15). A value whose exact binary
// expansion lies exactly halfway goes to the even neighbour; 1000.125 is exact
// in binary and gives 1000.12, while 0.125000001 would give 0.13. The result is
// the double nearest to the rounded decimal.
double RoundHalfEven(double value, int decimals);

// The same result through the exact decimal text of `value`: the reference the
// quick path of RoundHalfEven falls back on near a tie, several times slower.
double RoundHalfEvenByText(double value, int decimals);

} // namespace renditor
