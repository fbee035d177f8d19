// One answer of the quote service, read without the network: a short answer is
// never a success, and no property is ever left infinite or NaN.
#include "FuzzSupport.h"

#include "batch/quotes/YahooQuotes.h"
#include "platform/TextEncoding.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    fuzz::useLocaleOf(data[0]);
    const QString body =
        renditor::decodeText(QByteArrayView(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    renditor::YahooQuotes quotes;
    const bool found = quotes.readAnswer(body);
    if (found && body.split(u';').size() < 12)
        fuzz::broken("an answer without all twelve fields fails", body);
    for (double price : {quotes.LastPrice(), quotes.OpenPrice(), quotes.HighPrice(), quotes.LowPrice(),
                         quotes.BidPrice(), quotes.AskPrice(), quotes.ClosePrice()})
        if (!std::isfinite(price))
            fuzz::broken("prices are finite", body);
    return 0;
}
