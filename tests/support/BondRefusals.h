#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The bonds that neither mode may compute, and the limits both still accept:
// the typical purchase with one field changed, each row run through the main
// window and through a batch line, so that the two cannot drift apart. Each
// mode words its messages its own way.
struct BondRefusal {
    const char* what;
    const char* control; // the window's field
    int position;        // the same field's place in a batch line
    QString value;       // as typed, in Italian notation
    QStringList windowMessages;
    QStringList batchMessages; // none: the line is calculated
};

// The typical purchase as a batch line, Italian notation.
inline QStringList typicalLineFields() {
    return QStringLiteral("BTP Esempio 4% mar 2009;IT0000000001;01/03/2004;97;4;2;24/07/2006;98,5;"
                          "10000;01/03/2009;100")
        .split(u';');
}

inline const std::vector<BondRefusal>& bondRefusals() {
    static const std::vector<BondRefusal> rows = {
        {"negative issue price",
         "txtPrezzoEmissione",
         3,
         u"-97"_qs,
         {u" Prezzo emissione non corretto"_qs},
         {u"Prezzo di emissione non corretto"_qs}},
        {"issue price 0: no issue data", "txtPrezzoEmissione", 3, u"0"_qs, {}, {}},
        {"negative coupon rate",
         "txtTassoCedolare",
         4,
         u"-4"_qs,
         {u"Tasso cedolare non valido"_qs},
         {u"Tasso cedolare non corretto"_qs}},
        {"coupon rate 0: a zero-coupon bond", "txtTassoCedolare", 4, u"0"_qs, {}, {}},
        {"trade price 0",
         "txtPrezzoOperazione",
         7,
         u"0"_qs,
         {u"Prezzo operazione non corretto"_qs},
         {u"Prezzo operazione non corretto"_qs}},
        {"negative nominal",
         "txtValoreNominale",
         8,
         u"-10000"_qs,
         {u"Valore nominale non corretto"_qs},
         {u"Valore nominale non corretto"_qs}},
        {"redemption price 0",
         "txtPrezzoRimborso",
         10,
         u"0"_qs,
         {u"Prezzo rimborso non corretto"_qs},
         {u"Prezzo rimborso non corretto"_qs}},
        {"negative redemption price",
         "txtPrezzoRimborso",
         10,
         u"-100"_qs,
         {u"Prezzo rimborso non corretto"_qs},
         {u"Prezzo rimborso non corretto"_qs}},
        {"issued after the trade",
         "txtDataEmissione",
         2,
         u"25/07/2006"_qs,
         {u"Data Emissione maggior data operazione"_qs},
         {u"Data Emissione maggior data operazione"_qs}},
        {"issued on the trade date", "txtDataEmissione", 2, u"24/07/2006"_qs, {}, {}},
        {"issued after the redemption",
         "txtDataEmissione",
         2,
         u"02/03/2009"_qs,
         {u"Data Emissione maggior data operazione"_qs, u"Data Emissione maggior data scadenza"_qs},
         {u"Data Emissione maggior data operazione"_qs,
          u"Data Emissione maggior data scadenza"_qs}},
        // The first coupon date, the thirteenth field: one the calendar of 1 March
        // and 1 September gives, after the issue and not after the redemption.
        {"first coupon date on the calendar", "txtDataPrimaCedola", 12, u"01/09/2004"_qs, {}, {}},
        {"first coupon date on the redemption", "txtDataPrimaCedola", 12, u"01/03/2009"_qs, {},
         {}},
        {"first coupon date no date",
         "txtDataPrimaCedola",
         12,
         u"31/09/2004"_qs,
         {u"Data prima cedola non corretta"_qs},
         {u"Data prima cedola non corretta"_qs}},
        {"first coupon date off the calendar",
         "txtDataPrimaCedola",
         12,
         u"15/09/2004"_qs,
         {u"Data prima cedola fuori dal calendario delle cedole"_qs},
         {u"Data prima cedola fuori dal calendario delle cedole"_qs}},
        {"first coupon date before the issue",
         "txtDataPrimaCedola",
         12,
         u"01/09/2003"_qs,
         {u"Data prima cedola non successiva alla data emissione"_qs},
         {u"Data prima cedola non successiva alla data emissione"_qs}},
        {"first coupon date after the redemption",
         "txtDataPrimaCedola",
         12,
         u"01/09/2009"_qs,
         {u"Data prima cedola maggior data scadenza"_qs},
         {u"Data prima cedola maggior data scadenza"_qs}},
        // Each mode's own check of the trade against the redemption, in its place.
        {"redeemed before the issue and the trade",
         "txtDataRimborso",
         9,
         u"01/01/2004"_qs,
         {u"Data operazione maggiore della data rimborso"_qs,
          u"Data Emissione maggior data scadenza"_qs},
         {u"Data Emissione maggior data scadenza"_qs, u"Data operazione maggior data scadenza"_qs}},
    };
    return rows;
}
