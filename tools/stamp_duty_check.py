#!/usr/bin/env python3
"""The batch's net yield with the stamp duty against a computation of its own.

    tools/stamp_duty_check.py [RENDITOR] [COUNT]   (default build/bin/renditor, 2000)

Generates COUNT random bonds (some redeemed on 31 December or 30 June, so that
coupons fall on the charge dates), runs the batch on them with and without
--bollo 0,2 in a temporary program folder, and works out every bond's events
here, from the dates up: the coupon calendar, the accrued coupon, the taxes,
the issue discount, the stamp duty's charges; then the net yield, solved by
bisection on exact-enough floats. Prints the largest difference from the
batch's net yield, and the largest and the mean drop of the net yield that the
duty makes. Exit status 1 when a difference exceeds what the batch's rounding
to seven decimals allows.
"""

import calendar
import datetime as dt
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

RATE_PERCENT = 0.2
TAX = 0.125  # the batch's rate for a line and a run that name none
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def add_months(date, months):
    index = date.year * 12 + date.month - 1 + months
    year, month = divmod(index, 12)
    month += 1
    return dt.date(year, month, min(date.day, calendar.monthrange(year, month)[1]))


def months_between(a, b):
    return 12 * (b.year - a.year) + b.month - a.month


def days(a, b):
    return (b - a).days


def events(bond, duty):
    """(date, signed amount) of every net movement, in the engine's model."""
    issue, issue_price, rate, per_year, trade, price, nominal, redemption, red_price = bond
    months = 12 // per_year
    k = 0
    while add_months(redemption, -k * months) > trade:
        k += 1
    last = add_months(redemption, -k * months)
    period_end = add_months(last, months)
    accrued = rate / per_year * days(last, trade) / days(last, period_end)
    n, p, r, e, a = float(nominal), price, red_price, issue_price, TAX
    out = [(trade, -n * p / 100), (trade, -n * accrued), (trade, n * accrued * a)]
    if e != 0:
        per_day = (r - e) * n / days(issue, redemption)
        out.append((trade, a * days(issue, trade) * per_day / 100))
    # Coupons from the last coupon date by whole periods, up to the redemption's month.
    i = 1
    while months_between(add_months(last, i * months), redemption) >= 0:
        date = add_months(last, i * months)
        out.append((date, n * rate / per_year))
        out.append((date, -n * rate / per_year * a))
        i += 1
    out.append((redemption, n * r / 100))
    out.append((redemption, -max((r - p) * n / 100 * a, 0.0)))
    if e != 0:
        out.append((redemption, -(r - e) * n / 100 * a))
    if duty:
        charges = [dt.date(y, 12, 31) for y in range(trade.year, redemption.year)]
        charges = [c for c in charges if trade < c < redemption] + [redemption]
        held = days(trade, redemption)
        previous = trade
        for c in charges:
            value = p + (r - p) * days(trade, c) / held
            out.append((c, -duty / 100 * days(previous, c) / 365 * n * value / 100))
            previous = c
    return out


def net_yield(bond, duty):
    trade = bond[4]
    flows = {}
    for date, amount in events(bond, duty):
        flows[date] = flows.get(date, 0.0) + amount
    legs = [(days(trade, d) / 365, f) for d, f in flows.items()]

    def value(y):
        return sum(f * (1 + y) ** -t for t, f in legs)

    lo, hi = -0.9, 20.0
    if value(lo) * value(hi) > 0:
        return None
    for _ in range(200):
        mid = (lo + hi) / 2
        if (value(mid) > 0) == (value(lo) > 0):
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def random_bonds(count, seed=28):
    rnd = random.Random(seed)
    bonds = []
    while len(bonds) < count:
        per_year = rnd.choice([1, 2, 4])
        issue = dt.date(rnd.randint(1995, 2020), rnd.randint(1, 12), rnd.randint(1, 28))
        trade = issue + dt.timedelta(days=rnd.randint(0, 3000))
        years = rnd.randint(0, 30)
        if rnd.random() < 0.2:
            redemption = dt.date(trade.year + years + 1, *rnd.choice([(6, 30), (12, 31)]))
        else:
            redemption = add_months(trade, 12 * years + rnd.randint(1, 12)) + dt.timedelta(
                days=rnd.randint(-20, 20))
        if redemption <= trade:
            continue
        bonds.append((issue, round(rnd.uniform(90, 100), 2), round(rnd.uniform(0, 0.08), 4),
                      per_year, trade, round(rnd.uniform(70, 130), 3),
                      1000 * rnd.randint(1, 50), redemption, rnd.choice([100.0, round(rnd.uniform(95, 105), 2)])))
    return bonds


def line(i, b):
    issue, ip, rate, f, trade, price, nominal, red, rp = b
    d = lambda x: x.strftime("%d/%m/%Y")
    return (f"Titolo {i};IT{i:010d};{d(issue)};{ip};{rate * 100:.2f};{f};{d(trade)};{price};"
            f"{nominal};{d(red)};{rp}")


def run(binary, folder, inputs, extra):
    out = os.path.join(folder, "out.xml")
    env = dict(os.environ, LANG="it_IT.UTF-8", LC_ALL="it_IT.UTF-8")
    subprocess.run([binary, "-q", *extra, "-o", out, inputs, "XML"], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    text = open(out, encoding="utf-8").read()
    result = {}
    for element in text.split("<bond>")[1:]:
        fields = dict(re.findall(r"<(\w+)>([^<]*)</\1>", element))
        if "YieldToMaturityNetto" in fields:
            number = int(fields["DescrizioneTitolo"].split()[1])
            result[number] = float(fields["YieldToMaturityNetto"].replace(",", "."))
    return result


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(ROOT, "build", "bin", "renditor"))
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    bonds = random_bonds(count)
    # Rates the line refers to are written with two decimals.
    bonds = [b[:2] + (round(b[2] * 100, 2) / 100,) + b[3:] for b in bonds]
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(binary, os.path.join(folder, "renditor"))
        shutil.copytree(os.path.join(ROOT, "xslt"), os.path.join(folder, "xslt"))
        inputs = os.path.join(folder, "bonds.txt")
        with open(inputs, "w") as f:
            for i, b in enumerate(bonds, 1):
                f.write(line(i, b) + "\n")
        program = os.path.join(folder, "renditor")
        with_duty = run(program, folder, inputs, ["--bollo", "0,2"])
        without = run(program, folder, inputs, [])
    worst = 0.0
    drops = []
    compared = 0
    for i, b in enumerate(bonds, 1):
        if i not in with_duty:
            continue
        ours = net_yield(b, RATE_PERCENT)
        if ours is None:
            continue
        compared += 1
        worst = max(worst, abs(ours - with_duty[i]))
        drops.append((without[i] - with_duty[i], without[i]))
    print(f"titoli confrontati: {compared} di {count}")
    print(f"massima differenza del rendimento netto dal calcolo indipendente: {worst:.2e}")
    every = [d for d, _ in drops]
    print(f"calo del rendimento netto: massimo {max(every) * 100:.4f} punti percentuali, "
          f"medio {sum(every) / len(every) * 100:.4f}")
    # A short holding bought far below par yields more than 100 % a year, and
    # the duty's share of it compounds accordingly; the usual bonds apart:
    usual = [d for d, y in drops if 0 <= y <= 0.10]
    print(f"  con rendimento netto da 0 a 10 % ({len(usual)} titoli): massimo "
          f"{max(usual) * 100:.4f}, medio {sum(usual) / len(usual) * 100:.4f}")
    # The batch rounds to seven decimals: half a unit there, and a hair more.
    return 0 if worst <= 5.1e-8 else 1


if __name__ == "__main__":
    sys.exit(main())
