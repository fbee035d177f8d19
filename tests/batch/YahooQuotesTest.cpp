#include "batch/quotes/YahooQuotes.h"
#include "batch/line/MessageProcessor.h"
#include "batch/run/principale.h"
#include "common/Rounding.h"
#include "platform/LocaleText.h"

#include "ElementText.h"
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "QuoteServer.h"
#include "TempProgramFolder.h"
#include "TodayScope.h"

#include <QElapsedTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <iterator>

using namespace renditor;

namespace {

// Twelve fields parted by semicolons. Counted from 0, field 1 is the last price and fields 5 to 11
// are open, high, low, volume, bid, ask and close; fields 2 to 4 end up in no price. The prices
// have decimal commas, which is why the separator cannot be a comma, and the closing line break
// must not spoil the last field.
const QByteArray FullAnswer =
    "IT0001;101,25;12/21/2026;5:30pm;+0,15;101,10;101,50;100,90;15000;101,20;101,30;101,10\r\n";

// The members stand in the order in which the answer's fields are read: field 1, then 5 to 11. The
// tables below fill them by position, so a change of order here must be made in pricesOf and in
// each table row as well.
struct Prices {
    double last, open, high, low;
    std::int32_t volume;
    double bid, ask, close;
};

Prices pricesOf(const YahooQuotes& q) {
    return {q.LastPrice(), q.OpenPrice(), q.HighPrice(), q.LowPrice(),
            q.Volume(),    q.BidPrice(),  q.AskPrice(),  q.ClosePrice()};
}

// The doubles are compared exactly, with no tolerance: text such as 101,25 has to give the same
// double as the literal 101.25. The failing row is named by the caller's SCOPED_TRACE.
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

// An answer passes every check and is taken, or fails one and leaves every
// property as it was (0 on a new object).
TEST(YahooQuotesAnswerTest, AnAnswerIsTakenWholeOrNotAtAll) {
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
        {"two fields", "X;101,25", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"eleven fields",
         "\"X\";101.25;\"1/1/2027\";\"5:00pm\";0;101;102;100;1000;N/A;N/A",
         false,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"more than twelve", "X;1;d;t;c;2;3;4;5;6;7;8;9;10", true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"line break after a price", "X;1;d;t;c;2;3;4;5;6;7;8\r\n", true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"line break after N/A", "X;1;d;t;c;2;3;4;5;6;7;N/A\r\n", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"N/A with blanks is no N/A",
         "X;1;d;t;c; N/A;3;4;5;6;7;8",
         false,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"volume rounded half to even",
         "X;1;d;t;c;2;3;4;1500,5;6;7;8",
         true,
         {1, 2, 3, 4, 1500, 6, 7, 8}},
        {"volume beyond 16 bits",
         "X;1;d;t;c;2;3;4;70000;6;7;8",
         true,
         {1, 2, 3, 4, 70000, 6, 7, 8}},
        {"decimal points", "X;101.25;d;t;c;2.5;3;4;5;6;7;8", true, {101.25, 2.5, 3, 4, 5, 6, 7, 8}},
        {"negative last price", "X;-98,5;d;t;c;2;3;4;5;6;7;8", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"zero last price", "X;0;d;t;c;2;3;4;5;6;7;8", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"grouped last price", "X;1.000,50;d;t;c;2;3;4;5;6;7;8", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"volume beyond 32 bits",
         "X;1;d;t;c;2;3;4;2147483648;6;7;8",
         false,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"volume far beyond 32 bits",
         "X;1;d;t;c;2;3;4;99999999999;6;7;8",
         false,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"volume no number", "X;1;d;t;c;2;3;4;abc;6;7;8", false, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"last field no number", "X;1;d;t;c;2;3;4;5;6;7;abc", false, {0, 0, 0, 0, 0, 0, 0, 0}},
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

// Under en_US the comma is the grouping sign, and 101,25 read by that locale's rules would not be
// 101.25. The low price is checked too, since it comes after several other fields with commas.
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
    expectPrices(q, {101.25, 101.1, 101.5, 100.9, 15000, 101.2, 101.3, 101.1});
    // N/A keeps a property of an earlier call.
    EXPECT_TRUE(q.readAnswer(u"X;99,5;d;t;c;98;N/A;N/A;N/A;N/A;N/A;N/A"_qs));
    expectPrices(q, {99.5, 98, 101.5, 100.9, 15000, 101.2, 101.3, 101.1});
}

// Gives each test its own server and program folder. The server is a member, so it exists before
// the constructor's body asks for its address.
class YahooQuotesTest : public ::testing::Test {
protected:
    // The batch runs find the server in the settings file.
    YahooQuotesTest() : m_locale("it_IT") {
        folder.write("renditor.ini", "[QUOTAZIONI]\nIndirizzo=" + server.address().toUtf8() + "\n");
    }
    // The limits outlive any one YahooQuotes object. Without this reset a test that set 300 ms
    // would leave it in force for the tests that run after it in the same process.
    ~YahooQuotesTest() override { YahooQuotes::setLimits({}); }

    QuoteServer server;
    TempProgramFolder folder;

private:
    // Held for the whole test, because the expected XML has Italian decimal commas: a file price
    // of 98.5 is written as 98,5.
    LocaleScope m_locale;
};

TEST_F(YahooQuotesTest, FetchesTheQuoteWithTheCodeEncodedAsAQueryValue) {
    server.answer = [](const QByteArray&) {
        return QuoteServer::http(200, QByteArray(FullAnswer).replace("IT0001", "BTP 2030&x+y/é"));
    };
    YahooQuotes q(server.address());
    EXPECT_TRUE(q.getQuotes(u"BTP 2030&x+y/é"_qs));
    EXPECT_EQ(q.LastPrice(), 101.25);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0],
              "GET /d/quotes.csv?s=BTP%202030%26x%2By%2F%C3%A9&f=sl1d1t1c1ohgvbap&e=.csv HTTP/1.1");
}

TEST(YahooQuotesAddressTest, AddressDefaultsToTheServiceAndMayCarryAPath) {
    EXPECT_EQ(YahooQuotes::requestUrl(QString::fromLatin1(YahooQuotes::DefaultAddress), u"A"_qs)
                  .toString(),
              u"http://download.finance.yahoo.com/d/quotes.csv?s=A&f=sl1d1t1c1ohgvbap&e=.csv");
    EXPECT_EQ(YahooQuotes::requestUrl(u" http://127.0.0.1:8080/prova/ "_qs, u"A"_qs).toString(),
              u"http://127.0.0.1:8080/prova/d/quotes.csv?s=A&f=sl1d1t1c1ohgvbap&e=.csv");
}

TEST_F(YahooQuotesTest, OnlyAWholeAnswerWithAUsablePriceAndA2xxStatusCounts) {
    QuoteServer elsewhere(QHostAddress(u"127.0.0.2"_qs));
    const QByteArray here = server.address().toUtf8();
    const QByteArray target = "/d/quotes.csv?s=X&f=sl1d1t1c1ohgvbap&e=.csv";
    struct Case {
        const char* name;
        QByteArray response;
        bool result;
        double lastPrice;
    };
    const Case cases[] = {
        {"a decimal point", QuoteServer::http(200, "X;101.25;d;t;c;1;2;3;4;5;6;7"), true, 101.25},
        {"201", QuoteServer::http(201, QByteArray(FullAnswer).replace("IT0001", "X")), true,
         101.25},
        // The answer must be for the code asked, letter case and quotes aside.
        {"another code", QuoteServer::http(200, FullAnswer), false, 0},
        {"no code", QuoteServer::http(200, ";101,25;d;t;c;1;2;3;4;5;6;7"), false, 0},
        {"the code in small letters, quoted",
         QuoteServer::http(200, "\"x\";101,25;d;t;c;1;2;3;4;5;6;7"), true, 101.25},
        // A price per 100 of nominal lies between 0.01 and 100,000.
        {"a tiny price", QuoteServer::http(200, "X;1e-7;d;t;c;1;2;3;4;5;6;7"), false, 0},
        {"a huge price", QuoteServer::http(200, "X;1e308;d;t;c;1;2;3;4;5;6;7"), false, 0},
        {"the least price", QuoteServer::http(200, "X;0,01;d;t;c;1;2;3;4;5;6;7"), true, 0.01},
        {"the largest price", QuoteServer::http(200, "X;100000;d;t;c;1;2;3;4;5;6;7"), true, 100000},
        {"a negative price", QuoteServer::http(200, "X;-98,5;d;t;c;1;2;3;4;5;6;7"), false, 0},
        {"a zero price", QuoteServer::http(200, "X;0;d;t;c;1;2;3;4;5;6;7"), false, 0},
        {"N/A", QuoteServer::http(200, "X;N/A;d;t;c;1;2;3;4;5;6;7"), false, 0},
        {"404 with a quote line", QuoteServer::http(404, "X;1;d;t;c;1;2;3;4;5;6;7"), false, 0},
        {"500 with a quote line", QuoteServer::http(500, "X;1;d;t;c;1;2;3;4;5;6;7"), false, 0},
        {"an error page", QuoteServer::http(404, "<html>Non trovato</html>", "text/html"), false,
         0},
        {"a redirect to another host", QuoteServer::redirect(elsewhere.address().toUtf8() + target),
         false, 0},
        {"a redirect to another scheme", QuoteServer::redirect("https" + here.mid(4) + target),
         false, 0},
        {"a redirect on the same host", QuoteServer::redirect("/altrove" + target), true, 99.75},
        {"a redirect without end", QuoteServer::redirect(target), false, 0},
    };
    elsewhere.answer = [](const QByteArray&) {
        return QuoteServer::http(200, "X;101,25;d;t;c;1;2;3;4;5;6;7");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        server.answer = [&c](const QByteArray& requested) {
            if (requested.startsWith("/altrove"))
                return QuoteServer::http(200, "X;99,75;d;t;c;1;2;3;4;5;6;7");
            return c.response;
        };
        YahooQuotes q(server.address());
        EXPECT_EQ(q.getQuotes(u"X"_qs), c.result);
        EXPECT_EQ(q.LastPrice(), c.lastPrice);
        EXPECT_FALSE(q.timedOut());
    }
    EXPECT_TRUE(elsewhere.requests.isEmpty());
    // The redirect without end was followed three times, then given up.
    EXPECT_EQ(server.requests.size(), 1 + YahooQuotes::MaxRedirects)
        << server.requests.join("\n").toStdString();
}

// The limits the README and the manual page promise a user of UPDATE: a
// slower service would hold a batch of a thousand lines for hours.
TEST(YahooQuotesLimits, DefaultsAreThePromisedOnes) {
    // These are also the values that setLimits({}) puts back after each fixture test.
    const YahooQuotes::Limits limits;
    EXPECT_EQ(limits.TotalMs, 15000);
    EXPECT_EQ(limits.IdleMs, 10000);
    EXPECT_EQ(limits.MaxBody, 64 * 1024);
}

// A lookup that kept no limit would wait for ever on a silent server: the
// margin over the limit is one that only such a hang, not a loaded machine,
// goes beyond.
constexpr qint64 HangMargin = 20'000;

TEST_F(YahooQuotesTest, ServersThatDoNotAnswerWholeGiveUpInTime) {
    const YahooQuotes::Limits limits{/*TotalMs=*/800, /*IdleMs=*/500, /*MaxBody=*/64 * 1024};
    YahooQuotes::setLimits(limits);
    for (QuoteServer::Behaviour behaviour :
         {QuoteServer::Behaviour::Silent, QuoteServer::Behaviour::CloseMidway,
          QuoteServer::Behaviour::Huge}) {
        server.behaviour = behaviour;
        QElapsedTimer clock;
        clock.start();
        YahooQuotes q(server.address());
        EXPECT_FALSE(q.getQuotes(u"X"_qs)) << int(behaviour);
        EXPECT_LT(clock.elapsed(), limits.TotalMs + HangMargin) << int(behaviour);
        EXPECT_EQ(q.LastPrice(), 0) << int(behaviour);
        EXPECT_EQ(q.timedOut(), behaviour == QuoteServer::Behaviour::Silent) << int(behaviour);
    }
}

TEST_F(YahooQuotesTest, EachTimeLimitEndsALookupOnItsOwn) {
    // Each limit set short with the other a minute long, so that a limit that
    // is not applied fails its row: the lookup would end only at the long one.
    const int shortMs = 300;
    const int longMs = 60'000;
    struct Case {
        const char* name;
        QuoteServer::Behaviour behaviour;
        YahooQuotes::Limits limits;
    };
    const Case cases[] = {
        {"no byte: the idle limit", QuoteServer::Behaviour::Silent, {longMs, shortMs, 64 * 1024}},
        {"a byte now and then: the total limit",
         QuoteServer::Behaviour::Trickle,
         {shortMs, longMs, 64 * 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YahooQuotes::setLimits(c.limits);
        server.behaviour = c.behaviour;
        QElapsedTimer clock;
        clock.start();
        YahooQuotes q(server.address());
        EXPECT_FALSE(q.getQuotes(u"X"_qs));
        EXPECT_LT(clock.elapsed(), longMs);
        EXPECT_TRUE(q.timedOut());
    }
}

// A loopback port that nothing listens on (it was free a moment ago).
quint16 closedPort() {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    return port;
}

// Sets the settings file's quote service to a closed port, and returns the port.
quint16 pointAtAClosedPort(TempProgramFolder& folder) {
    const quint16 port = closedPort();
    folder.write("renditor.ini",
                 "[QUOTAZIONI]\nIndirizzo=http://127.0.0.1:" + QByteArray::number(port) + "\n");
    return port;
}

TEST_F(YahooQuotesTest, NothingListeningIsAFailedLookup) {
    const quint16 port = closedPort();
    YahooQuotes q(u"http://127.0.0.1:%1"_qs.arg(port));
    EXPECT_FALSE(q.getQuotes(u"X"_qs));
    ASSERT_TRUE(q.unreachable());
    EXPECT_TRUE(q.unreachable()->startsWith(u"http://127.0.0.1:%1 ("_qs.arg(port)))
        << q.unreachable()->toStdString();
    EXPECT_FALSE(q.timedOut());
    EXPECT_FALSE(YahooQuotes(u"ftp://127.0.0.1/"_qs).getQuotes(u"X"_qs));
}

TEST_F(YahooQuotesTest, BatchRunWithUpdate) {
    // Each code gets its own answer; the date follows the price: today's with
    // a price from the service, the file's with the file's price.
    server.answer = [](const QByteArray& target) {
        const QUrlQuery query(QUrl(QString::fromLatin1(target)));
        const QString code = query.queryItemValue(u"s"_qs);
        if (code == u"IT0001")
            return QuoteServer::http(200, "IT0001;95,5;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;95,4\r\n");
        if (code == u"PUNTO")
            return QuoteServer::http(200, "PUNTO;101.25;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;N/A");
        if (code == u"ZERO")
            return QuoteServer::http(200, "ZERO;0;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;N/A");
        if (code == u"MEZZA")
            return QuoteServer::http(200, "MEZZA;96,5\r\n");
        if (code == u"UNDICI")
            return QuoteServer::http(
                200, "\"UNDICI\";101.25;\"1/1/2027\";\"5:00pm\";0;101;102;100;1000;N/A;N/A");
        if (code == u"VOLUMEABC")
            return QuoteServer::http(200, "VOLUMEABC;96,5;d;t;c;1;2;3;abc;5;6;7\r\n");
        if (code == u"VOLUMEENORME")
            return QuoteServer::http(200, "VOLUMEENORME;96,5;d;t;c;1;2;3;99999999999;5;6;7\r\n");
        if (code == u"ASSENTE")
            return QuoteServer::http(404, "ASSENTE;96,5;d;t;c;1;2;3;4;5;6;7\r\n");
        if (code == u"ALTRO")
            return QuoteServer::http(200, "IT0001;95,5;d;t;c;N/A;N/A;N/A;N/A;N/A;N/A;95,4\r\n");
        return QuoteServer::http(200, "ERR;N/A\r\n");
    };
    folder.write("bonds.txt",
                 "Quotato;IT0001;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Sconosciuto;IT0009;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Senza codice;;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Con errori;IT0001;01/03/2020;97;;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Futuro;IT0001;01/03/2020;97;4;2;24/07/2095;98.5;10000;01/03/2090;100\n"
                 "Punto;PUNTO;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Zero;ZERO;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Mezza;MEZZA;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Undici;UNDICI;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Volume abc;VOLUMEABC;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Volume enorme;VOLUMEENORME;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;"
                 "100\n"
                 "Assente;ASSENTE;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Altro;ALTRO;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"
                 "Aliquota;IT0009;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100;26\n");
    const TodayScope fixed(Date::fromYmd(2026, 12, 26).value());
    ASSERT_EQ(principale::runBatch({u"bonds.txt"_qs, u"XML"_qs, u"update"_qs}), 0);

    const QString xml = QString::fromUtf8(folder.read("data/bonds.txt.xml"));
    const QStringList bonds = xml.split(u"<bond>"_qs).mid(1);
    const QString today = dateText(renditor::today());
    struct Expected {
        const char* description;
        QString date;
        const char* price;
        bool flagged;
    };
    const Expected expected[] = {
        {"Quotato", today, "95,5", false},
        {"Sconosciuto", u"24/07/2021"_qs, "98,5", true},
        {"Senza codice", today, "98,5", false},
        {"Punto", today, "101,25", false},
        {"Zero", u"24/07/2021"_qs, "98,5", true},
        // An answer that fails anywhere is not taken at all, as a 404 is not:
        // too few fields, a volume that is no number or beyond 32 bits.
        {"Mezza", u"24/07/2021"_qs, "98,5", true},
        {"Undici", u"24/07/2021"_qs, "98,5", true},
        {"Volume abc", u"24/07/2021"_qs, "98,5", true},
        {"Volume enorme", u"24/07/2021"_qs, "98,5", true},
        {"Assente", u"24/07/2021"_qs, "98,5", true},
        // The answer of another security's code prices nothing.
        {"Altro", u"24/07/2021"_qs, "98,5", true},
        {"Aliquota", u"24/07/2021"_qs, "98,5", true},
    };
    ASSERT_EQ(bonds.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const QString& bond = bonds[qsizetype(i)];
        SCOPED_TRACE(e.description);
        EXPECT_TRUE(
            bond.contains(u"<DescrizioneTitolo>"_qs + QString::fromUtf8(e.description) + u'<'));
        EXPECT_TRUE(bond.contains(u"<DataOperazione>"_qs + e.date + u"</DataOperazione>"_qs));
        EXPECT_TRUE(bond.contains(u"<PrezzoOperazione>"_qs + QString::fromUtf8(e.price) +
                                  u"</PrezzoOperazione>"_qs));
        EXPECT_EQ(bond.contains(u"<ErroreRicercaDati>Ricerca prezzo fallita; controllare codice "
                                u"titolo</ErroreRicercaDati>"),
                  e.flagged);
    }

    // The rate comes after every other element, the lookup's flag included.
    EXPECT_TRUE(bonds.last().endsWith(u"</Convessita>\r\n<ErroreRicercaDati>Ricerca prezzo "
                                      u"fallita; controllare codice titolo</ErroreRicercaDati>\r\n"
                                      u"<AliquotaFiscale>26</AliquotaFiscale>\r\n</bond>\r\n\r\n"
                                      u"</bonds>\r\n"_qs));
    // The quoted price is the one calculated: the current yield is 4 / 95.5.
    EXPECT_TRUE(bonds[0].contains(u"<CurrentYield>"_qs +
                                  numberText(RoundHalfEven(0.04 / 95.5 * 100, 7)) +
                                  u"</CurrentYield>"_qs));
    // Only the good lines with a code asked the service.
    EXPECT_EQ(server.requests.size(), 11);
    const QString log = QString::fromUtf8(folder.read("data/bonds.txt.xml.log"));
    EXPECT_TRUE(log.contains(u" - Funzione di ricerca prezzi on-line attivata\r\n"));
    // The last line's file date lies after its redemption, today does not: the
    // check is made on the file's date.
    EXPECT_TRUE(log.contains(u" - ERRORE:Data operazione maggior data scadenza\r\n"));
}

TEST_F(YahooQuotesTest, AServiceThatStopsAnsweringIsGivenUpAfterThreeSilentLookups) {
    // Long enough for the answering server of this thread to answer on a
    // loaded machine: only the silent lookups may time out.
    YahooQuotes::setLimits({/*TotalMs=*/5000, /*IdleMs=*/1000, /*MaxBody=*/64 * 1024});
    using B = QuoteServer::Behaviour;
    // Two silent lookups, an answer that starts the count again, three silent.
    server.script = {B::Silent, B::Silent, B::Answer, B::Silent, B::Silent, B::Silent};
    QString lines;
    for (int i = 1; i <= 8; ++i)
        lines +=
            u"Titolo %1;IT%1;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"_qs.arg(i);
    folder.write("bonds.txt", lines.toUtf8());
    // One thread: the script follows the order of the lines.
    ASSERT_EQ(principale::runBatch({u"-j"_qs, u"1"_qs, u"bonds.txt"_qs, u"XML"_qs, u"UPDATE"_qs}),
              0);

    EXPECT_TRUE(server.waitForRequests(6));
    EXPECT_EQ(server.requests.size(), 6);
    const QString xml = QString::fromUtf8(folder.read("data/bonds.txt.xml"));
    const QStringList bonds = xml.split(u"<bond>"_qs).mid(1);
    ASSERT_EQ(bonds.size(), 8);
    // The silent lookups, and the lines after the service was given up, say
    // that it did not answer: none blames its code.
    const QString silent = u"<ErroreRicercaDati>Ricerca prezzo non riuscita: il servizio di "
                           u"quotazioni non ha risposto</ErroreRicercaDati>\r\n"_qs;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bonds[i].contains(silent), i != 2) << i;
    EXPECT_EQ(xml.count(u"<ErroreRicercaDati>"_qs), 7);
    EXPECT_EQ(xml.count(u"<PrezzoOperazione>98,5</PrezzoOperazione>"_qs), 7);
    const QString log = QString::fromUtf8(folder.read("data/bonds.txt.xml.log"));
    const QString notice = u" - ATTENZIONE: il servizio di quotazioni non ha risposto a 3 ricerche "
                           u"consecutive; le righe seguenti non cercano il prezzo on-line\r\n"_qs;
    EXPECT_EQ(log.count(notice), 1);
    // Said once, right after the line on which it was given up.
    EXPECT_TRUE(log.contains(u" - Elaborato riga ->6\r\n"_qs));
    EXPECT_EQ(log.indexOf(notice), log.indexOf(u" - Elaborato riga ->6\r\n"_qs) +
                                       QStringLiteral(" - Elaborato riga ->6\r\n").size() + 14);
}

// The processors of a run's worker threads count their time-outs together.
TEST_F(YahooQuotesTest, WorkersOfARunGiveUpTogether) {
    YahooQuotes::setLimits({/*TotalMs=*/2000, /*IdleMs=*/200, /*MaxBody=*/64 * 1024});
    server.behaviour = QuoteServer::Behaviour::Silent;
    MessageProcessor run, first, second;
    run.setQuoteAddress(server.address());
    first.followRun(run);
    second.followRun(run);
    const QString line = u"T;IT1;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100"_qs;
    int notices = 0;
    for (MessageProcessor* processor : {&first, &second, &first, &second, &first}) {
        processor->createXMLMessage(line, true);
        EXPECT_TRUE(elementText(*processor).contains(u"<ErroreRicercaDati>"));
        notices += processor->takeQuoteNotice().has_value();
    }
    EXPECT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(server.requests.size(), 3);
    EXPECT_EQ(notices, 1);
}

TEST_F(YahooQuotesTest, TheLookupsOfOneRunShareOneClient) {
    // A client of the run keeps its connection open from one line to the next.
    server.keepAlive = true;
    MessageProcessor processor;
    processor.setQuoteAddress(server.address());
    for (const char* code : {"A", "B", "C"})
        processor.createXMLMessage(
            u"T;%1;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100"_qs.arg(
                QLatin1String(code)),
            true);
    EXPECT_EQ(server.requests.size(), 3);
    EXPECT_EQ(server.connections, 1);
}

// No service at the address: said once, on the terminal and in the log; the
// lines keep the file's prices, are not looked up and blame no code.
TEST_F(YahooQuotesTest, AServiceNotThereIsSaidOnceAndNoLineBlamesItsCode) {
    const quint16 port = pointAtAClosedPort(folder);
    QString lines;
    for (int i = 1; i <= 4; ++i)
        lines +=
            u"Titolo %1;IT%1;01/03/2020;97;4;2;24/07/2021;98.5;10000;01/03/2090;100\n"_qs.arg(i);
    folder.write("bonds.txt", lines.toUtf8());
    ::testing::internal::CaptureStderr();
    // Two threads, so that the single notice is also tested when workers meet the closed port side
    // by side.
    const int status =
        principale::runBatch({u"-j"_qs, u"2"_qs, u"bonds.txt"_qs, u"XML"_qs, u"UPDATE"_qs});
    // The captured text is taken before the status is asserted, so that the capture has ended even
    // if the test stops there.
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(status, 0);
    // Ends at the open bracket, because the reason after it comes from the system and may differ.
    const QString notice = u"ATTENZIONE: servizio di quotazioni non raggiungibile: "
                           u"http://127.0.0.1:%1 ("_qs.arg(port);
    EXPECT_EQ(said.count(notice), 1) << said.toStdString();
    EXPECT_EQ(QString::fromUtf8(folder.read("data/bonds.txt.xml.log")).count(notice), 1);
    const QString xml = QString::fromUtf8(folder.read("data/bonds.txt.xml"));
    // A text of its own, not that of a failed search: the code is not at fault when the service
    // could not be reached. All four lines carry it.
    EXPECT_EQ(xml.count(u"<ErroreRicercaDati>Ricerca prezzo non eseguita: servizio di quotazioni "
                        u"non raggiungibile</ErroreRicercaDati>"_qs),
              4);
    EXPECT_FALSE(xml.contains(u"controllare codice titolo"_qs));
    EXPECT_EQ(xml.count(u"<PrezzoOperazione>98,5</PrezzoOperazione>"_qs), 4);
}

} // namespace
