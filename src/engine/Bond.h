#pragma once

#include "common/Date.h"
#include "engine/Evento.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace renditor {

class AddebitiBollo;

// One purchase of a fixed-rate bond on the secondary market, and what it yields.
//
// Prices are per 100 of nominal, rates and yields fractions (0.05 is 5 %),
// amounts currency units, times years of 365 days. Fill every input, call
// Calculate, read the results; a second Calculate starts its results, events
// and flows afresh, so one Bond can serve any number of purchases.
class Bond {
public:
    void setDataEmissione(Date value) { m_dataEmissione = value; }
    void setPrezzoEmissione(double value) { m_prezzoEmissione = value; }
    void setTassoCedolare(double value) { m_tassoCedolare = value; }
    void setPeriodicita(std::int16_t value) { m_periodicita = value; }
    void setDataOperazione(Date value) { m_dataOperazione = value; }
    void setPrezzoOperazione(double value) { m_prezzoOperazione = value; }
    void setValoreNominale(std::int32_t value) { m_valoreNominale = value; }
    void setDatarimborso(Date value) { m_datarimborso = value; }
    void setPrezzoRimborso(double value) { m_prezzoRimborso = value; }
    void setCommissioni(double value) { m_commissioni = value; }
    double Commissioni() const { return m_commissioni; }
    Date DataUltimaCedola() const { return m_dataUltimaCedola; }
    void setAliquotaFiscale(double value) { m_aliquotaFiscale = value; }
    // The stamp duty a year, a fraction of the holding's value; 0 (the
    // default) charges none and leaves every event and result as without it.
    void setImpostaBollo(double value) { m_impostaBollo = value; }
    double ImpostaBollo() const { return m_impostaBollo; }
    double RateoCorrenteLordo() const { return m_rateoCorrenteLordo; }
    double YieldToMaturityNetto() const { return m_yieldToMaturityNetto; }
    double YieldToMaturityLordo() const { return m_yieldToMaturityLordo; }
    double Duration() const { return m_duration; }
    double DurationM() const { return m_durationM; }
    double controvaloreAcquisto() const { return m_controvaloreAcquisto; }
    double CurrentYield() const { return m_currentYield; }
    double CurrentAdjustedYield() const { return m_currentAdjustedYield; }
    double TimeToMaturity() const { return m_timeToMaturity; }

    // Whether Calculate lists the events (the default) or only sums them into
    // the flows it needs, for callers that show no report, such as the batch:
    // the list would cost nearly half of the calculation. The results are the
    // same either way.
    void setEventiKept(bool kept) { m_eventiKept = kept; }

    // Computes every result from the inputs. Throws CalculationError, naming the
    // condition, when an input would make it divide by zero or overflow; the
    // results of the steps already done stay readable, the others keep 0.
    void Calculate();

    // What a report of the purchase shows besides the results, read-only: the
    // inputs as they were set and, once calculated, the event list in order.
    Date DataEmissione() const { return m_dataEmissione; }
    double PrezzoEmissione() const { return m_prezzoEmissione; }
    double TassoCedolare() const { return m_tassoCedolare; }
    std::int16_t Periodicita() const { return m_periodicita; }
    Date DataOperazione() const { return m_dataOperazione; }
    double PrezzoOperazione() const { return m_prezzoOperazione; }
    std::int32_t ValoreNominale() const { return m_valoreNominale; }
    Date Datarimborso() const { return m_datarimborso; }
    double PrezzoRimborso() const { return m_prezzoRimborso; }
    std::span<const Evento> eventi() const { return Eventi; }
    // The date groups the yields are solved from, the trade date's first: the
    // days from the trade over 365, the cash flows and all the flows.
    std::span<const double> tempiFlussi() const { return TempiFlussi; }
    std::span<const double> flussiLordi() const { return FlussiLordi; }
    std::span<const double> flussiNetti() const { return FlussiNetti; }

    friend struct BondTestAccess;

private:
    Date FindLastCouponDate() const;
    double ComputeAccrued() const;
    struct FlowSums;
    // `descrizione` must outlive the Bond: the event refers to it.
    // `tipo` is one of the engine's two type texts.
    void appendEvento(FlowSums& flows, Date data, const std::string& descrizione,
                      std::int16_t segno, double valore, const std::string& tipo);
    void appendEventi();
    template <bool WithCharges>
    void appendCedole(FlowSums& flows, AddebitiBollo* addebiti, int coupons, int months,
                      double coupon, double couponTax);
    int couponCount() const;
    double ComputeDuration(std::optional<double> yieldLordo) const;

    // Inputs.
    Date m_dataEmissione;
    double m_prezzoEmissione = 0.0;
    double m_tassoCedolare = 0.0;
    std::int16_t m_periodicita = 0;
    Date m_dataOperazione;
    double m_prezzoOperazione = 0.0;
    std::int32_t m_valoreNominale = 0;
    Date m_datarimborso;
    double m_prezzoRimborso = 0.0;
    double m_commissioni = 0.0;
    double m_aliquotaFiscale = 0.0;
    double m_impostaBollo = 0.0;

    // Results.
    Date m_dataUltimaCedola;
    double m_rateoCorrenteLordo = 0.0;
    double m_yieldToMaturityNetto = 0.0;
    double m_yieldToMaturityLordo = 0.0;
    double m_duration = 0.0;
    double m_durationM = 0.0;
    double m_controvaloreAcquisto = 0.0;
    double m_currentYield = 0.0;
    double m_currentAdjustedYield = 0.0;
    double m_timeToMaturity = 0.0;

    bool m_eventiKept = true;
    std::vector<Evento> Eventi;
    // Summed while the events are made: what they add up to on the trade date,
    // and one entry per run of events sharing a date, the trade date first. The
    // vectors keep their capacity from one calculation to the next.
    double m_pagatoDataOperazione = 0.0;
    std::vector<double> TempiFlussi;
    std::vector<double> FlussiLordi;
    std::vector<double> FlussiNetti;
};

} // namespace renditor
