#include "ScenarioCommissione.h"

namespace renditor {

double ScenarioCommissione::Commissione(double nominale, double prezzo) const {
    double c = (Percentuale / 100) * nominale * prezzo / 100;
    if (c < Minima)
        c = Minima;
    if (c > Massima)
        c = Massima;
    return c;
}

} // namespace renditor
