/*
 * Gets the quote network table from its library and keeps it in an atomic that all threads share.
 */
#include "QuoteNetwork.h"

#include "platform/PrivateLibrary.h"

#include <atomic>

namespace renditor {

const QuoteNetwork* quoteNetwork(QString& reason) {
    static std::atomic<const QuoteNetwork*> opened{nullptr};
    if (const QuoteNetwork* const network = opened.load())
        return network;
    const auto* const network =
        privateLibraryTable<QuoteNetwork>(QuoteNetworkFile, QuoteNetworkEntry, reason);
    // Only success is kept: after a failure the next call tries the library again.
    if (network)
        opened.store(network);
    return network;
}

} // namespace renditor
