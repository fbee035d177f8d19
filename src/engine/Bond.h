#pragma once

#include "common/Date.h"
#include "engine/Evento.h"
#include "engine/LinkedCoefficients.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace renditor {

class AddebitiBollo;
class CouponCalendar;
struct NewtonValuation;

// One purchase of a fixed-rate bond on the secondary market, and what it yields.
//
// Prices are per 100 of nominal, rates and yields fractions (0.05 is 5 %),
// amounts currency units, times years of 365 days. Fill every input, call
// Calculate, read the results; a second Calculate starts its results, events
// and flows afresh, so one Bond can serve any number of purchases.
//
// An inflation-linked bond (setIndicizzazione) is given as a fixed-rate one
// at its real coupon rate, priced per 100 of real capital, and its amounts are
// revalued by the indexation coefficients of its index series (BondLinked.cpp
// says how). Its events, flows, consideration and yields are then the
// revalued (nominal) ones, at the assumed inflation where the series has to
// be projected; the real yields, on the flows not revalued, are results of
// their own, and the durations and convexity are those of the real flows.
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
    // The bond's first coupon date, for a first coupon longer or shorter than
    // a period that the issue date alone does not reveal; the zero date (the
    // default) for none. Used with the issue data only, and then the first
    // coupon and what accrues before it are counted from the issue date. The
    // callers check it (firstCouponFault); a date off the coupon calendar
    // counts as the calendar date before it.
    void setDataPrimaCedola(Date value) { m_dataPrimaCedola = value; }
    // How the amounts follow prices; Nessuna (the default) for a fixed-rate
    // bond, which reads none of the three inputs after this.
    void setIndicizzazione(Indicizzazione value) { m_indicizzazione = value; }
    // A euro-area-linked bond's base reference index, as the Treasury
    // publishes it (5 decimals), in the base of the series' values. An
    // Italian-linked bond's base is the reference index of its issue date.
    void setIndiceBase(double value) { m_indiceBase = value; }
    // The monthly values of the indexation's index (indexNameOf); nullptr
    // counts as a series without values. Read during Calculate only, never
    // changed: one series may serve bonds on any number of threads.
    void setSerieIndici(const IndexSeries* value) { m_serieIndici = value; }
    // The yearly inflation, a fraction, the series' later months are projected
    // at; DefaultAssumedInflation (2 %) until set.
    void setInflazioneAttesa(double value) { m_inflazioneAttesa = value; }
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
    // The net yield the exchange publishes: the net flows without the tax on
    // the capital gain, which depends on each holder's losses. The net yield
    // itself when that tax is 0.
    double YieldToMaturityNettoBorsa() const { return m_yieldToMaturityNettoBorsa; }
    // Convexity at the gross yield y, in years squared:
    //     sum over j >= 1 of t[j] (t[j] + 1) F[j] (1 + y)^-(t[j] + 2) / sum of F[j] (1 + y)^-t[j]
    // over the gross flows after the trade; 0 where there is no gross yield.
    double Convessita() const { return m_convessita; }
    // A bill's simple yield on a 360-day year, as the issuer publishes it,
    // (R / P - 1) * 360 / d for the d days to the redemption: only for a bond
    // with no coupon and at most 367 days to run.
    std::optional<double> RendimentoSemplice() const { return m_rendimentoSemplice; }

    // A linked bond's: the indexation coefficient of the trade date (5
    // decimals, the one the consideration is paid at); the yields on the
    // flows not revalued, which the issuer publishes at its auctions; the
    // months of the series that had to be projected, if any. 0 and nothing
    // for a fixed-rate bond.
    double CoefficienteIndicizzazione() const { return m_coefficienteIndicizzazione; }
    double YieldToMaturityRealeLordo() const { return m_yieldToMaturityRealeLordo; }
    double YieldToMaturityRealeNetto() const { return m_yieldToMaturityRealeNetto; }
    std::optional<MesiStimati> IndiciStimati() const { return m_indiciStimati; }

    // Whether Calculate lists the events (the default) or only sums them into
    // the flows it needs, for callers that show no report, such as the batch:
    // the list would cost nearly half of the calculation. The results are the
    // same either way.
    void setEventiKept(bool kept) { m_eventiKept = kept; }

    // Computes every result from the inputs. Throws CalculationError, naming the
    // condition, when an input would make it divide by zero or overflow, or
    // when a linked bond lacks what its indexation needs (its reason() then
    // names the missing month and series); the results of the steps already
    // done stay readable, the others keep 0.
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
    Date DataPrimaCedola() const { return m_dataPrimaCedola; }
    Indicizzazione indicizzazione() const { return m_indicizzazione; }
    double IndiceBase() const { return m_indiceBase; }
    double InflazioneAttesa() const { return m_inflazioneAttesa; }
    std::span<const Evento> eventi() const { return Eventi; }
    // The date groups the yields are solved from, the trade date's first: the
    // days from the trade over 365, the cash flows and all the flows.
    std::span<const double> tempiFlussi() const { return TempiFlussi; }
    std::span<const double> flussiLordi() const { return FlussiLordi; }
    std::span<const double> flussiNetti() const { return FlussiNetti; }
    // A linked bond's real flows, in the same groups; empty for a fixed-rate bond.

    friend struct BondTestAccess;

private:
    // Where the trade stands against the bond's first coupon.
    struct FirstCoupon {
        // Of the coupons after the last calendar date, the first one paid:
        // later than 1 when the calendar's dates before it fall in a long
        // first coupon period.
        int index = 1;
        // The trade falls in the first coupon period, whose interest runs
        // from the issue date.
        bool inFirstPeriod = false;
    };
    FirstCoupon findFirstCoupon(const CouponCalendar& calendar) const;
    Date FindLastCouponDate(const CouponCalendar& calendar, const FirstCoupon& first) const;
    double ComputeAccrued(const CouponCalendar& calendar, const FirstCoupon& first) const;
    struct Capacity {
        int coupons;         // after the trade
        std::size_t charges; // of the stamp duty, at most
        std::size_t groups;  // of dates, at most
    };
    Capacity capacityOf(const CouponCalendar& calendar) const;
    // The issue discount's tax credited to the buyer, and the price gain
    // taxed at the redemption per 100 of nominal.
    struct ScartoEmissione {
        double credito;
        double guadagno;
    };
    ScartoEmissione scartoEmissione() const;
    static int skipLongFirstPeriod(const FirstCoupon& first, int coupons, Date::MonthSteps& dates);
    struct FlowSums;
    // The event's texts are referred to: they must outlive the Bond.
    void listEvento(Date data, const std::string& descrizione, std::int16_t segno, double valore,
                    const std::string& tipo) {
        Evento& evento = Eventi.emplace_back();
        evento.setDataEvento(data);
        evento.shareDescrizioneEvento(descrizione);
        evento.setSegnoEvento(segno);
        evento.setValoreEvento(valore);
        evento.shareTipoEvento(tipo);
    }
    // `descrizione` must outlive the Bond: the event refers to it.
    // `tipo` is one of the engine's two type texts.
    void appendEvento(FlowSums& flows, Date data, const std::string& descrizione,
                      std::int16_t segno, double valore, const std::string& tipo);
    void appendEventi(const CouponCalendar& calendar, const FirstCoupon& first);
    void appendAddebiti(FlowSums& flows, AddebitiBollo& addebiti, Date data);
    int appendPrimaCedola(FlowSums& flows, AddebitiBollo* addebiti, const CouponCalendar& calendar,
                          const FirstCoupon& first, int coupons, double coupon,
                          Date::MonthSteps& dates);
    template <bool WithCharges>
    void appendCedole(FlowSums& flows, AddebitiBollo* addebiti, Date::MonthSteps dates, int from,
                      int coupons, double coupon, double couponTax);
    // A linked bond's events and flows, nominal and real (BondLinked.cpp).
    void appendEventiIndicizzati(const CouponCalendar& calendar, const FirstCoupon& first);
    void walkCedolePassate(LinkedCoefficients& coefficients, const CouponCalendar& calendar) const;
    // A linked bond's last step: the real yields and the durations.
    void calculateReali();
    struct Durations {
        double duration = 0.0;
        double convessita = 0.0;
    };
    // Of the gross flows `lordi`, in the groups of TempiFlussi.
    Durations ComputeDuration(std::span<const double> lordi,
                              std::optional<double> yieldLordo) const;
    std::optional<double> solveYieldNettoBorsa(std::optional<double> netto,
                                               const std::optional<NewtonValuation>& last);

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
    Date m_dataPrimaCedola;
    double m_commissioni = 0.0;
    double m_aliquotaFiscale = 0.0;
    double m_impostaBollo = 0.0;
    Indicizzazione m_indicizzazione = Indicizzazione::Nessuna;
    double m_indiceBase = 0.0;
    const IndexSeries* m_serieIndici = nullptr;
    double m_inflazioneAttesa = DefaultAssumedInflation;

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
    double m_yieldToMaturityNettoBorsa = 0.0;
    double m_convessita = 0.0;
    std::optional<double> m_rendimentoSemplice;
    double m_coefficienteIndicizzazione = 0.0;
    double m_yieldToMaturityRealeLordo = 0.0;
    double m_yieldToMaturityRealeNetto = 0.0;
    std::optional<MesiStimati> m_indiciStimati;

    bool m_eventiKept = true;
    std::vector<Evento> Eventi;
    // Summed while the events are made: what they add up to on the trade date,
    // and one entry per run of events sharing a date, the trade date first. The
    // vectors keep their capacity from one calculation to the next.
    double m_pagatoDataOperazione = 0.0;
    std::vector<double> TempiFlussi;
    std::vector<double> FlussiLordi;
    std::vector<double> FlussiNetti;
    // The tax on the capital gain and the group it falls in, and the net
    // flows without it, made only when it is not 0.
    double m_tassaCapitalGain = 0.0;
    std::size_t m_gruppoCapitalGain = 0;
    std::vector<double> m_flussiNettiBorsa;
    // A linked bond's flows not revalued.
    std::vector<double> m_flussiRealiLordi;
    std::vector<double> m_flussiRealiNetti;
};

} // namespace renditor
