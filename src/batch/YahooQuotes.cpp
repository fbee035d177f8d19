#include "YahooQuotes.h"

#include "common/Rounding.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"
#include "settings/FileINI.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace renditor {

namespace {

YahooQuotes::Limits& currentLimits() {
    static YahooQuotes::Limits limits;
    return limits;
}

// The body of a GET, or nothing when no answer came whole: no connection, a
// connection lost half-way, a time limit or the size limit reached. An HTTP
// error page is an answer like any other; its text decides.
std::optional<QByteArray> fetch(const QUrl& url) {
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return std::nullopt;
    const YahooQuotes::Limits limits = currentLimits();

    QNetworkAccessManager client; // a new client for every request
    QNetworkRequest request(url);
    request.setTransferTimeout(limits.IdleMs);
    QNetworkReply* reply = client.get(request);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool tooLarge = false;
    bool late = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        late = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > limits.MaxBody && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    deadline.start(limits.TotalMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    std::optional<QByteArray> body;
    const QNetworkReply::NetworkError error = reply->error();
    // Errors from 200 up are HTTP statuses that came with a whole answer.
    const bool answered =
        error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
    if (!late && !tooLarge && answered) {
        body = reply->readAll();
        if (body->size() > limits.MaxBody)
            body.reset();
    }
    delete reply;
    return body;
}

} // namespace

void YahooQuotes::setLimits(const Limits& limits) {
    currentLimits() = limits;
}

YahooQuotes::Limits YahooQuotes::limits() {
    return currentLimits();
}

QUrl YahooQuotes::requestUrl(const QString& EquityCode) {
    QUrl url(FileINI::ReadFromFile(QStringLiteral("QUOTAZIONI"), QStringLiteral("Indirizzo"),
                                   QString::fromLatin1(DefaultAddress))
                 .trimmed());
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
    const std::optional<QByteArray> body = fetch(requestUrl(EquityCode));
    if (!body)
        return false;
    return readAnswer(decodeText(*body));
}

// A price: every "," becomes the decimal separator, blanks at either end
// (the answer's line break included) do not count.
bool YahooQuotes::readPrice(const QString& field, double& property) const {
    QString text = field;
    text.replace(u',', m_separator);
    const auto value = readNumber(text);
    if (!value)
        return false;
    property = *value;
    return true;
}

bool YahooQuotes::readAnswer(const QString& answer) {
    m_separator = DecimalSeparator(); // one separator for every field of the answer
    const QStringList fields = answer.split(u';');
    if (fields.size() <= 1 || !readPrice(fields[1], m_lastPrice))
        return false;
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
