// Speed of one whole calculation and of the yield solver alone.
#include "engine/Bond.h"
#include "engine/numerics/YieldSolver.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

using namespace renditor;

namespace {

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d).value();
}

Bond semiAnnualExample() {
    Bond b;
    b.setDataEmissione(ymd(2004, 3, 1));
    b.setPrezzoEmissione(97);
    b.setTassoCedolare(0.04);
    b.setPeriodicita(2);
    b.setDataOperazione(ymd(2006, 7, 24));
    b.setPrezzoOperazione(98.5);
    b.setValoreNominale(10000);
    b.setDatarimborso(ymd(2009, 3, 1));
    b.setPrezzoRimborso(100);
    b.setCommissioni(15);
    b.setAliquotaFiscale(0.125);
    return b;
}

Bond thirtyYearSemiAnnual() {
    Bond b = semiAnnualExample();
    b.setDataEmissione(ymd(2006, 2, 1));
    b.setDatarimborso(ymd(2036, 8, 1));
    b.setTassoCedolare(0.0475);
    b.setPrezzoOperazione(96.2);
    return b;
}

Bond oneYearBill() {
    Bond b;
    b.setPeriodicita(1);
    b.setDataOperazione(ymd(2026, 3, 13));
    b.setDatarimborso(ymd(2027, 3, 12));
    b.setPrezzoOperazione(97.85);
    b.setValoreNominale(10000);
    b.setPrezzoRimborso(100);
    b.setAliquotaFiscale(0.125);
    return b;
}

void calculate(benchmark::State& state, Bond (*make)()) {
    const Bond prototype = make();
    for (auto _ : state) {
        Bond b = prototype;
        b.Calculate();
        benchmark::DoNotOptimize(b.YieldToMaturityNetto());
    }
}
BENCHMARK_CAPTURE(calculate, semi_annual_example, &semiAnnualExample);
BENCHMARK_CAPTURE(calculate, thirty_year_semi_annual, &thirtyYearSemiAnnual);
BENCHMARK_CAPTURE(calculate, one_year_bill, &oneYearBill);

// As a batch worker calculates: one Bond for every line, without the event list.
void calculateInBatch(benchmark::State& state, Bond (*make)()) {
    Bond b = make();
    b.setEventiKept(false);
    for (auto _ : state) {
        b.Calculate();
        benchmark::DoNotOptimize(b.YieldToMaturityNetto());
    }
}
BENCHMARK_CAPTURE(calculateInBatch, thirty_year_semi_annual, &thirtyYearSemiAnnual);
BENCHMARK_CAPTURE(calculateInBatch, one_year_bill, &oneYearBill);

// A 30-year semi-annual leg: 61 date groups.
struct Leg {
    std::vector<double> times, flows;
};
Leg sixtyOneFlows() {
    Leg leg{{0.0}, {-9620.0}};
    for (int i = 1; i <= 60; ++i) {
        leg.times.push_back((i * 182.5 - 30) / 365.0);
        leg.flows.push_back(i == 60 ? 10237.5 : 237.5);
    }
    return leg;
}

void solveYield(benchmark::State& state) {
    const Leg leg = sixtyOneFlows();
    for (auto _ : state)
        benchmark::DoNotOptimize(SolveYield(leg.times, leg.flows));
}
BENCHMARK(solveYield);

// The classic iteration from 0.0005 with pow, as a yardstick.
void classicNewton(benchmark::State& state) {
    const Leg leg = sixtyOneFlows();
    for (auto _ : state) {
        double x = 0.0005;
        for (int it = 0; it < 1000; ++it) {
            double g = 0, slope = 0;
            for (std::size_t j = 1; j < leg.flows.size(); ++j) {
                g += leg.flows[j] * std::pow(x, leg.times[j]);
                slope += leg.times[j] * leg.flows[j] * std::pow(x, leg.times[j] - 1);
            }
            const double next = x - (g + leg.flows[0]) / slope;
            const bool done = std::fabs(x - next) < 1e-8;
            x = next;
            if (done)
                break;
        }
        benchmark::DoNotOptimize(1 / x - 1);
    }
}
BENCHMARK(classicNewton);

} // namespace
