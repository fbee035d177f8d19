// Batch lines of inflation-linked bonds: the fourteenth and fifteenth fields,
// their refusals, the elements of a linked bond and a month the index file
// lacks.
#include "batch/line/MessageProcessor.h"
#include "settings/IndexData.h"

#include "ElementText.h"
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "TempProgramFolder.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace renditor;

namespace {

const QString IndexPath = u"/cartella/indici.txt"_qs;

// The index values the Treasury's figures of 2022 read: Eurostat's HICPxT of
// February and March 2022, whose reference index of 15 May 2022 over the base
// 107.78267 is the coefficient 1.04470 it published; ISTAT's FOI from March
// 2022 to February 2023 as published.
constexpr std::string_view Published = "HICPxT;2022-02;111,35\n"
                                       "HICPxT;2022-03;114,12\n"
                                       "FOI;2022-03;109,9\nFOI;2022-04;109,7\nFOI;2022-05;110,6\n"
                                       "FOI;2022-06;111,9\nFOI;2022-07;112,3\nFOI;2022-08;113,2\n"
                                       "FOI;2022-09;113,5\nFOI;2022-10;117,2\nFOI;2022-11;117,9\n"
                                       "FOI;2022-12;118,2\nFOI;2023-01;118,3\nFOI;2023-02;118,5\n";

std::shared_ptr<const IndexData> published() {
    return std::make_shared<const IndexData>(IndexPath, Published);
}

// Both series flat at 100 from 2002 to 2006, for the fields' checks: every
// bond of them finds the months it needs from its issue to the trade.
std::shared_ptr<const IndexData> flat() {
    std::string text;
    for (int year = 2002; year <= 2006; ++year)
        for (int month = 1; month <= 12; ++month)
            for (const char* series : {"HICPxT", "FOI"})
                text += std::string(series) + ";" + std::to_string(year) + "-" +
                        (month < 10 ? "0" : "") + std::to_string(month) + ";100\n";
    return std::make_shared<const IndexData>(IndexPath, text);
}

// A 4 % semi-annual bond issued on 1 February 2003, bought on 15 March 2006,
// redeemed on 1 February 2013, then the fields from the twelfth on.
QString lineWith(const char* more, const char* frequency = "2", const char* redemption = "100") {
    return QStringLiteral("A;B;01/02/2003;99,5;4;%1;15/03/2006;101;1000;01/02/2013;%2%3")
        .arg(QLatin1String(frequency), QLatin1String(redemption), QLatin1String(more));
}

TEST(LinkedLineTest, TheIndexAndTheBaseFieldsAndTheirRefusals) {
    LocaleScope locale("it_IT");
    struct Case {
        QString line;
        QStringList messages; // none: calculated
        const char* indicizzazione = nullptr;
    };
    const QString noBase = u"Indice base non valorizzato"_qs;
    const QString badBase = u"Indice base non corretto"_qs;
    const Case cases[] = {
        {lineWith(";;;HICPxT;100"), {}, "HICPxT"},
        {lineWith(";;;hicpxt;100,00000"), {}, "HICPxT"},
        {lineWith(";;;FOI"), {}, "FOI"},
        {lineWith(";;;Foi;"), {}, "FOI"},
        // An empty fourteenth field is a bond that is not linked, before a
        // fifteenth too; and so is a tax rate or a first coupon date before it.
        {lineWith(";;;"), {}},
        {lineWith(";;;;"), {}},
        {lineWith(";26;01/08/2003;FOI"), {}, "FOI"},
        {lineWith(";;;HICP;100"), {u"Indicizzazione non corretta (HICPxT o FOI)"_qs}},
        {lineWith(";;;HICPxT"), {noBase}},
        {lineWith(";;;HICPxT;"), {noBase}},
        {lineWith(";;;HICPxT;cento"), {badBase}},
        {lineWith(";;;HICPxT;0"), {badBase}},
        {lineWith(";;;HICPxT;-107,78267"), {badBase}},
        {lineWith(";;;HICPxT;1000000,5"), {badBase}},
        // The Treasury publishes five decimals; a sixth would be dropped unseen.
        {lineWith(";;;HICPxT;107,782671"), {badBase}},
        {lineWith(";;;HICPxT;107.782670"), {}, "HICPxT"},
        {lineWith(";;;FOI;100"), {u"Indice base non previsto per un titolo FOI"_qs}},
        {lineWith(";;;;100"), {u"Indice base senza indicizzazione"_qs}},
        // The issuer's terms: a FOI bond pays twice a year, every linked one
        // is redeemed at par; a field that could not be read is not checked
        // against.
        {lineWith(";;;FOI", "4"), {u"Periodicità cedola di un titolo FOI non semestrale"_qs}},
        {lineWith(";;;FOI", "1"), {u"Periodicità cedola di un titolo FOI non semestrale"_qs}},
        {lineWith(";;;HICPxT;100", "1"), {}, "HICPxT"},
        {lineWith(";;;FOI", "3"), {u"Periodicita' cedola non corretta"_qs}},
        {lineWith(";;;HICPxT;100", "2", "101"),
         {u"Prezzo rimborso di un titolo indicizzato diverso da 100"_qs}},
        {lineWith(";;;FOI", "2", "99,5"),
         {u"Prezzo rimborso di un titolo indicizzato diverso da 100"_qs}},
        {lineWith(";;;FOI", "2", "0"), {u"Prezzo rimborso non corretto"_qs}},
        {lineWith(";;;FOI;;"), {u"Numero di parametri non corretto"_qs}},
    };
    MessageProcessor p;
    p.setIndici(flat());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        p.createXMLMessage(c.line, false);
        EXPECT_EQ(p.errCol, c.messages);
        const QString xml = elementText(p);
        EXPECT_EQ(xml.contains(u"<ControvaloreAcquisto>"), c.messages.isEmpty());
        EXPECT_EQ(valueOf(xml, "Indicizzazione"),
                  c.indicizzazione ? QString::fromLatin1(c.indicizzazione) : u"(missing)"_qs);
        EXPECT_EQ(xml.contains(u"<CoefficienteIndicizzazione>"), c.indicizzazione != nullptr);
    }
}

// The published index values, the issuer's coefficient of 15 May 2022 and
// every other figure worked out apart from the program, from the dates up, by
// tools/linked_request.py INFLATION (the purchases of examples/indicizzati.txt,
// taxed at 12.5 %): the coefficient of the trade, the consideration, the
// nominal yields at the inflation assumed and the real ones, which no
// inflation moves.
TEST(LinkedLineTest, TheElementsOfAEuroAreaAndAnItalianBond) {
    LocaleScope locale("it_IT");
    const QString euroArea = u"BTP€i;IT1;15/09/2016;0;1,25;2;15/05/2022;99,82;10000;15/09/2032;"
                             u"100;;;HICPxT;107,78267"_qs;
    const QString italian =
        u"BTP Italia;IT2;28/06/2022;100;1,6;2;15/09/2022;99;10000;28/06/2030;100;;;FOI"_qs;
    struct Case {
        const char* what;
        QString line;
        std::optional<double> inflation;
        std::vector<std::pair<const char*, const char*>> elements;
        QString warning;
    };
    const Case cases[] = {
        {"euro area at 2 %",
         euroArea,
         std::nullopt,
         {{"IndiceBase", "107,78267"},
          {"CoefficienteIndicizzazione", "1,0447"},
          // 10,000 * 1.04470 * (0.9982 + 0.002072) less the tax credit on the accrued coupon.
          {"ControvaloreAcquisto", "10447,136"},
          {"RateoCorrenteLordo", "0,002072"}, // 0.00625 * 61 / 184, real
          {"YieldToMaturityLordo", "0,0342759"},
          {"YieldToMaturityNetto", "0,0299111"},
          {"YieldToMaturityRealeLordo", "0,0127127"},
          {"YieldToMaturityRealeNetto", "0,0111205"}},
         u"ATTENZIONE: indici HICPxT stimati dal 2022-04 al 2032-07 all'inflazione attesa del "
         u"2 % annuo"_qs},
        {"euro area at 0 %",
         euroArea,
         0.0,
         {{"CoefficienteIndicizzazione", "1,0447"},
          {"ControvaloreAcquisto", "10447,136"},
          {"YieldToMaturityLordo", "0,0141114"},
          {"YieldToMaturityNetto", "0,0118653"},
          {"YieldToMaturityRealeLordo", "0,0127127"},
          {"YieldToMaturityRealeNetto", "0,0111205"}},
         u"ATTENZIONE: indici HICPxT stimati dal 2022-04 al 2032-07 all'inflazione attesa del "
         u"0 % annuo"_qs},
        {"Italy at 2 %",
         italian,
         2.0,
         {{"IndiceBase", "(missing)"},
          // RI 112.08667 of 15 September 2022 over RI 109.72 of the issue date.
          {"CoefficienteIndicizzazione", "1,02157"},
          {"ControvaloreAcquisto", "10144,417"},
          {"RateoCorrenteLordo", "0,003454"}, // 0.008 * 79 / 183, real
          {"YieldToMaturityLordo", "0,0449162"},
          {"YieldToMaturityNetto", "0,0387348"},
          {"YieldToMaturityRealeLordo", "0,0174421"},
          {"YieldToMaturityRealeNetto", "0,0152624"}},
         u"ATTENZIONE: indici FOI stimati dal 2023-03 al 2030-04 all'inflazione attesa del 2 % "
         u"annuo"_qs},
        {"Italy at 0 %",
         italian,
         0.0,
         {{"YieldToMaturityLordo", "0,0257635"},
          {"YieldToMaturityNetto", "0,022065"},
          {"YieldToMaturityRealeLordo", "0,0174421"},
          {"YieldToMaturityRealeNetto", "0,0152624"}},
         u"ATTENZIONE: indici FOI stimati dal 2023-03 al 2030-04 all'inflazione attesa del 0 % "
         u"annuo"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageProcessor run;
        run.setIndici(published());
        run.setInflazioneAttesa(c.inflation);
        // As a run's workers take them.
        MessageProcessor p;
        p.followRun(run);
        p.createXMLMessage(c.line, false);
        ASSERT_EQ(p.errCol, QStringList());
        const QString xml = elementText(p);
        for (const auto& [tag, value] : c.elements)
            EXPECT_EQ(valueOf(xml, tag), QString::fromUtf8(value)) << tag;
        EXPECT_EQ(p.warnings, QStringList{c.warning});
    }
}

// The linked bond's elements follow the optional ones the line gave and come
// before the stamp duty, which stays the last.
TEST(LinkedLineTest, TheLinkedElementsComeBeforeTheStampDuty) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    p.setIndici(flat());
    p.setImpostaBollo(0.2);
    p.createXMLMessage(lineWith(";26;01/08/2003;HICPxT;100"), false);
    ASSERT_EQ(p.errCol, QStringList());
    const QString xml = elementText(p);
    const QString tail = xml.mid(xml.indexOf(u"<AliquotaFiscale>"));
    QStringList tags;
    for (qsizetype at = tail.indexOf(u'<'); at >= 0; at = tail.indexOf(u'<', at + 1))
        if (tail[at + 1] != u'/')
            tags << tail.mid(at + 1, tail.indexOf(u'>', at) - at - 1);
    EXPECT_EQ(tags, (QStringList{u"AliquotaFiscale"_qs, u"DataPrimaCedola"_qs, u"Indicizzazione"_qs,
                                 u"IndiceBase"_qs, u"CoefficienteIndicizzazione"_qs,
                                 u"YieldToMaturityRealeLordo"_qs, u"YieldToMaturityRealeNetto"_qs,
                                 u"ImpostaBollo"_qs}));
    // A flat index at 100 over a base of 100.
    EXPECT_EQ(valueOf(xml, "CoefficienteIndicizzazione"), u"1");
}

// A month the bond needs that the file lacks fails that bond's line alone,
// naming the month, the series and the file; the next line is calculated.
TEST(LinkedLineTest, AMonthTheFileLacksFailsThatLineAlone) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    p.setIndici(published());
    struct Case {
        QString line;
        QStringList messages;
    };
    const Case cases[] = {
        // Bought on 10 March 2022: the reference index reads December 2021.
        {u"A;B;01/02/2020;0;1;2;10/03/2022;99;1000;15/09/2030;100;;;HICPxT;100"_qs,
         {u"Calcolo non eseguibile: manca l'indice HICPxT di 2021-12: il primo mese noto è "
          u"2022-02 (file degli indici /cartella/indici.txt)"_qs}},
        {u"A;B;28/06/2022;100;1,6;2;15/09/2022;99;10000;28/06/2030;100;;;FOI"_qs, {}},
        // Issued on 26 May 2020: its indexation starts from February 2020.
        {u"A;B;26/05/2020;100;0,4;2;10/03/2023;101,5;5000;26/05/2030;100;;;FOI"_qs,
         {u"Calcolo non eseguibile: manca l'indice FOI di 2020-02: il primo mese noto è 2022-03 "
          u"(file degli indici /cartella/indici.txt)"_qs}},
        {u"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100"_qs, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        p.createXMLMessage(c.line, false);
        EXPECT_EQ(p.errCol, c.messages);
        EXPECT_EQ(elementText(p).contains(u"<ControvaloreAcquisto>"), c.messages.isEmpty());
    }

    // A file with a hole: the months before the last known are never guessed.
    p.setIndici(std::make_shared<const IndexData>(
        IndexPath, "HICPxT;2022-01;110\nHICPxT;2022-03;114,12\nHICPxT;2022-04;115\n"));
    p.createXMLMessage(u"A;B;01/02/2020;0;1;2;15/05/2022;99;1000;15/09/2030;100;;;HICPxT;100"_qs,
                       false);
    EXPECT_EQ(p.errCol,
              QStringList{u"Calcolo non eseguibile: manca l'indice HICPxT di 2022-02: non si stima "
                          u"un mese precedente l'ultimo noto (2022-04) (file degli indici "
                          u"/cartella/indici.txt)"_qs});
}

// Without the file a linked bond cannot be calculated, and says that the file
// is not there; a run without index data at all says which month it lacked.
TEST(LinkedLineTest, WithoutTheFileALinkedBondSaysSo) {
    LocaleScope locale("it_IT");
    TempProgramFolder folder;
    const QString linkedLine = lineWith(";;;HICPxT;100");
    MessageProcessor p;
    p.setIndici(std::make_shared<const IndexData>());
    p.createXMLMessage(linkedLine, false);
    EXPECT_EQ(p.errCol, QStringList{u"Calcolo non eseguibile: manca l'indice HICPxT di 2005-12: "
                                    u"nessun valore della serie HICPxT (il file degli indici "_qs +
                                    folder.path("indici.txt") + u" non c'è)"_qs});
    p.createXMLMessage(lineWith(""), false);
    EXPECT_EQ(p.errCol, QStringList());

    MessageProcessor none;
    none.createXMLMessage(linkedLine, false);
    EXPECT_EQ(none.errCol, QStringList{u"Calcolo non eseguibile: manca l'indice HICPxT di 2005-12: "
                                       u"nessun valore della serie HICPxT"_qs});
}

TEST(LinkedLineTest, TheRunsInflationIsAPercentFromMinus50To50) {
    MessageProcessor p;
    for (double accepted : {-50.0, 0.0, 2.0, 50.0})
        EXPECT_NO_THROW(p.setInflazioneAttesa(accepted)) << accepted;
    for (double refused : {-50.5, 50.01, -100.0})
        EXPECT_THROW(p.setInflazioneAttesa(refused), std::invalid_argument) << refused;
}

} // namespace
