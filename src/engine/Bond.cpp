#include "Bond.h"

#include "common/Rounding.h"
#include "engine/AddebitiBollo.h"
#include "engine/CalculationError.h"
#include "engine/DiscountedSums.h"
#include "engine/YieldSolver.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace renditor {

namespace {

constexpr double DaysPerYear = 365.0;

// The descriptions of the events, shared by every event that carries one.
const std::string AcquistoValoreNominale = "Acquisto titolo(valore nominale)";
const std::string CommissioniAcquisto = "Commissioni di acquisto";
const std::string AcquistoRateoLordo = "Acquisto titolo(rateo lordo)";
const std::string AcquistoStornoTassazione = "Acquisto titolo(storno tassazione)";
const std::string CreditoScartoEmissione = "Credito scarto di emissione";
const std::string IncassoCedola = "Incasso cedola lorda";
const std::string TassazioneCedola = "Tassazione cedola";
const std::string RimborsoTitolo = "Rimborso titolo";
const std::string TassazioneCapitalGain = "Tassazione capital gain";
const std::string AddebitoScartoEmissione = "Addebito scarto di emissione";
const std::string ImpostaDiBollo = "Imposta di bollo";
const std::string Contanti = "C";
const std::string Tasse = "T";

double finite(double value) {
    if (!std::isfinite(value))
        throw CalculationError(CalculationFailure::ValoreFuoriScala);
    return value;
}

double divide(double numerator, double denominator, CalculationFailure whenZero) {
    if (denominator == 0.0)
        throw CalculationError(whenZero);
    return finite(numerator / denominator);
}

// Coupons a year and months in a period. The coupon calendar knows 1, 2 and 4
// only; the accrued coupon and the coupon amounts count every other frequency
// as quarterly.
struct CouponPeriod {
    int perYear;
    int months;
    bool known;
};

CouponPeriod couponPeriod(std::int16_t periodicita) {
    switch (periodicita) {
    case 1:
        return {1, 12, true};
    case 2:
        return {2, 6, true};
    default:
        return {4, 3, periodicita == 4};
    }
}

} // namespace

// The last coupon date on or before the trade: the first of the dates stepped
// back by whole periods from the redemption, each in one move from it so that a
// day clamped at one month end does not carry over to the next candidate.
//
// The candidates fall strictly with every period, so instead of trying them one
// by one the count of periods is worked out from the months in between; this
// reaches any trade date however long the bond, where a fixed number of tries
// would give up on long bonds and count from the zero date.
Date Bond::FindLastCouponDate() const {
    const CouponPeriod period = couponPeriod(m_periodicita);
    if (!period.known)
        return Date{};
    const int months = period.months;
    if (m_datarimborso <= m_dataOperazione)
        return m_datarimborso;
    // Every candidate before k periods lies in a later month than the trade.
    const int between = Date::monthsBetween(m_dataOperazione, m_datarimborso);
    const int k = (between + months - 1) / months;
    const Date candidate = m_datarimborso.addMonths(-k * months);
    if (candidate <= m_dataOperazione)
        return candidate;
    return m_datarimborso.addMonths(-(k + 1) * months);
}

// Gross accrued coupon per unit of nominal, on the actual days of the running period.
double Bond::ComputeAccrued() const {
    const CouponPeriod period = couponPeriod(m_periodicita);
    const Date end = m_dataUltimaCedola.addMonths(period.months);
    const std::int32_t periodDays = Date::daysBetween(m_dataUltimaCedola, end);
    const std::int32_t accruedDays = Date::daysBetween(m_dataUltimaCedola, m_dataOperazione);
    return m_tassoCedolare / period.perYear * accruedDays / periodDays;
}

// The flows being summed while the events are made, in the order they are
// listed, as a pass over the list would sum them: one group per run of events
// sharing a date. The open group's sums are held here and written out when the
// next group opens or the events end, into vectors already sized for the most
// groups the bond can have; an event costs a few instructions.
struct Bond::FlowSums {
    explicit FlowSums(Bond& bond)
        : tempi(bond.TempiFlussi.data()), lordi(bond.FlussiLordi.data()),
          netti(bond.FlussiNetti.data()), dataOperazione(bond.m_dataOperazione) {}

    double* tempi;
    double* lordi;
    double* netti;
    Date dataOperazione;
    std::size_t groups = 0;
    Date lastGroup;
    double lordo = 0.0;
    double netto = 0.0;
    double pagatoDataOperazione = 0.0;

    // Opens a group for an event on `data` unless the open one has its date.
    void openGroup(Date data) {
        if (groups != 0 && data == lastGroup)
            return;
        close();
        lastGroup = data;
        tempi[groups] = Date::daysBetween(dataOperazione, data) / DaysPerYear;
        lordo = 0.0;
        netto = 0.0;
        ++groups;
    }

    // Writes out the open group's sums.
    void close() {
        if (groups != 0) {
            lordi[groups - 1] = lordo;
            netti[groups - 1] = netto;
        }
    }

    void add(Date data, double amount, bool contanti) {
        if (data == dataOperazione)
            pagatoDataOperazione += amount;
        openGroup(data);
        if (contanti)
            lordo += amount;
        netto += amount;
    }

    // The two events of a coupon, its cash and then its tax, as add would sum them.
    void addCoupon(Date data, double coupon, double tax) {
        if (data == dataOperazione) {
            pagatoDataOperazione += coupon;
            pagatoDataOperazione += -tax;
        }
        openGroup(data);
        lordo += coupon;
        netto = netto + coupon + -tax;
    }
};

void Bond::appendEvento(FlowSums& flows, Date data, const std::string& descrizione,
                        std::int16_t segno, double valore, const std::string& tipo) {
    valore = finite(valore);
    if (m_eventiKept) {
        Evento& evento = Eventi.emplace_back();
        evento.setDataEvento(data);
        evento.shareDescrizioneEvento(descrizione);
        evento.setSegnoEvento(segno);
        evento.setValoreEvento(valore);
        evento.shareTipoEvento(tipo);
    }
    flows.add(data, segno * valore, &tipo == &Contanti);
}

// Coupons of the calendar from the last coupon date: annual ones by years, the
// others by months, stepped each in one move from that date.
int Bond::couponCount() const {
    const Date last = m_dataUltimaCedola;
    const CouponPeriod period = couponPeriod(m_periodicita);
    if (period.perYear == 1)
        return std::max(Date::yearsBetween(last.addYears(1), m_datarimborso) + 1, 0);
    // The whole periods in between, and the one that ends them; none when the
    // redemption comes first.
    const int between = Date::monthsBetween(last.addMonths(period.months), m_datarimborso);
    return between >= 0 ? between / period.months + 1 : 0;
}

void Bond::appendEventi() {
    const double n = static_cast<double>(m_valoreNominale);
    const double p = m_prezzoOperazione;
    const double e = m_prezzoEmissione;
    const double r = m_prezzoRimborso;
    const double c = m_tassoCedolare;
    const double a = m_aliquotaFiscale;
    const double accrued = m_rateoCorrenteLordo;

    // One group on the trade date, one a coupon, one on the redemption date;
    // cut to the groups made when the events end, a failure included.
    // With the stamp duty, at most one more group a charge.
    const int coupons = couponCount();
    const bool bollo = m_impostaBollo > 0;
    const std::size_t charges =
        bollo ? static_cast<std::size_t>(AddebitiBollo::maxCount(m_dataOperazione, m_datarimborso))
              : 0;
    const std::size_t groups = static_cast<std::size_t>(coupons) + 2 + charges;
    if (m_eventiKept)
        Eventi.reserve(2 * static_cast<std::size_t>(coupons) + 8 + charges);
    TempiFlussi.resize(groups);
    FlussiLordi.resize(groups);
    FlussiNetti.resize(groups);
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
    if (e != 0) {
        // The issue discount accrues linearly by days; the buyer is credited the
        // tax on the part accrued before the purchase.
        const double life = Date::daysBetween(m_dataEmissione, m_datarimborso);
        const double held = Date::daysBetween(m_dataEmissione, m_dataOperazione);
        const double perDay =
            divide((r - e) * n, life, CalculationFailure::DataEmissioneUgualeRimborso);
        appendEvento(flows, m_dataOperazione, CreditoScartoEmissione, 1, a * (held * perDay / 100),
                     Tasse);
    }

    const CouponPeriod period = couponPeriod(m_periodicita);
    const double perYear = period.perYear;
    const double coupon = n * c / perYear;
    const double couponTax = n * c / perYear * a;
    std::optional<AddebitiBollo> addebiti;
    if (bollo) {
        addebiti.emplace(m_impostaBollo, m_valoreNominale, m_dataOperazione, p, m_datarimborso, r);
        appendCedole<true>(flows, &*addebiti, coupons, period.months, coupon, couponTax);
    } else {
        appendCedole<false>(flows, nullptr, coupons, period.months, coupon, couponTax);
    }

    appendEvento(flows, m_datarimborso, RimborsoTitolo, 1, n * r / 100, Contanti);
    // A loss on the price is not credited back.
    appendEvento(flows, m_datarimborso, TassazioneCapitalGain, -1,
                 std::max((r - p) * n / 100 * a, 0.0), Tasse);
    if (e != 0)
        appendEvento(flows, m_datarimborso, AddebitoScartoEmissione, -1, (r - e) * n / 100 * a,
                     Tasse);
    // The charge on the redemption date, after its rows.
    for (; addebiti && addebiti->pending(); addebiti->next())
        appendEvento(flows, addebiti->data(), ImpostaDiBollo, -1, addebiti->valore(), Tasse);
}

// The coupon rows, coupon i falling i periods after the last coupon date in
// one move from it; WithCharges, the stamp duty's charges among them in date
// order: a charge on a coupon date after that date's rows, and those before
// the redemption date ahead of its rows.
template <bool WithCharges>
void Bond::appendCedole(FlowSums& flows, AddebitiBollo* addebiti, int coupons, int months,
                        double coupon, double couponTax) {
    auto chargesBefore = [&](FlowSums& target, Date data) {
        if constexpr (WithCharges)
            for (; addebiti->pending() && addebiti->data() < data; addebiti->next())
                appendEvento(target, addebiti->data(), ImpostaDiBollo, -1, addebiti->valore(),
                             Tasse);
    };
    Date::MonthSteps calendar(m_dataUltimaCedola, months);
    if (!m_eventiKept && std::isfinite(coupon) && std::isfinite(couponTax)) {
        // Without the list, amounts that pass the check once go straight into
        // the flows, as the two events of each coupon would put them there; on
        // a copy the compiler keeps in registers.
        FlowSums sums = flows;
        for (int i = 1; i <= coupons; ++i) {
            const Date data = calendar.next();
            chargesBefore(sums, data);
            sums.addCoupon(data, coupon, couponTax);
        }
        chargesBefore(sums, m_datarimborso);
        flows = sums;
        return;
    }
    for (int i = 1; i <= coupons; ++i) {
        const Date data = calendar.next();
        chargesBefore(flows, data);
        appendEvento(flows, data, IncassoCedola, 1, coupon, Contanti);
        appendEvento(flows, data, TassazioneCedola, -1, couponTax, Tasse);
    }
    chargesBefore(flows, m_datarimborso);
}

// The Macaulay duration at the gross yield y: each later gross flow's time
// weighted by its present value,
//
//     sum over j >= 1 of t[j] F[j] (1 + y)^(-t[j]) / sum over j >= 1 of F[j] (1 + y)^(-t[j]),
//
// the figure market tools and the exchange publish. Both sums come from one
// pass of the yield search's powers, taken at the final yield. With no gross
// yield there is no duration either: 0, as the yield shows.
double Bond::ComputeDuration(std::optional<double> yieldLordo) const {
    // A purchase of no nominal has no flows to weigh.
    if (m_valoreNominale == 0)
        throw CalculationError(CalculationFailure::ValoreNominaleZero);
    if (!yieldLordo)
        return 0.0;
    const ValueAndSlope sums =
        discountedValueAndSlope(TempiFlussi, FlussiLordi, finite(-std::log1p(*yieldLordo)));
    return divide(sums.slope, sums.value, CalculationFailure::ValoreFuoriScala);
}

void Bond::Calculate() {
    // Nothing of an earlier calculation is left: the steps a failure stops keep 0.
    m_rateoCorrenteLordo = m_yieldToMaturityNetto = m_yieldToMaturityLordo = 0.0;
    m_duration = m_durationM = m_controvaloreAcquisto = 0.0;
    m_currentYield = m_currentAdjustedYield = m_timeToMaturity = 0.0;
    m_pagatoDataOperazione = 0.0;
    Eventi.clear();
    TempiFlussi.clear();
    FlussiLordi.clear();
    FlussiNetti.clear();

    m_dataUltimaCedola = FindLastCouponDate();
    m_rateoCorrenteLordo = finite(ComputeAccrued());
    appendEventi();

    const double daysToMaturity = Date::daysBetween(m_dataOperazione, m_datarimborso);
    m_currentYield =
        divide(m_tassoCedolare, m_prezzoOperazione, CalculationFailure::PrezzoOperazioneZero) * 100;
    m_currentAdjustedYield =
        finite(m_currentYield + divide((m_prezzoRimborso - m_prezzoOperazione) / 100,
                                       daysToMaturity / DaysPerYear,
                                       CalculationFailure::DataOperazioneUgualeRimborso));

    m_controvaloreAcquisto = finite(m_pagatoDataOperazione * -1);

    m_timeToMaturity = daysToMaturity / DaysPerYear;

    // A leg no rate prices leaves its yield at 0, as the results have always
    // shown it.
    const auto [netto, lordo] = SolveYields(TempiFlussi, FlussiNetti, FlussiLordi);
    m_yieldToMaturityNetto = netto.value_or(0.0);
    m_yieldToMaturityLordo = lordo.value_or(0.0);

    m_duration = ComputeDuration(lordo);
    m_durationM = RoundHalfEven(finite(m_duration / (1 + m_yieldToMaturityLordo)), 3);
}

} // namespace renditor
