#include "engine/LinkedCoupons.h"

#include "common/Rounding.h"
#include "engine/Indexation.h"

#include <algorithm>
#include <cmath>

namespace renditor {

namespace {

// An amount the issuer fixes per 1,000 of nominal, for a holding of `nominal`.
// A holding of whole lots multiplies by a whole number, exactly.
double forHolding(double perThousand, std::int32_t nominal) {
    return RoundHalfEven(perThousand, 10) * (nominal / 1000.0);
}

} // namespace

double IndexedAmount(double realPerUnit, std::int32_t nominal, double ci) {
    return forHolding(realPerUnit * 1000 * ci, nominal);
}

double EuroLinkedCoupon(double annualRate, int periodsPerYear, std::int32_t nominal, double ci) {
    return IndexedAmount(annualRate / periodsPerYear, nominal, ci);
}

double EuroLinkedRedemption(std::int32_t nominal, double ci) {
    return IndexedAmount(1.0, nominal, std::max(ci, 1.0));
}

// The accrued coupons rounded here are a rate per period of at most 6 decimals
// (the Treasury's real rates have two decimals in percent: 0.35 % a year is
// 0.00175 a half-year) times a ratio of day counts, with periods of at most
// 366 days: in millionths, a value either on a halfway point or at least 1/732
// from one, while computing it in binary strays by a few units in the 16th
// digit. So a value within 10^-6 of a millionth of a halfway point is on it:
// 0.00625 * 46 / 184, which is 0.0015625 exactly, goes up to 0.001563 whatever
// the binary product.
double RoundedRealAccrued(double realAccruedPerUnit) {
    constexpr double Scale = 1e6;
    constexpr double TieTolerance = 1e-6;
    const double scaled = realAccruedPerUnit * Scale;
    const double below = std::floor(scaled);
    const double whole = scaled - below >= 0.5 - TieTolerance ? below + 1 : below;
    return whole / Scale;
}

double EuroLinkedConsideration(std::int32_t nominal, double ci, double price,
                               double realAccruedPerUnit) {
    return nominal * ci * (price / 100 + RoundedRealAccrued(realAccruedPerUnit));
}

ItalianLinkedPayment ItalianLinkedCoupon(double annualRate, std::int32_t nominal, double ci) {
    return {IndexedAmount(annualRate / 2, nominal, std::max(ci, 1.0)),
            ItalianLinkedRevaluation(nominal, ci)};
}

double ItalianLinkedRevaluation(std::int32_t nominal, double ci) {
    return forHolding(1000 * std::max(ci - 1, 0.0), nominal);
}

double ItalianIndexBase::coefficientAt(double referenceIndex) const {
    return IndexationCoefficient(referenceIndex, m_base);
}

double ItalianIndexBase::nextCoupon(double referenceIndex) {
    const double ci = coefficientAt(referenceIndex);
    m_base = std::max(m_base, referenceIndex);
    return ci;
}

} // namespace renditor
