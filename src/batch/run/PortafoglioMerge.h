#pragma once

#include <memory>
#include <mutex>

namespace renditor {

class Portafoglio;

// The workers' portfolios of a run, merged pairwise as the workers finish: a
// worker that finishes takes the portfolio another has left, if any, merges
// it into its own, side by side with the other pairs, and tries again;
// otherwise it leaves its own. The sums are exact, so any order of merges
// gives the same bits, and the last worker leaves the whole.
class PortafoglioMerge {
public:
    PortafoglioMerge();
    ~PortafoglioMerge();

    // A worker's own, on its thread, once it has no more lines.
    void add(std::unique_ptr<Portafoglio> portafoglio);
    // Once every worker has added its own: all of them merged (an empty one
    // when there was none). Nothing may be added after.
    std::unique_ptr<Portafoglio> take();

private:
    std::mutex m_mutex;
    std::unique_ptr<Portafoglio> m_left; // waiting for another to merge with
};

} // namespace renditor
