#pragma once

#include "engine/numerics/ExactSum.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace renditor {

class Bond;
class DayTotals;

// The bonds of a batch file taken together, as one holding: what was paid,
// the one yield of all their flows, the duration and the receipts a year.
//
// Bonds are added as they are calculated, on any thread, each worker into a
// Portafoglio of its own; merged, the workers' give the same bits in any order
// and however the bonds were shared out, since every flow is taken to 2^-30 of
// a currency unit and every sum is then exact. Memory grows with the days the
// flows fall on, not with the bonds.
//
// Calculate then works the results out:
// - the yields solve, by the bonds' own search (SolveYields), for the y that
//   makes every bond's date groups (its trade-date group included) worth nothing together:
//   sum of F[d] * (1 + y)^(-t[d]) = 0, F[d] the flows of all the bonds on day d
//   and t[d] the days from the earliest trade date to d, divided by 365, as a
//   spreadsheet's XIRR of those flows; gross from the cash flows, net from all;
//   0 when no rate prices them;
// - the duration is the bonds' Duration weighted by the gross amount each paid
//   on its trade date, over the bonds that have a gross yield;
// - the receipts are the date groups after each bond's trade date, summed by
//   calendar year, from the first year with one to the last, a year without
//   any listed with 0.
class Portafoglio {
public:
    struct Anno {
        int Anno;
        double IncassiLordi;
        double IncassiNetti;
    };

    Portafoglio();
    ~Portafoglio();
    Portafoglio(Portafoglio&&) noexcept;
    Portafoglio& operator=(Portafoglio&&) noexcept;

    // A calculated bond. `valoreNominale`: the nominal as the input gave it;
    // `controvaloreAcquisto`: the purchase consideration as the bond's results
    // show it.
    void add(const Bond& bond, double valoreNominale, double controvaloreAcquisto);
    // The bonds of another, as if they had been added here.
    void merge(const Portafoglio& other);

    void Calculate();

    // True when an amount or a total went beyond the range the sums hold
    // exactly (about 4.6e18 a flow, 3.8e22 a day): the results then mean nothing.
    bool FuoriScala() const { return m_fuoriScala; }

    std::int64_t Titoli() const { return m_titoli; }
    double ValoreNominale() const { return m_valoreNominale.value(); }
    double ControvaloreAcquisto() const { return m_controvalore.value(); }
    double YieldToMaturityLordo() const { return m_yieldLordo; }
    double YieldToMaturityNetto() const { return m_yieldNetto; }
    double Duration() const { return m_duration; }
    const std::vector<Anno>& Flussi() const { return m_flussi; }

private:
    void sum(WideSum& total, double term) { m_fuoriScala |= !total.add(term); }

    std::int64_t m_titoli = 0;
    WideSum m_valoreNominale;
    WideSum m_controvalore;
    // Over the bonds with a gross yield: the amounts paid, and those times the durations.
    WideSum m_pagati;
    WideSum m_pagatiPerDuration;
    // By day: the trade-date groups, and the groups after them.
    std::unique_ptr<DayTotals> m_acquisti;
    std::unique_ptr<DayTotals> m_incassi;
    bool m_fuoriScala = false;

    double m_yieldLordo = 0.0;
    double m_yieldNetto = 0.0;
    double m_duration = 0.0;
    std::vector<Anno> m_flussi;
};

} // namespace renditor
