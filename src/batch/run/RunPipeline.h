#pragma once

#include "platform/LocaleText.h"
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
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace renditor {

// The threads a run uses by default: the cores this process may use.
int availableCores();

// The lines of a batch input worked out on several threads, in runs of
// RunLength lines, each run into a block of the caller's; the blocks come back
// to the calling thread in input order, so that what it makes of them is byte
// for byte what one thread makes. At most three runs per thread are in
// flight: memory stays bounded however long the file.
//
// A run's lines are worked out into its block on one of the threads, in
// parallel with the other runs. A store, when given, then takes the blocks one
// at a time in input order, on the workers' threads: the worker that finishes
// the next block to store stores it, and the ones after it already worked
// out; a worker whose block is not next leaves it to that one and goes on
// with another run, so that none waits. Last, the calling thread gets the
// block, in input order.
//
// `Block` is cleared (clear()) before a run's first line; blocks are reused
// from run to run, so that buffers inside keep their capacity.
template <typename Block> class RunPipeline {
public:
    static constexpr std::size_t RunLength = 128;

    // Works one line into its run's block; `number` counts from 1.
    using Work = std::function<void(std::string_view line, std::int64_t number, Block& block)>;
    // The next line without its line break; false at the end of the input.
    using Read = std::function<bool(std::string& line)>;
    // One run's block, in input order; false stops the run (nothing more is
    // delivered, the runs in flight are dropped).
    using Deliver = std::function<bool(Block& block)>;

    // A block whose lines are all worked out, one at a time in input order,
    // on whichever worker's thread comes to it (for the calling thread, when
    // there is no worker).
    using Store = std::function<void(Block& block)>;

    // What each thread works with: a Work of its own, so that none shares its
    // state, and what it does once the input is over and no run is left for
    // it (`done`, optional; on the thread that did the work, while other
    // threads may still work out the last runs).
    struct Worker {
        Work work;
        std::function<void()> done = {};
    };

    // `threads` workers at most (1: everything on the calling thread), started
    // as the runs come, each with what `makeWorker` gives it.
    RunPipeline(int threads, std::function<Worker()> makeWorker, Store store = {})
        : m_threads(std::max(threads, 1)), m_makeWorker(std::move(makeWorker)),
          m_store(std::move(store)) {}

    // Reads and delivers on the calling thread; false when a delivery stopped
    // it, and then no worker is done. An exception thrown by a worker (its
    // work or its store) is thrown again here once the blocks before it are
    // delivered, its own block with the lines worked out before it; one
    // thrown by a worker's `done`, once every block is delivered. While it waits for the workers,
    // `whileWaiting`, when given, is called every few milliseconds: for the
    // calling thread's own events.
    bool run(const Read& read, const Deliver& deliver,
             const std::function<void()>& whileWaiting = {});

private:
    struct Run {
        std::string text; // the lines, one after the other
        std::vector<std::size_t> ends;
        Block block;
        std::int64_t index = 0;
        std::int64_t firstNumber = 0;
        std::exception_ptr failure;
        bool done = false;

        bool fill(const Read& read, std::string& line, std::int64_t first, std::int64_t at) {
            text.resize(0);
            ends.resize(0);
            firstNumber = first;
            index = at;
            failure = nullptr;
            done = false;
            while (ends.size() < RunLength && read(line)) {
                text += line;
                ends.push_back(text.size());
            }
            return !ends.empty();
        }
        void workOut(const Work& work) {
            try {
                // One look-up of the locale a run, not one a line: the look-up
                // touches the default locale, which every thread shares.
                const LocalePin pin;
                block.clear();
                std::size_t start = 0;
                for (std::size_t i = 0; i < ends.size(); start = ends[i++])
                    work(std::string_view(text).substr(start, ends[i] - start),
                         firstNumber + static_cast<std::int64_t>(i), block);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // A run that failed is not stored: the run ends there.
        void storeWith(const Store& store) {
            if (!store || failure)
                return;
            try {
                store(block);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        bool deliver(const Deliver& deliver) {
            if (!deliver(block))
                return false;
            if (failure)
                std::rethrow_exception(failure);
            return true;
        }
    };

    bool runHere(const Read& read, const Deliver& deliver);

    int m_threads;
    std::function<Worker()> m_makeWorker;
    Store m_store;
};

template <typename Block>
bool RunPipeline<Block>::runHere(const Read& read, const Deliver& deliver) {
    const Worker worker = m_makeWorker();
    Run run;
    std::string line;
    for (std::int64_t next = 1, index = 0; run.fill(read, line, next, index);
         next += static_cast<std::int64_t>(run.ends.size()), ++index) {
        run.workOut(worker.work);
        run.storeWith(m_store);
        if (!run.deliver(deliver))
            return false;
    }
    if (worker.done)
        worker.done();
    return true;
}

template <typename Block>
bool RunPipeline<Block>::run(const Read& read, const Deliver& deliver,
                             const std::function<void()>& whileWaiting) {
    if (m_threads == 1)
        return runHere(read, deliver);

    // The runs in flight, oldest first; workers take them from `waiting`.
    const std::size_t window = 3 * static_cast<std::size_t>(m_threads);
    std::mutex mutex;
    std::condition_variable workAvailable, runDone;
    std::deque<std::unique_ptr<Run>> inFlight;
    std::deque<Run*> waiting;
    std::vector<std::unique_ptr<Run>> spare;
    bool closing = false;
    bool stoppedEarly = false;
    bool inputOver = false;
    std::exception_ptr doneFailure; // the first a worker's `done` threw
    std::vector<std::thread> workers;
    // The runs worked out and not yet stored, each at its index modulo the
    // window, which no two runs in flight share; the next one to store, and
    // whether a thread is storing.
    std::mutex storing;
    std::vector<Run*> unstored(m_store ? window : 0, nullptr);
    std::int64_t storeNext = 0;
    bool storerBusy = false;

    // Runs still waiting are dropped; the workers finish the ones they hold,
    // and are done unless the run stopped `early`.
    auto stop = [&](bool early) {
        {
            std::lock_guard lock(mutex);
            closing = true;
            stoppedEarly = early;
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
    auto markDone = [&](const std::vector<Run*>& runs) {
        {
            std::lock_guard lock(mutex);
            for (Run* each : runs)
                each->done = true;
        }
        runDone.notify_all();
    };
    // A run worked out: done unless it is to be stored. This thread stores
    // the runs ready in input order, this one among them when it is next,
    // unless another is storing already and will come to them. `batch` has
    // room for a window of runs.
    auto finishRun = [&](Run* run, std::vector<Run*>& batch) {
        batch.clear();
        if (!m_store) {
            batch.push_back(run);
            markDone(batch);
            return;
        }
        {
            std::lock_guard lock(storing);
            unstored[std::size_t(run->index) % window] = run;
            if (storerBusy)
                return;
            storerBusy = true;
        }
        for (;;) {
            batch.clear();
            {
                std::lock_guard lock(storing);
                for (;;) {
                    Run*& slot = unstored[std::size_t(storeNext) % window];
                    if (!slot || slot->index != storeNext)
                        break;
                    batch.push_back(std::exchange(slot, nullptr));
                    ++storeNext;
                }
                if (batch.empty()) {
                    storerBusy = false;
                    return;
                }
            }
            for (Run* each : batch)
                each->storeWith(m_store);
            markDone(batch);
        }
    };

    // When the system gives no more threads, the run goes on with the workers
    // it has, or without any on this thread.
    auto startWorker = [&] {
        try {
            std::vector<Run*> batch;
            batch.reserve(window);
            workers.emplace_back([&, worker = m_makeWorker(), batch = std::move(batch)]() mutable {
                // A termination signal is the calling thread's to handle, between
                // its steps: a handler run here could cut into one of them.
                const TerminationSignals::Held held;
                for (;;) {
                    Run* run = nullptr;
                    {
                        std::unique_lock lock(mutex);
                        workAvailable.wait(
                            lock, [&] { return closing || inputOver || !waiting.empty(); });
                        if (waiting.empty()) {
                            if (!inputOver || stoppedEarly)
                                return;
                            break;
                        }
                        run = waiting.front();
                        waiting.pop_front();
                    }
                    run->workOut(worker.work);
                    finishRun(run, batch);
                }
                // No exception may leave a thread of its own.
                try {
                    if (worker.done)
                        worker.done();
                } catch (...) {
                    std::lock_guard lock(mutex);
                    if (!doneFailure)
                        doneFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
        }
    };
    std::optional<Worker> here; // the work of a run without workers
    std::vector<Run*> batchHere;

    bool completed = true;
    try {
        std::string line;
        std::int64_t next = 1, index = 0;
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
                if (!run->fill(read, line, next, index)) {
                    inputLeft = false;
                    {
                        std::lock_guard lock(mutex);
                        inputOver = true;
                    }
                    workAvailable.notify_all();
                    break;
                }
                next += static_cast<std::int64_t>(run->ends.size());
                ++index;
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
                if (!here) {
                    here = m_makeWorker();
                    batchHere.reserve(window);
                }
                waiting.pop_front(); // the same run: no worker takes one
                inFlight.front()->workOut(here->work);
                finishRun(inFlight.front().get(), batchHere);
            }
            waitFor(*inFlight.front());
            completed = inFlight.front()->deliver(deliver);
            spare.push_back(std::move(inFlight.front()));
            inFlight.pop_front();
        }
        if (completed && here && here->done)
            here->done();
    } catch (...) {
        stop(/*early=*/true);
        throw;
    }
    stop(/*early=*/!completed);
    if (doneFailure)
        std::rethrow_exception(doneFailure);
    return completed;
}

} // namespace renditor
