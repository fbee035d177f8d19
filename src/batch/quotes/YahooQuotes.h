#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace renditor {

// The quote of one listed security from a CSV quote service: one GET of
// "/d/quotes.csv?s=<code>&f=sl1d1t1c1ohgvbap&e=.csv", answered by one line of
// twelve ";"-separated fields with decimal commas in the prices.
//
// The service's address is the caller's (the batch takes it from the settings
// file's [QUOTAZIONI] Indirizzo), DefaultAddress unless it gives another.
// Only a 2xx answer is read;
// a redirect is followed only on the same scheme, host and port, at most
// MaxRedirects times, so an answer can never come from elsewhere.
class YahooQuotes {
public:
    static constexpr const char* DefaultAddress = "http://download.finance.yahoo.com";
    static constexpr int MaxRedirects = 3;
    // A last price per 100 of nominal outside these bounds is no quote of a
    // bond: a unit's price, a misplaced decimal or a broken service.
    static constexpr double MinPlausiblePrice = 0.01;
    static constexpr double MaxPlausiblePrice = 100000;

    // A lookup gives up after TotalMs in all, after IdleMs without a byte, and
    // on an answer larger than MaxBody bytes: a quote line is a few hundred.
    struct Limits {
        int TotalMs = 15000;
        int IdleMs = 10000;
        qint64 MaxBody = 64 * 1024;
    };
    static void setLimits(const Limits& limits);

    // Lookups at the service at `address`, through a client of its own, made
    // and dropped within each call.
    explicit YahooQuotes(QString address = QString::fromLatin1(DefaultAddress))
        : m_address(std::move(address)) {}
    // Lookups through the client of the whole run, which outlives this object.
    YahooQuotes(QNetworkAccessManager& client, QString address)
        : m_client(&client), m_address(std::move(address)) {}
    // Such a client, from the library that holds the network (QuoteNetwork.h);
    // throws std::runtime_error with the reason when it cannot be opened.
    static std::unique_ptr<QNetworkAccessManager> makeClient();

    // The properties of the quote line. Only LastPrice is used by the batch;
    // the others are the class's public interface all the same.
    double LastPrice() const { return m_lastPrice; }
    double OpenPrice() const { return m_openPrice; }
    double HighPrice() const { return m_highPrice; }
    double LowPrice() const { return m_lowPrice; }
    std::int32_t Volume() const { return m_volume; }
    double BidPrice() const { return m_bidPrice; }
    double AskPrice() const { return m_askPrice; }
    double ClosePrice() const { return m_closePrice; }

    // Fetches and reads the quote of `EquityCode`. True when the answer came,
    // was for that code (answerIsFor) and fields 1 and 5 to 11 were all read;
    // otherwise every property keeps the value it had: an answer is taken whole
    // or not at all.
    bool getQuotes(const QString& EquityCode);

    // The answer's first field is `code`, letter case, blanks and the quotes
    // of a quoted field aside: a service that answers for another security
    // must not price this one.
    static bool answerIsFor(const QString& answer, const QString& code);

    // The last getQuotes failed because the service did not answer in time.
    bool timedOut() const { return m_timedOut; }
    // The last getQuotes found no service: "ADDRESS (REASON)" when the
    // connection was refused or the name did not resolve.
    const std::optional<QString>& unreachable() const { return m_unreachable; }

    // Reads an answer already fetched, as getQuotes does with the body: at
    // least twelve fields; the last price a finite number within the plausible
    // bounds; fields 5 to 11 each "N/A" (which leaves its property as it was) or
    // a number, the volume (8) a whole one within 32 bits. A failure anywhere
    // leaves every property as it was.
    bool readAnswer(const QString& answer);

    // The request for `EquityCode` at the service at `address`, which may
    // carry a path of its own.
    static QUrl requestUrl(const QString& address, const QString& EquityCode);

private:
    // readAnswer's reading, straight into the properties.
    bool readFields(const QString& answer);
    bool readPrice(const QString& field, double& property) const;

    QNetworkAccessManager* m_client = nullptr;
    QString m_address;
    bool m_timedOut = false;
    std::optional<QString> m_unreachable;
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
