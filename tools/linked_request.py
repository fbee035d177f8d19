#!/usr/bin/env python3
"""The inflation-linked purchases of examples/, worked out apart from the program.

    tools/linked_request.py [INFLATION_PERCENT [TAX_PERCENT]]   (default 2 12.5)

Reads the index values of examples/indici.txt and works out, by the Italian
Treasury's rules, the euro-area-linked and the Italian-linked purchase of
examples/indicizzati.txt (the first two lines): each date's reference index
(the index of the months three and two before, interpolated over the days of
the month, truncated to 6 decimals and rounded to 5) and coefficient (the
same on the ratio to the base), the months after the file's last projected at
the yearly inflation given, every movement of the purchase (revalued, and not
revalued for the real yields), and the yields solved by bisection in 60-digit
decimals over days / 365. Prints what the batch writes: the coefficient of
the trade, the consideration to 3 decimals, the real and the nominal yields,
fractions to 7 decimals.
"""

import calendar
import datetime as dt
import os
import sys
from decimal import ROUND_DOWN, ROUND_HALF_UP, Decimal, getcontext

from decimal_yield import days, yield_of

getcontext().prec = 60

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_index_file(path):
    series = {"HICPXT": {}, "FOI": {}}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            name, month, value = (field.strip() for field in line.split(";"))
            year, number = month.split("-")
            series[name.upper()][(int(year), int(number))] = Decimal(value.replace(",", "."))
    return series


def months_after(month, k):
    ordinal = month[0] * 12 + month[1] - 1 + k
    return (ordinal // 12, ordinal % 12 + 1)


class Index:
    def __init__(self, values, inflation):
        self.values = values
        self.last = max(values)
        self.inflation = inflation
        self.projected = []

    def at(self, month):
        if month in self.values:
            return self.values[month]
        k = (month[0] - self.last[0]) * 12 + month[1] - self.last[1]
        assert k > 0, month
        self.projected.append(month)
        # Read, as every index value, to 6 decimals.
        value = self.values[self.last] * (1 + self.inflation) ** (Decimal(k) / 12)
        return value.quantize(Decimal("1e-6"), ROUND_HALF_UP)

    def reference(self, day):
        m = (day.year, day.month)
        earlier, later = self.at(months_after(m, -3)), self.at(months_after(m, -2))
        days = calendar.monthrange(day.year, day.month)[1]
        ri = earlier + Decimal(day.day - 1) / days * (later - earlier)
        return five_of_six(ri)


def five_of_six(x):
    return x.quantize(Decimal("1e-6"), ROUND_DOWN).quantize(Decimal("1e-5"), ROUND_HALF_UP)


def coupon_dates(redemption, months):
    """Every coupon date of the bond, latest first."""
    d, k = redemption, 0
    while True:
        yield d
        k += 1
        total = redemption.year * 12 + redemption.month - 1 - months * k
        year, month = total // 12, total % 12 + 1
        d = dt.date(year, month, min(redemption.day, calendar.monthrange(year, month)[1]))


def purchase(kind, index, rate, issue, issue_price, trade, price, nominal, redemption, base, tax):
    """(nominal gross, nominal net, real gross, real net) movements and the trade's CI."""
    r = rate / 2
    every = list(zip(coupon_dates(redemption, 6), range(200)))
    dates = sorted(d for d, _ in every if d > issue)
    following = min(d for d in dates if d > trade)
    previous = max(d for d, _ in every if d <= trade)
    accrued = (r * days(previous, trade) / days(previous, following)).quantize(
        Decimal("1e-6"), ROUND_HALF_UP)
    n = nominal
    flows = {"gross": [], "net": [], "real gross": [], "real net": []}

    def cash(date, amount, real):
        flows["gross"].append((date, amount))
        flows["net"].append((date, amount))
        flows["real gross"].append((date, real))
        flows["real net"].append((date, real))

    def taxed(date, amount, real):
        flows["net"].append((date, amount))
        flows["real net"].append((date, real))

    if kind == "FOI":
        # The base after the coupons paid before the trade, the highest
        # reference index recorded.
        high = index.reference(issue)
        for d in dates:
            if d <= trade:
                high = max(high, index.reference(d))
        ci_trade = five_of_six(index.reference(trade) / high)
    else:
        ci_trade = five_of_six(index.reference(trade) / base)

    cash(trade, -n * price / 100 * ci_trade, -n * price / 100)
    cash(trade, -n * accrued * ci_trade, -n * accrued)
    taxed(trade, n * accrued * ci_trade * tax, n * accrued * tax)
    gain = Decimal(100) - price
    if issue_price:
        life, held = days(issue, redemption), days(issue, trade)
        credit = tax * held * (100 - issue_price) * n / life / 100
        taxed(trade, credit, credit)
        gain = (100 - price) - (100 - issue_price) * (life - held) / life
    for d in dates:
        if d <= trade:
            continue
        ri = index.reference(d)
        if kind == "FOI":
            ci = five_of_six(ri / high)
            high = max(high, ri)
            coupon, revaluation = n * r * max(ci, 1), n * max(ci - 1, 0)
            cash(d, coupon, n * r)
            taxed(d, -coupon * tax, -n * r * tax)
            cash(d, revaluation, 0)
            taxed(d, -revaluation * tax, 0)
        else:
            coupon = n * r * five_of_six(ri / base)
            cash(d, coupon, n * r)
            taxed(d, -coupon * tax, -n * r * tax)
    cash(redemption, n, n)
    if kind == "HICPXT":
        revaluation = n * (max(five_of_six(index.reference(redemption) / base), 1) - 1)
        cash(redemption, revaluation, 0)
        taxed(redemption, -revaluation * tax, 0)
    gain_tax = max(gain * n / 100 * tax, Decimal(0))
    taxed(redemption, -gain_tax, -gain_tax)
    if issue_price:
        discount_tax = (100 - issue_price) * n / 100 * tax
        taxed(redemption, -discount_tax, -discount_tax)
    paid = -sum(a for d, a in flows["net"] if d == trade)
    return flows, ci_trade, paid


def main():
    inflation = Decimal(sys.argv[1] if len(sys.argv) > 1 else "2") / 100
    tax = Decimal(sys.argv[2] if len(sys.argv) > 2 else "12.5") / 100
    series = read_index_file(os.path.join(ROOT, "examples", "indici.txt"))
    with open(os.path.join(ROOT, "examples", "indicizzati.txt"), encoding="utf-8") as f:
        lines = [line.rstrip("\n").split(";") for line in f][:2]
    for fields in lines:
        kind = fields[13].upper()
        index = Index(series[kind], inflation)
        flows, ci, paid = purchase(
            kind, index, Decimal(fields[4]) / 100, dt.date.fromisoformat(fields[2]),
            Decimal(fields[3]), dt.date.fromisoformat(fields[6]), Decimal(fields[7]),
            Decimal(fields[8]), dt.date.fromisoformat(fields[9]),
            Decimal(fields[14]) if kind == "HICPXT" else None, tax)
        trade = dt.date.fromisoformat(fields[6])
        print(fields[0])
        print(f"  CoefficienteIndicizzazione {ci}")
        print(f"  ControvaloreAcquisto {paid.quantize(Decimal('0.001'), ROUND_HALF_UP)}")
        for name, key in (("YieldToMaturityLordo", "gross"), ("YieldToMaturityNetto", "net"),
                          ("YieldToMaturityRealeLordo", "real gross"),
                          ("YieldToMaturityRealeNetto", "real net")):
            y = yield_of(flows[key], trade)
            print(f"  {name} {y.quantize(Decimal('1e-7'), ROUND_HALF_UP)}  ({y:.12f})")
        if index.projected:
            # Each projected month stands on every one since the last known.
            first, last = months_after(index.last, 1), max(index.projected)
            print(f"  indici stimati dal {first[0]}-{first[1]:02} al {last[0]}-{last[1]:02}")


main()
