#pragma once

#include <string>

// The texts of the events a Bond lists, within the engine: each event refers
// to one of these, which live as long as the program (Evento::shareDescrizioneEvento).
// Each file that includes this has its own (const at namespace scope: internal
// linkage), so that its code reaches them directly, not through the table a
// shared library's symbols go through: an event costs a few instructions.
namespace renditor::event_texts {

const std::string AcquistoValoreNominale = "Acquisto titolo(valore nominale)";
const std::string CommissioniAcquisto = "Commissioni di acquisto";
const std::string AcquistoRateoLordo = "Acquisto titolo(rateo lordo)";
const std::string AcquistoStornoTassazione = "Acquisto titolo(storno tassazione)";
const std::string CreditoScartoEmissione = "Credito scarto di emissione";
const std::string IncassoCedola = "Incasso cedola lorda";
const std::string TassazioneCedola = "Tassazione cedola";
const std::string RimborsoTitolo = "Rimborso titolo";
const std::string TassazioneCapitalGain = "Tassazione capital gain";
const std::string AddebitoScartoEmissione = "Addebito scarto di emissione";
const std::string ImpostaDiBollo = "Imposta di bollo";

// An inflation-linked bond's own: the amounts revalued by the index, and the
// revaluation of the capital, paid and taxed as income of its own.
const std::string AcquistoValoreRivalutato = "Acquisto titolo(valore nominale rivalutato)";
const std::string AcquistoRateoRivalutato = "Acquisto titolo(rateo lordo rivalutato)";
const std::string IncassoCedolaRivalutata = "Incasso cedola lorda rivalutata";
const std::string IncassoRivalutazione = "Incasso rivalutazione capitale";
const std::string TassazioneRivalutazione = "Tassazione rivalutazione capitale";

// The two types: cash ("C") and withholding tax ("T").
const std::string Contanti = "C";
const std::string Tasse = "T";

} // namespace renditor::event_texts
