#include "Portafoglio.h"

#include "common/Date.h"
#include "common/Rounding.h"
#include "engine/Bond.h"
#include "engine/DaysPerYear.h"
#include "engine/numerics/DayTotals.h"
#include "engine/numerics/YieldSolver.h"

#include <optional>

namespace renditor {

Portafoglio::Portafoglio()
    : m_acquisti(std::make_unique<DayTotals>(DaysPerYear)),
      m_incassi(std::make_unique<DayTotals>(DaysPerYear)) {}
Portafoglio::~Portafoglio() = default;
Portafoglio::Portafoglio(Portafoglio&&) noexcept = default;
Portafoglio& Portafoglio::operator=(Portafoglio&&) noexcept = default;

void Portafoglio::add(const Bond& bond, double valoreNominale, double controvaloreAcquisto) {
    const std::span<const double> tempi = bond.tempiFlussi();
    const std::span<const double> lordi = bond.flussiLordi();
    const std::span<const double> netti = bond.flussiNetti();
    if (tempi.empty())
        return;
    ++m_titoli;
    const std::int32_t trade = bond.DataOperazione().serial();
    const std::size_t last = tempi.size() - 1;
    const bool reserved = m_acquisti->reserve(trade, trade) &&
                          m_incassi->reserve(m_incassi->serialOf(trade, tempi[last > 0 ? 1 : 0]),
                                             m_incassi->serialOf(trade, tempi[last]));
    // The trade dates of a file come at no order, so the day's sums are
    // seldom in the cache: asked for now, they are there by the time the
    // receipts are added.
    DayTotals::Quick* const paid = reserved ? &m_acquisti->at(trade) : nullptr;
    if (paid)
        __builtin_prefetch(paid, 1);
    sum(m_valoreNominale, valoreNominale);
    sum(m_controvalore, controvaloreAcquisto);
    if (bond.YieldToMaturityLordo() != 0.0) {
        sum(m_pagati, -lordi[0]);
        sum(m_pagatiPerDuration, -lordi[0] * bond.Duration());
    }
    if (!reserved) {
        m_fuoriScala = true;
        return;
    }
    m_fuoriScala |=
        !m_incassi->addGroups(trade, tempi.subspan(1), lordi.subspan(1), netti.subspan(1));
    m_fuoriScala |= !m_acquisti->add(*paid, trade, lordi[0], netti[0]);
}

void Portafoglio::merge(const Portafoglio& other) {
    m_titoli += other.m_titoli;
    m_fuoriScala |= other.m_fuoriScala;
    m_fuoriScala |= !m_valoreNominale.add(other.m_valoreNominale);
    m_fuoriScala |= !m_controvalore.add(other.m_controvalore);
    m_fuoriScala |= !m_pagati.add(other.m_pagati);
    m_fuoriScala |= !m_pagatiPerDuration.add(other.m_pagatiPerDuration);
    m_fuoriScala |= !m_acquisti->merge(*other.m_acquisti);
    m_fuoriScala |= !m_incassi->merge(*other.m_incassi);
}

void Portafoglio::Calculate() {
    m_yieldLordo = m_yieldNetto = m_duration = 0.0;
    m_flussi.clear();
    const std::optional<std::int32_t> earliest = m_acquisti->first();
    if (!earliest)
        return;

    // Every day's flows, purchases and receipts together, in date order.
    DayTotals all(DaysPerYear);
    m_fuoriScala |= !all.merge(*m_acquisti);
    m_fuoriScala |= !all.merge(*m_incassi);
    std::vector<double> tempi, lordi, netti;
    all.forEach([&](std::int32_t serial, const DayTotals::Sums& sums) {
        tempi.push_back((serial - *earliest) / DaysPerYear);
        lordi.push_back(sums.lordo.value());
        netti.push_back(sums.netto.value());
    });
    // The solver's own search, both legs side by side: a start made from the
    // bonds' own yields would hang on the most extreme of them (a bond bought
    // a day before its redemption far below par yields some 1E+33, which
    // weighted by its amount is beyond any sum), and the search finds the
    // root from the flows alone.
    const auto [lordo, netto] = SolveYields(tempi, lordi, netti);
    m_yieldLordo = lordo.value_or(0.0);
    m_yieldNetto = netto.value_or(0.0);

    if (!m_pagati.isZero())
        m_duration = m_pagatiPerDuration.value() / m_pagati.value();

    struct Year {
        int anno = 0;
        ExactSum lordo, netto;
    };
    std::optional<Year> year;
    auto closeYear = [&] {
        if (year)
            m_flussi.push_back({year->anno, year->lordo.value(), year->netto.value()});
    };
    m_incassi->forEach([&](std::int32_t serial, const DayTotals::Sums& sums) {
        const int anno = Date::fromSerial(serial).year();
        if (!year || year->anno != anno) {
            closeYear();
            // The years in between without a receipt.
            for (int empty = year ? year->anno + 1 : anno; empty < anno; ++empty)
                m_flussi.push_back({empty, 0.0, 0.0});
            year = Year{anno, {}, {}};
        }
        m_fuoriScala |= !year->lordo.add(sums.lordo);
        m_fuoriScala |= !year->netto.add(sums.netto);
    });
    closeYear();
}

} // namespace renditor
