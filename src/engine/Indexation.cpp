#include "engine/Indexation.h"

#include "engine/CalculationError.h"
#include "engine/IndexSeries.h"

#include <cmath>
#include <cstdint>

namespace renditor {

namespace {

constexpr std::int64_t Millionths = 1'000'000;
constexpr double HundredThousandths = 100'000.0;

// `value` in whole units of 1 / scale, nearest: the decimal a double of at most
// that many places stands for. Below MaxIndexValue * 10^6 = 10^12 every such
// product is far inside the doubles that hold whole numbers exactly.
std::int64_t wholeUnits(double value, double scale) {
    if (!(value > 0 && value <= MaxIndexValue))
        throw CalculationError(CalculationFailure::ValoreFuoriScala);
    return std::llround(value * scale);
}

// numerator / denominator (both positive) in millionths, truncated to 6
// decimals and rounded to 5 with halves up, as a double.
double truncatedThenRounded(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t truncated = numerator / denominator;
    return static_cast<double>((truncated + 5) / 10) / HundredThousandths;
}

} // namespace

double ReferenceIndex(Date day, double indexThreeMonthsBefore, double indexTwoMonthsBefore) {
    const std::int64_t earlier = wholeUnits(indexThreeMonthsBefore, Millionths);
    const std::int64_t later = wholeUnits(indexTwoMonthsBefore, Millionths);
    const std::int64_t daysGone = day.day() - 1;
    const Date first = day.addDays(static_cast<std::int32_t>(-daysGone));
    const std::int64_t daysInMonth = Date::daysBetween(first, first.addMonths(1));
    // RI in millionths is earlier + daysGone * (later - earlier) / daysInMonth:
    // a convex combination of two positive values, so positive, and the
    // division of whole numbers truncates it.
    return truncatedThenRounded(earlier * daysInMonth + daysGone * (later - earlier), daysInMonth);
}

double IndexationCoefficient(double referenceIndex, double baseReferenceIndex) {
    const std::int64_t index = wholeUnits(referenceIndex, HundredThousandths);
    const std::int64_t base = wholeUnits(baseReferenceIndex, HundredThousandths);
    if (base == 0)
        throw CalculationError(CalculationFailure::ValoreFuoriScala);
    // At most 10^11 * 10^6: well inside 64 bits.
    return truncatedThenRounded(index * Millionths, base);
}

} // namespace renditor
