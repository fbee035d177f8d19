#include "YahooQuotes.h"

#include "common/Rounding.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <optional>

namespace renditor {

namespace {

YahooQuotes::Limits& currentLimits() {
    static YahooQuotes::Limits limits;
    return limits;
}

bool sameOrigin(const QUrl& from, const QUrl& to) {
    const int defaultPort = from.scheme() == u"https" ? 443 : 80;
    return to.scheme() == from.scheme() &&
           to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
           to.port(defaultPort) == from.port(defaultPort);
}

struct Fetched {
    std::optional<QByteArray> body; // nothing unless a 2xx answer came whole
    bool timedOut = false;
    std::optional<QString> unreachable; // "ADDRESS (REASON)": no service there
};

// One request and what came of it.
struct Exchange {
    bool timedOut = false;
    std::optional<QString> unreachable; // the client's reason
    bool whole = false;                 // a whole answer, of whatever status
    int status = 0;
    QUrl location; // of a redirect, as the answer gives it
    QByteArray body;
};

Exchange exchange(QNetworkAccessManager& client, const QUrl& url, const QDeadlineTimer& deadline) {
    const YahooQuotes::Limits limits = currentLimits();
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
Fetched fetch(QNetworkAccessManager& client, const QUrl& url) {
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    const QDeadlineTimer deadline(currentLimits().TotalMs);
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        const Exchange answer = exchange(client, current, deadline);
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

} // namespace

void YahooQuotes::setLimits(const Limits& limits) {
    currentLimits() = limits;
}

QUrl YahooQuotes::requestUrl(const QString& address, const QString& EquityCode) {
    QUrl url(address.trimmed());
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/d/quotes.csv"), QUrl::StrictMode);
    // The code as a query value: blanks, "&", "+" and the like all percent-encoded.
    url.setQuery(QStringLiteral("s=") + QString::fromLatin1(QUrl::toPercentEncoding(EquityCode)) +
                     QStringLiteral("&f=sl1d1t1c1ohgvbap&e=.csv"),
                 QUrl::StrictMode);
    return url;
}

bool YahooQuotes::getQuotes(const QString& EquityCode) {
    Fetched fetched;
    if (m_client) {
        fetched = fetch(*m_client, requestUrl(m_address, EquityCode));
    } else {
        QNetworkAccessManager client;
        fetched = fetch(client, requestUrl(m_address, EquityCode));
    }
    m_timedOut = fetched.timedOut;
    m_unreachable = fetched.unreachable;
    if (!fetched.body)
        return false;
    const QString answer = decodeText(*fetched.body);
    return answerIsFor(answer, EquityCode) && readAnswer(answer);
}

bool YahooQuotes::answerIsFor(const QString& answer, const QString& code) {
    QStringView first = QStringView(answer).left(answer.indexOf(u';')).trimmed();
    if (first.size() >= 2 && first.front() == u'"' && first.back() == u'"')
        first = first.mid(1, first.size() - 2).trimmed();
    return !first.isEmpty() && first.compare(QStringView(code).trimmed(), Qt::CaseInsensitive) == 0;
}

// A price: "," and "." both stand for the decimal separator, as in the batch's
// own input; blanks at either end (the answer's line break included) do not
// count. So 101.25 never reads as 10125 where "." groups thousands.
bool YahooQuotes::readPrice(const QString& field, double& property) const {
    const auto value = readNumber(normalizeDecimal(field));
    if (!value)
        return false;
    property = *value;
    return true;
}

// Read into a copy, which replaces the properties only once every field has
// passed: an answer that fails anywhere is no quote at all, so none of its
// values, the last price least of all, may reach a result.
bool YahooQuotes::readAnswer(const QString& answer) {
    YahooQuotes read = *this;
    if (!read.readFields(answer))
        return false;
    *this = read;
    return true;
}

bool YahooQuotes::readFields(const QString& answer) {
    const QStringList fields = answer.split(u';');
    // The price that replaces the file's: a wrong one must never reach a result.
    double last = 0;
    if (fields.size() <= 1 || !readPrice(fields[1], last) || !std::isfinite(last) ||
        !(last >= MinPlausiblePrice && last <= MaxPlausiblePrice))
        return false;
    m_lastPrice = last;
    // Fields 5 to 11 in their order; 8 is the volume, the others are prices.
    double YahooQuotes::*const prices[] = {
        &YahooQuotes::m_openPrice, &YahooQuotes::m_highPrice, &YahooQuotes::m_lowPrice,  nullptr,
        &YahooQuotes::m_bidPrice,  &YahooQuotes::m_askPrice,  &YahooQuotes::m_closePrice};
    for (int field = 5; field <= 11; ++field) {
        if (fields.size() <= field)
            return false;
        const QString& text = fields[field];
        // Compared whole: " N/A" or "N/A" with the answer's line break is no N/A.
        if (text.compare(QLatin1String("N/A"), Qt::CaseInsensitive) == 0)
            continue;
        if (field == 8) {
            const auto volume = readNumber(text);
            const auto whole = volume ? toInt32(*volume) : std::nullopt;
            if (!whole)
                return false;
            m_volume = *whole;
        } else if (!readPrice(text, this->*prices[field - 5])) {
            return false;
        }
    }
    return true;
}

} // namespace renditor
