#pragma once

#include <cstdint>

namespace renditor {

// What the Italian Treasury's inflation-linked bonds pay, from the indexation
// coefficients CI of Indexation.h. Rates are fractions a year (0.016 is
// 1.60 %), prices per 100 of nominal, amounts currency units for a holding of
// `nominal`.
//
// The issuer fixes each amount per 1,000 of nominal, its smallest lot, and the
// Bank of Italy publishes it to ten decimals: 8.5105600000 interest and
// 63.8200000000 revaluation per 1,000 at CI 1.06382 on a 1.60 % bond. Those
// figures are the exact products of the 5-decimal coefficient: no rounding to
// the cent, nor to fewer decimals, ever enters (to the cent they would be 8.51;
// 1.83498 on a 0.35 % bond would be 1.83). So an amount here is the product
// per 1,000 rounded to ten decimals, which only clears the binary noise of the
// multiplication, times the holding's thousands. Crediting it to the cent is
// the paying bank's, outside the issuer's rule.

// A real amount of `realPerUnit` per unit of nominal revalued at `ci`, for a
// holding of `nominal`: realPerUnit * 1000 * ci per 1,000, as above. Every
// amount below is one of these.
double IndexedAmount(double realPerUnit, std::int32_t nominal, double ci);

// Euro-area-linked bonds (the Treasury's decree on the general terms of its
// bonds issued by auction, Gazzetta Ufficiale of 29 December 2022, art. 16).

// A coupon: r / f * N * CI(coupon date), with no floor (a fall of the index
// lowers it).
double EuroLinkedCoupon(double annualRate, int periodsPerYear, std::int32_t nominal, double ci);

// The redemption: N * max(CI(redemption date), 1), never below par.
double EuroLinkedRedemption(std::int32_t nominal, double ci);

// The amount a purchase pays: N * CI(settlement) * (P / 100 + A), A the real
// accrued coupon per unit of nominal (a fraction, as Bond's accrued coupon
// is) rounded to 6 decimals, halves up.
double EuroLinkedConsideration(std::int32_t nominal, double ci, double price,
                               double realAccruedPerUnit);

// The real accrued coupon per unit of nominal as the consideration takes it.
double RoundedRealAccrued(double realAccruedPerUnit);

// Italian-linked bonds (their issue decrees, for instance Gazzetta Ufficiale of
// 18 October 2016, art. 4), paid each half-year.

struct ItalianLinkedPayment {
    double interest;    // r / 2 * N * max(CI, 1)
    double revaluation; // N * max(CI - 1, 0)
};

// A half-year's payment, CI the coefficient of its date against its base
// (ItalianIndexBase).
ItalianLinkedPayment ItalianLinkedCoupon(double annualRate, std::int32_t nominal, double ci);

// The revaluation alone, N * max(CI - 1, 0).
double ItalianLinkedRevaluation(std::int32_t nominal, double ci);

// The base an Italian-linked bond's coefficient is reckoned from, carried from
// coupon to coupon: the reference index of the bond's start for the first,
// then that of the previous coupon date, except that after a fall of the index
// it stays at the highest recorded so far. A fall pays no revaluation, and the
// ground lost is not paid again when the index recovers: only a rise above the
// highest index already paid for counts. (The Treasury's description of the
// bond, www.dt.mef.gov.it, and the issue decrees.)
class ItalianIndexBase {
public:
    explicit ItalianIndexBase(double startReferenceIndex) : m_base(startReferenceIndex) {}

    double base() const { return m_base; }

    // The coefficient of a day between coupons, such as a settlement day,
    // against the current base.
    double coefficientAt(double referenceIndex) const;

    // The coefficient of the coupon paid on a day of this reference index;
    // the base then moves to it if it is higher. Coupons in date order.
    double nextCoupon(double referenceIndex);

private:
    double m_base;
};

} // namespace renditor
