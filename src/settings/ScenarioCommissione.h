#pragma once

#include <QString>

namespace renditor {

// A named set of trading-commission terms: a percentage of the trade's value,
// raised to a minimum amount and capped at a maximum amount.
struct ScenarioCommissione {
    QString Descrizione;    // compared exactly, letter case included
    double Percentuale = 0; // 0.19 means 0.19 %
    double Minima = 0;
    double Massima = 0;

    // The commission of a trade of `nominale` at `prezzo` per 100 of nominal:
    // Percentuale of its value, nominale * prezzo / 100, raised to Minima and
    // then capped at Massima.
    double Commissione(double nominale, double prezzo) const;

    friend bool operator==(const ScenarioCommissione&, const ScenarioCommissione&) = default;
};

} // namespace renditor
