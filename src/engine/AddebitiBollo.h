#pragma once

#include "common/Date.h"

#include <cstdint>

namespace renditor {

// The stamp duty charged on a holding of the bond, one charge at a time in
// date order: on each 31 December strictly after the trade and strictly before
// the redemption, and on the redemption date. A charge is
//
//     rate * D / 365 * N * V / 100
//
// for the D days since the previous charge (the trade, for the first), the
// nominal N and the price V per 100 of nominal on the charge date, which is
// taken to move in a straight line by days from the trade price to the
// redemption price. Markets price a bond otherwise, but the holder's statement
// values it at a price nobody knows at the trade: the line is the one price
// path that needs nothing beyond the purchase. A purchase that does not end
// after its trade holds nothing and is charged nothing.
class AddebitiBollo {
public:
    // `aliquota` a fraction a year (0.002 is 0.2 %).
    AddebitiBollo(double aliquota, std::int32_t nominale, Date operazione, double prezzoOperazione,
                  Date rimborso, double prezzoRimborso);

    // At least as many charges as a purchase of these dates has.
    static int maxCount(Date operazione, Date rimborso);

    bool pending() const { return m_pending; }
    // The charge at hand; valid while pending.
    Date data() const { return m_data; }
    double valore() const;
    void next();

private:
    // What a charge is made of, worked out once: the amount per day charged
    // at a price of 1, the trade price and the price's move a day held.
    double m_perGiorno;
    double m_prezzoOperazione;
    double m_variazioneGiornaliera;
    Date m_operazione;
    Date m_rimborso;
    Date m_precedente; // the previous charge, or the trade
    Date m_data;
    int m_anno; // of m_data while a 31 December
    bool m_pending;
};

} // namespace renditor
