"""The yield of a purchase's movements, shared by the tools that work figures
out apart from the program: the rate at which the movements' present values
sum to zero, over days / 365, by bisection in the caller's decimal precision.
"""

from decimal import Decimal


def days(a, b):
    return Decimal((b - a).days)


def yield_of(movements, trade):
    """movements: (date, amount) pairs, the purchase's own negative."""
    timed = [(days(trade, d) / 365, a) for d, a in movements]

    def value(y):
        return sum(a * ((1 + y) ** -t) for t, a in timed)

    low, high = Decimal("-0.5"), Decimal("1")
    for _ in range(200):
        middle = (low + high) / 2
        if (value(middle) > 0) == (value(low) > 0):
            low = middle
        else:
            high = middle
    return (low + high) / 2
