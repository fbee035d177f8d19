#include "YahooQuotes.h"

#include "batch/quotes/QuoteNetwork.h"

#include "common/Rounding.h"
#include "platform/LocaleText.h"
#include "platform/TextEncoding.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace renditor {

namespace {

YahooQuotes::Limits& currentLimits() {
    static YahooQuotes::Limits limits;
    return limits;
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

std::unique_ptr<QNetworkAccessManager> YahooQuotes::makeClient() {
    QString reason;
    const QuoteNetwork* const network = quoteNetwork(reason);
    if (!network)
        throw std::runtime_error(reason.toStdString());
    return network->makeClient();
}

bool YahooQuotes::getQuotes(const QString& EquityCode) {
    QString reason;
    const QuoteNetwork* const network = quoteNetwork(reason);
    if (!network) {
        // No lookup can be made: as a service that is not there.
        m_timedOut = false;
        m_unreachable = m_address + QStringLiteral(" (") + reason + u')';
        return false;
    }
    Fetched fetched;
    const QUrl url = requestUrl(m_address, EquityCode);
    if (m_client) {
        fetched = network->fetch(*m_client, url, currentLimits());
    } else {
        const std::unique_ptr<QNetworkAccessManager> client = network->makeClient();
        fetched = network->fetch(*client, url, currentLimits());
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
