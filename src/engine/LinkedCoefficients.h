#pragma once

#include "common/Date.h"
#include "engine/IndexSeries.h"
#include "engine/LinkedCoupons.h"

#include <optional>

namespace renditor {

// How a bond's amounts follow prices: not at all (a fixed-rate bond), as the
// Italian Treasury's euro-area-linked bonds (the HICPxT index, capital
// revalued and repaid at the end, never below par) or as its Italian-linked
// ones (the FOI index, the revaluation paid every half-year).
enum class Indicizzazione { Nessuna, AreaEuro, Italia };

// The index a linked bond follows: HICPxT for the euro area, FOI for Italy.
IndexName indexNameOf(Indicizzazione indicizzazione);
// The indexation whose index is `name`, as the batch file names it.
Indicizzazione indicizzazioneOf(IndexName name);

// The months a calculation read that the series projected, first to last:
// those after the series' last known month up to the latest one read.
struct MesiStimati {
    Month primo;
    Month ultimo;
};

// The indexation coefficients of one linked bond's dates, read from its series
// in date order, by the issuer's rules (Indexation.h, LinkedCoupons.h):
//
// - euro area: CI(d) = RI(d) / the bond's base reference index, at every date;
// - Italy: against the reference index of the indexation's start, then of each
//   coupon date, kept at the highest after a fall (ItalianIndexBase). Every
//   coupon from the start must be read, those before the trade too, since the
//   base depends on all of them.
//
// A month the series neither holds nor projects throws CalculationError with
// the MissingIndex. The series must outlive the object.
class LinkedCoefficients {
public:
    // `series` nullptr counts as one without values; `assumedInflation` a
    // fraction a year for the months after the series' last known one.
    LinkedCoefficients(Indicizzazione indicizzazione, const IndexSeries* series,
                       double assumedInflation);

    // Where the coefficients are reckoned from: the euro-area bond's base
    // reference index, as the Treasury publishes it (throws
    // IndiceBaseMancante outside (0, MaxIndexValue]); the Italian bond's
    // start date, whose reference index is read.
    void startFromBase(double baseReferenceIndex);
    void startFromDate(Date start);

    // The coefficient of a coupon date, in date order; for Italy the base
    // then moves on.
    double coupon(Date date);
    // The coefficient of any other date, such as the settlement or a stamp
    // duty's charge, against the current base, which it leaves.
    double between(Date date);

    std::optional<MesiStimati> projected() const;

private:
    double referenceIndex(Date date);

    Indicizzazione m_indicizzazione;
    const IndexSeries* m_series;
    double m_assumedInflation;
    double m_euroBase = 0.0;
    ItalianIndexBase m_italianBase{1.0};
    std::optional<Month> m_latestProjected;
};

} // namespace renditor
