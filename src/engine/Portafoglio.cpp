#include "Portafoglio.h"

#include "common/Date.h"
#include "common/Rounding.h"
#include "engine/Bond.h"
#include "engine/YieldSolver.h"

#include <array>
#include <bitset>
#include <cstddef>

namespace renditor {

namespace {

constexpr double DaysPerYear = 365.0;

struct DaySums {
    ExactSum lordo;
    ExactSum netto;
};

} // namespace

// Sums by day, in pages of consecutive days made as flows fall in them: a
// flow costs an index and two additions, and a holding spread over decades
// keeps a few dozen pages.
class Portafoglio::Giorni {
public:
    // The serials of the years 100 to 9999, and a margin, once shifted by Offset.
    static constexpr int PageBits = 10;
    static constexpr std::size_t PageDays = std::size_t{1} << PageBits;
    static constexpr std::int64_t Offset = std::int64_t{1} << 20;
    static constexpr std::int64_t MaxPages = std::int64_t{1} << 12;

    // Nothing when the day lies outside the dates the input can name.
    DaySums* at(std::int32_t serial) {
        const std::int64_t shifted = serial + Offset;
        if (shifted < 0 || (shifted >> PageBits) >= MaxPages)
            return nullptr;
        const auto index = static_cast<std::size_t>(shifted >> PageBits);
        if (index >= m_pages.size())
            m_pages.resize(index + 1);
        if (!m_pages[index])
            m_pages[index] = std::make_unique<Page>();
        Page& page = *m_pages[index];
        const std::size_t day = static_cast<std::size_t>(shifted) & (PageDays - 1);
        page.used.set(day);
        return &page.days[day];
    }

    // False when a total went out of range.
    bool merge(const Giorni& other) {
        bool inRange = true;
        other.forEach([&](std::int32_t serial, const DaySums& sums) {
            DaySums* mine = at(serial);
            inRange = mine && mine->lordo.add(sums.lordo) && mine->netto.add(sums.netto) && inRange;
        });
        return inRange;
    }

    // Every day with a flow, in date order.
    template <typename Visit> void forEach(Visit visit) const {
        for (std::size_t index = 0; index < m_pages.size(); ++index) {
            if (!m_pages[index])
                continue;
            const Page& page = *m_pages[index];
            for (std::size_t day = 0; day < PageDays; ++day)
                if (page.used.test(day))
                    visit(static_cast<std::int32_t>(
                              static_cast<std::int64_t>((index << PageBits) | day) - Offset),
                          page.days[day]);
        }
    }

    std::optional<std::int32_t> first() const {
        std::optional<std::int32_t> found;
        forEach([&](std::int32_t serial, const DaySums&) {
            if (!found)
                found = serial;
        });
        return found;
    }

private:
    struct Page {
        std::array<DaySums, PageDays> days{};
        std::bitset<PageDays> used;
    };
    std::vector<std::unique_ptr<Page>> m_pages;
};

Portafoglio::Portafoglio()
    : m_acquisti(std::make_unique<Giorni>()), m_incassi(std::make_unique<Giorni>()) {}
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
    sum(m_valoreNominale, valoreNominale);
    sum(m_controvalore, controvaloreAcquisto);
    if (bond.YieldToMaturityLordo() != 0.0) {
        sum(m_pagati, -lordi[0]);
        sum(m_pagatiPerDuration, -lordi[0] * bond.Duration());
    }
    const std::int32_t trade = bond.DataOperazione().serial();
    for (std::size_t j = 0; j < tempi.size(); ++j) {
        // A group's time is its whole days over 365, which the product gives
        // back to well within half a day.
        const auto days = static_cast<std::int32_t>(nearestWhole(tempi[j] * DaysPerYear));
        DaySums* day = (j == 0 ? *m_acquisti : *m_incassi).at(trade + days);
        m_fuoriScala |= !(day && day->lordo.add(lordi[j]) && day->netto.add(netti[j]));
    }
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
    Giorni all;
    m_fuoriScala |= !all.merge(*m_acquisti);
    m_fuoriScala |= !all.merge(*m_incassi);
    std::vector<double> tempi, lordi, netti;
    all.forEach([&](std::int32_t serial, const DaySums& sums) {
        tempi.push_back((serial - *earliest) / DaysPerYear);
        lordi.push_back(sums.lordo.value());
        netti.push_back(sums.netto.value());
    });
    const auto [netto, lordo] = SolveYields(tempi, netti, lordi);
    m_yieldNetto = netto.value_or(0.0);
    m_yieldLordo = lordo.value_or(0.0);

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
    m_incassi->forEach([&](std::int32_t serial, const DaySums& sums) {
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
