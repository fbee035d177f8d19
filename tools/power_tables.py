#!/usr/bin/env python3
"""Prints the two tables of the four-lane powers: exp's of src/engine/FourLaneExp.h,
the logarithm's (for pow) of src/engine/DiscountPowers.cpp.

  power_tables.py exp   2^(k/128) for k = 0..127: H = 2^(k/128) rounded to the
                        nearest double, T = 2^(k/128) / H - 1 rounded; the bits
                        of T, then the bits of H less k << 45 (so that adding
                        the exponent's bits shifted by 45 scales it).
  power_tables.py log   for the 128 slices of [0x1.69555p-1, 0x1.69555p0] that
                        the top 7 bits of the mantissa (after an offset) pick:
                        1/c = round(128/centre)/128 below 1, round(256/centre)/256
                        above, so that z/c - 1 is exact; logc = log(c) rounded to
                        a multiple of 2^-43, so that k ln2hi + logc is exact;
                        logctail = log(c) - logc rounded. Bits of 1/c, logc,
                        logctail.
Worked out with 80 decimal digits, far more than these roundings to 53 bits need.
"""
import struct
import sys
from decimal import Decimal, getcontext

getcontext().prec = 80
N = 128
LN2 = Decimal(2).ln()


def bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def double(pattern):
    return struct.unpack("<d", struct.pack("<Q", pattern))[0]


def exp_rows():
    for k in range(N):
        exact = (LN2 * k / N).exp()
        high = float(exact)  # Python rounds a Decimal to the nearest double
        tail = float(exact / Decimal(high) - 1)
        yield "0x%016x, 0x%016x," % (bits(tail), (bits(high) - (k << 45)) % (1 << 64))


def log_rows():
    offset = 0x3FE6955500000000
    for i in range(N):
        low = Decimal(double(offset + (i << 45)))
        high = Decimal(double(offset + ((i + 1) << 45)))
        centre = (low + high) / 2
        if centre < 1:
            inverse = Decimal(round(N / centre)) / N
        else:
            inverse = Decimal(round(2 * N / centre)) / N / 2
        log_c = (1 / inverse).ln()
        rounded = Decimal(round(log_c * 2**43)) / 2**43
        yield "{0x%016x, 0x%016x, 0x%016x}," % (
            bits(float(inverse)), bits(float(rounded)), bits(float(log_c - rounded)))


which = sys.argv[1] if len(sys.argv) > 1 else "exp"
rows = list(exp_rows() if which == "exp" else log_rows())
per_line = 2 if which == "exp" else 1
for i in range(0, len(rows), per_line):
    print("    " + " ".join(rows[i:i + per_line]))
