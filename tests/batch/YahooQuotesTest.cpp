#include "batch/YahooQuotes.h"
#include "batch/MessageProcessor.h"
#include "batch/principale.h"
#include "common/Rounding.h"
#include "platform/LocaleText.h"

#include "LocaleScope.h"
#include "QtPrinters.h"
#include "QuoteServer.h"
#include "TempProgramFolder.h"

#include <QElapsedTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace renditor;

namespace {

const QByteArray FullAnswer =
    "IT0001;101,25;12/21/2026;5:30pm;+0,15;101,10;101,50;100,90;15000;101,20;101,30;101,10\r\n";

struct Prices {
    double last, open, high, low;
    std::int32_t volume;
    double bid, ask, close;
};

Prices pricesOf(const YahooQuotes& q) {
    return {q.LastPrice(), q.OpenPrice(), q.HighPrice(), q.LowPrice(),
            q.Volume(),    q.BidPrice(),  q.AskPrice(),  q.ClosePrice()};
}

void expectPrices(const YahooQuotes& q, const Prices& expected) {
    const Prices actual = pricesOf(q);
    EXPECT_EQ(actual.last, expected.last);
    EXPECT_EQ(actual.open, expected.open);
    EXPECT_EQ(actual.high, expected.high);
    EXPECT_EQ(actual.low, expected.low);
    EXPECT_EQ(actual.volume, expected.volume);
    EXPECT_EQ(actual.bid, expected.bid);
    EXPECT_EQ(actual.ask, expected.ask);
    EXPECT_EQ(actual.close, expected.close);
}

TEST(YahooQuotesAnswerTest, FieldsAreReadInTheirOrderUntilOneFails) {
    LocaleScope locale("it_IT");
    struct Case {
        const char* name;
        const char* answer;
        bool result;
        Prices prices;
    };
    const Case cases[] = {
        {"full",
         FullAnswer.constData(),
         true,
         {101.25, 101.1, 101.5, 100.9, 15000, 101.2, 101.3, 101.1}},
        {"fields 5 to 11 N/A",
         "X;99,5;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;N/A",
         true,
         {99.5, 0, 0, 0, 0, 0, 0, 0}},
        {"n/a in small letters", "X;99,5;d;t;c;1;n/a;3;4;5;6;7", true, {99.5, 1, 0, 3, 4, 5, 6, 7}},
        {"N/A as the last price", "X;N/A;d;t;c;1;2;3;4;5;6;7", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"two fields", "X;101,25", false, {101.25, 0, 0, 0, 0, 0, 0, 0}},
        {"more than twelve", "X;1;d;t;c;2;3;4;5;6;7;8;9;10", true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"line break after a price", "X;1;d;t;c;2;3;4;5;6;7;8\r\n", true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"line break after N/A", "X;1;d;t;c;2;3;4;5;6;7;N/A\r\n", false, {1, 2, 3, 4, 5, 6, 7, 0}},
        {"N/A with blanks is no N/A",
         "X;1;d;t;c; N/A;3;4;5;6;7;8",
         false,
         {1, 0, 0, 0, 0, 0, 0, 0}},
        {"volume rounded half to even",
         "X;1;d;t;c;2;3;4;1500,5;6;7;8",
         true,
         {1, 2, 3, 4, 1500, 6, 7, 8}},
        {"volume beyond 32 bits",
         "X;1;d;t;c;2;3;4;2147483648;6;7;8",
         false,
         {1, 2, 3, 4, 0, 0, 0, 0}},
        {"error page", "<html><body>Not found</body></html>", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty", "", false, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YahooQuotes q;
        EXPECT_EQ(q.readAnswer(QString::fromUtf8(c.answer)), c.result);
        expectPrices(q, c.prices);
    }
}

TEST(YahooQuotesAnswerTest, DecimalCommasReadUnderEitherLocale) {
    for (const char* name : {"it_IT", "en_US"}) {
        LocaleScope locale(name);
        YahooQuotes q;
        EXPECT_TRUE(q.readAnswer(QString::fromLatin1(FullAnswer))) << name;
        EXPECT_EQ(q.LastPrice(), 101.25) << name;
        EXPECT_EQ(q.LowPrice(), 100.9) << name;
    }
}

TEST(YahooQuotesAnswerTest, AFailureKeepsTheValuesOfEarlierCalls) {
    LocaleScope locale("it_IT");
    YahooQuotes q;
    ASSERT_TRUE(q.readAnswer(QString::fromLatin1(FullAnswer)));
    EXPECT_FALSE(q.readAnswer(u"X;99,5;d;t;c;98;abc"_qs));
    expectPrices(q, {99.5, 98, 101.5, 100.9, 15000, 101.2, 101.3, 101.1});
}

class YahooQuotesTest : public ::testing::Test {
protected:
    YahooQuotesTest() : m_locale("it_IT") {
        folder.write("renditor.ini", "[QUOTAZIONI]\nIndirizzo=" + server.address().toUtf8() + "\n");
    }
    ~YahooQuotesTest() override { YahooQuotes::setLimits({}); }

    QuoteServer server;
    TempProgramFolder folder;

private:
    LocaleScope m_locale;
};

TEST_F(YahooQuotesTest, FetchesTheQuoteWithTheCodeEncodedAsAQueryValue) {
    server.answer = [](const QByteArray&) { return QuoteServer::http(200, FullAnswer); };
    YahooQuotes q;
    EXPECT_TRUE(q.getQuotes(u"BTP 2030&x+y/é"_qs));
    EXPECT_EQ(q.LastPrice(), 101.25);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0],
              "GET /d/quotes.csv?s=BTP%202030%26x%2By%2F%C3%A9&f=sl1d1t1c1ohgvbap&e=.csv HTTP/1.1");
}

TEST_F(YahooQuotesTest, AddressDefaultsToTheServiceAndMayCarryAPath) {
    folder.write("renditor.ini", "");
    EXPECT_EQ(YahooQuotes::requestUrl(u"A"_qs).toString(),
              u"http://download.finance.yahoo.com/d/quotes.csv?s=A&f=sl1d1t1c1ohgvbap&e=.csv");
    folder.write("renditor.ini", "[QUOTAZIONI]\nIndirizzo=http://127.0.0.1:8080/prova/\n");
    EXPECT_EQ(YahooQuotes::requestUrl(u"A"_qs).toString(),
              u"http://127.0.0.1:8080/prova/d/quotes.csv?s=A&f=sl1d1t1c1ohgvbap&e=.csv");
}

TEST_F(YahooQuotesTest, AnErrorPageIsAFailedLookup) {
    server.answer = [](const QByteArray&) {
        return QuoteServer::http(404, "<html><body>Non trovato</body></html>", "text/html");
    };
    YahooQuotes q;
    EXPECT_FALSE(q.getQuotes(u"X"_qs));
    EXPECT_EQ(q.LastPrice(), 0);
}

TEST_F(YahooQuotesTest, AnHttpErrorStatusWithAQuoteLineIsStillRead) {
    server.answer = [](const QByteArray&) { return QuoteServer::http(500, FullAnswer); };
    YahooQuotes q;
    EXPECT_TRUE(q.getQuotes(u"X"_qs));
    EXPECT_EQ(q.ClosePrice(), 101.1);
}

TEST_F(YahooQuotesTest, ServersThatDoNotAnswerWholeGiveUpInTime) {
    YahooQuotes::setLimits({/*TotalMs=*/800, /*IdleMs=*/500, /*MaxBody=*/64 * 1024});
    for (QuoteServer::Behaviour behaviour :
         {QuoteServer::Behaviour::Silent, QuoteServer::Behaviour::CloseMidway,
          QuoteServer::Behaviour::Huge}) {
        server.behaviour = behaviour;
        QElapsedTimer clock;
        clock.start();
        YahooQuotes q;
        EXPECT_FALSE(q.getQuotes(u"X"_qs)) << int(behaviour);
        EXPECT_LT(clock.elapsed(), 3000) << int(behaviour);
        EXPECT_EQ(q.LastPrice(), 0) << int(behaviour);
    }
}

TEST_F(YahooQuotesTest, NothingListeningIsAFailedLookup) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    folder.write("renditor.ini",
                 "[QUOTAZIONI]\nIndirizzo=http://127.0.0.1:" + QByteArray::number(port) + "\n");
    YahooQuotes q;
    EXPECT_FALSE(q.getQuotes(u"X"_qs));
    folder.write("renditor.ini", "[QUOTAZIONI]\nIndirizzo=ftp://127.0.0.1/\n");
    EXPECT_FALSE(q.getQuotes(u"X"_qs));
}

TEST_F(YahooQuotesTest, BatchRunWithUpdate) {
    // A known code is quoted; another gets a line the reader cannot use.
    server.answer = [](const QByteArray& target) {
        const QUrlQuery query(QUrl(QString::fromLatin1(target)));
        if (query.queryItemValue(u"s"_qs) == u"IT0001")
            return QuoteServer::http(200, "IT0001;95,5;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;95,4\r\n");
        return QuoteServer::http(200, "ERR;N/A\r\n");
    };
    folder.write("bonds.txt",
                 "Quotato;IT0001;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Sconosciuto;IT0009;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Senza codice;;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Con errori;IT0001;01/03/2020;97;;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Futuro;IT0001;01/03/2020;97;4;2;24/07/2095;98.5;10000;01/03/2090;100\n");
    ASSERT_EQ(principale::runBatch({u"bonds.txt"_qs, u"XML"_qs, u"update"_qs}), 0);

    const QString xml = QString::fromUtf8(folder.read("data/bonds.txt.xml"));
    const QStringList bonds = xml.split(u"<bond>"_qs).mid(1);
    ASSERT_EQ(bonds.size(), 3);
    const QString today =
        u"<DataOperazione>"_qs + formatDate(renditor::today()) + u"</DataOperazione>"_qs;
    for (const QString& bond : bonds)
        EXPECT_TRUE(bond.contains(today)) << bond.toStdString();
    EXPECT_TRUE(bonds[0].contains(u"<PrezzoOperazione>95,5</PrezzoOperazione>"));
    EXPECT_FALSE(bonds[0].contains(u"ErroreRicercaDati"));
    EXPECT_TRUE(bonds[1].contains(u"<PrezzoOperazione>98,5</PrezzoOperazione>"));
    EXPECT_TRUE(bonds[1].contains(u"<ErroreRicercaDati>Ricerca prezzo fallita; controllare codice "
                                  u"titolo</ErroreRicercaDati>"));
    EXPECT_FALSE(bonds[2].contains(u"ErroreRicercaDati"));

    // The quoted price is the one calculated: the current yield is 4 / 95.5.
    EXPECT_TRUE(bonds[0].contains(u"<CurrentYield>"_qs +
                                  numberText(RoundHalfEven(0.04 / 95.5 * 100, 7)) +
                                  u"</CurrentYield>"_qs));
    // Only the two good lines with a code asked the service.
    EXPECT_EQ(server.requests.size(), 2);
    const QString log = QString::fromUtf8(folder.read("data/bonds.txt.xml.log"));
    EXPECT_TRUE(log.contains(u" - Funzione di ricerca prezzi on-line attivata\r\n"));
    // The last line's file date lies after its redemption, today does not: the
    // check is made on the file's date.
    EXPECT_TRUE(log.contains(u" - ERRORE:Data operazione maggior data scadenza\r\n"));
}

} // namespace
