// The engine alone on the bonds of a batch input file: what a batch run would
// cost if reading the lines and writing the results were free.
//   engine_lines [--portafoglio] FILE [BOLLO]   prints bonds, seconds and
//                       microseconds a bond; --portafoglio adds every bond to a
//                       Portafoglio, worked out at the end, as the batch does;
//   BOLLO, a stamp duty in percent a year ("0.2"), charged on every bond
// Reads the shape the bench script generates (dd/mm/yyyy dates, "." decimals);
// lines of any other shape are skipped.
#include "engine/Bond.h"
#include "engine/CalculationError.h"
#include "engine/Portafoglio.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace renditor;

namespace {

std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Date> date(std::string_view text) {
    if (text.size() != 10)
        return std::nullopt;
    auto part = [&](std::size_t at, std::size_t width) {
        int value = 0;
        std::from_chars(text.data() + at, text.data() + at + width, value);
        return value;
    };
    return Date::fromYmd(part(6, 4), part(3, 2), part(0, 2));
}

// What a line gives the engine.
struct Purchase {
    Date issue, trade, redemption;
    double issuePrice, rate, price, redemptionPrice;
    std::int16_t frequency;
    std::int32_t nominal;
};

std::optional<Purchase> purchaseOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(';', start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (fields.size() != 11)
        return std::nullopt;
    const auto issue = date(fields[2]), trade = date(fields[6]), redemption = date(fields[9]);
    const auto issuePrice = number(fields[3]), rate = number(fields[4]),
               frequency = number(fields[5]), price = number(fields[7]),
               nominal = number(fields[8]), redemptionPrice = number(fields[10]);
    if (!issue || !trade || !redemption || !issuePrice || !rate || !frequency || !price ||
        !nominal || !redemptionPrice)
        return std::nullopt;
    return Purchase{*issue,
                    *trade,
                    *redemption,
                    *issuePrice,
                    *rate / 100,
                    *price,
                    *redemptionPrice,
                    static_cast<std::int16_t>(*frequency),
                    static_cast<std::int32_t>(*nominal)};
}

// As a batch worker does: one Bond, filled anew for every line.
void fill(Bond& b, const Purchase& p) {
    b.setDataEmissione(p.issue);
    b.setPrezzoEmissione(p.issuePrice);
    b.setTassoCedolare(p.rate);
    b.setPeriodicita(p.frequency);
    b.setDataOperazione(p.trade);
    b.setPrezzoOperazione(p.price);
    b.setValoreNominale(p.nominal);
    b.setDatarimborso(p.redemption);
    b.setPrezzoRimborso(p.redemptionPrice);
    b.setAliquotaFiscale(0.125);
}

} // namespace

int main(int argc, char** argv) {
    const bool portfolio = argc > 1 && std::string_view(argv[1]) == "--portafoglio";
    const int first = portfolio ? 2 : 1;
    const int rest = argc - first;
    const std::optional<double> bollo =
        rest == 2 ? number(argv[first + 1]) : std::optional<double>(0);
    if ((rest != 1 && rest != 2) || !bollo) {
        std::fputs("Uso: engine_lines [--portafoglio] FILE [BOLLO]\n", stderr);
        return 2;
    }
    std::ifstream input(argv[first]);
    std::vector<Purchase> purchases;
    for (std::string line; std::getline(input, line);)
        if (auto purchase = purchaseOf(line))
            purchases.push_back(*purchase);
    volatile double sink = 0; // keeps the results from being optimised away
    const auto start = std::chrono::steady_clock::now();
    Bond b;
    b.setEventiKept(false);
    b.setImpostaBollo(*bollo / 100);
    Portafoglio portafoglio;
    for (const Purchase& purchase : purchases) {
        fill(b, purchase);
        try {
            b.Calculate();
            if (portfolio)
                portafoglio.add(b, purchase.nominal, b.controvaloreAcquisto());
        } catch (const CalculationError&) {
        }
        sink = sink + b.YieldToMaturityNetto();
    }
    if (portfolio) {
        portafoglio.Calculate();
        sink = sink + portafoglio.YieldToMaturityNetto();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("titoli: %zu\nsecondi: %.3f\nmicrosecondi a titolo: %.2f\n", purchases.size(),
                elapsed.count(),
                purchases.empty() ? 0.0 : elapsed.count() * 1e6 / purchases.size());
    return 0;
}
