#pragma once

#include <string>

// The texts of the events a Bond lists, within the engine: each event refers
// to one of these, which live as long as the program (Evento::shareDescrizioneEvento).
namespace renditor::event_texts {

inline const std::string AcquistoValoreNominale = "Acquisto titolo(valore nominale)";
inline const std::string CommissioniAcquisto = "Commissioni di acquisto";
inline const std::string AcquistoRateoLordo = "Acquisto titolo(rateo lordo)";
inline const std::string AcquistoStornoTassazione = "Acquisto titolo(storno tassazione)";
inline const std::string CreditoScartoEmissione = "Credito scarto di emissione";
inline const std::string IncassoCedola = "Incasso cedola lorda";
inline const std::string TassazioneCedola = "Tassazione cedola";
inline const std::string RimborsoTitolo = "Rimborso titolo";
inline const std::string TassazioneCapitalGain = "Tassazione capital gain";
inline const std::string AddebitoScartoEmissione = "Addebito scarto di emissione";
inline const std::string ImpostaDiBollo = "Imposta di bollo";

// An inflation-linked bond's own: the amounts revalued by the index, and the
// revaluation of the capital, paid and taxed as income of its own.
inline const std::string AcquistoValoreRivalutato = "Acquisto titolo(valore nominale rivalutato)";
inline const std::string AcquistoRateoRivalutato = "Acquisto titolo(rateo lordo rivalutato)";
inline const std::string IncassoCedolaRivalutata = "Incasso cedola lorda rivalutata";
inline const std::string IncassoRivalutazione = "Incasso rivalutazione capitale";
inline const std::string TassazioneRivalutazione = "Tassazione rivalutazione capitale";

// The two types: cash ("C") and withholding tax ("T").
inline const std::string Contanti = "C";
inline const std::string Tasse = "T";

} // namespace renditor::event_texts
