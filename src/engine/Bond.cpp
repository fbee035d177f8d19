#include "Bond.h"

#include "common/Rounding.h"
#include "engine/AddebitiBollo.h"
#include "engine/CalculationError.h"
#include "engine/CheckedArithmetic.h"
#include "engine/CouponCalendar.h"
#include "engine/DaysPerYear.h"
#include "engine/EventTexts.h"
#include "engine/FlowSums.h"
#include "engine/numerics/DiscountedSums.h"
#include "engine/numerics/YieldSolver.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace renditor {

namespace {

// The twelve-month bill may run a year and two days.
constexpr double MaxBillDays = 367.0;

using namespace event_texts;

} // namespace

// The trade falls in the first coupon period when the issue date is known and
// either the first coupon date is given and after the trade, or the issue
// date falls after the last calendar date before the trade: a bond that did
// not exist then paid no coupon on it. Without issue data, or on a calendar
// the frequency does not give, every period is a whole one.
Bond::FirstCoupon Bond::findFirstCoupon(const CouponCalendar& calendar) const {
    if (!calendar.known() || m_prezzoEmissione == 0)
        return {};
    if (!m_dataPrimaCedola.isZero()) {
        const int index = calendar.periodOf(m_dataPrimaCedola);
        return index >= 1 ? FirstCoupon{index, true} : FirstCoupon{};
    }
    if (m_dataEmissione > calendar.last())
        return {1, true};
    return {};
}

// The day the accrued coupon runs from: the last coupon date on or before the
// trade, or the issue date within the first coupon period.
Date Bond::FindLastCouponDate(const CouponCalendar& calendar, const FirstCoupon& first) const {
    return first.inFirstPeriod ? m_dataEmissione : calendar.last();
}

// Gross accrued coupon per unit of nominal. In a whole period, its actual days
// so far over the period's, counted as such even past the period's end (a
// trade after the redemption); in the first coupon period, summed from the
// issue date over the calendar's periods.
double Bond::ComputeAccrued(const CouponCalendar& calendar, const FirstCoupon& first) const {
    const double perPeriod = m_tassoCedolare / calendar.perYear();
    if (first.inFirstPeriod)
        return calendar.accrue(perPeriod, m_dataEmissione, m_dataOperazione);
    const Date last = calendar.last();
    const Date end = last.addMonths(calendar.months());
    const std::int32_t periodDays = Date::daysBetween(last, end);
    const std::int32_t accruedDays = Date::daysBetween(last, m_dataOperazione);
    return perPeriod * accruedDays / periodDays;
}

void Bond::appendEvento(FlowSums& flows, Date data, const std::string& descrizione,
                        std::int16_t segno, double valore, const std::string& tipo) {
    valore = finite(valore);
    if (m_eventiKept)
        listEvento(data, descrizione, segno, valore, tipo);
    flows.add(data, segno * valore, &tipo == &Contanti);
}

// One group on the trade date, one a coupon, one on the redemption date; with
// the stamp duty, at most one more group a charge.
Bond::Capacity Bond::capacityOf(const CouponCalendar& calendar) const {
    const int coupons = calendar.couponsAfter();
    const std::size_t charges =
        m_impostaBollo > 0
            ? static_cast<std::size_t>(AddebitiBollo::maxCount(m_dataOperazione, m_datarimborso))
            : 0;
    return {coupons, charges, static_cast<std::size_t>(coupons) + 2 + charges};
}

void Bond::appendEventi(const CouponCalendar& calendar, const FirstCoupon& first) {
    const double n = static_cast<double>(m_valoreNominale);
    const double p = m_prezzoOperazione;
    const double e = m_prezzoEmissione;
    const double r = m_prezzoRimborso;
    const double c = m_tassoCedolare;
    const double a = m_aliquotaFiscale;
    const double accrued = m_rateoCorrenteLordo;

    // Cut to the groups made when the events end, a failure included.
    const Capacity capacity = capacityOf(calendar);
    const int coupons = capacity.coupons;
    const bool bollo = m_impostaBollo > 0;
    if (m_eventiKept)
        Eventi.reserve(2 * static_cast<std::size_t>(coupons) + 8 + capacity.charges);
    TempiFlussi.resize(capacity.groups);
    FlussiLordi.resize(capacity.groups);
    FlussiNetti.resize(capacity.groups);
    FlowSums flows(*this);
    struct Cut {
        Bond& bond;
        FlowSums& flows;
        ~Cut() {
            flows.close();
            bond.TempiFlussi.resize(flows.groups);
            bond.FlussiLordi.resize(flows.groups);
            bond.FlussiNetti.resize(flows.groups);
            bond.m_pagatoDataOperazione = flows.pagatoDataOperazione;
        }
    } cut{*this, flows};

    appendEvento(flows, m_dataOperazione, AcquistoValoreNominale, -1, n * p / 100, Contanti);
    appendEvento(flows, m_dataOperazione, CommissioniAcquisto, -1, m_commissioni, Contanti);
    appendEvento(flows, m_dataOperazione, AcquistoRateoLordo, -1, n * accrued, Contanti);
    appendEvento(flows, m_dataOperazione, AcquistoStornoTassazione, 1, n * accrued * a, Tasse);
    const ScartoEmissione scarto = scartoEmissione();
    if (e != 0)
        appendEvento(flows, m_dataOperazione, CreditoScartoEmissione, 1, scarto.credito, Tasse);
    const double gain = scarto.guadagno;

    const double perYear = calendar.perYear();
    const double coupon = n * c / perYear;
    const double couponTax = n * c / perYear * a;
    std::optional<AddebitiBollo> addebiti;
    if (bollo)
        addebiti.emplace(m_impostaBollo, m_valoreNominale, m_dataOperazione, p, m_datarimborso, r);
    AddebitiBollo* const charges = addebiti ? &*addebiti : nullptr;
    Date::MonthSteps dates(calendar.last(), calendar.months());
    const int done = first.inFirstPeriod ? appendPrimaCedola(flows, charges, calendar, first,
                                                             coupons, coupon, dates)
                                         : 0;
    if (bollo)
        appendCedole<true>(flows, charges, dates, done, coupons, coupon, couponTax);
    else
        appendCedole<false>(flows, nullptr, dates, done, coupons, coupon, couponTax);

    appendEvento(flows, m_datarimborso, RimborsoTitolo, 1, n * r / 100, Contanti);
    // A loss is not credited back.
    const double capitalGainTax = std::max(gain * n / 100 * a, 0.0);
    appendEvento(flows, m_datarimborso, TassazioneCapitalGain, -1, capitalGainTax, Tasse);
    m_tassaCapitalGain = capitalGainTax;
    m_gruppoCapitalGain = flows.groups - 1;
    if (e != 0)
        appendEvento(flows, m_datarimborso, AddebitoScartoEmissione, -1, (r - e) * n / 100 * a,
                     Tasse);
    // The charge on the redemption date, after its rows.
    for (; addebiti && addebiti->pending(); addebiti->next())
        appendEvento(flows, addebiti->data(), ImpostaDiBollo, -1, addebiti->valore(), Tasse);
}

// The price gain taxed at the redemption, per 100 of nominal. With an issue
// price, the issue discount accrues linearly by days: the buyer is credited
// the tax on the part accrued before the purchase, and the part accruing
// while the bond is held is taxed as such at the redemption, so the gain is
// the one on the prices less the discount accrued at each date.
Bond::ScartoEmissione Bond::scartoEmissione() const {
    const double n = static_cast<double>(m_valoreNominale);
    const double p = m_prezzoOperazione;
    const double e = m_prezzoEmissione;
    const double r = m_prezzoRimborso;
    if (e == 0)
        return {0.0, r - p};
    const double life = Date::daysBetween(m_dataEmissione, m_datarimborso);
    const double held = Date::daysBetween(m_dataEmissione, m_dataOperazione);
    const double perDay =
        divide((r - e) * n, life, CalculationFailure::DataEmissioneUgualeRimborso);
    return {m_aliquotaFiscale * (held * perDay / 100), (r - p) - (r - e) * (life - held) / life};
}

// The calendar's dates before the first coupon of a long first period, which
// are no coupons: the count of them stepped over, at most `coupons`.
int Bond::skipLongFirstPeriod(const FirstCoupon& first, int coupons, Date::MonthSteps& dates) {
    int done = 0;
    for (; done + 1 < first.index && done < coupons; ++done)
        dates.next();
    return done;
}

// The stamp duty's charges due before `data`, in date order.
void Bond::appendAddebiti(FlowSums& flows, AddebitiBollo& addebiti, Date data) {
    for (; addebiti.pending() && addebiti.data() < data; addebiti.next())
        appendEvento(flows, addebiti.data(), ImpostaDiBollo, -1, addebiti.valore(), Tasse);
}

// The first coupon of a first coupon period, after the calendar dates before
// it, which are no coupons in a long first period: what accrued from the
// issue date to it. The coupon that follows it is the next one `dates` gives;
// the count of coupons of the calendar done is returned.
int Bond::appendPrimaCedola(FlowSums& flows, AddebitiBollo* addebiti,
                            const CouponCalendar& calendar, const FirstCoupon& first, int coupons,
                            double coupon, Date::MonthSteps& dates) {
    const int done = skipLongFirstPeriod(first, coupons, dates);
    if (done == coupons)
        return done;
    const Date data = dates.next();
    const double amount = calendar.accrue(coupon, m_dataEmissione, data);
    if (addebiti)
        appendAddebiti(flows, *addebiti, data);
    appendEvento(flows, data, IncassoCedola, 1, amount, Contanti);
    appendEvento(flows, data, TassazioneCedola, -1, amount * m_aliquotaFiscale, Tasse);
    return done + 1;
}

// The coupon rows from coupon `from` + 1, coupon i falling i periods after the
// last calendar date in one move from it, as `dates` gives them; WithCharges,
// the stamp duty's charges among them in date order: a charge on a coupon
// date after that date's rows, and those before the redemption date ahead of
// its rows.
template <bool WithCharges>
void Bond::appendCedole(FlowSums& flows, AddebitiBollo* addebiti, Date::MonthSteps dates, int from,
                        int coupons, double coupon, double couponTax) {
    auto chargesBefore = [&](FlowSums& target, Date data) {
        if constexpr (WithCharges)
            appendAddebiti(target, *addebiti, data);
    };
    if (!m_eventiKept && std::isfinite(coupon) && std::isfinite(couponTax)) {
        // Without the list, amounts that pass the check once go straight into
        // the flows, as the two events of each coupon would put them there; on
        // a copy the compiler keeps in registers.
        FlowSums sums = flows;
        for (int i = from + 1; i <= coupons; ++i) {
            const Date data = dates.next();
            chargesBefore(sums, data);
            sums.addCoupon(data, coupon, couponTax);
        }
        chargesBefore(sums, m_datarimborso);
        flows = sums;
        return;
    }
    for (int i = from + 1; i <= coupons; ++i) {
        const Date data = dates.next();
        chargesBefore(flows, data);
        appendEvento(flows, data, IncassoCedola, 1, coupon, Contanti);
        appendEvento(flows, data, TassazioneCedola, -1, couponTax, Tasse);
    }
    chargesBefore(flows, m_datarimborso);
}

// The Macaulay duration and the convexity at the gross yield y, each later
// gross flow weighted by its present value:
//
//     D = sum over j >= 1 of t[j] F[j] (1 + y)^(-t[j]) / sum over j >= 1 of F[j] (1 + y)^(-t[j]),
//     C = sum over j >= 1 of t[j] (t[j] + 1) F[j] (1 + y)^(-t[j]) / (1 + y)^2 / the same sum,
//
// the figures market tools and the exchange publish. The three sums come from
// one pass of the yield search's powers, taken at the final yield. With no
// gross yield there is neither: 0, as the yield shows.
Bond::Durations Bond::ComputeDuration(std::span<const double> lordi,
                                      std::optional<double> yieldLordo) const {
    // A purchase of no nominal has no flows to weigh.
    if (m_valoreNominale == 0)
        throw CalculationError(CalculationFailure::ValoreNominaleZero);
    if (!yieldLordo)
        return {};
    const Moments sums = discountedMoments(TempiFlussi, lordi, finite(-std::log1p(*yieldLordo)));
    const double growth = 1 + *yieldLordo;
    return {divide(sums.slope, sums.value, CalculationFailure::ValoreFuoriScala),
            finite(divide(sums.curvature + sums.slope, sums.value,
                          CalculationFailure::ValoreFuoriScala) /
                   (growth * growth))};
}

// The net flows without the capital gain's tax differ from the net ones in
// the redemption's group only: the search starts from the net leg's last
// valuation. Without that tax they are the net flows.
std::optional<double> Bond::solveYieldNettoBorsa(std::optional<double> netto,
                                                 const std::optional<NewtonValuation>& last) {
    if (m_tassaCapitalGain == 0 || m_gruppoCapitalGain >= FlussiNetti.size())
        return netto;
    m_flussiNettiBorsa.assign(FlussiNetti.begin(), FlussiNetti.end());
    m_flussiNettiBorsa[m_gruppoCapitalGain] += m_tassaCapitalGain;
    return SolveYieldBeside(TempiFlussi, m_flussiNettiBorsa, last, m_gruppoCapitalGain,
                            m_tassaCapitalGain);
}

void Bond::Calculate() {
    // Nothing of an earlier calculation is left: the steps a failure stops keep 0.
    m_rateoCorrenteLordo = m_yieldToMaturityNetto = m_yieldToMaturityLordo = 0.0;
    m_duration = m_durationM = m_controvaloreAcquisto = 0.0;
    m_currentYield = m_currentAdjustedYield = m_timeToMaturity = 0.0;
    m_yieldToMaturityNettoBorsa = m_convessita = 0.0;
    m_rendimentoSemplice.reset();
    m_coefficienteIndicizzazione = m_yieldToMaturityRealeLordo = m_yieldToMaturityRealeNetto = 0.0;
    m_indiciStimati.reset();
    m_pagatoDataOperazione = m_tassaCapitalGain = 0.0;
    m_gruppoCapitalGain = 0;
    Eventi.clear();
    TempiFlussi.clear();
    FlussiLordi.clear();
    FlussiNetti.clear();
    m_flussiRealiLordi.clear();
    m_flussiRealiNetti.clear();

    const CouponCalendar calendar(m_datarimborso, m_periodicita, m_dataOperazione);
    const FirstCoupon first = findFirstCoupon(calendar);
    m_dataUltimaCedola = FindLastCouponDate(calendar, first);
    m_rateoCorrenteLordo = finite(ComputeAccrued(calendar, first));
    const bool linked = m_indicizzazione != Indicizzazione::Nessuna;
    if (linked) [[unlikely]]
        appendEventiIndicizzati(calendar, first);
    else
        appendEventi(calendar, first);

    const double daysToMaturity = Date::daysBetween(m_dataOperazione, m_datarimborso);
    m_currentYield =
        divide(m_tassoCedolare, m_prezzoOperazione, CalculationFailure::PrezzoOperazioneZero) * 100;
    m_currentAdjustedYield =
        finite(m_currentYield + divide((m_prezzoRimborso - m_prezzoOperazione) / 100,
                                       daysToMaturity / DaysPerYear,
                                       CalculationFailure::DataOperazioneUgualeRimborso));
    // A bill (no coupon, a year and two days at most) also has the issuer's
    // simple yield.
    if (m_tassoCedolare == 0 && daysToMaturity > 0 && daysToMaturity <= MaxBillDays)
        m_rendimentoSemplice =
            finite((m_prezzoRimborso / m_prezzoOperazione - 1) * 360 / daysToMaturity);

    m_controvaloreAcquisto = finite(m_pagatoDataOperazione * -1);

    m_timeToMaturity = daysToMaturity / DaysPerYear;

    // A leg no rate prices leaves its yield at 0, as the results have always
    // shown it.
    std::optional<NewtonValuation> lastNetto;
    const auto [netto, lordo] = SolveYields(TempiFlussi, FlussiNetti, FlussiLordi, &lastNetto);
    m_yieldToMaturityNetto = netto.value_or(0.0);
    m_yieldToMaturityLordo = lordo.value_or(0.0);
    m_yieldToMaturityNettoBorsa = solveYieldNettoBorsa(netto, lastNetto).value_or(0.0);

    if (linked) [[unlikely]] {
        calculateReali();
        return;
    }
    const Durations durations = ComputeDuration(FlussiLordi, lordo);
    m_duration = durations.duration;
    m_convessita = durations.convessita;
    m_durationM = RoundHalfEven(finite(m_duration / (1 + m_yieldToMaturityLordo)), 3);
}

} // namespace renditor
