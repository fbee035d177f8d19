#pragma once

#include "engine/Bond.h"

#include "BondTestAccess.h"
#include "Printed.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// What the engine's tests share: dates by their parts, the purchase of the
// reference figures, a plain purchase, and a check of an event list row by row.

inline renditor::Date ymd(int y, int m, int d) {
    return renditor::Date::fromYmd(y, m, d).value();
}

// The semi-annual purchase of 24 July 2006 used throughout the reference
// figures, not yet calculated.
inline renditor::Bond semiAnnualPurchase(double issuePrice = 97) {
    renditor::Bond b;
    b.setDataEmissione(ymd(2004, 3, 1));
    b.setPrezzoEmissione(issuePrice);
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

// A purchase without issue data or commissions, redeemed at 100 and taxed at
// 12.5 %, not yet calculated.
inline renditor::Bond purchase(double rate, std::int16_t periodicita, renditor::Date trade,
                               double price, renditor::Date redemption,
                               std::int32_t nominal = 10000) {
    renditor::Bond b;
    b.setTassoCedolare(rate);
    b.setPeriodicita(periodicita);
    b.setDataOperazione(trade);
    b.setPrezzoOperazione(price);
    b.setValoreNominale(nominal);
    b.setDatarimborso(redemption);
    b.setPrezzoRimborso(100);
    b.setAliquotaFiscale(0.125);
    return b;
}

struct ExpectedEvent {
    renditor::Date data;
    const char* descrizione;
    int segno;
    const char* tipo;
    const char* valore; // to the digits the figures show
};

inline void expectEvents(const renditor::Bond& b, const std::vector<ExpectedEvent>& expected) {
    const auto& eventi = renditor::BondTestAccess::eventi(b);
    ASSERT_EQ(eventi.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i + 1));
        EXPECT_EQ(eventi[i].DataEvento(), expected[i].data);
        EXPECT_EQ(eventi[i].DescrizioneEvento(), expected[i].descrizione);
        EXPECT_EQ(eventi[i].SegnoEvento(), expected[i].segno);
        EXPECT_EQ(eventi[i].TipoEvento(), expected[i].tipo);
        EXPECT_PRINTED(eventi[i].ValoreEvento(), expected[i].valore);
    }
}
