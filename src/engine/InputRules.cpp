/*
 * Stateless checks on a purchase's numbers and dates. The Accepted functions return true, or the
 * converted value, for usable input, while the others return true when there is something to
 * refuse. A NaN passes none of the Accepted checks, and those without an upper limit of their own
 * test isfinite against infinity.
 */
#include "InputRules.h"

#include "common/Rounding.h"
#include "engine/IndexSeries.h"

#include <cmath>

namespace renditor::InputRules {

bool issuePriceAccepted(double price) {
    return std::isfinite(price) && price >= 0;
}

bool couponRateAccepted(double percent) {
    return std::isfinite(percent) && percent >= 0;
}

bool tradePriceAccepted(double price) {
    return std::isfinite(price) && price > 0;
}

bool redemptionPriceAccepted(double price) {
    return std::isfinite(price) && price > 0;
}

bool commissionPriceAccepted(double price) {
    return std::isfinite(price) && price >= 0;
}

std::optional<std::int32_t> nominalAccepted(double nominal) {
    // The sign is tested before rounding, so -0.4 is refused rather than becoming 0.
    if (!(nominal >= 0))
        return std::nullopt;
    return toInt32(nominal);
}

bool taxRateAccepted(double percent) {
    return percent >= 0 && percent <= 100;
}

bool stampDutyAccepted(double percent) {
    return percent >= 0 && percent <= 5;
}

bool inflationAccepted(double percent) {
    return percent >= -50 && percent <= 50;
}

bool baseIndexAccepted(double value) {
    // Rounding must leave the value unchanged: 118.12345 passes, 118.123456 does not.
    return value > 0 && value <= MaxIndexValue && RoundHalfEven(value, 5) == value;
}

bool italianLinkedFrequencyFault(int periodicita) {
    return periodicita != 0 && periodicita != 2;
}

bool linkedRedemptionFault(double price) {
    // 99.5 is a fault; 0 and NaN are not, being refused by redemptionPriceAccepted already.
    return redemptionPriceAccepted(price) && price != 100;
}

bool tradeAfterRedemption(Date trade, Date redemption) {
    return trade > redemption;
}

bool tradeOnOrAfterRedemption(Date trade, Date redemption) {
    return trade >= redemption;
}

bool issueAfter(Date issue, Date other) {
    return issue > other;
}

} // namespace renditor::InputRules
