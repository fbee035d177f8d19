// Bond's events and flows for an inflation-linked bond of the Italian Treasury.
//
// Every amount of the fixed-rate bond at the real coupon rate is made twice:
// as it is (the real flows, which the real yields and the durations are
// solved from) and revalued by the indexation coefficient CI of its date (the
// nominal flows and the events):
//
// - the trade: price and accrued coupon times CI(trade), the accrued coupon
//   per unit of nominal taken to 6 decimals (RoundedRealAccrued), as the
//   issuer's rule for the consideration has it; the commissions as they are;
// - euro area (HICPxT): each coupon r / f * N * CI(coupon date), no floor; the
//   capital repaid as N * R / 100, and its revaluation N * R / 100 *
//   (max(CI(redemption), 1) - 1) as an event of its own;
// - Italy (FOI): each coupon r / f * N * max(CI, 1) and the revaluation
//   N * max(CI - 1, 0), CI against the base after the previous coupon
//   (ItalianIndexBase: the highest index recorded after a fall); the capital
//   repaid as N * R / 100.
//
// Taxes: a coupon's and a revaluation's at the bond's rate when paid, the
// buyer credited that of the accrued coupon he pays for; the capital gain on
// the real prices, the issue discount on them taxed once, as for a fixed-rate
// bond. The stamp duty's charges are the fixed-rate bond's on the real prices
// times the coefficient of their date (on the redemption date, of what is
// repaid).
#include "Bond.h"

#include "common/Rounding.h"
#include "engine/AddebitiBollo.h"
#include "engine/CalculationError.h"
#include "engine/CheckedArithmetic.h"
#include "engine/CouponCalendar.h"
#include "engine/EventTexts.h"
#include "engine/FlowSums.h"
#include "engine/LinkedCoefficients.h"
#include "engine/LinkedCoupons.h"
#include "engine/numerics/YieldSolver.h"

#include <algorithm>
#include <optional>

namespace renditor {

using namespace event_texts;

// An Italian-linked bond's coefficients from its issue date to the trade,
// each coupon's moving the base: only the coupons the bond paid, from the
// first coupon date when one was given.
void Bond::walkCedolePassate(LinkedCoefficients& coefficients,
                             const CouponCalendar& calendar) const {
    if (!calendar.known())
        return;
    int from = calendar.periodOf(m_dataEmissione) + 1;
    if (!m_dataPrimaCedola.isZero() && m_prezzoEmissione != 0)
        from = std::max(from, calendar.periodOf(m_dataPrimaCedola));
    for (int q = from; q <= 0; ++q)
        if (const Date date = calendar.periodStart(q); date > m_dataEmissione)
            coefficients.coupon(date);
}

void Bond::appendEventiIndicizzati(const CouponCalendar& calendar, const FirstCoupon& first) {
    const bool italia = m_indicizzazione == Indicizzazione::Italia;
    LinkedCoefficients coefficients(m_indicizzazione, m_serieIndici, m_inflazioneAttesa);
    if (italia) {
        if (m_dataEmissione.isZero())
            throw CalculationError(CalculationFailure::DataEmissioneMancante);
        coefficients.startFromDate(m_dataEmissione);
        walkCedolePassate(coefficients, calendar);
    } else {
        coefficients.startFromBase(m_indiceBase);
    }

    const double n = static_cast<double>(m_valoreNominale);
    const double p = m_prezzoOperazione;
    const double e = m_prezzoEmissione;
    const double r = m_prezzoRimborso;
    const double a = m_aliquotaFiscale;
    m_rateoCorrenteLordo = RoundedRealAccrued(m_rateoCorrenteLordo);
    const double accrued = m_rateoCorrenteLordo;
    const double k = coefficients.between(m_dataOperazione);
    m_coefficienteIndicizzazione = k;

    // The groups of a fixed-rate bond; with the revaluations, two more
    // events a coupon and two on the redemption date.
    const Capacity capacity = capacityOf(calendar);
    const int coupons = capacity.coupons;
    const bool bollo = m_impostaBollo > 0;
    if (m_eventiKept)
        Eventi.reserve(4 * static_cast<std::size_t>(coupons) + 10 + capacity.charges);
    for (std::vector<double>* flows :
         {&TempiFlussi, &FlussiLordi, &FlussiNetti, &m_flussiRealiLordi, &m_flussiRealiNetti})
        flows->resize(capacity.groups);
    FlowSums nominal(*this);
    // The same groups again, their times written over with the same values.
    FlowSums real(TempiFlussi.data(), m_flussiRealiLordi.data(), m_flussiRealiNetti.data(),
                  m_dataOperazione);
    struct Cut {
        Bond& bond;
        FlowSums& nominal;
        FlowSums& real;
        ~Cut() {
            nominal.close();
            real.close();
            for (std::vector<double>* flows :
                 {&bond.TempiFlussi, &bond.FlussiLordi, &bond.FlussiNetti, &bond.m_flussiRealiLordi,
                  &bond.m_flussiRealiNetti})
                flows->resize(nominal.groups);
            bond.m_pagatoDataOperazione = nominal.pagatoDataOperazione;
        }
    } cut{*this, nominal, real};

    // An event of the revalued amount `valore`, whose real amount is `reale`.
    auto add = [&](Date data, const std::string& descrizione, std::int16_t segno, double valore,
                   double reale, const std::string& tipo) {
        valore = finite(valore);
        reale = finite(reale);
        if (m_eventiKept)
            listEvento(data, descrizione, segno, valore, tipo);
        const bool contanti = &tipo == &Contanti;
        nominal.add(data, segno * valore, contanti);
        real.add(data, segno * reale, contanti);
    };

    add(m_dataOperazione, AcquistoValoreRivalutato, -1, n * p / 100 * k, n * p / 100, Contanti);
    add(m_dataOperazione, CommissioniAcquisto, -1, m_commissioni, m_commissioni, Contanti);
    add(m_dataOperazione, AcquistoRateoRivalutato, -1, n * accrued * k, n * accrued, Contanti);
    add(m_dataOperazione, AcquistoStornoTassazione, 1, n * accrued * k * a, n * accrued * a, Tasse);
    // The price gain and the issue discount as for a fixed-rate bond, on the
    // real prices.
    const ScartoEmissione scarto = scartoEmissione();
    if (e != 0)
        add(m_dataOperazione, CreditoScartoEmissione, 1, scarto.credito, scarto.credito, Tasse);
    const double gain = scarto.guadagno;

    std::optional<AddebitiBollo> addebiti;
    if (bollo)
        addebiti.emplace(m_impostaBollo, m_valoreNominale, m_dataOperazione, p, m_datarimborso, r);
    // On the redemption date the holding is what is repaid: the capital at
    // its floor for the euro area, the capital alone for Italy, whose last
    // revaluation has just been paid.
    auto chargesBefore = [&](Date data, bool through) {
        for (; addebiti && addebiti->pending() && (through || addebiti->data() < data);
             addebiti->next()) {
            const Date charge = addebiti->data();
            const double ci = charge != m_datarimborso ? coefficients.between(charge)
                              : italia                 ? 1.0
                                       : std::max(coefficients.between(charge), 1.0);
            add(charge, ImpostaDiBollo, -1, addebiti->valore() * ci, addebiti->valore(), Tasse);
        }
    };

    // The coupons after the trade, as a fixed-rate bond's: the calendar's
    // dates before a long first coupon are none, and the first coupon of a
    // first coupon period is what accrued from the issue date.
    const double perPeriod = m_tassoCedolare / calendar.perYear();
    Date::MonthSteps dates(calendar.last(), calendar.months());
    const int done = first.inFirstPeriod ? skipLongFirstPeriod(first, coupons, dates) : 0;
    for (int i = done; i < coupons; ++i) {
        const Date data = dates.next();
        const double realPerUnit = first.inFirstPeriod && i == done
                                       ? calendar.accrue(perPeriod, m_dataEmissione, data)
                                       : perPeriod;
        chargesBefore(data, false);
        const double ci = coefficients.coupon(data);
        const double cedola =
            IndexedAmount(realPerUnit, m_valoreNominale, italia ? std::max(ci, 1.0) : ci);
        const double reale = n * realPerUnit;
        add(data, IncassoCedolaRivalutata, 1, cedola, reale, Contanti);
        add(data, TassazioneCedola, -1, cedola * a, reale * a, Tasse);
        if (italia) {
            const double rivalutazione = ItalianLinkedRevaluation(m_valoreNominale, ci);
            add(data, IncassoRivalutazione, 1, rivalutazione, 0.0, Contanti);
            add(data, TassazioneRivalutazione, -1, rivalutazione * a, 0.0, Tasse);
        }
    }
    chargesBefore(m_datarimborso, false);

    const double capitale = n * r / 100;
    add(m_datarimborso, RimborsoTitolo, 1, capitale, capitale, Contanti);
    if (!italia) {
        const double ci = std::max(coefficients.between(m_datarimborso), 1.0);
        const double rivalutazione = IndexedAmount(r / 100, m_valoreNominale, ci) - capitale;
        add(m_datarimborso, IncassoRivalutazione, 1, rivalutazione, 0.0, Contanti);
        add(m_datarimborso, TassazioneRivalutazione, -1, rivalutazione * a, 0.0, Tasse);
    }
    const double capitalGainTax = std::max(gain * n / 100 * a, 0.0);
    add(m_datarimborso, TassazioneCapitalGain, -1, capitalGainTax, capitalGainTax, Tasse);
    m_tassaCapitalGain = capitalGainTax;
    m_gruppoCapitalGain = nominal.groups - 1;
    if (e != 0) {
        const double tax = (r - e) * n / 100 * a;
        add(m_datarimborso, AddebitoScartoEmissione, -1, tax, tax, Tasse);
    }
    chargesBefore(m_datarimborso, true);
    m_indiciStimati = coefficients.projected();
}

// The real yields, and the durations and convexity of the real flows, which
// do not depend on the inflation assumed.
void Bond::calculateReali() {
    const auto [netto, lordo] = SolveYields(TempiFlussi, m_flussiRealiNetti, m_flussiRealiLordi);
    m_yieldToMaturityRealeNetto = netto.value_or(0.0);
    m_yieldToMaturityRealeLordo = lordo.value_or(0.0);
    const Durations durations = ComputeDuration(m_flussiRealiLordi, lordo);
    m_duration = durations.duration;
    m_convessita = durations.convessita;
    m_durationM = RoundHalfEven(finite(m_duration / (1 + m_yieldToMaturityRealeLordo)), 3);
}

} // namespace renditor
