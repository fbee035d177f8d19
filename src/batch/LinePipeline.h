#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace renditor {

// What the work on one run of lines gave, in their order: the bytes for the
// XML file and the log messages.
struct LineOutput {
    std::string xml;
    std::string log; // the messages one after the other
    std::vector<std::size_t> logEnds;

    void addLog(std::string_view message) {
        log += message;
        logEnds.push_back(log.size());
    }
    template <typename F> void forEachLog(F&& f) const {
        std::size_t start = 0;
        for (std::size_t end : logEnds) {
            f(std::string_view(log).substr(start, end - start));
            start = end;
        }
    }
    void clear() {
        xml.resize(0); // the buffers keep their capacity
        log.resize(0);
        logEnds.resize(0);
    }
};

// The lines of a batch input worked out on several threads and handed to the
// writer in input order, so that the output is byte for byte what one thread
// gives. Lines travel in runs of `RunLength`, and at most a few runs per
// thread are in flight: memory stays bounded however long the file.
class LinePipeline {
public:
    static constexpr std::size_t RunLength = 128;

    // Works out one line, appending to `out`; `number` counts from 1.
    using Work = std::function<void(std::string_view line, std::int64_t number, LineOutput& out)>;
    // The next line without its line break; false at the end of the input.
    using Read = std::function<bool(std::string& line)>;
    // One run's output, ready to be written; `lastNumber` is its last line's.
    using Write = std::function<void(const LineOutput& out, std::int64_t lastNumber)>;

    // `threads` workers (1: everything on the calling thread), each with the
    // Work that `makeWork` gives it, so that none shares its state.
    LinePipeline(int threads, std::function<Work()> makeWork);

    // Reads and writes on the calling thread. An exception thrown by a worker
    // is thrown again here once the runs before it are written. While it waits
    // for the workers, `whileWaiting`, when given, is called every few
    // milliseconds: for the calling thread's own events.
    void run(const Read& read, const Write& write, const std::function<void()>& whileWaiting = {});

    // The threads a run uses by default: the cores this process may use.
    static int availableCores();

private:
    int m_threads;
    std::function<Work()> m_makeWork;
};

} // namespace renditor
