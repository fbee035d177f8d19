// The portfolio of a batch file: after the last bond with --portafoglio,
// nowhere without it.
#include "batch/run/principale.h"

#include "LocaleScope.h"
#include "TempProgramFolder.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

// Two zero-coupon purchases whose flows on x = 1/(1+y) make a quadratic: 9500
// paid on 1/1/2021; 10000 back and 18000 paid on 1/1/2022; 20000 back on
// 1/1/2023. A bad line in between is not in the portfolio.
const QByteArray Bonds = "Zero A;A1;01/01/2020;0;0;1;01/01/2021;95;10000;01/01/2022;100\n"
                         "Senza tasso;X;01/01/2020;0;;1;01/01/2021;95;10000;01/01/2022;100\n"
                         "Zero B;B1;01/01/2020;0;0;1;01/01/2022;90;20000;01/01/2023;100\n";

class PortafoglioRunTest : public ::testing::Test {
protected:
    PortafoglioRunTest() : m_locale("it_IT") {
        folder.write("bonds.txt", Bonds);
        for (const char* name : {"HTML.xslt", "CSV.xslt"})
            folder.write(QStringLiteral("xslt/") + QLatin1String(name),
                         readFile(QStringLiteral(RENDITOR_XSLT_DIR "/") + QLatin1String(name)));
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    QByteArray run(QStringList arguments, const char* format) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status =
            principale::runBatch(arguments + QStringList{u"bonds.txt"_qs, QLatin1String(format)});
        ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << format;
        return folder.read("data/bonds.txt." + QString::fromLatin1(format).toLower());
    }

    TempProgramFolder folder;

private:
    LocaleScope m_locale;
};

} // namespace

// The figures worked out by hand: the nominals and considerations summed, the
// yields the roots of the quadratic (gross 0.0897579, net with the tax of
// 12.5 % on the gains 0.0786594), the durations of one year each, the
// receipts by year.
TEST_F(PortafoglioRunTest, TheElementFollowsTheLastBondWithTheFiguresOfTheWholeFile) {
    const QByteArray plain = run({}, "XML");
    const QByteArray xml = run({u"--portafoglio"_qs}, "XML");
    const QByteArray element = "<portafoglio>\r\n"
                               "<Titoli>2</Titoli>\r\n"
                               "<ValoreNominale>30000</ValoreNominale>\r\n"
                               "<ControvaloreAcquisto>27500</ControvaloreAcquisto>\r\n"
                               "<YieldToMaturityLordo>0,0897579</YieldToMaturityLordo>\r\n"
                               "<YieldToMaturityNetto>0,0786594</YieldToMaturityNetto>\r\n"
                               "<Duration>1</Duration>\r\n"
                               "<flussi>\r\n"
                               "<anno><Anno>2022</Anno><IncassiLordi>10000</IncassiLordi>"
                               "<IncassiNetti>9937,5</IncassiNetti></anno>\r\n"
                               "<anno><Anno>2023</Anno><IncassiLordi>20000</IncassiLordi>"
                               "<IncassiNetti>19750</IncassiNetti></anno>\r\n"
                               "</flussi>\r\n"
                               "</portafoglio>\r\n\r\n";
    ASSERT_TRUE(plain.endsWith("</bond>\r\n\r\n</bonds>\r\n"));
    EXPECT_EQ(QString::fromUtf8(xml),
              QString::fromUtf8(plain.chopped(10) + element + "</bonds>\r\n"));
}

// Without the option no output changes; with it the CSV stays a row a bond
// and the page gains the summary and the chart of the receipts.
TEST_F(PortafoglioRunTest, OnlyTheOptionAddsThePortfolioToThePages) {
    const QByteArray html = run({}, "HTML");
    EXPECT_FALSE(html.contains("portafoglio"));
    EXPECT_FALSE(html.contains("Incassi"));
    EXPECT_EQ(run({u"--portafoglio"_qs}, "CSV"), run({}, "CSV"));

    const QByteArray page = run({u"--portafoglio"_qs}, "HTML");
    EXPECT_TRUE(page.contains("<table class=\"portafoglio\">")) << page.constData();
    EXPECT_TRUE(page.contains("<td class=\"n\">8,9758</td>")) << page.constData();
    EXPECT_TRUE(page.contains("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"incassi\""));
    EXPECT_TRUE(page.contains("<title>2023: lordi 20000,00, netti 19750,00</title>"));
    EXPECT_EQ(page.count("<g class=\"anno\">"), 2);
}

// A linked bond enters the portfolio with its nominal flows: alone, the
// portfolio's yields are its nominal ones and its consideration the revalued
// one (tools/linked_request.py, the euro-area purchase of
// examples/indicizzati.txt), not its real yields.
TEST_F(PortafoglioRunTest, ALinkedBondCountsItsNominalFlows) {
    folder.write("indici.txt", "HICPxT;2022-02;111,35\nHICPxT;2022-03;114,12\n");
    folder.write("bonds.txt", "BTP€i;IT1;15/09/2016;0;1,25;2;15/05/2022;99,82;10000;15/09/2032;"
                              "100;;;HICPxT;107,78267\n");
    const QByteArray xml = run({u"--portafoglio"_qs}, "XML");
    const QByteArray portfolio = xml.mid(xml.indexOf("<portafoglio>"));
    for (const char* figure : {"<ControvaloreAcquisto>10447,136</ControvaloreAcquisto>",
                               "<YieldToMaturityLordo>0,0342759</YieldToMaturityLordo>",
                               "<YieldToMaturityNetto>0,0299111</YieldToMaturityNetto>"})
        EXPECT_TRUE(portfolio.contains(figure)) << figure << '\n' << portfolio.constData();
}
