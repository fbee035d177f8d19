#pragma once

#include <cstddef>
#include <span>

// The powers of the discount factor, bit for bit what the C library's exp
// gives, worked out four at a time where the processor allows.
//
// Where it comes from: the four-lane path repeats, lane by lane, the
// algorithm, the operations and the constants of the GNU C Library's exp
// (sysdeps/ieee754/dbl-64: e_exp.c, e_exp_data.c; Copyright (C) 2018-2022 Free Software Foundation, Inc.,
// LGPL-2.1-or-later), which glibc took in 2.28 from Arm's optimized-routines
// project (math/exp.c, exp_data.c; Copyright (c) 2018
// Arm Limited, MIT OR Apache-2.0 WITH LLVM-exception). The release it mirrors,
// and is checked against, is the one of Debian 12, glibc 2.36. The table
// (2^(k/128) in 128 entries) is not copied: tools/power_tables.py works it
// out again from its definition with 80-digit decimals, and its output is
// what FourLaneExp.h holds. The credit stands in packaging/copyright too.
//
// The path is chosen once a process: four lanes on x86-64 with AVX2 and FMA
// when the four-lane results agree, bit for bit, with the library's own exp
// on a few thousand arguments; otherwise every power is the library's.
// RENDITOR_POWERS=library in the environment asks for the library's path
// (the test suite runs the engine's tests both ways); `renditor --version`
// names the path in use.
namespace renditor {

enum class PowersPath {
    FourLanes,          // AVX2 and FMA, checked against the library
    LibraryAsked,       // RENDITOR_POWERS=library
    LibraryNoFourLanes, // not x86-64, or no AVX2 and FMA
    LibraryDisagrees,   // the check against the library failed
};

// The path of this process, decided at the first call:
// choosePowersPath(RENDITOR_POWERS, whether the processor has AVX2 and FMA,
// the C library's exp).
PowersPath powersPath();

// The path a process would take: `asked`, the environment's RENDITOR_POWERS
// (null when unset); `fourLanes`, whether the processor has AVX2 and FMA;
// `libraryExp`, the exp the four lanes are checked against, bit for bit.
// Without the four lanes in the build, LibraryNoFourLanes unless asked.
PowersPath choosePowersPath(const char* asked, bool fourLanes, double (*libraryExp)(double));

// powers[j] = std::exp(times[j] * u) for every j, bit for bit what the C
// library gives. The bench's and the tests' way to the exp path; the engine
// itself takes the same powers through discountedSums.
void discountPowers(std::span<const double> times, double u, std::span<double> powers);

} // namespace renditor
