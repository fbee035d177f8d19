#!/usr/bin/env python3
"""The typical purchase of the main window, worked out apart from the program.

    tools/typical_request.py [TAX_PERCENT [STAMP_DUTY_PERCENT [COMMISSIONS]]]
                             (default 12.5 0 15)

The purchase: issued on 1 March 2004 at 97, 4 % a year paid twice a year,
bought on 24 July 2006 at 98.5 for 10,000 nominal with 15 of commissions (a
batch line has none: 0), redeemed on 1 March 2009 at 100. Lists every net movement from the dates up
(the accrued coupon, the taxes on it and on the issue discount, the coupons,
the redemption, the capital gain taxed net of the issue discount, the stamp
duty's charges on a straight-line price) and prints the net yield to
maturity, solved by bisection in 60-digit decimals: as a percentage to six
decimals, as the window rounds it to four, and as the batch writes it, a
fraction to seven decimals.
"""

import datetime as dt
import sys
from decimal import Decimal, getcontext

from decimal_yield import days, yield_of

getcontext().prec = 60

ISSUE, ISSUE_PRICE = dt.date(2004, 3, 1), Decimal(97)
RATE, PER_YEAR = Decimal("0.04"), 2
TRADE, PRICE = dt.date(2006, 7, 24), Decimal("98.5")
NOMINAL = Decimal(10000)
REDEMPTION, REDEMPTION_PRICE = dt.date(2009, 3, 1), Decimal(100)
COUPON_DATES = [dt.date(2006, 9, 1), dt.date(2007, 3, 1), dt.date(2007, 9, 1),
                dt.date(2008, 3, 1), dt.date(2008, 9, 1), dt.date(2009, 3, 1)]


def movements(tax, duty, commissions):
    """(date, amount) of every net movement."""
    n, p, r, e = NOMINAL, PRICE, REDEMPTION_PRICE, ISSUE_PRICE
    last, following = dt.date(2006, 3, 1), dt.date(2006, 9, 1)
    accrued = RATE / PER_YEAR * days(last, TRADE) / days(last, following)
    life, held = days(ISSUE, REDEMPTION), days(ISSUE, TRADE)
    out = [(TRADE, -n * p / 100), (TRADE, -commissions), (TRADE, -n * accrued),
           (TRADE, n * accrued * tax),
           # the tax on the issue discount accrued before the purchase, credited
           (TRADE, tax * held * (r - e) * n / life / 100)]
    for date in COUPON_DATES:
        coupon = n * RATE / PER_YEAR
        out += [(date, coupon), (date, -coupon * tax)]
    gain = (r - p) - (r - e) * (life - held) / life
    out += [(REDEMPTION, n * r / 100), (REDEMPTION, -max(gain * n / 100 * tax, Decimal(0))),
            (REDEMPTION, -(r - e) * n / 100 * tax)]
    if duty:
        charges = [dt.date(y, 12, 31) for y in (2006, 2007, 2008)] + [REDEMPTION]
        previous = TRADE
        for date in charges:
            value = p + (r - p) * days(TRADE, date) / days(TRADE, REDEMPTION)
            out.append((date, -duty * days(previous, date) / 365 * n * value / 100))
            previous = date
    return out


def net_yield(tax, duty, commissions):
    return yield_of(movements(tax, duty, commissions), TRADE)


def main():
    tax = Decimal(sys.argv[1] if len(sys.argv) > 1 else "12.5") / 100
    duty = Decimal(sys.argv[2] if len(sys.argv) > 2 else "0") / 100
    commissions = Decimal(sys.argv[3] if len(sys.argv) > 3 else "15")
    y = net_yield(tax, duty, commissions)
    print(f"{y * 100:.6f} %, window {(y * 100).quantize(Decimal('0.0001'))}, batch {y.quantize(Decimal('1e-7'))}")


main()
