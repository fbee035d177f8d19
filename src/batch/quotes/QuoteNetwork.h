#pragma once

#include "batch/quotes/YahooQuotes.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace renditor {

// What one lookup fetched.
struct Fetched {
    std::optional<QByteArray> body; // nothing unless a 2xx answer came whole
    bool timedOut = false;
    std::optional<QString> unreachable; // "ADDRESS (REASON)": no service there
};

// The quote client's network side, in a library of the program's own
// (platform/PrivateLibrary.h) that alone links Qt Network: opened at the first
// lookup, so that a run without UPDATE never maps it.
struct QuoteNetwork {
    const char* release;
    // A network client for a run's lookups.
    std::unique_ptr<QNetworkAccessManager> (*makeClient)();
    // The body of a GET through `client`, followed through at most
    // YahooQuotes::MaxRedirects redirects on the service's own scheme, host
    // and port, all within `limits`. No body unless a 2xx answer came whole:
    // no connection, a connection lost half-way, a time limit, the size
    // limit, an HTTP error page or a redirect elsewhere all give none.
    Fetched (*fetch)(QNetworkAccessManager& client, const QUrl& url,
                     const YahooQuotes::Limits& limits);
};

inline constexpr char QuoteNetworkFile[] = "librenditor-quotes.so";
// Named after the table's shape: a library whose table differs has another.
inline constexpr char QuoteNetworkEntry[] = "renditor_quote_network_1";

// The library's table, opened the first time; nullptr with the reason.
const QuoteNetwork* quoteNetwork(QString& reason);

} // namespace renditor
