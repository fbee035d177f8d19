/*
 * Turns dates into indexation coefficients for one linked bond. A caller first sets the base, with
 * startFromBase for the euro area or startFromDate for Italy, then asks for coupon dates in order
 * and for other dates in between. Each date goes through referenceIndex, which throws when a month
 * is missing and records the latest projected month for projected() to report.
 */
#include "engine/LinkedCoefficients.h"

#include "engine/CalculationError.h"
#include "engine/Indexation.h"

namespace renditor {

IndexName indexNameOf(Indicizzazione indicizzazione) {
    return indicizzazione == Indicizzazione::Italia ? IndexName::FOI : IndexName::HICPxT;
}

Indicizzazione indicizzazioneOf(IndexName name) {
    return name == IndexName::FOI ? Indicizzazione::Italia : Indicizzazione::AreaEuro;
}

namespace {

// What a bond reads when it was given no series: a series with no values, so
// that the error names the series and the first month wanted.
const IndexSeries& emptySeries(IndexName name) {
    // Static, so the pointer a LinkedCoefficients keeps to one of these stays valid after the
    // constructor returns.
    static const IndexSeries hicpxt(IndexName::HICPxT);
    static const IndexSeries foi(IndexName::FOI);
    return name == IndexName::FOI ? foi : hicpxt;
}

} // namespace

LinkedCoefficients::LinkedCoefficients(Indicizzazione indicizzazione, const IndexSeries* series,
                                       double assumedInflation)
    : m_indicizzazione(indicizzazione),
      m_series(series ? series : &emptySeries(indexNameOf(indicizzazione))),
      m_assumedInflation(assumedInflation) {}

void LinkedCoefficients::startFromBase(double baseReferenceIndex) {
    // The negated test refuses a NaN as well.
    if (!(baseReferenceIndex > 0 && baseReferenceIndex <= MaxIndexValue))
        throw CalculationError(CalculationFailure::IndiceBaseMancante);
    m_euroBase = baseReferenceIndex;
}

void LinkedCoefficients::startFromDate(Date start) {
    m_italianBase = ItalianIndexBase(referenceIndex(start));
}

double LinkedCoefficients::referenceIndex(Date date) {
    const IndexLookup lookup = m_series->referenceIndex(date, m_assumedInflation);
    if (!lookup.found())
        throw CalculationError(lookup.missing());
    // Keeps the maximum, so a later read of known months does not erase an earlier projection.
    if (const auto& through = lookup.reading().projectedThrough;
        through && (!m_latestProjected || *through > *m_latestProjected))
        m_latestProjected = through;
    return lookup.value();
}

double LinkedCoefficients::coupon(Date date) {
    // This moves the base, so each coupon is to be read once. From a base of 100, an index of 102
    // gives 1.02 and moves the base to 102; 101 next gives 0.9902 and leaves it there.
    if (m_indicizzazione == Indicizzazione::Italia)
        return m_italianBase.nextCoupon(referenceIndex(date));
    return between(date);
}

double LinkedCoefficients::between(Date date) {
    if (m_indicizzazione == Indicizzazione::Italia)
        return m_italianBase.coefficientAt(referenceIndex(date));
    return IndexationCoefficient(referenceIndex(date), m_euroBase);
}

std::optional<MesiStimati> LinkedCoefficients::projected() const {
    const std::optional<Month> last = m_series->lastKnownMonth();
    if (!m_latestProjected || !last)
        return std::nullopt;
    // With March the last known month and May the latest projected one, the range is April to May.
    return MesiStimati{last->plus(1), *m_latestProjected};
}

} // namespace renditor
