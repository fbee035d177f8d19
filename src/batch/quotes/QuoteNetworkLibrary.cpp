#include "batch/quotes/QuoteNetwork.h"

#include "common/Version.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <chrono>

// The library that holds Qt Network for the quote client (QuoteNetwork.h).
namespace renditor {

namespace {

bool sameOrigin(const QUrl& from, const QUrl& to) {
    const int defaultPort = from.scheme() == u"https" ? 443 : 80;
    return to.scheme() == from.scheme() &&
           to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
           to.port(defaultPort) == from.port(defaultPort);
}

// One request and what came of it.
struct Exchange {
    bool timedOut = false;
    std::optional<QString> unreachable; // the client's reason
    bool whole = false;                 // a whole answer, of whatever status
    int status = 0;
    QUrl location; // of a redirect, as the answer gives it
    QByteArray body;
};

Exchange exchange(QNetworkAccessManager& client, const QUrl& url, const QDeadlineTimer& deadline,
                  const YahooQuotes::Limits& limits) {
    QNetworkRequest request(url);
    request.setTransferTimeout(limits.IdleMs);
    // Redirects are looked at here, never followed by the client on its own.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = client.get(request);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool tooLarge = false;
    bool late = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        late = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > limits.MaxBody && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    timer.start(std::chrono::milliseconds(deadline.remainingTime()));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    Exchange result;
    const QNetworkReply::NetworkError error = reply->error();
    // The idle limit is the client's own: it cancels the transfer.
    result.timedOut = late || error == QNetworkReply::TimeoutError ||
                      (error == QNetworkReply::OperationCanceledError && !tooLarge);
    if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError)
        result.unreachable = reply->errorString();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // Errors from 200 up are HTTP statuses that came with a whole answer.
    result.whole = !late && !tooLarge &&
                   (error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied);
    if (result.whole) {
        result.body = reply->readAll();
        result.whole = result.body.size() <= limits.MaxBody;
    }
    delete reply;
    return result;
}

// The body of a GET through `client`, followed through at most MaxRedirects
// redirects on the service's own scheme, host and port, all within the total
// limit. No body unless a 2xx answer came whole: no connection, a connection
// lost half-way, a time limit, the size limit, an HTTP error page or a
// redirect elsewhere all give none.
Fetched fetch(QNetworkAccessManager& client, const QUrl& url, const YahooQuotes::Limits& limits) {
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    const QDeadlineTimer deadline(limits.TotalMs);
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        const Exchange answer = exchange(client, current, deadline, limits);
        if (answer.timedOut)
            return {std::nullopt, true, std::nullopt};
        if (answer.unreachable)
            return {std::nullopt, false,
                    current.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString() +
                        QStringLiteral(" (") + *answer.unreachable + u')'};
        if (!answer.whole)
            return {};
        if (answer.status >= 200 && answer.status < 300)
            return {answer.body, false, std::nullopt};
        if (answer.status < 300 || answer.status >= 400 || answer.location.isEmpty())
            return {};
        const QUrl next = current.resolved(answer.location);
        if (redirects == YahooQuotes::MaxRedirects || !sameOrigin(url, next))
            return {};
        current = next;
    }
}

std::unique_ptr<QNetworkAccessManager> makeClient() {
    return std::make_unique<QNetworkAccessManager>();
}

} // namespace

} // namespace renditor

extern "C" __attribute__((visibility("default"))) const renditor::QuoteNetwork*
renditor_quote_network_1() {
    static const renditor::QuoteNetwork network{renditor::VersionText, renditor::makeClient,
                                                renditor::fetch};
    return &network;
}
