#pragma once

#include "common/Date.h"

#include <cstdint>
#include <optional>

// The checks on a purchase's values that more than one input place makes: the
// main window's calculation, its commission label and the batch line. Where
// two places must agree, they call the same function; where they are meant to
// differ, each has its own, named after the place it serves.
namespace renditor::InputRules {

// The issue price (window and batch): 0 means no issue data, so no issue
// discount; below zero the discount would exceed the whole redemption.
bool issuePriceAccepted(double price);

// The annual coupon rate in percent (window and batch): 0 is a zero-coupon
// bond; a negative rate would have the holder pay the coupons.
bool couponRateAccepted(double percent);

// The price of the purchase, for a calculation (window and batch): a price of
// zero or below buys nothing, and every yield would divide by it.
bool tradePriceAccepted(double price);

// The redemption price (window and batch): at zero or below the bond pays
// nothing back, and no yield or duration means anything.
bool redemptionPriceAccepted(double price);

// The price handed to the commission window (window only): zero is accepted,
// the commission of a purchase still being typed is worked out all the same.
bool commissionPriceAccepted(double price);

// The nominal bought, for a calculation (window and batch): the bond holds it
// as a 32-bit whole number, halves rounded to the even neighbour; a negative
// nominal would turn every amount's sign. Nothing when refused.
std::optional<std::int32_t> nominalAccepted(double nominal);

// A withholding-tax rate in percent (settings file, batch run, batch line).
bool taxRateAccepted(double percent);

// A stamp-duty rate in percent a year (settings file, batch run): the duty
// charged on securities accounts has never come near 5 %.
bool stampDutyAccepted(double percent);

// The yearly inflation in percent that an inflation-linked bond's index is
// projected at beyond its last known month (settings file, batch run, batch
// option): -50 to 50, far beyond any that the euro area or Italy has seen,
// and short of the -100 % at which prices would vanish.
bool inflationAccepted(double percent);

// A euro-area-linked bond's base reference index (window and batch): above
// zero, within the values a series holds, and with five decimals at most, as
// the Treasury publishes it; a sixth would be dropped unseen by the issuer's
// rule, which reads it to five.
bool baseIndexAccepted(double value);

// The Treasury's terms an inflation-linked bond keeps, which the engine
// leaves to its callers (window and batch): an Italian-linked bond pays every
// half-year, and every linked bond is redeemed at par. A frequency of 0, and
// a redemption price that redemptionPriceAccepted refuses, were not read and
// have had their message: they are no fault here.
bool italianLinkedFrequencyFault(int periodicita);
bool linkedRedemptionFault(double price);

// The window refuses a trade after the redemption only: on the redemption day
// itself it leaves the refusal to the calculation ("data operazione uguale
// alla data rimborso").
bool tradeAfterRedemption(Date trade, Date redemption);

// The batch refuses a trade on the redemption day as well as after it.
bool tradeOnOrAfterRedemption(Date trade, Date redemption);

// A bond bought before it was issued, or issued after its redemption (window
// and batch).
bool issueAfter(Date issue, Date other);

} // namespace renditor::InputRules
