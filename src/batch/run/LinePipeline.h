#pragma once

#include "platform/TerminationSignals.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace renditor {

// The threads a run uses by default: the cores this process may use.
int availableCores();

// The lines of a batch input worked out on several threads and handed to the
// writer one by one in input order, so that the output is byte for byte what
// one thread gives. Lines travel in runs of `RunLength`, and at most three
// runs per thread are in flight: memory stays bounded however long the file.
// `Result` is what the work on one line gives; the objects are reused from run
// to run, so that buffers inside keep their capacity.
template <typename Result> class LinePipeline {
public:
    static constexpr std::size_t RunLength = 128;

    // Works out one line; `number` counts from 1.
    using Work = std::function<void(std::string_view line, std::int64_t number, Result& out)>;
    // The next line without its line break; false at the end of the input.
    using Read = std::function<bool(std::string& line)>;
    // One line's result, in input order; false stops the run (nothing more is
    // written, the lines in flight are dropped). It may take what it keeps out
    // of the result: the object is reused for a later line.
    using Write = std::function<bool(Result& out)>;

    // `threads` workers at most (1: everything on the calling thread), started
    // as the runs come, each with the Work that `makeWork` gives it, so that
    // none shares its state.
    LinePipeline(int threads, std::function<Work()> makeWork)
        : m_threads(std::max(threads, 1)), m_makeWork(std::move(makeWork)) {}

    // Reads and writes on the calling thread; false when a write stopped it.
    // An exception thrown by a worker is thrown again here once the lines
    // before it are written. While it waits for the workers, `whileWaiting`,
    // when given, is called every few milliseconds: for the calling thread's
    // own events.
    bool run(const Read& read, const Write& write, const std::function<void()>& whileWaiting = {});

private:
    struct Run {
        std::string text; // the lines, one after the other
        std::vector<std::size_t> ends;
        std::vector<Result> results;
        std::int64_t firstNumber = 0;
        std::exception_ptr failure;
        std::size_t worked = 0; // the lines worked out before a failure
        bool done = false;

        bool fill(const Read& read, std::string& line, std::int64_t first) {
            text.resize(0);
            ends.resize(0);
            firstNumber = first;
            failure = nullptr;
            done = false;
            while (ends.size() < RunLength && read(line)) {
                text += line;
                ends.push_back(text.size());
            }
            if (results.size() < ends.size())
                results.resize(ends.size());
            return !ends.empty();
        }
        void workOut(const Work& work) {
            worked = 0;
            try {
                for (std::size_t start = 0; worked < ends.size(); start = ends[worked++])
                    work(std::string_view(text).substr(start, ends[worked] - start),
                         firstNumber + static_cast<std::int64_t>(worked), results[worked]);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        bool deliver(const Write& write) {
            for (std::size_t i = 0; i < worked; ++i)
                if (!write(results[i]))
                    return false;
            if (failure)
                std::rethrow_exception(failure);
            return true;
        }
    };

    bool runHere(const Read& read, const Write& write);

    int m_threads;
    std::function<Work()> m_makeWork;
};

template <typename Result>
bool LinePipeline<Result>::runHere(const Read& read, const Write& write) {
    const Work work = m_makeWork();
    Run run;
    std::string line;
    for (std::int64_t next = 1; run.fill(read, line, next);
         next += static_cast<std::int64_t>(run.ends.size())) {
        run.workOut(work);
        if (!run.deliver(write))
            return false;
    }
    return true;
}

template <typename Result>
bool LinePipeline<Result>::run(const Read& read, const Write& write,
                               const std::function<void()>& whileWaiting) {
    if (m_threads == 1)
        return runHere(read, write);

    // The runs in flight, oldest first; workers take them from `waiting`.
    const std::size_t window = 3 * static_cast<std::size_t>(m_threads);
    std::mutex mutex;
    std::condition_variable workAvailable, runDone;
    std::deque<std::unique_ptr<Run>> inFlight;
    std::deque<Run*> waiting;
    std::vector<std::unique_ptr<Run>> spare;
    bool closing = false;
    std::vector<std::thread> workers;

    // Runs still waiting are dropped; the workers finish the ones they hold.
    auto stop = [&] {
        {
            std::lock_guard lock(mutex);
            closing = true;
            waiting.clear();
        }
        workAvailable.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    };
    auto waitFor = [&](const Run& run) {
        std::unique_lock lock(mutex);
        while (!run.done) {
            if (!whileWaiting) {
                runDone.wait(lock, [&] { return run.done; });
            } else if (!runDone.wait_for(lock, std::chrono::milliseconds(5),
                                         [&] { return run.done; })) {
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        }
    };

    // When the system gives no more threads, the run goes on with the workers
    // it has, or without any on this thread.
    auto startWorker = [&] {
        try {
            workers.emplace_back([&, work = m_makeWork()] {
                // A termination signal is the calling thread's to handle, between
                // its steps: a handler run here could cut into one of them.
                const TerminationSignals::Held held;
                for (;;) {
                    Run* run = nullptr;
                    {
                        std::unique_lock lock(mutex);
                        workAvailable.wait(lock, [&] { return closing || !waiting.empty(); });
                        if (waiting.empty())
                            return;
                        run = waiting.front();
                        waiting.pop_front();
                    }
                    run->workOut(work);
                    {
                        std::lock_guard lock(mutex);
                        run->done = true;
                    }
                    runDone.notify_all();
                }
            });
        } catch (const std::system_error&) {
        }
    };
    Work here; // the work of a run without workers

    bool completed = true;
    try {
        std::string line;
        std::int64_t next = 1;
        bool inputLeft = true;
        while (completed) {
            while (inputLeft && inFlight.size() < window) {
                std::unique_ptr<Run> run;
                if (!spare.empty()) {
                    run = std::move(spare.back());
                    spare.pop_back();
                } else {
                    run = std::make_unique<Run>();
                }
                if (!run->fill(read, line, next)) {
                    inputLeft = false;
                    break;
                }
                next += static_cast<std::int64_t>(run->ends.size());
                // Owned before a worker may take it: a push that runs out of
                // memory must not leave a worker with a run already freed.
                Run* const taken = run.get();
                inFlight.push_back(std::move(run));
                {
                    std::lock_guard lock(mutex);
                    waiting.push_back(taken);
                }
                // Workers start as the runs come: a short input needs few.
                if (workers.size() < std::min(inFlight.size(), std::size_t(m_threads)))
                    startWorker();
                workAvailable.notify_one();
            }
            if (inFlight.empty())
                break;
            if (workers.empty()) {
                if (!here)
                    here = m_makeWork();
                waiting.pop_front(); // the same run: no worker takes one
                inFlight.front()->workOut(here);
                inFlight.front()->done = true;
            }
            waitFor(*inFlight.front());
            completed = inFlight.front()->deliver(write);
            spare.push_back(std::move(inFlight.front()));
            inFlight.pop_front();
        }
    } catch (...) {
        stop();
        throw;
    }
    stop();
    return completed;
}

} // namespace renditor
