#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>

namespace renditor {

// The quote of one listed security from a CSV quote service: one GET of
// "/d/quotes.csv?s=<code>&f=sl1d1t1c1ohgvbap&e=.csv", answered by one line of
// twelve ";"-separated fields with decimal commas in the prices.
//
// The service's address is read from the settings file (section "QUOTAZIONI",
// key "Indirizzo"), defaulting to DefaultAddress.
class YahooQuotes {
public:
    static constexpr const char* DefaultAddress = "http://download.finance.yahoo.com";

    // A lookup gives up after TotalMs in all, after IdleMs without a byte, and
    // on an answer larger than MaxBody bytes: a quote line is a few hundred.
    struct Limits {
        int TotalMs = 15000;
        int IdleMs = 10000;
        qint64 MaxBody = 64 * 1024;
    };
    static void setLimits(const Limits& limits);
    static Limits limits();

    double LastPrice() const { return m_lastPrice; }
    double OpenPrice() const { return m_openPrice; }
    double HighPrice() const { return m_highPrice; }
    double LowPrice() const { return m_lowPrice; }
    std::int32_t Volume() const { return m_volume; }
    double BidPrice() const { return m_bidPrice; }
    double AskPrice() const { return m_askPrice; }
    double ClosePrice() const { return m_closePrice; }

    // Fetches and reads the quote of `EquityCode`. True when the answer came and
    // fields 1 and 5 to 11 were all read; on a failure the properties read so
    // far keep their new values and the others their old ones.
    bool getQuotes(const QString& EquityCode);

    // Reads an answer already fetched, as getQuotes does with the body.
    bool readAnswer(const QString& answer);

    static QUrl requestUrl(const QString& EquityCode);

private:
    bool readPrice(const QString& field, double& property) const;

    QString m_separator;
    double m_lastPrice = 0;
    double m_openPrice = 0;
    double m_highPrice = 0;
    double m_lowPrice = 0;
    std::int32_t m_volume = 0;
    double m_bidPrice = 0;
    double m_askPrice = 0;
    double m_closePrice = 0;
};

} // namespace renditor
