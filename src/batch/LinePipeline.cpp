#include "LinePipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace renditor {

namespace {

struct Run {
    std::string text; // the lines, one after the other
    std::vector<std::size_t> ends;
    std::int64_t firstNumber = 0;
    LineOutput out;
    std::exception_ptr failure;
    bool done = false;

    // Keeps the capacity of every buffer for the next run.
    void reset(std::int64_t first) {
        text.resize(0);
        ends.resize(0);
        out.clear();
        firstNumber = first;
        failure = nullptr;
        done = false;
    }

    void workOut(const LinePipeline::Work& work) {
        try {
            std::size_t start = 0;
            for (std::size_t i = 0; i < ends.size(); ++i) {
                work(std::string_view(text).substr(start, ends[i] - start),
                     firstNumber + static_cast<std::int64_t>(i), out);
                start = ends[i];
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

// Fills `run` with up to RunLength lines; false when the input had none left.
bool fill(Run& run, const LinePipeline::Read& read, std::string& line, std::int64_t first) {
    run.reset(first);
    while (run.ends.size() < LinePipeline::RunLength && read(line)) {
        run.text += line;
        run.ends.push_back(run.text.size());
    }
    return !run.ends.empty();
}

void deliver(const Run& run, const LinePipeline::Write& write) {
    write(run.out, run.firstNumber + static_cast<std::int64_t>(run.ends.size()) - 1);
    if (run.failure)
        std::rethrow_exception(run.failure);
}

} // namespace

LinePipeline::LinePipeline(int threads, std::function<Work()> makeWork)
    : m_threads(threads < 1 ? 1 : threads), m_makeWork(std::move(makeWork)) {}

int LinePipeline::availableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void LinePipeline::run(const Read& read, const Write& write,
                       const std::function<void()>& whileWaiting) {
    std::string line;
    std::int64_t next = 1;
    if (m_threads == 1) {
        const Work work = m_makeWork();
        Run run;
        while (fill(run, read, line, next)) {
            next += static_cast<std::int64_t>(run.ends.size());
            run.workOut(work);
            deliver(run, write);
        }
        return;
    }

    // The runs in flight, oldest first; workers take them from `waiting`.
    const std::size_t window = 3 * static_cast<std::size_t>(m_threads);
    std::mutex mutex;
    std::condition_variable workAvailable, runDone;
    std::deque<std::unique_ptr<Run>> inFlight;
    std::deque<Run*> waiting;
    std::vector<std::unique_ptr<Run>> spare;
    bool closing = false;

    std::vector<std::thread> workers;
    auto stop = [&] {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        workAvailable.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    };
    try {
        for (int i = 0; i < m_threads; ++i)
            workers.emplace_back([&, work = m_makeWork()] {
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

        bool inputLeft = true;
        for (;;) {
            while (inputLeft && inFlight.size() < window) {
                std::unique_ptr<Run> run;
                if (!spare.empty()) {
                    run = std::move(spare.back());
                    spare.pop_back();
                } else {
                    run = std::make_unique<Run>();
                }
                if (!fill(*run, read, line, next)) {
                    inputLeft = false;
                    break;
                }
                next += static_cast<std::int64_t>(run->ends.size());
                {
                    std::lock_guard lock(mutex);
                    waiting.push_back(run.get());
                    inFlight.push_back(std::move(run));
                }
                workAvailable.notify_one();
            }
            if (inFlight.empty())
                break;
            Run& oldest = *inFlight.front();
            for (std::unique_lock lock(mutex); !oldest.done;) {
                if (!whileWaiting) {
                    runDone.wait(lock, [&] { return oldest.done; });
                } else if (!runDone.wait_for(lock, std::chrono::milliseconds(5),
                                             [&] { return oldest.done; })) {
                    lock.unlock();
                    whileWaiting();
                    lock.lock();
                }
            }
            deliver(oldest, write);
            std::lock_guard lock(mutex);
            spare.push_back(std::move(inFlight.front()));
            inFlight.pop_front();
        }
    } catch (...) {
        // Runs still waiting are dropped; the workers finish the ones they hold.
        {
            std::lock_guard lock(mutex);
            waiting.clear();
        }
        stop();
        throw;
    }
    stop();
}

} // namespace renditor
