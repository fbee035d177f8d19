#include "batch/line/MessageProcessor.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include "BondRefusals.h"
#include "ElementText.h"
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "TodayScope.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <optional>
#include <stdexcept>

using namespace renditor;

namespace {

QString line(const char* fields) {
    return QString::fromUtf8(fields);
}

// The example line, with its coupon rate left empty.
const char* const ExampleLine =
    "BTP Esempio;IT0000000001;01/02/2003;99,5;;2;15/03/2006;101.2;1000;01/02/2013;100";
// FileLinesGiveTheElementsOfTheirText cuts into this text by position: offset 11 is the first ";"
// and offset 12 the start of the code. A description of another length would shift both.
const char* const GoodLine =
    "BTP Esempio;IT0000000001;01/02/2003;99,5;4,5;2;15/03/2006;101.2;1000;01/02/2013;100";

// The elements end their lines with CRLF; the expected texts are written with plain "\n" to stay
// readable and converted here.
QString crlf(const char* lines) {
    return QString::fromUtf8(lines).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// The batch XML file is the header, the elements of the good lines and the
// tail: a document whose root holds the bonds and whose declaration names the
// encoding its bytes are in, with bonds or without.
TEST(MessageProcessorTest, HeaderAndTailMakeADocumentOfTheElements) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    EXPECT_TRUE(elementText(p).isEmpty());
    p.createXMLMessage(line("Società è;IT0000000001;01/02/2003;99,5;4,5;2;15/03/2006;101.2;"
                            "1000;01/02/2013;100"),
                       false);
    ASSERT_TRUE(p.errCol.isEmpty());
    for (int bonds : {0, 1, 3}) {
        QByteArray file = p.XMLHeader().toUtf8();
        for (int i = 0; i < bonds; ++i)
            file.append(p.XMLbytes().data(), qsizetype(p.XMLbytes().size()));
        file += p.XMLTail().toUtf8();
        xmlDoc* document =
            xmlReadMemory(file.constData(), int(file.size()), nullptr, nullptr, XML_PARSE_NONET);
        ASSERT_NE(document, nullptr) << bonds;
        EXPECT_STREQ(reinterpret_cast<const char*>(document->encoding), "UTF-8");
        const xmlNode* root = xmlDocGetRootElement(document);
        EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "bonds");
        int found = 0;
        for (const xmlNode* child = root->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            EXPECT_STREQ(reinterpret_cast<const char*>(child->name), "bond");
            ++found;
            const xmlNode* first = child->children;
            while (first && first->type != XML_ELEMENT_NODE)
                first = first->next;
            ASSERT_NE(first, nullptr);
            EXPECT_STREQ(reinterpret_cast<const char*>(first->name), "DescrizioneTitolo");
            xmlChar* description = xmlNodeGetContent(first);
            EXPECT_STREQ(reinterpret_cast<const char*>(description), "Società è");
            xmlFree(description);
        }
        EXPECT_EQ(found, bonds);
        xmlFreeDoc(document);
    }
}

TEST(MessageProcessorTest, ExampleLineWithItsErrorUnderAnItalianLocale) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    p.createXMLMessage(line(ExampleLine), false);
    EXPECT_EQ(p.errCol, QStringList{u"Tasso cedolare non valorizzato"_qs});
    EXPECT_EQ(elementText(p), crlf("<bond>\n"
                                   "<DescrizioneTitolo>BTP Esempio</DescrizioneTitolo>\n"
                                   "<CodiceTitolo>IT0000000001</CodiceTitolo>\n"
                                   "<DataEmissione>01/02/2003</DataEmissione>\n"
                                   "<PrezzoEmissione>99,5</PrezzoEmissione>\n"
                                   "<TassoCedolare>0</TassoCedolare>\n"
                                   "<PeriodicitaCedola>2</PeriodicitaCedola>\n"
                                   "<DataOperazione>15/03/2006</DataOperazione>\n"
                                   "<PrezzoOperazione>101,2</PrezzoOperazione>\n"
                                   "<Valorenominale>1000</Valorenominale>\n"
                                   "<DataRimborso>01/02/2013</DataRimborso>\n"
                                   "<PrezzoRimborso>100</PrezzoRimborso>\n"
                                   "<Errori>\n"
                                   "<Errore>Tasso cedolare non valorizzato</Errore>\n"
                                   "</Errori>\n"
                                   "</bond>\n"));
}

TEST(MessageProcessorTest, ExampleLineCalculatedUnderAnItalianLocale) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    p.createXMLMessage(line(GoodLine), false);
    EXPECT_TRUE(p.errCol.isEmpty());
    // By hand: last coupon 1 Feb 2006, accrued 0.0225 * 42 / 181 = 0.0052210;
    // 2515 days to maturity = 6.890411 years; current yield 0.045 / 101.2 * 100.
    // Bought above par, no capital gain: the exchange's net yield is the net
    // one. The convexity, 41.4112882, from the flows summed in a short script
    // of its own at the gross yield found by bisection.
    EXPECT_EQ(elementText(p),
              crlf("<bond>\n"
                   "<DescrizioneTitolo>BTP Esempio</DescrizioneTitolo>\n"
                   "<CodiceTitolo>IT0000000001</CodiceTitolo>\n"
                   "<DataEmissione>01/02/2003</DataEmissione>\n"
                   "<PrezzoEmissione>99,5</PrezzoEmissione>\n"
                   "<TassoCedolare>0,045</TassoCedolare>\n"
                   "<PeriodicitaCedola>2</PeriodicitaCedola>\n"
                   "<DataOperazione>15/03/2006</DataOperazione>\n"
                   "<PrezzoOperazione>101,2</PrezzoOperazione>\n"
                   "<Valorenominale>1000</Valorenominale>\n"
                   "<DataRimborso>01/02/2013</DataRimborso>\n"
                   "<PrezzoRimborso>100</PrezzoRimborso>\n"
                   "<ControvaloreAcquisto>1016,374</ControvaloreAcquisto>\n"
                   "<RateoCorrenteLordo>0,005221</RateoCorrenteLordo>\n"
                   "<CurrentYield>0,0444664</CurrentYield>\n"
                   "<CurrentAdjustedYield>0,0427249</CurrentAdjustedYield>\n"
                   "<YieldToMaturityLordo>0,0433849</YieldToMaturityLordo>\n"
                   "<YieldToMaturityNetto>0,0376444</YieldToMaturityNetto>\n"
                   "<TimeToMaturity>6,890411</TimeToMaturity>\n"
                   "<Duration>5,9774539</Duration>\n"
                   "<ModifiedDuration>5,729</ModifiedDuration>\n"
                   "<YieldToMaturityNettoBorsa>0,0376444</YieldToMaturityNettoBorsa>\n"
                   "<Convessita>41,4112882</Convessita>\n"
                   "</bond>\n"));
}

// A new issue's first coupon period, the issuer's figures: the BTP 3.85 %
// 1 July 2034 bought on 15 March 2024, interest from 1 March, accrues
// 1.925 * 14 / 182 = 0.148077 per 100; named by the thirteenth field or found
// from the issue date alike, the date given shown after the results. A
// bill's simple yield follows the convexity: 153 days at 98.720, 3.0508 %.
TEST(MessageProcessorTest, FirstCouponDateAndABillsSimpleYield) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    const QString btp =
        u"BTP 3,85% lug 2034;IT1;2024-03-01;99,8;3,85;2;2024-03-15;99,8;1000;2034-07-01;100"_qs;
    p.createXMLMessage(btp, false);
    ASSERT_TRUE(p.errCol.isEmpty());
    const QString found = elementText(p);
    EXPECT_EQ(valueOf(found, "RateoCorrenteLordo"), u"0,0014808");
    EXPECT_FALSE(found.contains(u"DataPrimaCedola"));
    EXPECT_FALSE(found.contains(u"RendimentoSemplice"));

    p.createXMLMessage(btp + u";;2024-07-01"_qs, false);
    ASSERT_TRUE(p.errCol.isEmpty());
    EXPECT_EQ(
        elementText(p),
        QString(found).replace(u"</bond>\r\n"_qs,
                               u"<DataPrimaCedola>01/07/2024</DataPrimaCedola>\r\n</bond>\r\n"_qs));

    p.createXMLMessage(u"BOT;IT2;2023-03-03;98,72;0;1;2023-03-03;98,72;1000;2023-08-03;100"_qs,
                       false);
    ASSERT_TRUE(p.errCol.isEmpty());
    const QString bill = elementText(p);
    EXPECT_NEAR(*readNumber(valueOf(bill, "RendimentoSemplice")), 0.030508, 5e-7);
    EXPECT_TRUE(bill.contains(u"</Convessita>\r\n<RendimentoSemplice>"_qs));
    EXPECT_TRUE(bill.endsWith(u"</RendimentoSemplice>\r\n</bond>\r\n"_qs));
}

TEST(MessageProcessorTest, ExampleLineUnderAnEnglishLocale) {
    LocaleScope locale("en_GB");
    MessageProcessor p;
    p.createXMLMessage(line(GoodLine), false);
    ASSERT_TRUE(p.errCol.isEmpty());
    EXPECT_EQ(valueOf(elementText(p), "PrezzoEmissione"), u"99.5");
    EXPECT_EQ(valueOf(elementText(p), "TassoCedolare"), u"0.045");
    EXPECT_EQ(valueOf(elementText(p), "PrezzoOperazione"), u"101.2");
    EXPECT_EQ(valueOf(elementText(p), "ControvaloreAcquisto"), u"1016.374");
    EXPECT_EQ(valueOf(elementText(p), "YieldToMaturityNetto"), u"0.0376444");

    LocaleScope american("en_US"); // month first: 15/03/2006 is no date there
    p.createXMLMessage(line(GoodLine), false);
    EXPECT_EQ(p.errCol, QStringList{u"Data operazione non corretta"_qs});
}

// ISO dates read alike in every locale, and give the results of the locale's
// own dates there; the element keeps the locale's date text.
TEST(MessageProcessorTest, IsoDatesReadInEveryLocale) {
    const char* const iso =
        "BTP Esempio;IT0000000001;2003-02-01;99,5;4,5;2;2006-03-15;101.2;1000;2013-02-01;100";
    QString italian;
    {
        LocaleScope locale("it_IT");
        MessageProcessor p;
        p.createXMLMessage(line(GoodLine), false);
        italian = elementText(p);
    }
    struct Case {
        const char* locale;
        const char* issueDate; // as the element writes it
    };
    for (const Case c :
         {Case{"it_IT", "01/02/2003"}, Case{"en_US", "02/01/2003"}, Case{"en_GB", "01/02/2003"},
          Case{"de_DE", "01.02.2003"}, Case{"ja_JP", "2003/02/01"}}) {
        SCOPED_TRACE(c.locale);
        LocaleScope locale(c.locale);
        MessageProcessor p;
        p.createXMLMessage(line(iso), false);
        ASSERT_TRUE(p.errCol.isEmpty()) << p.errCol.join(u'|').toStdString();
        EXPECT_EQ(valueOf(elementText(p), "TimeToMaturity").replace(u',', u'.'), u"6.890411");
        EXPECT_EQ(valueOf(elementText(p), "DataEmissione"), QString::fromUtf8(c.issueDate));
    }
    LocaleScope locale("it_IT");
    MessageProcessor p;
    p.createXMLMessage(line(iso), false);
    EXPECT_EQ(elementText(p), italian);
    // Only the whole shape, and only real days.
    for (const char* date : {"2003-2-01", "2003-02-31", "2003-13-01", "2003/02/01x"}) {
        p.createXMLMessage(line(GoodLine).replace(u"01/02/2003"_qs, QString::fromUtf8(date)),
                           false);
        EXPECT_EQ(p.errCol, QStringList{u"Data Emissione non corretta"_qs}) << date;
    }
}

TEST(MessageProcessorTest, MessagesOfBadLines) {
    LocaleScope locale("it_IT");
    struct Case {
        const char* line;
        QStringList messages;
    };
    const QString fieldCount = u"Numero di parametri non corretto"_qs;
    const Case cases[] = {
        {"", {fieldCount}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013", {fieldCount}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;26;01/08/2003;;;",
         {fieldCount}},
        // A trailing ";" is an empty twelfth field, the bond's tax rate; an
        // empty thirteenth is no first coupon date, and before it an empty
        // rate is the run's.
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;",
         {u"Aliquota fiscale non valorizzata"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;26;", {}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;;", {}},
        // The first coupon date: on the calendar the redemption gives (1
        // February and 1 August) after the issue and not after the redemption.
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;;01/08/2003", {}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;26;2004-02-01", {}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;;01/02/2013", {}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;;1 agosto",
         {u"Data prima cedola non corretta"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;;15/08/2003",
         {u"Data prima cedola fuori dal calendario delle cedole"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;;01/02/2003",
         {u"Data prima cedola non successiva alla data emissione"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;;01/08/2013",
         {u"Data prima cedola maggior data scadenza"_qs}},
        {"A;B;01/02/2003;0;4;2;15/03/2006;101;1000;01/02/2013;100;;01/08/2003",
         {u"Data prima cedola senza dati di emissione"_qs}},
        // A field that could not be read is not checked against.
        {"A;B;01/02/2003;abc;4;2;15/03/2006;101;1000;01/02/2013;100;;01/02/2003",
         {u"Prezzo di emissione non corretto"_qs}},
        {"A;B;01/02/2003;99,5;4;3;15/03/2006;101;1000;01/02/2013;100;;15/08/2003",
         {u"Periodicita' cedola non corretta"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;26", {}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;0", {}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;100", {}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;100,5",
         {u"Aliquota fiscale non corretta"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;-1",
         {u"Aliquota fiscale non corretta"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100;26%",
         {u"Aliquota fiscale non corretta"_qs}},
        // A tab is no blank to trim away, nor an empty field.
        {"A;B;\t;99,5;4;2;15/03/2006;101;1000;01/02/2013;100", {u"Data Emissione non corretta"_qs}},
        {"A;B;01/02/2003;99,5;4;\t;15/03/2006;101;1000;01/02/2013;100",
         {u"Periodicita' cedola non corretta"_qs}},
        // What the window refuses: a price of zero or below, a negative nominal.
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;-98,5;1000;01/02/2013;100",
         {u"Prezzo operazione non corretto"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;0;1000;01/02/2013;100",
         {u"Prezzo operazione non corretto"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;-1000;01/02/2013;100",
         {u"Valore nominale non corretto"_qs}},
        // A bond bought before its issue, or issued after its redemption.
        {"A;B;16/03/2006;99,5;4;2;15/03/2006;101;1000;01/02/2013;100",
         {u"Data Emissione maggior data operazione"_qs}},
        {"A;B;15/03/2006;99,5;4;2;15/03/2006;101;1000;01/02/2013;100", {}},
        {"A;B;01/02/2014;99,5;4;2;15/03/2006;101;1000;01/02/2013;100",
         {u"Data Emissione maggior data operazione"_qs,
          u"Data Emissione maggior data scadenza"_qs}},
        {"A;B;01/02/2014;99,5;4;2;;101;1000;01/02/2013;100",
         {u"Data operazione non valorizzata"_qs, u"Data Emissione maggior data scadenza"_qs}},
        {"A;B; ;99,5;4;2;15/03/2006;101;1000;01/02/2013;100", {u"Data Emissione non corretta"_qs}},
        {"A;B;;;;;;;;;",
         {u"Data Emissione non valorizzata"_qs, u"Prezzo di emissione non valorizzato"_qs,
          u"Tasso cedolare non valorizzato"_qs, u"Periodicità cedola non valorizzata"_qs,
          u"Data operazione non valorizzata"_qs, u"Prezzo operazione non valorizzato"_qs,
          u"Valore nominale non valorizzata"_qs, u"Data rimborso non valorizzata"_qs,
          u"Prezzo rimborso non valorizzato"_qs}},
        {"A;B;x;x;x;x;x;x;x;x;x",
         {u"Data Emissione non corretta"_qs, u"Prezzo di emissione non corretto"_qs,
          u"Tasso cedolare non corretto"_qs, u"Periodicita' cedola non corretta"_qs,
          u"Data operazione non corretta"_qs, u"Prezzo operazione non corretto"_qs,
          u"Valore nominale non corretto"_qs, u"Data rimborso non corretta"_qs,
          u"Prezzo rimborso non corretto"_qs}},
        {"A;B;01/02/2003;99,5;4;3;15/03/2006;101;1000;01/02/2013;100",
         {u"Periodicita' cedola non corretta"_qs}},
        {"A;B;01/02/2003;99,5;4;0;15/03/2006;101;1000;01/02/2013;100",
         {u"Periodicita' cedola non corretta"_qs}},
        {"A;B;01/02/2003;99,5;4;02;15/03/2006;101;1000;01/02/2013;100", {}},
        {"A;B;01/02/2003;99,5;4;2;01/02/2013;101;1000;01/02/2013;100",
         {u"Data operazione maggior data scadenza"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;;100", {u"Data rimborso non valorizzata"_qs}},
        {"A;B;31/02/2003;99,5;;2;01/01/2014;abc;1000;01/02/2013;100",
         {u"Data Emissione non corretta"_qs, u"Tasso cedolare non valorizzato"_qs,
          u"Prezzo operazione non corretto"_qs, u"Data operazione maggior data scadenza"_qs}},
        // Grouping and a decimal separator cannot both survive the normalisation.
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;1.000,50;1000;01/02/2013;100",
         {u"Prezzo operazione non corretto"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;3000000000;01/02/2013;100",
         {u"Valore nominale non corretto"_qs}},
        // Checks pass, the calculation does not.
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;0;01/02/2013;100",
         {u"Calcolo non eseguibile: valore nominale uguale a zero"_qs}},
        {"A;B;01/02/2003;99,5;4;2;15/03/2006;101;0,4;01/02/2013;100",
         {u"Calcolo non eseguibile: valore nominale uguale a zero"_qs}},
    };
    MessageProcessor p;
    for (const Case& c : cases) {
        p.createXMLMessage(line(c.line), false);
        EXPECT_EQ(p.errCol, c.messages) << c.line;
        EXPECT_EQ(elementText(p).contains(u"<Errori>"), !c.messages.isEmpty()) << c.line;
        EXPECT_EQ(elementText(p).contains(u"<ControvaloreAcquisto>"), c.messages.isEmpty())
            << c.line;
    }
}

// The rows the main window runs too (frmMainTest), with the batch's texts.
TEST(MessageProcessorTest, TheBondRulesOfBothModes) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    for (const BondRefusal& row : bondRefusals()) {
        SCOPED_TRACE(row.what);
        QStringList fields = typicalLineFields();
        while (fields.size() <= row.position) // the optional fields, empty
            fields << QString();
        fields[row.position] = row.value;
        p.createXMLMessage(fields.join(u';'), false);
        EXPECT_EQ(p.errCol, row.batchMessages);
        EXPECT_EQ(elementText(p).contains(u"<ControvaloreAcquisto>"), row.batchMessages.isEmpty());
    }
}

TEST(MessageProcessorTest, WrongFieldCountLeavesEveryValueEmpty) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    p.createXMLMessage(line("A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013"), false);
    for (const char* tag : {"DescrizioneTitolo", "CodiceTitolo"})
        EXPECT_EQ(valueOf(elementText(p), tag), u"") << tag;
    for (const char* tag : {"DataEmissione", "DataOperazione", "DataRimborso"})
        EXPECT_EQ(valueOf(elementText(p), tag), u"00:00:00") << tag;
    for (const char* tag : {"PrezzoEmissione", "TassoCedolare", "PeriodicitaCedola",
                            "PrezzoOperazione", "Valorenominale", "PrezzoRimborso"})
        EXPECT_EQ(valueOf(elementText(p), tag), u"0") << tag;
}

TEST(MessageProcessorTest, NumbersReadWithEitherSeparator) {
    for (const char* name : {"it_IT", "en_GB"}) {
        LocaleScope locale(name);
        const QString separator = DecimalSeparator();
        MessageProcessor p;
        for (const char* price : {"99.5", "99,5"}) {
            p.createXMLMessage(line("A;B;01/02/2003;99,5;4;2;15/03/2006;%1;1000;01/02/2013;100")
                                   .arg(QLatin1String(price)),
                               false);
            EXPECT_EQ(valueOf(elementText(p), "PrezzoOperazione"),
                      QStringLiteral("99") + separator + QStringLiteral("5"))
                << name << " " << price;
        }
        // 1.000 reads with grouping, then as one once "." is the decimal separator.
        p.createXMLMessage(line("A;B;01/02/2003;99,5;4;2;15/03/2006;1.000;1000;01/02/2013;100"),
                           false);
        EXPECT_EQ(valueOf(elementText(p), "PrezzoOperazione"), u"1") << name;
    }
}

// The bond holds a whole nominal, a half going to the even neighbour: a good
// line shows the nominal it was calculated on, with a warning for the log; a
// line with errors is not calculated and shows the field as read.
TEST(MessageProcessorTest, AFractionalNominalIsShownAsCalculatedWithAWarning) {
    LocaleScope locale("it_IT");
    const struct {
        const char* nominal;
        const char* couponRate;
        const char* shown;
        const char* warning; // nullptr: none
    } cases[] = {
        {"1000,5", "4", "1000", "ATTENZIONE: valore nominale 1000,5 arrotondato a 1000"},
        {"1001.5", "4", "1002", "ATTENZIONE: valore nominale 1001,5 arrotondato a 1002"},
        {"1000,25", "4", "1000", "ATTENZIONE: valore nominale 1000,25 arrotondato a 1000"},
        {"1000", "4", "1000", nullptr},
        {"1000,5", "", "1000,5", nullptr},
    };
    MessageProcessor p;
    p.createXMLMessage(line("A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100"), false);
    const QString whole = valueOf(elementText(p), "ControvaloreAcquisto");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nominal);
        p.createXMLMessage(u"A;B;01/02/2003;99,5;%1;2;15/03/2006;101;%2;01/02/2013;100"_qs.arg(
                               QLatin1String(c.couponRate), QLatin1String(c.nominal)),
                           false);
        EXPECT_EQ(valueOf(elementText(p), "Valorenominale"), QLatin1String(c.shown));
        EXPECT_EQ(p.warnings,
                  c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList());
    }
    // Calculated on 1000, as the line of 1000 is.
    p.createXMLMessage(line("A;B;01/02/2003;99,5;4;2;15/03/2006;101;1000,5;01/02/2013;100"), false);
    EXPECT_EQ(valueOf(elementText(p), "ControvaloreAcquisto"), whole);
}

TEST(MessageProcessorTest, TextFieldsAreEscapedAndMadeSafeForXml) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    p.createXMLMessage(line("Rischio & <rendimento>;C\x01"
                            "D;01/02/2003;99,5;4;2;15/03/2006;101;1000;01/02/2013;100"),
                       false);
    EXPECT_EQ(valueOf(elementText(p), "DescrizioneTitolo"), u"Rischio &amp; &lt;rendimento&gt;");
    EXPECT_EQ(valueOf(elementText(p), "CodiceTitolo"), u"C\uFFFDD");
}

// The file's bytes, decoded into the processor's own buffer, give the element
// of their text; a long element leaves nothing behind in a shorter one, and a
// text far longer than any before it still fits.
TEST(MessageProcessorTest, FileLinesGiveTheElementsOfTheirText) {
    LocaleScope locale("it_IT");
    const std::string longText(5000, 'x');
    const std::string lines[] = {
        std::string("Caff\xE8;") + (GoodLine + 12), // Windows-1252
        std::string("Caff\xC3\xA8 & co.;") + (GoodLine + 12),
        longText + ";" + longText + ";x;x;x;x;x;x;x;x;x",
        "A;B",
        longText + "&<>" + (GoodLine + 11),
        GoodLine,
    };
    MessageProcessor p;
    for (const std::string& bytes : lines) {
        p.createXMLMessageFromFile(bytes, false);
        MessageProcessor fresh;
        fresh.createXMLMessage(decodeText(QByteArray::fromStdString(bytes)), false);
        EXPECT_EQ(elementText(p), elementText(fresh)) << bytes.substr(0, 40);
        EXPECT_EQ(p.errCol, fresh.errCol) << bytes.substr(0, 40);
        EXPECT_EQ(p.XMLbytes(), elementText(fresh).toStdString());
    }
    EXPECT_EQ(valueOf(elementText(p), "DescrizioneTitolo"), u"BTP Esempio");
}

TEST(MessageProcessorTest, RefreshUsesTodayOnGoodLinesOnly) {
    LocaleScope locale("en_US"); // month first, as every other date of the element
    const TodayScope fixed(Date::fromYmd(2026, 12, 26).value());
    const Date now = today();
    MessageProcessor p;
    // No code: no lookup and no lookup error.
    p.createXMLMessage(line("A;;02/01/2003;99.5;4;2;03/15/2006;101;1000;02/01/2099;100"), true);
    ASSERT_TRUE(p.errCol.isEmpty());
    EXPECT_EQ(valueOf(elementText(p), "DataOperazione"), QStringLiteral("%1/%2/%3")
                                                             .arg(now.month(), 2, 10, QChar(u'0'))
                                                             .arg(now.day(), 2, 10, QChar(u'0'))
                                                             .arg(now.year()));
    EXPECT_FALSE(elementText(p).contains(u"ErroreRicercaDati"));
    // A line with errors shows the trade date of the file.
    p.createXMLMessage(line("A;;02/01/2003;99.5;;2;03/15/2006;101;1000;02/01/2099;100"), true);
    EXPECT_EQ(valueOf(elementText(p), "DataOperazione"), u"03/15/2006");
    // The cross-check compares the file's trade date, not today's.
    p.createXMLMessage(line("A;;02/01/2003;99.5;4;2;03/15/2006;101;1000;03/01/2006;100"), true);
    EXPECT_EQ(p.errCol, QStringList{u"Data operazione maggior data scadenza"_qs});
}

TEST(MessageProcessorTest, RefreshedLinesAreCheckedAtTodaysDate) {
    LocaleScope locale("it_IT");
    const TodayScope fixed(Date::fromYmd(2026, 12, 26).value());
    const Date now = today();
    const QString lastYear = dateText(now.addYears(-1));
    const QString nextYear = dateText(now.addYears(1));
    const QString twoYearsAgo = dateText(now.addYears(-2));
    const QString aYearAgo = dateText(now.addYears(-1).addDays(-1));
    struct Case {
        const char* name;
        QString issue, trade, redemption;
        QStringList messages;
    };
    const Case cases[] = {
        {"matured last year",
         twoYearsAgo,
         aYearAgo,
         lastYear,
         {u"Data operazione maggior data scadenza"_qs}},
        {"matures today",
         twoYearsAgo,
         aYearAgo,
         dateText(now),
         {u"Data operazione maggior data scadenza"_qs}},
        {"not matured", twoYearsAgo, aYearAgo, nextYear, {}},
        {"not issued yet",
         dateText(now.addDays(1)),
         dateText(now.addDays(1)),
         nextYear,
         {u"Data Emissione maggior data operazione"_qs}},
    };
    MessageProcessor p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input =
            u"A;;%1;99,5;4;2;%2;101;1000;%3;100"_qs.arg(c.issue, c.trade, c.redemption);
        p.createXMLMessage(input, false);
        ASSERT_TRUE(p.errCol.isEmpty()) << "good as the file gives it";
        p.createXMLMessage(input, true);
        EXPECT_EQ(p.errCol, c.messages);
        EXPECT_EQ(elementText(p).contains(u"<ControvaloreAcquisto>"), c.messages.isEmpty());
        EXPECT_EQ(valueOf(elementText(p), "DataOperazione"), dateText(now));
    }
}

// An annual 5 % bond issued at par, bought at 98 on a coupon date: no accrued
// coupon and no issue discount, so the tax rate moves the net yield only.
const char* const AnnualLine = "Annuale;IT1;15/06/2005;100;5;1;15/06/2006;98;10000;15/06/2009;100";

// The net yield of AnnualLine worked out here, apart from the program: the
// price against three coupons and the redemption after tax, on actual/365
// times (365, 731 and 1096 days: 2008 is a leap year), solved by bisection.
double annualNetYield(double ratePercent) {
    const double a = ratePercent / 100;
    const double coupon = 500 * (1 - a);
    const double redemption = 10000 - (100 - 98) * 10000 / 100.0 * a;
    auto value = [&](double y) {
        return coupon / std::pow(1 + y, 365 / 365.0) + coupon / std::pow(1 + y, 731 / 365.0) +
               (coupon + redemption) / std::pow(1 + y, 1096 / 365.0) - 9800;
    };
    // value falls as y grows, so the root stays between low and high: a positive value at mid
    // moves low up, any other moves high down. 200 halvings go beyond what a double can resolve.
    double low = 0, high = 1; // value(low) > 0 > value(high)
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        (value(mid) > 0 ? low : high) = mid;
    }
    return low;
}

// Works on its own copy of xml, so the caller's text stays as it was. The old value is matched
// together with its opening tag, so the same number in another element is not touched.
QString withValue(QString xml, const char* tag, const QString& value) {
    const QString old = valueOf(xml, tag);
    const QString open = QStringLiteral("<%1>").arg(QLatin1String(tag));
    return xml.replace(open + old + u'<', open + value + u'<');
}

TEST(MessageProcessorTest, TaxRateOfTheRunOrOfTheLine) {
    LocaleScope locale("it_IT");
    MessageProcessor p;
    p.createXMLMessage(line(AnnualLine), false);
    ASSERT_TRUE(p.errCol.isEmpty());
    const QString standard = elementText(p);
    EXPECT_FALSE(standard.contains(u"AliquotaFiscale"));
    EXPECT_EQ(valueOf(standard, "RateoCorrenteLordo"), u"0");
    EXPECT_NEAR(*readNumber(valueOf(standard, "YieldToMaturityNetto")), annualNetYield(12.5), 1e-7);

    struct Case {
        const char* name;
        std::optional<double> run;
        const char* field; // the twelfth field, or none
        double rate;
        const char* shown;
    };
    const Case cases[] = {
        {"the run's 26", 26, nullptr, 26, "26"},
        {"the line's 26,0", std::nullopt, "26,0", 26, "26"},
        {"the line's 26.5 over the run's 20", 20, "26.5", 26.5, "26,5"},
        {"the line's 0 over the run's 26", 26, "0", 0, "0"},
        {"12.5 named by the run", 12.5, nullptr, 12.5, "12,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.setAliquotaFiscale(c.run);
        QString input = line(AnnualLine);
        if (c.field)
            input += u';' + QString::fromUtf8(c.field);
        p.createXMLMessage(input, false);
        ASSERT_TRUE(p.errCol.isEmpty()) << p.errCol.join(u'|').toStdString();
        const QString net = valueOf(elementText(p), "YieldToMaturityNetto");
        EXPECT_NEAR(*readNumber(net), annualNetYield(c.rate), 1e-7);
        // Byte for byte the element of 12.5 %, but for the net yields and the
        // rate after every other element.
        QString expected = withValue(standard, "YieldToMaturityNetto", net);
        expected = withValue(expected, "YieldToMaturityNettoBorsa",
                             valueOf(elementText(p), "YieldToMaturityNettoBorsa"));
        expected.replace(u"</bond>\r\n"_qs, u"<AliquotaFiscale>"_qs + QString::fromUtf8(c.shown) +
                                                u"</AliquotaFiscale>\r\n</bond>\r\n"_qs);
        EXPECT_EQ(elementText(p), expected);
    }

    // Without a rate the element is today's again; a run's rate out of range is refused.
    p.setAliquotaFiscale(std::nullopt);
    p.createXMLMessage(line(AnnualLine), false);
    EXPECT_EQ(elementText(p), standard);
    EXPECT_THROW(p.setAliquotaFiscale(100.5), std::invalid_argument);
    EXPECT_THROW(p.setAliquotaFiscale(-1), std::invalid_argument);
}

} // namespace
