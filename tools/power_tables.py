#!/usr/bin/env python3
"""Prints the table of the four-lane exp, in src/engine/numerics/FourLaneExp.h.

  power_tables.py   2^(k/128) for k = 0..127: H = 2^(k/128) rounded to the
                    nearest double, T = 2^(k/128) / H - 1 rounded; the bits of
                    T, then the bits of H less k << 45 (so that adding the
                    exponent's bits shifted by 45 scales it).
Worked out with 80 decimal digits, far more than these roundings to 53 bits need.
"""
import struct
from decimal import Decimal, getcontext

getcontext().prec = 80
N = 128
LN2 = Decimal(2).ln()


def bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def exp_rows():
    for k in range(N):
        exact = (LN2 * k / N).exp()
        high = float(exact)  # Python rounds a Decimal to the nearest double
        tail = float(exact / Decimal(high) - 1)
        yield "0x%016x, 0x%016x," % (bits(tail), (bits(high) - (k << 45)) % (1 << 64))


rows = list(exp_rows())
for i in range(0, len(rows), 2):
    print("    " + " ".join(rows[i:i + 2]))
